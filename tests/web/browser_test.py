#!/usr/bin/python3
"""The web build played in a real browser: headless chromium with WebGL 2 on SwiftShader, driven
over the DevTools protocol. Touches at the drawn centres of the buttons (from the game's own
layout, asked through the in-page console) go from the splash through the main menu and the
intro to mission 0, where the stick moves, the look turns and fire shoots, to a won mission; a
reload of the page keeps the coins and the unlock. Each screen is saved under test-shots/ and
compared with the desktop build's screenshot of the same screen: the same widgets at the same
places (the console's rectangles of both), and a loose look at the pictures.

  tests/web/browser_test.py [--web-dir build-web] [--game build/breachline]

Exit status 0 when every check passed, 1 when one failed, 2 when it could not run."""

import argparse
import functools
import http.server
import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devtools  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
WIDTH, HEIGHT = 640, 360  # a phone held in landscape, small (the desktop window test's size)
SEED = "1"

# Each screen: the console lines that bring a desktop run to it from a fresh start, and the
# widgets whose rectangles must match between the two builds.
MENU_WIDGETS = ["PlayGame", "ShowStore", "PlayDeathmatch", "OnExit", "showsettingpopup", "InGameCurreny"]
SCREENS = {
    "splash": ([], []),
    "menu": (["wait 5.1"], MENU_WIDGETS),
    "intro": (["wait 5.1", "click PlayGame", "frames 3", "wait 10.1"], ["Nextbutton"]),
    "briefing": (["wait 5.1", "click PlayGame", "frames 3", "wait 10.1", "click Nextbutton", "frames 3", "wait 5.1",
                  "wait 7.5"], ["onOff", "PauseGame"]),
    "play": (["wait 5.1", "click PlayGame", "frames 3", "wait 10.1", "click Nextbutton", "frames 3", "wait 5.1",
              "wait 7.5", "click onOff", "frames 3"], ["MoveStick", "TouchLook", "FireButton", "JumpButton", "PauseGame"]),
    "result": (["wait 5.1", "click PlayGame", "frames 3", "wait 10.1", "click Nextbutton", "frames 3", "wait 5.1",
                "wait 7.5", "click onOff", "frames 3", "god", 'kill "Levels 0/Enemy 1"', 'kill "Levels 0/Enemy 2"',
                "wait 4"], ["replay", "moveToNextLevel", "ShowStore", "moveToHome"]),
    "reloaded": (["setkey GameCurrency 4321", "setkey LevelInfo1 1", "setkey IsForFirstTime 0", "wait 5.1"],
                 MENU_WIDGETS),
}
# How far a screenshot may stray from the desktop's: the mean difference of brightness of the
# two pictures shrunk to 32x18, from 0 (the same) to 1. The same screen stays under about 0.035
# (the 3D view behind a panel moves on its own, and the shots are not taken at the same frame);
# the dark splash and intro are only about 0.02 apart, so the bound alone cannot tell screens
# apart: each web shot must also be nearer its own desktop screen than any other (the main menu
# before and after the reload is one screen).
IMAGE_TOLERANCE = 0.06
SAME_SCREEN = {"menu": "reloaded", "reloaded": "menu"}


class Failure(Exception):
    pass


class Quiet(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                      ".data": "application/octet-stream", ".js": "text/javascript"}

    def log_message(self, *args):
        pass

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()


def serve(directory):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=directory))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def result_of(line):
    """The result part of a transcript line ("[ 1.000] cmd -> result")."""
    arrow = line.find(" -> ")
    return line[arrow + 4:] if arrow >= 0 else line


RECT = re.compile(r"^\(([-\d.]+), ([-\d.]+)\) to \(([-\d.]+), ([-\d.]+)\), centre \(([-\d.]+), ([-\d.]+)\), "
                  r"in (\d+)x(\d+), (.*)$")


class WebGame:
    """The game's page, driven through touches and read through its console."""

    def __init__(self, browser, shots):
        self.b = browser
        self.shots = shots
        self.passed = 0
        self.widgets = {}  # screen -> {name: result}

    def console(self, line):
        out = self.b.evaluate("Module.ccall('breachline_console', 'string', ['string'], [%s])" % json.dumps(line))
        return result_of(out or "")

    def check(self, line):
        r = self.console(line)
        if r != "ok":
            raise Failure(f"{line}: {r}")
        self.passed += 1

    def scene_becomes(self, scene, seconds=30):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.console("scene") == scene:
                self.passed += 1
                return
            self.b.frames(2)
        raise Failure(f"the scene did not become {scene} within {seconds} s (it is {self.console('scene')})")

    def rect(self, name):
        r = self.console(f'widget "{name}"')
        m = RECT.match(r)
        if not m:
            raise Failure(f"widget {name}: {r}")
        v = [float(g) for g in m.groups()[:6]]
        return {"min": v[0:2], "max": v[2:4], "centre": v[4:6], "view": (int(m.group(7)), int(m.group(8))),
                "state": m.group(9), "text": r}

    def to_page(self, view, x, y):
        """Drawable pixels of the game to the page's CSS pixels (the canvas may be scaled)."""
        left, top, w, h = self.b.evaluate(
            "(() => { const c = (window.Module && Module.canvas) || document.querySelector('canvas');"
            " const r = c.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })()")
        return left + x * w / view[0], top + y * h / view[1]

    def tap(self, name):
        """A finger down and up at the drawn centre of a button that a press there reaches."""
        r = self.rect(name)
        if r["state"] != "pressable":
            raise Failure(f"{name} cannot be pressed: {r['text']}")
        x, y = self.to_page(r["view"], *r["centre"])
        self.b.touch("touchStart", [(0, x, y)])
        self.b.frames(2)
        self.b.touch("touchEnd", [])
        self.b.frames(3)

    def shot(self, screen):
        self.b.frames(2)
        self.b.screenshot(os.path.join(self.shots, f"{screen}-web.png"))
        self.widgets[screen] = {name: self.console(f'widget "{name}"') for name in SCREENS[screen][1]}

    def position(self):
        m = re.match(r"\(([-\d.]+), ([-\d.]+), ([-\d.]+)\)", self.console("position FpsPlyer"))
        if not m:
            raise Failure("no player position")
        return [float(g) for g in m.groups()]

    def yaw(self):
        m = re.search(r"yaw (-?[\d.]+)", self.console("look"))
        if not m:
            raise Failure("no player look")
        return float(m.group(1))

    def magazine(self):
        m = re.search(r": (\d+)", self.console("weapon"))
        if not m:
            raise Failure(f"no weapon in hand: {self.console('weapon')}")
        return int(m.group(1))


def play(game, url):
    b = game.b
    log = lambda what: print(f"  {what}", flush=True)
    b.navigate(url)
    b.wait_for("window.breachlineReady === true", 180, "the page's first frame")
    log("the page drew its first frame")
    game.check("expect scene Splash")
    game.shot("splash")
    if b.evaluate("(() => { const c = document.querySelector('canvas'); return !!c && c.width > 0; })()") is not True:
        raise Failure("the page has no canvas drawn")

    game.console("wait 5.1")  # the splash opens the main menu after 5 s
    game.scene_becomes("MainMenu")
    game.check("expect key IsForFirstTime 1")  # a fresh store: the first visit
    game.shot("menu")

    game.tap("PlayGame")  # the first run plays the intro
    game.scene_becomes("CutScene")
    game.console("wait 10.1")
    game.check("expect active Nextbutton true")
    game.shot("intro")
    game.tap("Nextbutton")
    game.console("wait 5.1")
    game.scene_becomes("Building_v2")
    game.check("expect key Level 0")
    game.console("wait 7.5")
    game.check("expect active onOff true")  # SKIP shows over the briefing
    game.shot("briefing")
    game.tap("onOff")
    game.check("expect active ControllerPanel true")
    game.shot("play")
    log("mission 0 is under way")

    # The stick (one finger) and the look (a second finger) at once, then fire.
    game.console("god")  # the soldiers must not end the mission before the test does
    stick, look = game.rect("MoveStick"), game.rect("TouchLook")
    sx, sy = game.to_page(stick["view"], *stick["centre"])
    # Pushed up (forward) by 0.4 of the stick's height.
    ux, uy = game.to_page(stick["view"], stick["centre"][0],
                          stick["centre"][1] - 0.4 * (stick["max"][1] - stick["min"][1]))
    lx, ly = game.to_page(look["view"], *look["centre"])
    # A finger laid still on the look area turns nothing (a page that locked the pointer on the
    # touch would turn the view by the finger's distance from the page's corner).
    still = game.console("look")
    b.touch("touchStart", [(0, lx, ly)])
    b.frames(5)
    b.touch("touchEnd", [])
    b.frames(2)
    if game.console("look") != still:
        raise Failure(f"a still finger turned the view: {still} -> {game.console('look')}")
    game.passed += 1
    start, yaw0 = game.position(), game.yaw()
    b.touch("touchStart", [(0, sx, sy)])
    b.frames(2)
    b.touch("touchMove", [(0, ux, uy)])
    b.touch("touchStart", [(0, ux, uy), (1, lx, ly)])
    moved = turned = False
    for i in range(1, 121):
        b.touch("touchMove", [(0, ux, uy), (1, lx + min(i, 40) * 2, ly)])
        b.frames(1)
        moved = math.dist(start, game.position()) > 0.5
        turned = abs(game.yaw() - yaw0) > 2
        if moved and turned and i >= 40:
            break
    b.touch("touchEnd", [(1, lx + 80, ly)])
    b.touch("touchEnd", [])
    b.frames(3)
    if not moved:
        raise Failure(f"the stick did not move the player: {start} -> {game.position()}")
    if not turned:
        raise Failure(f"the look did not turn the player: yaw {yaw0} -> {game.yaw()}")
    game.passed += 2
    log(f"the stick moved the player {math.dist(start, game.position()):.1f} m, the look turned him "
        f"{game.yaw() - yaw0:.0f} degrees")
    fire = game.rect("FireButton")
    fx, fy = game.to_page(fire["view"], *fire["centre"])
    rounds = game.magazine()
    b.touch("touchStart", [(0, fx, fy)])
    for _ in range(60):
        b.frames(1)
        if game.magazine() < rounds:
            break
    b.touch("touchEnd", [])
    b.frames(2)
    if game.magazine() >= rounds:
        raise Failure(f"fire did not shoot: {rounds} rounds before, {game.console('weapon')} after")
    game.passed += 1
    b.screenshot(os.path.join(game.shots, "fight-web.png"))
    log(f"fire shot {rounds - game.magazine()} rounds")

    # The fight shortened as the desktop's window test does: the two soldiers fall.
    for enemy in ("Levels 0/Enemy 1", "Levels 0/Enemy 2"):
        r = game.console(f'kill "{enemy}"')
        if not r.startswith("Damage"):
            raise Failure(f"kill {enemy}: {r}")
    game.console("wait 4")
    game.check("expect active SuccessScreen true")
    game.check("expect key LevelInfo1 1")  # mission 1 unlocked
    game.shot("result")
    log("mission 0 won")
    r = game.console("setkey GameCurrency 4321")
    if not r.startswith("ok"):
        raise Failure(f"setkey GameCurrency 4321: {r}")
    game.tap("moveToHome")
    game.scene_becomes("MainMenu")

    # A mark on the old page tells it from the new one, which starts without it.
    b.evaluate("window.breachlineOldPage = true")
    b.reload()
    b.wait_for("!window.breachlineOldPage && window.breachlineReady === true", 180, "the reloaded page's first frame")
    game.check("expect key GameCurrency 4321")
    game.check("expect key LevelInfo1 1")
    game.check("expect key IsForFirstTime 0")
    game.console("wait 5.1")
    game.scene_becomes("MainMenu")
    game.check('expect text InGameCurreny "4321"')
    game.shot("reloaded")
    log("the reload kept the coins and the unlock")


def desktop_shots(game_exe, shots, work):
    """The desktop build's screenshot and widget rectangles of each screen, each from a fresh start."""
    found = {}
    for screen, (lines, widgets) in SCREENS.items():
        script = "\n".join(lines + [f'widget "{w}"' for w in widgets]) + "\n"
        data = os.path.join(work, screen)
        png = os.path.join(shots, f"{screen}-desktop.png")
        r = subprocess.run([os.path.join(ROOT, "scripts", "with-display.sh"), game_exe, "--script", "-", "--quiet",
                            "--seed", SEED, "--size", f"{WIDTH}x{HEIGHT}", "--screenshot", png, "--data-dir", data],
                           input=script, capture_output=True, text=True, timeout=300)
        if r.returncode != 0:
            raise Failure(f"the desktop run for {screen} failed ({r.returncode}): {r.stderr.strip()}")
        rects = {}
        for line in r.stdout.splitlines():
            m = re.match(r"^\[[ \d.]+\] widget (\"?)(.*?)\1 -> (.*)$", line)
            if m:
                rects[m.group(2)] = m.group(3)
        found[screen] = rects
    return found


COMPARE_PAGE = """<!doctype html><meta charset="utf-8"><title>Breachline: web and desktop screens</title>
<style>body{font:14px sans-serif;background:#222;color:#ddd} img{width:320px;margin:2px}</style>
<h1>Web (left) and desktop (right)</h1><div id="rows"></div>
<script>
const screens = %s;
for (const s of screens) document.getElementById('rows').insertAdjacentHTML('beforeend',
  `<h2>${s}</h2><img src="${s}-web.png"><img src="${s}-desktop.png">`);
// The mean brightness difference of two pictures shrunk to 32x18, from 0 to 1.
async function difference(a, b) {
  const grey = async src => {
    const img = new Image(); img.src = src; await img.decode();
    const c = document.createElement('canvas'); c.width = 32; c.height = 18;
    const g = c.getContext('2d'); g.imageSmoothingQuality = 'high'; g.drawImage(img, 0, 0, 32, 18);
    const d = g.getImageData(0, 0, 32, 18).data, out = [];
    for (let i = 0; i < d.length; i += 4) out.push((0.299 * d[i] + 0.587 * d[i + 1] + 0.114 * d[i + 2]) / 255);
    return out;
  };
  const [x, y] = await Promise.all([grey(a), grey(b)]);
  let sum = 0; for (let i = 0; i < x.length; ++i) sum += Math.abs(x[i] - y[i]);
  return sum / x.length;
}
</script>"""


def compare(game, desktop, browser, server_url, shots):
    failures = []
    for screen, rects in desktop.items():
        for name, want in rects.items():
            got = game.widgets.get(screen, {}).get(name)
            if got != want:
                failures.append(f"{screen}: widget {name} is {got} on the web, {want} on the desktop")
            else:
                game.passed += 1
    with open(os.path.join(shots, "index.html"), "w") as f:
        f.write(COMPARE_PAGE % json.dumps(list(desktop)))
    browser.navigate(server_url + "test-shots/index.html")
    browser.wait_for("typeof difference === 'function' && document.readyState === 'complete'", 30, "the comparison page")
    for screen in desktop:
        d = browser.evaluate(f"difference('{screen}-web.png', '{screen}-desktop.png')")
        others = {other: browser.evaluate(f"difference('{screen}-web.png', '{other}-desktop.png')")
                  for other in desktop if other not in (screen, SAME_SCREEN.get(screen))}
        nearest = min(others, key=others.get)
        print(f"  {screen}: picture difference {d:.3f} (the nearest other screen, {nearest}: {others[nearest]:.3f})",
              flush=True)
        if d > IMAGE_TOLERANCE:
            failures.append(f"{screen}: the web screenshot differs from the desktop's by {d:.3f} (at most {IMAGE_TOLERANCE})")
        elif others[nearest] <= d:
            failures.append(f"{screen}: the web screenshot looks more like the desktop's {nearest} ({others[nearest]:.3f}) "
                            f"than its own screen ({d:.3f})")
        else:
            game.passed += 1
    return failures


def open_browser(chromium, shots, profile):
    """Chromium on a phone's landscape screen with touch, WebGL 2 checked."""
    browser = devtools.Browser(chromium, WIDTH, HEIGHT, os.path.join(shots, "chromium.log"), profile)
    browser.send("Page.enable")
    browser.send("Runtime.enable")
    browser.send("Emulation.setDeviceMetricsOverride", {"width": WIDTH, "height": HEIGHT, "deviceScaleFactor": 1,
                                                        "mobile": True, "screenOrientation": {"type": "landscapePrimary", "angle": 90}})
    browser.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
    renderer = browser.evaluate("(() => { const g = document.createElement('canvas').getContext('webgl2');"
                                " if (!g) return null; const i = g.getExtension('WEBGL_debug_renderer_info');"
                                " return i ? g.getParameter(i.UNMASKED_RENDERER_WEBGL) : g.getParameter(g.RENDERER); })()")
    if not renderer:
        browser.close()
        raise Failure("this chromium gives no WebGL 2")
    print(f"  WebGL 2: {renderer}", flush=True)
    return browser


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--web-dir", default=os.path.join(ROOT, "build-web"))
    p.add_argument("--page", default="index.html", help="the page under the web directory")
    p.add_argument("--game", default=os.path.join(ROOT, "build", "breachline"), help="the desktop build")
    a = p.parse_args()

    chromium = devtools.find_chromium()
    if not chromium:
        print("browser test: no chromium (scripts/install-deps.sh --web installs it)", file=sys.stderr)
        return 2
    if not os.path.isfile(os.path.join(a.web_dir, a.page)):
        print(f"browser test: no {a.page} in {a.web_dir} (scripts/build-web.sh builds it)", file=sys.stderr)
        return 2
    if not os.access(a.game, os.X_OK):
        print(f"browser test: no desktop build at {a.game}", file=sys.stderr)
        return 2
    shots = os.path.join(a.web_dir, "test-shots")
    shutil.rmtree(shots, ignore_errors=True)
    os.makedirs(shots)
    work = tempfile.mkdtemp(prefix="breachline-webtest-")
    profile = os.path.join(work, "chromium-profile")
    page_log = []
    server = serve(a.web_dir)
    url = f"http://127.0.0.1:{server.server_address[1]}/"
    print(f"== browser test: {url}{a.page} in {chromium}", flush=True)
    browser = None
    failures = []
    game = None
    try:
        browser = open_browser(chromium, shots, profile)
        game = WebGame(browser, shots)
        play(game, url + a.page)
        # Killed with nothing told, the browser must still have the progress written through.
        r = game.console("setkey GameCurrency 5555")
        if not r.startswith("ok"):
            raise Failure(f"setkey GameCurrency 5555: {r}")
        browser.frames(10)
        page_log += browser.page_log
        browser.kill()
        browser = None
        browser = game.b = open_browser(chromium, shots, profile)
        browser.navigate(url + a.page)
        browser.wait_for("window.breachlineReady === true", 180, "the first frame after the browser was killed")
        game.check("expect key GameCurrency 5555")
        game.check("expect key LevelInfo1 1")
        print("  a killed browser kept the coins and the unlock", flush=True)
        desktop = desktop_shots(a.game, shots, work)
        failures += compare(game, desktop, browser, url, shots)
    except (Failure, devtools.DevToolsError, subprocess.TimeoutExpired) as e:
        failures.append(str(e))
        if browser and browser.ws:
            try:
                browser.screenshot(os.path.join(shots, "failure-web.png"))
            except Exception:
                pass
    finally:
        if browser:
            if browser.ws:
                browser.pump()
            page_log += browser.page_log
            with open(os.path.join(shots, "page.log"), "w") as f:
                f.write("\n".join(page_log) + "\n")
            browser.close()
        server.shutdown()
        shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print(f"  FAILED: {f}", flush=True)
    passed = game.passed if game else 0
    print(f"  screenshots in {shots}", flush=True)
    print(f"browser-test: {passed} passed, {len(failures)} failed", flush=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
