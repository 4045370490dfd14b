#!/usr/bin/python3
"""The browser build played in Debian's headless Chromium, as a phone plays it: a landscape
phone's screen (844 x 390 CSS pixels at three device pixels each) and touch, through Chromium's
DevTools protocol (Selenium and chromedriver). What the page shows is compared with the
desktop's headless pictures of the same moments.

    tests/web/browser_test.py --site build-web/site --desktop build/app/doctors-house [--out DIR]

It serves the site on 127.0.0.1 itself; no name is looked up and nothing else is reached.
Prints one line per test and ends with "N passed, N failed"; exits 1 on a failure.
"""
import argparse
import base64
import contextlib
import functools
import http.server
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import traceback

import numpy
from PIL import Image, ImageFilter
from selenium import webdriver
from selenium.webdriver.chrome.service import Service

PHONE = {'width': 844, 'height': 390, 'deviceScaleFactor': 3, 'mobile': True}
UPRIGHT = {'width': 390, 'height': 844, 'deviceScaleFactor': 3, 'mobile': True}

# What the page tells of the game (app/web/Inspect.cpp), through the program's exports.
INSPECT_JS = r'''
window.dhTest = {
  str: function (s) {
    var b = new TextEncoder().encode(s + '\0'), p = Module._malloc(b.length + 32);
    Module.HEAPU8.set(b, p);
    return [p, (p + b.length + 7) & ~7];
  },
  point: function (path) {
    var a = dhTest.str(path), ok = Module._dh_inspect_point(a[0], a[1]);
    var r = ok ? [Module.HEAPF64[a[1] >> 3], Module.HEAPF64[(a[1] >> 3) + 1]] : null;
    Module._free(a[0]);
    return r;
  },
  view: function () {
    var p = Module._malloc(16);
    Module._dh_inspect_view(p);
    var v = [Module.HEAP32[p >> 2], Module.HEAP32[(p >> 2) + 1], Module.HEAP32[(p >> 2) + 2], Module.HEAP32[(p >> 2) + 3]];
    Module._free(p);
    return v;
  },
  // A stage point as a point of the page, in CSS pixels.
  client: function (x, y) {
    var v = dhTest.view(), c = document.getElementById('stage'), r = c.getBoundingClientRect(), d = c.width / r.width;
    return [r.left + (v[0] + x * v[2] / 600) / d, r.top + (v[1] + y * v[3] / 400) / d];
  },
  picture: function () {
    var v = dhTest.view(), c = document.getElementById('stage');
    var o = document.createElement('canvas');
    o.width = 1200; o.height = 800;
    o.getContext('2d').drawImage(c, v[0], v[1], v[2], v[3], 0, 0, 1200, 800);
    return o.toDataURL('image/png');
  },
};
'''


class Site:
    """The site folder served on a free port of 127.0.0.1, and the play build (a folder beside
    it, when there is one) at play/."""

    def __init__(self, folder):
        play = os.path.join(os.path.dirname(os.path.abspath(folder)), 'play')

        class Quiet(http.server.SimpleHTTPRequestHandler):
            def translate_path(self, path):
                if path.startswith('/play/') and os.path.isdir(play):
                    return os.path.join(play, os.path.basename(path.split('?', 1)[0]))
                return super().translate_path(path)

            def log_message(self, *a):
                pass

        handler = functools.partial(Quiet, directory=folder)
        self.server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
        self.url = 'http://127.0.0.1:%d/' % self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        if self.server:
            self.server.shutdown()
            self.server.server_close()
            self.server = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Browser:
    """A headless Chromium with a profile of its own (its storage lives as long as it does)."""

    def __init__(self, metrics=PHONE):
        self.profile = tempfile.mkdtemp(prefix='dh-web-profile-')
        o = webdriver.ChromeOptions()
        o.binary_location = '/usr/bin/chromium'
        args = ['--headless=new', '--window-size=1300,1000', '--user-data-dir=' + self.profile,
                # No name is looked up: the game's configuration server answers nothing.
                '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1',
                '--no-first-run', '--disable-background-networking', '--disable-extensions',
                '--mute-audio']
        if os.geteuid() == 0:
            args.append('--no-sandbox')  # Chromium's sandbox refuses to run as root
        for a in args:
            o.add_argument(a)
        o.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
        self.driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=o)
        self.emulate(metrics)

    def emulate(self, metrics):
        self.cdp('Emulation.setDeviceMetricsOverride', metrics)
        self.cdp('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 5})

    def cdp(self, cmd, params=None):
        return self.driver.execute_cdp_cmd(cmd, params or {})

    def close(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)


class Page:
    """The game's page in a tab of a browser."""

    def __init__(self, browser, url):
        self.b = browser
        self.d = browser.driver
        self.url = url

    def open(self, query=''):
        self.d.get(self.url + 'index.html' + query)
        self.started()

    def js(self, code, *args):
        return self.d.execute_script(code, *args)

    def started(self, timeout=30):
        end = time.time() + timeout
        while time.time() < end:
            if self.js('return !!(window.Module && Module.calledRun && Module._dh_inspect_frames && Module._dh_inspect_frames() > 0)'):
                self.js(INSPECT_JS)
                return
            time.sleep(0.05)
        raise AssertionError('the game did not start within %d s; the console: %s' % (timeout, self.console()))

    def console(self):
        return [e['message'] for e in self.d.get_log('browser')]

    def rest(self, timeout=60, calm=0.3):
        """Waits until the stage rests and the canvas shows all its art, for `calm` seconds."""
        end = time.time() + timeout
        since = None
        while time.time() < end:
            if self.js('return Module._dh_inspect_resting()'):
                since = since or time.time()
                if time.time() - since >= calm:
                    return
            else:
                since = None
            time.sleep(0.05)
        raise AssertionError('the screen never came to rest (scene %s)' % self.scene())

    def scene(self):
        return self.js('return UTF8ToString(Module._dh_inspect_scene())') if self.js('return !!window.UTF8ToString') \
            else self.js('return Module.UTF8ToString(Module._dh_inspect_scene())')

    def subtitle(self):
        return self.js('return Module.UTF8ToString(Module._dh_inspect_subtitle())')

    def point(self, path):
        return self.js('return dhTest.point(arguments[0])', path)

    def tap(self, path):
        """A finger's tap at the point of the object a tap reaches, through the browser's touch input."""
        p = self.point(path)
        if not p:
            raise AssertionError('nothing at "%s" takes a tap (scene %s)' % (path, self.scene()))
        x, y = self.js('return dhTest.client(arguments[0], arguments[1])', p[0], p[1])
        self.b.cdp('Input.dispatchTouchEvent', {'type': 'touchStart', 'touchPoints': [{'x': x, 'y': y}]})
        self.b.cdp('Input.dispatchTouchEvent', {'type': 'touchEnd', 'touchPoints': []})

    def reachable(self, path, timeout=30):
        """Waits until a tap reaches the object."""
        end = time.time() + timeout
        while time.time() < end:
            if self.point(path):
                return
            time.sleep(0.05)
        raise AssertionError('"%s" never took a tap (scene %s)' % (path, self.scene()))

    def picture(self):
        url = self.js('return dhTest.picture()')
        return Image.open(io.BytesIO(base64.b64decode(url.split(',', 1)[1]))).convert('RGB')

    def callbacks(self):
        return self.js('return Module._dh_web_callbacks()')


def difference(a, b, block=25, blur=6):
    """How far two 1200 x 800 pictures are apart, once both are blurred by `blur` pixels: the
    mean difference of the most different block of block x block pixels (0 to 255), and the
    whole pictures' mean difference."""
    x = numpy.asarray(a.filter(ImageFilter.GaussianBlur(blur)), dtype=numpy.int16)
    y = numpy.asarray(b.filter(ImageFilter.GaussianBlur(blur)), dtype=numpy.int16)
    d = numpy.abs(x - y).mean(axis=2)
    h, w = d.shape
    blocks = d[:h - h % block, :w - w % block].reshape(h // block, block, w // block, block).mean(axis=(1, 3))
    return float(blocks.max()), float(d.mean())


# The two rasterisers (Chromium's and cairo with librsvg and Pango) draw the same scene a
# little apart: edges are smoothed differently and glyphs sit a pixel or so elsewhere, which the
# blur takes out. An object missing or out of place makes a block of its own size differ far
# more (the hook beside the car, some 30 x 40 pixels, makes 28).
BLOCK_LIMIT = float(os.environ.get('DH_BLOCK_LIMIT', 20))
MEAN_LIMIT = 4


class Moments:
    """The desktop's headless pictures of the moments the browser tests stop at."""

    def __init__(self, program, out):
        self.out = out
        self.program = program

    def make(self, name, steps):
        folder = os.path.join(self.out, 'desktop-' + name)
        os.makedirs(folder, exist_ok=True)
        script = '\n'.join(steps) + '\n'
        r = subprocess.run([self.program, '--headless', '--script', '-', '--out', folder], input=script,
                           capture_output=True, text=True, timeout=300)
        if r.returncode != 0:
            raise RuntimeError('the desktop could not play the moments:\n' + r.stdout + r.stderr)
        return folder


@contextlib.contextmanager
def browser_page(run, metrics=PHONE, query='', site=None, script=None):
    """A browser of its own (a fresh profile) with the game's page open and started in it
    (`script` run in the page before the page's own), closed at the end however the test ends."""
    b = Browser(metrics)
    try:
        if script:
            b.cdp('Page.addScriptToEvaluateOnNewDocument', {'source': script})
        page = Page(b, (site or run.site).url)
        page.open(query)
        yield b, page
    finally:
        b.close()


TESTS = []


def test(f):
    TESTS.append(f)
    return f


class Run:
    def __init__(self, args):
        self.args = args
        self.site = Site(args.site)
        self.out = args.out
        os.makedirs(self.out, exist_ok=True)
        self.moments = Moments(args.desktop, self.out)
        self.figures = []

    def compare(self, page, desktop_folder, name, ignore=()):
        """`ignore`: stage rectangles (x, y, width, height) that differ by design."""
        shot = page.picture()
        shot.save(os.path.join(self.out, 'web-%s.png' % name))
        want = Image.open(os.path.join(desktop_folder, name + '.png')).convert('RGB')
        for x, y, w, h in ignore:
            box = (2 * x, 2 * y, 2 * (x + w), 2 * (y + h))
            shot = shot.copy()
            shot.paste(want.crop(box), box[:2])
        block, mean = difference(shot, want)
        self.figures.append('%-22s block %5.1f  mean %4.1f' % (name, block, mean))
        assert block <= BLOCK_LIMIT and mean <= MEAN_LIMIT, \
            '%s: the page differs from the desktop (worst block %.1f, mean %.1f; see %s)' % (
                name, block, mean, os.path.join(self.out, 'web-%s.png' % name))
        return shot


# The route's first rooms in English, a dozen moments, each compared with the desktop's; the
# Back gesture asks the exit question and Cancel closes it.
# The letter never rests (its pen moves): it is skipped as soon as it can be.
EN_MOMENTS = [
    ('loader', None), ('title', 'enBtn'), ('house01', 'newbtn letter skipBtn'),
    ('hook', 'bg/hook'), ('house11', 'bg/btn02'), ('house12', 'bg/btn02'), ('house12_0', 'bg/btn02'),
]


# A browser page cannot end the program: its title has no "Exit Game" (the Back gesture's
# question leaves the game instead).
TITLE_EXIT = [(5, 298, 180, 65)]


def desktop_taps(taps):
    return ['frames 48' if t == 'letter' else 'tap ' + t for t in taps.split()]


def page_taps(page, taps):
    for t in taps.split():
        if t == 'letter':
            # The skip button takes taps once the letter's intro has played (two seconds).
            page.reachable('skipBtn')
            time.sleep(2.2)
        else:
            page.tap(t)
            if t != taps.split()[-1]:
                time.sleep(0.2)


@test
def moments_in_english(run):
    steps = []
    for name, taps in EN_MOMENTS:
        steps += desktop_taps(taps or '') + ['idle', 'screenshot ' + name]
    steps += ['key back', 'idle', 'screenshot question', 'tap cancel', 'idle', 'screenshot cancelled']
    desktop = run.moments.make('en', steps)
    with browser_page(run) as (b, page):
        for name, taps in EN_MOMENTS:
            page_taps(page, taps or '')
            page.rest()
            run.compare(page, desktop, name, TITLE_EXIT if name == 'title' else ())
        assert page.scene() == 'House12_0', page.scene()
        # A picture with the hook still on it is not the one after the hook was taken.
        block, _ = difference(Image.open(os.path.join(run.out, 'web-house01.png')),
                              Image.open(os.path.join(desktop, 'hook.png')).convert('RGB'))
        run.figures.append('house01 against hook:   block %5.1f' % block)
        assert block > BLOCK_LIMIT, 'the comparison does not see the hook go (worst block %.1f)' % block
        # Back: the browser's history goes back, the game asks.
        page.js('history.back()')
        time.sleep(0.3)
        page.rest()
        assert page.point('cancel'), 'Back asked no question'
        run.compare(page, desktop, 'question')
        page.tap('cancel')
        page.rest()
        assert not page.point('cancel'), 'Cancel left the question open'
        run.compare(page, desktop, 'cancelled')
        assert page.js('return location.pathname').endswith('index.html')


@test
def moments_in_chinese(run):
    steps = ['idle', 'tap cnBtn', 'idle', 'screenshot title-cn'] + desktop_taps('newbtn letter skipBtn') + \
            ['idle', 'screenshot house01-cn']
    desktop = run.moments.make('cn', steps)
    with browser_page(run) as (b, page):
        page.rest()
        page.tap('cnBtn')
        page.rest()
        run.compare(page, desktop, 'title-cn', TITLE_EXIT)
        page_taps(page, 'newbtn letter skipBtn')
        page.rest()
        assert page.scene() == 'House01', page.scene()
        run.compare(page, desktop, 'house01-cn')


def to_house11(page):
    page.rest()
    page.tap('enBtn')
    page.rest()
    page_taps(page, 'newbtn letter skipBtn')
    for tap in ['bg/hook', 'bg/btn02']:
        page.rest()
        page.tap(tap)
    page.rest()
    assert page.scene() == 'House11', page.scene()


@test
def reload_then_continue(run):
    with browser_page(run) as (b, page):
        to_house11(page)
        page.open()  # a reload: the saves come back from the browser's storage
        page.rest()
        page.tap('enBtn')
        page.rest()
        page.tap('continuebtn')
        page.rest()
        assert page.scene() == 'House11', 'Continue went to %s' % page.scene()


@test
def hidden_then_shown(run):
    with browser_page(run) as (b, page):
        page.rest()
        page.tap('enBtn')
        page.rest()

        def visibility(state):
            page.js('Object.defineProperty(document, "visibilityState", {value: arguments[0], configurable: true});'
                    'document.dispatchEvent(new Event("visibilitychange"));', state)

        page.console()
        visibility('hidden')
        time.sleep(3)  # the music fades, then the loop slows to the background's rate
        log = '\n'.join(page.console())
        assert 'in the background' in log, 'the page went to the background without the game knowing: ' + log
        before = page.callbacks()
        time.sleep(1.0)
        assert page.callbacks() - before <= 2, 'the hidden page keeps calling back'
        visibility('visible')
        page.rest()
        page.tap('newbtn')
        page.reachable('skipBtn')


@test
def nothing_runs_at_rest(run):
    with browser_page(run) as (b, page):
        page.rest()
        before = page.callbacks()
        time.sleep(2.0)
        calls = page.callbacks() - before
        run.figures.append('callbacks in 2 s at rest on the loader: %d' % calls)
        assert calls == 0, '%d callbacks in 2 s at rest' % calls


@test
def a_second_tab_plays_without_saving(run):
    with browser_page(run) as (b, first):
        first.rest()
        b.driver.switch_to.new_window('tab')
        b.emulate(PHONE)
        second = Page(b, run.site.url)
        second.open()
        second.rest()
        notice = second.js('var n = document.getElementById("notice"); return n.style.display === "block" ? n.textContent : ""')
        assert 'another tab' in notice, 'the second tab said nothing: %r' % notice
        assert second.js('return window.dhOwnsSaves') is False
        second.tap('enBtn')
        second.rest()
        page_taps(second, 'newbtn letter skipBtn')
        second.rest()
        assert second.scene() == 'House01', second.scene()
        # A game under way saves at every change of scene: not from this tab.
        second.tap('bg/btn02')
        second.rest()
        names = second.js('return FS.readdir("/saves")')
        assert 'velmont2.store' not in names, 'the second tab saved: %s' % names
        b.driver.switch_to.window(b.driver.window_handles[0])
        assert first.js('return window.dhOwnsSaves') is True


@test
def a_damaged_save_is_set_aside(run):
    with browser_page(run) as (b, page):
        to_house11(page)
        names = page.js('return FS.readdir("/saves")')
        store = [n for n in names if n.startswith('velmont2') and n.endswith('.store')]
        assert store, 'nothing was saved: %s' % names
        page.js('FS.writeFile("/saves/velmont2.store", "doctors-house store 1\\nsavedata=cut sho");'
                'FS.syncfs(false, function () { window.dhSynced = true; });')
        end = time.time() + 10
        while not page.js('return window.dhSynced === true') and time.time() < end:
            time.sleep(0.05)
        page.open()
        page.rest()
        page.tap('enBtn')
        page.rest()
        assert page.scene() == 'StartScene', page.scene()
        names = page.js('return FS.readdir("/saves")')
        assert any('damaged' in n or 'unreadable' in n for n in names), 'the damaged save was not kept aside: %s' % names


@test
def upright_phone(run):
    with browser_page(run, UPRIGHT) as (b, page):
        page.rest()
        b.driver.save_screenshot(os.path.join(run.out, 'web-upright-prompt.png'))
        assert page.js('return getComputedStyle(document.getElementById("rotate")).display') == 'flex', \
            'no prompt to turn the phone'
        page.tap('enBtn')  # the first tap sends the prompt away
        assert page.js('return getComputedStyle(document.getElementById("rotate")).display') == 'none'
        shot = page.picture()
        shot.save(os.path.join(run.out, 'web-upright.png'))
        # The stage keeps its shape between bars, and a tap on it still lands.
        v = page.js('return dhTest.view()')
        assert abs(v[2] / v[3] - 1.5) < 0.01, v
        page.tap('enBtn')
        page.rest()
        assert page.point('newbtn'), 'the tap on an upright phone missed'


@test
def offline_after_the_first_visit(run):
    # A server of its own, stopped once the page is kept.
    with Site(run.args.site) as site, browser_page(run, site=site) as (b, page):
        page.rest()
        end = time.time() + 30
        while not page.js('return !!(navigator.serviceWorker && navigator.serviceWorker.controller)'):
            if time.time() > end:
                raise AssertionError('no service worker took the page over')
            time.sleep(0.1)
            page.d.refresh()
            page.started()
        site.close()  # no server any more, and the browser's network cut as well
        b.cdp('Network.enable')
        b.cdp('Network.emulateNetworkConditions',
              {'offline': True, 'latency': 0, 'downloadThroughput': -1, 'uploadThroughput': -1})
        page.open()
        page.rest()
        page.tap('enBtn')
        page.rest()
        assert page.point('newbtn'), 'offline, the title did not come'


def browser_cpu_seconds(browser):
    """The processor time of the browser's processes alive now (and of their children they
    waited for), in seconds."""
    parents = {}
    for pid in os.listdir('/proc'):
        if pid.isdigit():
            try:
                with open('/proc/%s/stat' % pid) as f:
                    fields = f.read().rsplit(')', 1)[1].split()
                parents[int(pid)] = (int(fields[1]), sum(int(x) for x in fields[11:15]))
            except (OSError, IndexError, ValueError):
                pass
    root = browser.driver.service.process.pid
    family, ticks = {root}, 0
    for _ in range(8):  # a few generations deep
        family |= {pid for pid, (ppid, _) in parents.items() if ppid in family}
    for pid in family:
        ticks += parents.get(pid, (0, 0))[1]
    return ticks / os.sysconf('SC_CLK_TCK')


def finger(browser, gesture):
    """Makes a gesture of the page's player with the browser's touch input (a hover with its mouse)."""
    for action, x, y in gesture['actions']:
        if action == 'hover':
            browser.cdp('Input.dispatchMouseEvent', {'type': 'mouseMoved', 'x': x, 'y': y})
        else:
            points = [] if action == 'up' else [{'x': x, 'y': y}]
            kind = {'down': 'touchStart', 'move': 'touchMove', 'up': 'touchEnd'}[action]
            browser.cdp('Input.dispatchTouchEvent', {'type': kind, 'touchPoints': points})


# The whole route of the desktop's playthrough, from the loader to the walkthrough screen,
# played inside the page (index.html?play=LANG, the play build) on a clock eight times as fast
# as the browser's; every tap and drag of the player is made here with the browser's touch input.
# The languages play side by side, each in a browser of its own.
ROUTE_LIMIT_S = 1500


class RoutePlay:
    def __init__(self, run, lang, stack):
        self.lang = lang
        self.log_path = os.path.join(run.out, 'route-%s.log' % lang)
        self.b, self.page = stack.enter_context(browser_page(run, query='?play=' + lang))
        self.log = stack.enter_context(open(self.log_path, 'w'))
        self.cpu, self.start, self.result = browser_cpu_seconds(self.b), time.time(), None

    def step(self):
        """Makes the gestures the player asks for; answers whether there were any."""
        gestures, lines, self.result = self.page.js(
            'var p = window.dhPlay; return [p.gestures.splice(0), p.lines.splice(0), p.result];')
        self.log.write(''.join(line + '\n' for line in lines))
        self.log.flush()
        for g in gestures:
            finger(self.b, g)
            self.page.js('window.dhPlay.delivered = arguments[0]', g['id'])
        if self.result is not None:
            self.wall, self.cpu = time.time() - self.start, browser_cpu_seconds(self.b) - self.cpu
        return bool(gestures)

    def outcome(self, run):
        """The figures, and what went wrong (None when nothing did)."""
        if self.result is None:
            return 'not played within %d s (scene %s; see %s)' % (ROUTE_LIMIT_S, self.page.scene(), self.log_path)
        self.page.picture().save(os.path.join(run.out, 'web-route-%s-end.png' % self.lang))
        run.figures.append('route %s: %d steps, %d frames, %.0f s wall, %.0f s of the browser\'s CPU' % (
            self.lang, self.result['steps'], self.result['frames'], self.wall, self.cpu))
        if not self.result['ok']:
            return 'stopped: %s (see %s)' % (self.result['error'], self.log_path)
        if self.page.scene() != 'FeatureMovie':
            return 'ended on %s' % self.page.scene()
        return None


@test
def the_whole_route_in_english_and_chinese(run):
    with contextlib.ExitStack() as stack:
        plays = [RoutePlay(run, lang, stack) for lang in ('en', 'cn')]
        end = time.time() + ROUTE_LIMIT_S
        while time.time() < end and any(p.result is None for p in plays):
            busy = False
            for p in plays:
                if p.result is None:
                    busy = p.step() or busy
            if not busy:
                time.sleep(0.005)
        wrong = ['%s: %s' % (p.lang, w) for p in plays for w in [p.outcome(run)] if w]
        assert not wrong, 'the route ' + '; '.join(wrong)


class ConfigServer:
    """The configuration server's stand-in on 127.0.0.1: /doc/CASE answers the game's document
    request as the case says, /track is the address a good document names."""

    DOCUMENT = '<configuration trackingUrl="%s" tracking_BROWSER="%s"/>'

    def __init__(self):
        outer = self
        self.tracked = 0

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *a):
                pass

            def answer(self, status, body):
                self.send_response(status)
                self.send_header('Content-Type', 'application/xml')
                self.send_header('Access-Control-Allow-Origin', '*')
                self.send_header('Content-Length', str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def do_GET(self):
                case = self.path.rsplit('/', 1)[-1]
                track = outer.url + 'track'
                try:
                    if case == 'track':
                        outer.tracked += 1
                        self.answer(200, b'ok')
                    elif case == 'large':  # well-formed, but far longer than a configuration
                        padding = '<!--%s-->' % ('x' * 100 * 1024)
                        self.answer(200, (padding + ConfigServer.DOCUMENT % (track, track)).encode())
                    elif case == 'huge':  # more than any answer may be
                        self.answer(200, b' ' * (2 << 20))
                    elif case == 'failing':
                        self.answer(500, b'<html>Internal Server Error</html>')
                    elif case == 'hangup':  # the connection closes without an answer
                        self.close_connection = True
                        self.connection.shutdown(2)
                    elif case == 'slow':  # nothing comes for longer than a request may take
                        time.sleep(40)
                        self.answer(200, (ConfigServer.DOCUMENT % (track, track)).encode())
                    elif case == 'not-http':
                        self.answer(200, (ConfigServer.DOCUMENT % ('ftp://127.0.0.1/track', 'javascript:alert(1)')).encode())
                except OSError:
                    pass  # the page gave up on it

        self.server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
        self.server.daemon_threads = True
        self.server.block_on_close = False
        self.url = 'http://127.0.0.1:%d/' % self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.server.shutdown()
        self.server.server_close()


# The page's own build asks its configuration server (a name no test resolves) for the
# document: here each document request of the page goes to the stand-in instead, the next case
# of the list each time (the loader asks twice, for its two tracking calls); nothing else of the
# request changes, and the caps are the game's own.
FETCH_TO_STAND_IN = r'''
(function () {
  var cases = %s, base = %s, fetch = window.fetch;
  window.fetch = function (url, options) {
    if (typeof url === 'string' && url.indexOf('/velmont/configuration_7keys.xml') >= 0)
      url = base + 'doc/' + (cases.shift() || 'failing');
    return fetch.call(this, url, options);
  };
})();
'''

# What the trace says for each case, while the game plays on.
HTTP_CASES = [
    (('large', 'huge'), ['bytes, over 65536; ignored', 'the document failed: the answer is larger than 1048576 bytes']),
    (('failing', 'not-http'), ['the server answered 500; no document', 'is not http or https; not called']),
    (('hangup', 'slow'), ['the document failed: no connection', 'the document failed: timed out']),
]


@test
def the_configuration_server_misbehaves(run):
    with ConfigServer() as server:
        for cases, said in HTTP_CASES:
            script = FETCH_TO_STAND_IN % (json.dumps(list(cases)), json.dumps(server.url))
            with browser_page(run, script=script) as (b, page):
                # The game plays on meanwhile: the title, a new game, the letter skipped.
                page.rest()
                page.tap('enBtn')
                page.rest()
                page_taps(page, 'newbtn letter skipBtn')
                page.rest()
                assert page.scene() == 'House01', '%s: the game stopped at %s' % ('/'.join(cases), page.scene())
                log, end = [], time.time() + 45  # a request may take 30 s
                while not all(any(s in line for line in log) for s in said) and time.time() < end:
                    log += page.console()
                    time.sleep(0.5)
                server_lines = [line for line in log if '[server]' in line or '[http]' in line]
                for s in said:
                    assert any(s in line for line in log), '%s: the trace does not say "%s": %s' % (
                        '/'.join(cases), s, server_lines)
                run.figures.append('%-16s %s' % ('/'.join(cases), ' | '.join(
                    '[' + line.split('"[', 1)[-1].rstrip('"') for line in server_lines if 'tracking' in line)))
        assert server.tracked == 0, 'an address of a bad document was called'


# Lays out text-fit's placements in the page (app/web/TextFitProbe.cpp): for each, its figures
# [lines, width, height, box width, box height] and the unwrapped widths of its words; for a
# book's page, the figures of each sheet the page's reader cut it into.
FIT_JS = r'''
var rows = arguments[0], M = Module, out = [];
function str(s) { var b = new TextEncoder().encode(s + '\0'), p = M._malloc(b.length); M.HEAPU8.set(b, p); return p; }
var room = 64, f = M._malloc(8 * 5 * room);
function figures(i) { var a = []; for (var k = 0; k < 5; ++k) a.push(M.HEAPF64[(f >> 3) + 5 * i + k]); return a; }
rows.forEach(function (r) {
  var clip = r.book !== undefined ? 'TextPage' : r.clip, path = r.book !== undefined ? 'pageContentText' : r.path;
  var pc = str(clip), pp = str(path), res = { sheets: [], words: [] };
  if (r.book !== undefined) {
    var pt = str(r.book), n = M._dh_fit_book(pt, r.lang === 'cn' ? 1 : 0, f, room);
    for (var i = 0; i < Math.min(n, room); ++i) res.sheets.push(figures(i));
    if (n < 0) res.missing = true;
    M._free(pt);
  } else {
    var pt = str(r.text);
    if (M._dh_fit_place(pc, pp, pt, r.rich ? 1 : 0, f)) res.sheets.push(figures(0)); else res.missing = true;
    M._free(pt);
  }
  r.words.forEach(function (w) { var pw = str(w); res.words.push(M._dh_fit_word(pc, pp, pw)); M._free(pw); });
  M._free(pc); M._free(pp);
  out.push(res);
});
M._free(f);
return out;
'''


def web_fit_failures(rows, results):
    """text-fit's verdicts on the page's figures: a line wider than its box, text taller than a
    fixed box or a one-line field, a one-line text that breaks, a word wider than its box."""
    failures = []
    for r, res in zip(rows, results):
        where = '%s [%s] %s: ' % (r['key'], r['lang'], 'TextPage:pageContentText' if 'book' in r else r['clip'] + ':' + r['path'])
        if res.get('missing'):
            failures.append(where + 'no such text field in the content')
            continue
        fit = 'fixed' if 'book' in r else r['fit']
        for n, (lines, w, h, bw, bh) in enumerate(res['sheets']):
            sheet = ' (sheet %d of %d)' % (n + 1, len(res['sheets'])) if len(res['sheets']) > 1 else ''
            if fit == 'one-line' and lines > 1:
                failures.append(where + '%d lines in a one-line field' % lines)
            if w > bw:
                failures.append(where + '%.1f wide in a box %.1f wide%s' % (w, bw, sheet))
            if fit != 'wrapped' and h > bh:
                failures.append(where + '%d lines, %.1f tall in a box %.1f tall%s' % (lines, h, bh, sheet))
        if fit != 'one-line' and res['sheets']:
            bw = res['sheets'][0][3]
            for word, w in zip(r['words'], res['words']):
                if w > bw:
                    failures.append(where + 'the word "%s" is %.1f wide in a box %.1f wide' % (word, w, bw))
    return failures


@test
def text_fits_the_web_layout(run):
    """Every placement of the text-fit check, laid out by the browser in the game's fonts."""
    text_fit = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(run.args.desktop))), 'tools', 'text-fit')
    placements = os.path.join(run.out, 'text-fit-placements.jsonl')
    r = subprocess.run([text_fit, '--quiet', '--placements', placements], capture_output=True, text=True, timeout=300)
    assert r.returncode in (0, 1), 'text-fit could not run: ' + r.stdout + r.stderr
    with open(placements, encoding='utf-8') as f:
        rows = [json.loads(line) for line in f if line.strip()]
    assert rows, 'text-fit wrote no placements'
    with browser_page(run) as (b, page):
        end = time.time() + 60
        while not page.js('return !!window.dhRestComplete') and time.time() < end:
            time.sleep(0.1)  # the whole Chinese font comes with the rest of the content
        assert page.js('return !!window.dhRestComplete'), 'the rest of the content never came'
        results = page.js(FIT_JS, rows)
    failures = web_fit_failures(rows, results)
    texts = len(set((x['key'], x['lang']) for x in rows))
    sheets = sum(len(x['sheets']) for x in results)
    run.figures.append('text-fit on the web layout: %d texts in %d placements (%d fields and sheets), %d failure(s)' % (
        texts, len(rows), sheets, len(failures)))
    assert not failures, '%d text(s) overflow in the browser: %s' % (len(failures), '; '.join(failures[:8]))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--site', required=True)
    ap.add_argument('--desktop', required=True)
    ap.add_argument('--out', default='out/web')
    ap.add_argument('--only', default='')
    args = ap.parse_args()
    run = Run(args)
    passed = failed = 0
    try:
        for t in TESTS:
            if args.only and args.only not in t.__name__:
                continue
            start = time.time()
            try:
                t(run)
                passed += 1
                print('ok    %-36s %5.1f s' % (t.__name__, time.time() - start), flush=True)
            except Exception as e:
                failed += 1
                print('FAIL  %-36s %5.1f s: %s' % (t.__name__, time.time() - start, e), flush=True)
                if not isinstance(e, AssertionError):
                    traceback.print_exc()
    finally:
        run.site.close()
    for f in run.figures:
        print('  ' + f)
    print('%d passed, %d failed' % (passed, failed))
    return 0 if failed == 0 else 1


if __name__ == '__main__':
    sys.exit(main())
