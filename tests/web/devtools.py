"""A small client of the browser's DevTools protocol over its WebSocket: starts Debian's
chromium headless with WebGL 2 on its software renderer (SwiftShader), opens one page and
sends it commands. Only what the browser test needs: evaluate, touches, screenshots, reload."""

import base64
import json
import os
import shutil
import subprocess
import tempfile
import time
import urllib.request

import websocket  # Debian's python3-websocket

# WebGL 2 without a GPU: ANGLE over SwiftShader's Vulkan, which this chromium allows only when
# asked to; the rest keeps a closed network quiet (no sync, updates or component downloads).
CHROMIUM_FLAGS = [
    "--headless",
    "--use-gl=angle",
    "--use-angle=swiftshader",
    "--enable-unsafe-swiftshader",
    "--ignore-gpu-blocklist",
    "--no-first-run",
    "--no-default-browser-check",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--disable-quic",
    "--disable-extensions",
    "--mute-audio",
    "--autoplay-policy=no-user-gesture-required",
    # A hidden tab would stop drawing frames: the page must keep running as if in view.
    "--disable-background-timer-throttling",
    "--disable-renderer-backgrounding",
    "--disable-backgrounding-occluded-windows",
]


class DevToolsError(RuntimeError):
    pass


def find_chromium():
    """The browser named by BREACHLINE_CHROMIUM, else chromium on PATH; None when there is none."""
    named = os.environ.get("BREACHLINE_CHROMIUM")
    if named:
        return named if os.access(named, os.X_OK) else None
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    return None


class Browser:
    """One headless chromium with one page, closed (and its profile removed) on close()."""

    def __init__(self, executable, width, height, log_path, profile=None):
        # A profile handed in outlives the browser (a second one opens it again); the caller removes it.
        self.own_profile = profile is None
        self.profile = profile or tempfile.mkdtemp(prefix="breachline-chromium-")
        args = [executable, *CHROMIUM_FLAGS, f"--user-data-dir={self.profile}",
                "--remote-debugging-port=0", f"--window-size={width},{height}", "about:blank"]
        # Chromium refuses to start as root with its sandbox; only then is it turned off.
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            args.insert(1, "--no-sandbox")
        # A port left by an earlier browser on this profile is not this one's.
        try:
            os.remove(os.path.join(self.profile, "DevToolsActivePort"))
        except FileNotFoundError:
            pass
        self.log = open(log_path, "ab")
        self.process = subprocess.Popen(args, stdout=self.log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        self.ws = None
        self.next_id = 0
        self.page_log = []
        try:
            port = self._wait_for_port(30)
            self.ws = websocket.create_connection(self._page_socket(port), timeout=120, suppress_origin=True)
        except BaseException:
            self.close()
            raise

    def _wait_for_port(self, seconds):
        marker = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise DevToolsError(f"chromium exited with status {self.process.returncode} (see {self.log.name})")
            try:
                with open(marker) as f:
                    first = f.readline().strip()
                if first:
                    return int(first)
            except (OSError, ValueError):
                pass
            time.sleep(0.05)
        raise DevToolsError(f"chromium opened no DevTools port in {seconds} s (see {self.log.name})")

    def _page_socket(self, port):
        for _ in range(100):
            with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list", timeout=10) as r:
                targets = json.load(r)
            pages = [t for t in targets if t.get("type") == "page"]
            if pages:
                return pages[0]["webSocketDebuggerUrl"]
            time.sleep(0.05)
        raise DevToolsError("chromium has no page")

    def send(self, method, params=None, timeout=120):
        """Sends one command and returns its result; events that arrive meanwhile are kept."""
        self.next_id += 1
        mine = self.next_id
        self.ws.send(json.dumps({"id": mine, "method": method, "params": params or {}}))
        deadline = time.monotonic() + timeout
        while True:
            self.ws.settimeout(max(0.1, deadline - time.monotonic()))
            try:
                message = json.loads(self.ws.recv())
            except websocket.WebSocketTimeoutException:
                raise DevToolsError(f"{method}: no answer in {timeout} s") from None
            if message.get("id") == mine:
                if "error" in message:
                    raise DevToolsError(f"{method}: {message['error'].get('message')}")
                return message.get("result", {})
            if "method" in message:
                self._note(message)

    def _note(self, message):
        """Keeps the page's console output and uncaught errors (the last thousand lines)."""
        method, p = message["method"], message.get("params", {})
        if method == "Runtime.consoleAPICalled":
            words = [str(a.get("value", a.get("description", ""))) for a in p.get("args", [])]
            self.page_log.append(f"{p.get('type')}: {' '.join(words)}")
        elif method == "Runtime.exceptionThrown":
            d = p.get("exceptionDetails", {})
            self.page_log.append(f"uncaught: {d.get('exception', {}).get('description') or d.get('text')}")
        del self.page_log[:-1000]

    def pump(self):
        """Reads the events that have arrived, without waiting."""
        self.ws.settimeout(0.01)
        try:
            while True:
                message = json.loads(self.ws.recv())
                if "method" in message:
                    self._note(message)
        except websocket.WebSocketTimeoutException:
            pass

    def evaluate(self, expression, timeout=120):
        """The value of a JavaScript expression in the page (a promise is awaited)."""
        r = self.send("Runtime.evaluate", {"expression": expression, "awaitPromise": True, "returnByValue": True,
                                           "timeout": timeout * 1000}, timeout=timeout + 5)
        if "exceptionDetails" in r:
            d = r["exceptionDetails"]
            text = d.get("exception", {}).get("description") or d.get("text")
            raise DevToolsError(f"in the page: {text}")
        return r.get("result", {}).get("value")

    def wait_for(self, expression, seconds, what):
        """Polls until the expression is true; fails saying what did not happen."""
        deadline = time.monotonic() + seconds
        seen = len(self.page_log)
        while time.monotonic() < deadline:
            try:
                if self.evaluate(f"!!({expression})"):
                    return
            except DevToolsError as e:
                # A page being replaced (a reload, a navigation) drops the question; ask again.
                if not any(m in str(e) for m in ("navigated or closed", "context was destroyed", "Cannot find context")):
                    raise
            uncaught = [line for line in self.page_log[seen:] if line.startswith("uncaught:")]
            if uncaught:
                raise DevToolsError(f"{what} did not happen: {uncaught[0]}")
            time.sleep(0.1)
        raise DevToolsError(f"{what} did not happen within {seconds} s")

    def frames(self, n=3):
        """Lets n animation frames pass: the game has drawn (and read its input) n times."""
        self.evaluate("new Promise(done => { let left = %d; const f = () => --left > 0 ? "
                      "requestAnimationFrame(f) : done(true); requestAnimationFrame(f); })" % n)

    def touch(self, kind, points):
        """touchStart, touchMove or touchEnd with the fingers still down: [(id, x, y), ...] in CSS pixels."""
        self.send("Input.dispatchTouchEvent", {
            "type": kind, "touchPoints": [{"x": x, "y": y, "id": i, "radiusX": 4, "radiusY": 4, "force": 1}
                                          for i, x, y in points]})

    def screenshot(self, path):
        data = self.send("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def navigate(self, url):
        self.send("Page.navigate", {"url": url})

    def reload(self):
        self.send("Page.reload", {"ignoreCache": False})

    def close(self):
        if self.ws:
            try:
                self.send("Browser.close", timeout=5)
            except Exception:
                pass
            self.ws.close()
            self.ws = None
        if self.process.poll() is None:
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()
        if self.own_profile:
            shutil.rmtree(self.profile, ignore_errors=True)

    def kill(self):
        """Ends the browser at once, as the system ends a killed app: no page is told."""
        self.process.kill()
        self.process.wait()
        if self.ws:
            self.ws.close()
            self.ws = None
        self.close()
