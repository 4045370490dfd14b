#!/usr/bin/python3
"""Figures of the browser version, measured in one run of headless Chromium on a throttled
phone: the processor 4x slower and a slow mobile network (150 ms round trips, 1.6 Mbit/s down,
750 kbit/s up), a landscape phone screen at three device pixels per CSS pixel.

    bench/web-figures.py --site build-web/site [--desktop build/app/doctors-house]

The site is served on 127.0.0.1 compressed as a web server would serve it (gzip for everything
but the sounds). It prints: the bytes transferred before the first picture and in all; the time
to the first picture and to the rest of the content; the main thread's milliseconds per frame
during the loader's intro, the letter, a room's push and a cutscene (the old man's, from a game
saved in House30 by the desktop program's headless script and continued in the page), with the
frames that took more than two frame intervals; the callbacks per second at rest; the peak JS
heap and WebAssembly memory; the time to the first picture of an offline start.
"""
import argparse
import gzip
import shutil
import subprocess
import tempfile
import http.server
import os
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'web'))
import browser_test as bt  # noqa: E402

SLOW_NETWORK = {'offline': False, 'latency': 150, 'downloadThroughput': 1.6e6 / 8, 'uploadThroughput': 750e3 / 8}


class GzipSite:
    def __init__(self, folder):
        cache = {}
        self.sent = [0]
        sent = self.sent

        class Handler(http.server.SimpleHTTPRequestHandler):
            def __init__(self, *a, **k):
                super().__init__(*a, directory=folder, **k)

            def log_message(self, *a):
                pass

            def send_head(self):
                path = self.translate_path(self.path)
                if os.path.isdir(path):
                    path = os.path.join(path, 'index.html')
                gz = 'gzip' in self.headers.get('Accept-Encoding', '') and not path.endswith('.ogg')
                if not os.path.isfile(path) or not gz:
                    if os.path.isfile(path):
                        sent[0] += os.path.getsize(path)
                    return super().send_head()
                if path not in cache:
                    with open(path, 'rb') as f:
                        cache[path] = gzip.compress(f.read(), 9)
                body = cache[path]
                sent[0] += len(body)
                self.send_response(200)
                self.send_header('Content-Type', self.guess_type(path))
                self.send_header('Content-Encoding', 'gzip')
                self.send_header('Content-Length', str(len(body)))
                self.end_headers()
                import io
                return io.BytesIO(body)

        self.server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
        self.url = 'http://127.0.0.1:%d/' % self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()


def frame_ms(page, since, interval=1000 / 24):
    ticks = [t for t in page.js('return Module.dhTicks || []') if t[0] >= since]
    if not ticks:
        return 'no frames'
    ms = sorted(t[1] for t in ticks)
    over = sum(1 for m in ms if m > 2 * interval)
    return '%d callbacks, median %.1f ms, 95th %.1f ms, longest %.1f ms, %d over two frame intervals' % (
        len(ms), ms[len(ms) // 2], ms[int(len(ms) * 0.95)], ms[-1], over)


# The desktop's headless game, saved in House30 with the old man's cutscene one tap away.
TO_HOUSE30 = 'idle\ntap enBtn\nidle\ntap newbtn\nframes 48\ntap skipBtn\nidle\nenter House30 1\nidle\n'


def saved_in_house30(program):
    folder = tempfile.mkdtemp(prefix='dh-web-figures-')
    try:
        subprocess.run([program, '--headless', '--script', '-', '--data', folder, '--out', folder],
                       input=TO_HOUSE30, capture_output=True, text=True, timeout=300, check=True)
        with open(os.path.join(folder, 'velmont2.store'), encoding='utf-8') as f:
            return f.read()
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def cutscene(page, b, store):
    """The saved game put into the page's storage, the page opened again, Continue Game, and the
    tap in House30 that starts the old man's cutscene: its frames for five seconds."""
    page.js('FS.writeFile("/saves/velmont2.store", arguments[0]);'
            'FS.syncfs(false, function () { window.dhSynced = true; });', store)
    end = time.time() + 10
    while not page.js('return window.dhSynced === true') and time.time() < end:
        time.sleep(0.05)
    b.driver.refresh()
    page.started(timeout=120)
    page.rest(timeout=120)
    page.tap('enBtn')
    page.rest(timeout=120)
    page.tap('continuebtn')
    page.rest(timeout=120)
    if page.scene() != 'House30':
        return 'not measured: Continue Game came to %s, not House30' % page.scene()
    t = page.js('return performance.now()')
    page.tap('bg/btn02')
    time.sleep(5)
    return '%s (%s)' % (frame_ms(page, t), page.scene())


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--site', required=True)
    ap.add_argument('--desktop', default='build/app/doctors-house')
    args = ap.parse_args()
    site = GzipSite(args.site)
    b = bt.Browser()
    peak = [0, 0]
    stop = False

    def sample():
        while not stop:
            try:
                m = {x['name']: x['value'] for x in b.cdp('Performance.getMetrics')['metrics']}
                wasm = b.driver.execute_script('return window.Module && Module.HEAPU8 ? Module.HEAPU8.length : 0')
                peak[0] = max(peak[0], m.get('JSHeapUsedSize', 0))
                peak[1] = max(peak[1], wasm or 0)
            except Exception:
                pass
            time.sleep(0.25)

    try:
        b.cdp('Performance.enable')
        b.cdp('Network.enable')
        b.cdp('Network.setCacheDisabled', {'cacheDisabled': True})
        b.cdp('Network.emulateNetworkConditions', SLOW_NETWORK)
        b.cdp('Emulation.setCPUThrottlingRate', {'rate': 4})
        page = bt.Page(b, site.url)
        start = time.time()
        b.driver.get(site.url + 'index.html')
        while not b.driver.execute_script('return !!(window.Module && Module.dhFirstPicture)'):
            if time.time() - start > 120:
                raise SystemExit('no picture within two minutes')
            time.sleep(0.02)
        page.started()
        threading.Thread(target=sample, daemon=True).start()
        first = page.js('return Module.dhFirstPicture')
        nav = page.js('return performance.timing.navigationStart')
        before = page.js('return performance.getEntriesByType("resource").filter(function (e) { '
                         'return e.responseEnd <= arguments[0]; }).reduce(function (s, e) { return s + e.transferSize; }, 0)'
                         .replace('arguments[0]', str(first)))
        doc = page.js('var n = performance.getEntriesByType("navigation")[0]; return n ? n.transferSize : 0')
        print('first picture: %.0f ms after the page was asked for (4x slower processor, slow network)' % first)
        print('bytes before the first picture: %d (%.2f MiB), the page itself included' % (before + doc, (before + doc) / 2**20))
        page.rest(timeout=180)
        rest = page.js('return window.dhRestComplete || 0')
        print('the rest of the content in: %.0f ms after the page was asked for' % rest)
        print("loader's intro: " + frame_ms(page, 0))
        total = page.js('return performance.getEntriesByType("resource").reduce(function (s, e) { return s + e.transferSize; }, 0)')
        print('bytes in all once the loader rests: %d (%.2f MiB)' % (total + doc, (total + doc) / 2**20))
        c0 = page.callbacks()
        time.sleep(3)
        print('callbacks at rest: %.1f a second' % ((page.callbacks() - c0) / 3))
        t = page.js('return performance.now()')
        page.tap('enBtn')
        page.rest(timeout=120)
        page.tap('newbtn')
        page.reachable('skipBtn', timeout=60)
        time.sleep(3)
        print('the letter (a cutscene): ' + frame_ms(page, t))
        page.tap('skipBtn')
        page.rest(timeout=120)
        t = page.js('return performance.now()')
        page.tap('bg/btn02')
        page.rest(timeout=120)
        print("a room's push (House01 to House11): " + frame_ms(page, t))
        total = page.js('return performance.getEntriesByType("resource").reduce(function (s, e) { return s + e.transferSize; }, 0)')
        print('bytes in all by then: %d (%.2f MiB)' % (total + doc, (total + doc) / 2**20))
        if os.path.exists(args.desktop):
            print("a cutscene (the old man's, House30): " + cutscene(page, b, saved_in_house30(args.desktop)))
        else:
            print('a cutscene: not measured (no desktop program at %s to save a game in House30)' % args.desktop)
        time.sleep(5)  # the service worker's copy of the site
        print('bytes served in all, the service worker\'s copy of the whole site included: %d (%.2f MiB)' % (
            site.sent[0], site.sent[0] / 2**20))
        stop = True
        time.sleep(0.3)
        print('peak JS heap %.1f MiB, WebAssembly memory %.1f MiB, together %.1f MiB' % (
            peak[0] / 2**20, peak[1] / 2**20, (peak[0] + peak[1]) / 2**20))
        # Offline: the service worker's copy, the server gone and the network cut.
        end = time.time() + 30
        b.cdp('Network.emulateNetworkConditions', {'offline': False, 'latency': 0, 'downloadThroughput': -1, 'uploadThroughput': -1})
        b.cdp('Network.setCacheDisabled', {'cacheDisabled': False})
        while not page.js('return !!(navigator.serviceWorker && navigator.serviceWorker.controller)') and time.time() < end:
            b.driver.refresh()
            time.sleep(0.5)
        site.close()
        b.cdp('Network.emulateNetworkConditions', {'offline': True, 'latency': 0, 'downloadThroughput': -1, 'uploadThroughput': -1})
        b.driver.get(site.url + 'index.html')
        start = time.time()
        while not b.driver.execute_script('return !!(window.Module && Module.dhFirstPicture)'):
            if time.time() - start > 60:
                raise SystemExit('offline: no picture within a minute')
            time.sleep(0.02)
        print('offline start: first picture %.0f ms after the page was asked for' % page.js('return Module.dhFirstPicture'))
    finally:
        stop = True
        b.close()


if __name__ == '__main__':
    main()
