#!/usr/bin/env python3
"""Serves the web build's folder (build-web/) over HTTP for a browser on this machine or a phone.

  serve-web.py DIR [--host 127.0.0.1] [--port 8080] [--size]

Files go out with their right types (application/wasm for the .wasm, which browsers need to
compile it while it downloads) and gzip-compressed when the browser accepts it. --size prints
what the page's files weigh as served, compressed, and exits.
"""
import argparse
import io
import gzip
import http.server
import os
import socketserver
import sys

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".json": "application/json",
    ".png": "image/png",
}
# The page's own files: what a player downloads.
PAGE_FILES = ("index.html", "index.js", "index.wasm", "index.data")


class Compressed:
    """gzip copies of the served files, made once per file version."""

    def __init__(self):
        self.cache = {}

    def get(self, path):
        st = os.stat(path)
        key = (path, st.st_mtime_ns, st.st_size)
        if key not in self.cache:
            with open(path, "rb") as f:
                self.cache = {k: v for k, v in self.cache.items() if k[0] != path}
                self.cache[key] = gzip.compress(f.read(), compresslevel=9, mtime=0)
        return self.cache[key]


COMPRESSED = Compressed()


class Handler(http.server.SimpleHTTPRequestHandler):
    def guess_type(self, path):
        return TYPES.get(os.path.splitext(path)[1], "application/octet-stream")

    def end_headers(self):
        # A rebuilt page is always fetched anew.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        accepts_gzip = "gzip" in self.headers.get("Accept-Encoding", "")
        if not accepts_gzip or not os.path.isfile(path):
            return super().send_head()
        try:
            body = COMPRESSED.get(path)
        except OSError:
            self.send_error(404, "File not found")
            return None
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        return io.BytesIO(body)

    def log_message(self, fmt, *args):
        pass  # quiet: the terminal shows the address only


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def page_size(folder):
    total_raw = total_gz = 0
    for name in PAGE_FILES:
        path = os.path.join(folder, name)
        if not os.path.isfile(path):
            continue
        raw = os.path.getsize(path)
        gz = len(COMPRESSED.get(path))
        total_raw += raw
        total_gz += gz
        print(f"{name:12} {raw / 1e6:7.2f} MB, {gz / 1e6:6.2f} MB compressed")
    print(f"{'page':12} {total_raw / 1e6:7.2f} MB, {total_gz / 1e6:6.2f} MB compressed as served")
    return total_gz


def main():
    ap = argparse.ArgumentParser(description="Serve the web build")
    ap.add_argument("folder")
    ap.add_argument("--host", default="127.0.0.1")
    ap.add_argument("--port", type=int, default=8080)
    ap.add_argument("--size", action="store_true", help="print the page's size as served and exit")
    args = ap.parse_args()
    folder = os.path.abspath(args.folder)
    if not os.path.isfile(os.path.join(folder, "index.html")):
        sys.exit(f"serve-web: no index.html in {folder} (build it with scripts/build-web.sh)")
    if args.size:
        page_size(folder)
        return
    if not 0 < args.port < 65536:
        sys.exit(f"serve-web: bad port {args.port}")
    handler = lambda *a, **kw: Handler(*a, directory=folder, **kw)
    try:
        server = Server((args.host, args.port), handler)
    except OSError as e:
        sys.exit(f"serve-web: cannot listen on {args.host}:{args.port} ({e.strerror})")
    shown = f"[{args.host}]" if ":" in args.host else args.host
    print(f"Serving the game on http://{shown}:{args.port}/  (Ctrl-C stops)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
