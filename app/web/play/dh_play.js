// The page's side of the machine's play: what the player's hand asks of the browser. The
// gestures wait in window.dhPlay.gestures, each a list of actions [action, x, y] ("down",
// "move" and "up" of a finger, "hover" of a mouse; the points in the page's CSS pixels), for
// whoever drives the browser (the browser tests make them with the browser's own touch input)
// to take them, make them and say so by setting window.dhPlay.delivered to the last one's
// number.
mergeInto(LibraryManager.library, {
  $DHPLAY__postset: 'window.dhPlay = window.dhPlay || { gestures: [], next: 1, delivered: 0, lines: [], result: null };',
  $DHPLAY: {
    param: function (name, fallback) {
      var v = new URLSearchParams(location.search).get(name);
      return v === null || v === '' ? fallback : v;
    },
  },
  dh_play_language__deps: ['$DHPLAY'],
  dh_play_language: function () {
    var lang = DHPLAY.param('play', 'en') === 'cn' ? 'cn' : 'en';
    if (!DHPLAY.lang) { DHPLAY.lang = _malloc(4); stringToUTF8(lang, DHPLAY.lang, 4); }
    return DHPLAY.lang;
  },
  dh_play_rate__deps: ['$DHPLAY'],
  dh_play_rate: function () {
    var r = parseFloat(DHPLAY.param('rate', '8'));
    return r > 0 ? r : 8;
  },
  dh_play_gesture: function (ptr, n) {
    var canvas = document.getElementById('stage'), r = canvas.getBoundingClientRect();
    var px = r.width > 0 ? canvas.width / r.width : 1, actions = [], at = ptr >> 3;  // canvas pixels a CSS pixel
    for (var i = 0; i < n; ++i, at += 3)
      actions.push([['down', 'move', 'up', 'hover'][HEAPF64[at]], r.left + HEAPF64[at + 1] / px, r.top + HEAPF64[at + 2] / px]);
    var g = { id: window.dhPlay.next++, actions: actions };
    window.dhPlay.gestures.push(g);
    return g.id;
  },
  dh_play_delivered: function () { return window.dhPlay.delivered; },
  dh_play_look__deps: ['$DHPLAY'],
  dh_play_look: function (out, w, h, vx, vy, vw, vh) {
    var c = DHPLAY.sight;
    if (!c) {
      c = DHPLAY.sight = document.createElement('canvas');
      c.width = w; c.height = h;
    }
    var x = c.getContext('2d', { willReadFrequently: true });
    x.drawImage(document.getElementById('stage'), vx, vy, vw, vh, 0, 0, w, h);
    var px = x.getImageData(0, 0, w, h).data, at = out >> 2;
    for (var i = 0, n = w * h; i < n; ++i)
      HEAPU32[at + i] = (px[4 * i] << 16) | (px[4 * i + 1] << 8) | px[4 * i + 2];
    return 1;
  },
  // Only the player's own waits unwind (Asyncify is given no other import): a file's sync
  // answers at once, as in the page's own build, where the saves go to the browser's storage
  // after every flush anyway.
  fd_sync: function (fd) { return 0; },
  dh_play_line: function (ptr) { window.dhPlay.lines.push(UTF8ToString(ptr)); },
  dh_play_finished: function (ok, errorPtr, steps, frames) {
    window.dhPlay.result = { ok: !!ok, error: UTF8ToString(errorPtr), steps: steps, frames: frames };
  },
});
