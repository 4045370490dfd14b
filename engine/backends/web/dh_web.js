// The browser's side of the web backend: the canvas, SVG art, canvas text, Web Audio, fetch,
// the page's lifecycle and input. The C++ side (engine/backends/web) calls the functions below
// and is called back through the exported dh_web_* functions.
mergeInto(LibraryManager.library, {
  $DH: {
    canvas: null, ctx: null, main: null, origin: [0, 0], groups: [], groupFree: [],
    art: null, rasters: null, rasterBytes: 0, frame: 1,
    sounds: null, channels: null, nextChannel: 1,
    audio: null, master: null, requests: null, loopTimer: 0, loopFrame: 0,
    str: function (ptr, len) { return UTF8ToString(ptr, len); },
    rgba: function (rgb, a) {
      return 'rgba(' + ((rgb >> 16) & 255) + ',' + ((rgb >> 8) & 255) + ',' + (rgb & 255) + ',' + a + ')';
    },
    // Text is measured in a context of its own, so that measuring never disturbs drawing.
    measureCtx: null,
    measurer: function () {
      if (!DH.measureCtx) DH.measureCtx = (typeof OffscreenCanvas !== 'undefined'
        ? new OffscreenCanvas(1, 1) : document.createElement('canvas')).getContext('2d');
      return DH.measureCtx;
    },
    newCanvas: function (w, h) {
      var c = typeof OffscreenCanvas !== 'undefined' ? new OffscreenCanvas(w, h) : document.createElement('canvas');
      c.width = w; c.height = h;
      return c;
    },
    // The transform from what is drawn to the canvas, set on the picture drawn into: a group's
    // picture starts at DH.origin of the canvas.
    transform: function (a, b, c, d, e, f) { DH.ctx.setTransform(a, b, c, d, e - DH.origin[0], f - DH.origin[1]); },
    // A picture for a group of at least w x h pixels: the smallest free one that holds it, or a
    // new one (four are kept at most, the smallest going first).
    groupPicture: function (w, h) {
      var free = DH.groupFree;
      free.sort(function (p, q) { return p.canvas.width * p.canvas.height - q.canvas.width * q.canvas.height; });
      for (var i = 0; i < free.length; ++i)
        if (free[i].canvas.width >= w && free[i].canvas.height >= h) return free.splice(i, 1)[0];
      if (free.length > 3) free.shift();
      var cv = DH.newCanvas(w, h);
      return { canvas: cv, ctx: cv.getContext('2d') };
    },
    wake: function () { if (Module['_dh_web_wake']) Module['_dh_web_wake'](); },
    // Each callback of the loop, and the main thread's milliseconds it took: the last 4096 are
    // kept in Module.dhTicks as [start, ms] for whoever measures the page.
    tick: function (t) {
      var start = performance.now();
      Module['_dh_web_tick'](t);
      var ticks = Module['dhTicks'] || (Module['dhTicks'] = []);
      if (ticks.length >= 4096) ticks.shift();
      ticks.push([start, performance.now() - start]);
    },
    // Art rasters not drawn in the last second's drawings go, least recently drawn first, until
    // the cache fits its budget (a clip that flips between pictures, as a flickering lamp does,
    // keeps them all); those made for the tree about to be shown stay until it is.
    keepDrawings: 24,
    trimRasters: function (budget) {
      if (DH.rasterBytes <= budget) return;
      var list = [];
      DH.rasters.forEach(function (r, k) {
        if (r.lastDrawn + DH.keepDrawings < DH.frame && !(r.batch === DH.prepareBatch && !r.shown)) list.push([r.lastDrawn, k, r]);
      });
      list.sort(function (a, b) { return a[0] - b[0]; });
      for (var i = 0; i < list.length && DH.rasterBytes > budget; ++i) {
        DH.rasterBytes -= list[i][2].bytes;
        DH.rasters.delete(list[i][1]);
      }
    },
    // A raster of an art at a scale, made whole when a frame needs it.
    rasterSize: function (art, rx, ry) {
      return [Math.min(8192, Math.max(1, Math.ceil(art.width * rx - 1e-6))),
              Math.min(8192, Math.max(1, Math.ceil(art.height * ry - 1e-6)))];
    },
    keep: function (key, id, cv, rx, ry, batch) {
      var r = { canvas: cv, id: id, rx: rx, ry: ry, bytes: cv.width * cv.height * 4, lastDrawn: 0, batch: batch, shown: false };
      DH.rasters.set(key, r);
      DH.rasterBytes += r.bytes;
      return r;
    },
    newRaster: function (art, id, key, rx, ry) {
      var size = DH.rasterSize(art, rx, ry), cv = DH.newCanvas(size[0], size[1]);
      cv.getContext('2d').drawImage(art.img, 0, 0, art.width * rx, art.height * ry);
      return DH.keep(key, id, cv, rx, ry, -1);
    },
    // The largest raster held of an art, to stand in for one at another scale being made.
    standIn: function (id) {
      var best = null;
      DH.rasters.forEach(function (r) { if (r.id === id && (!best || r.rx > best.rx)) best = r; });
      return best;
    },
    // Rasters made between frames: those asked for ahead of being shown (jobs, once their
    // documents are decoded) and those a frame draws a smaller raster for meanwhile (a camera
    // zooming in on a layer). They are made a strip of rows at a time, each strip rasterised at
    // once (reading one of its pixels makes the canvas draw it now, not when it is first shown),
    // for up to sliceMs a task, so that no task holds a frame up for long.
    prepareBatch: 0, jobs: [], making: null, jobTimer: 0, sliceMs: 8, stripPixels: 262144,
    make: function (art, id, key, rx, ry, batch) {
      if (DH.rasters.has(key) || DH.making.has(key)) return;
      var size = DH.rasterSize(art, rx, ry), cv = DH.newCanvas(size[0], size[1]);
      DH.making.set(key, { art: art, id: id, canvas: cv, ctx: cv.getContext('2d'), rx: rx, ry: ry, y: 0,
                           batch: batch, wanted: false });
      DH.pumpJobs();
    },
    strip: function (key, m) {
      var c = m.ctx, w = m.canvas.width, h = m.canvas.height;
      var end = Math.min(h, m.y + Math.max(8, Math.floor(DH.stripPixels / w)));
      c.save();
      c.beginPath(); c.rect(0, m.y, w, end - m.y); c.clip();
      c.drawImage(m.art.img, 0, 0, m.art.width * m.rx, m.art.height * m.ry);
      c.restore();
      c.getImageData(0, end - 1, 1, 1);
      m.y = end;
      if (end < h) return;
      DH.making.delete(key);
      DH.keep(key, m.id, m.canvas, m.rx, m.ry, m.batch);
      if (m.wanted) Module['_dh_web_art_ready'](m.id, 2);  // drawn from a stand-in so far
    },
    pumpJobs: function () {
      if (DH.jobTimer || (!DH.jobs.length && !DH.making.size)) return;
      DH.jobTimer = setTimeout(function () {
        DH.jobTimer = 0;
        var start = performance.now(), later = [];
        while (DH.jobs.length) {
          var j = DH.jobs.shift(), art = DH.art.get(j.id);
          if (!art || art.failed || DH.rasters.has(j.key)) continue;
          if (!art.ready) { later.push(j); continue; }  // again once decoded
          DH.make(art, j.id, j.key, j.rx, j.ry, DH.prepareBatch);
        }
        Array.prototype.push.apply(DH.jobs, later);
        var it = DH.making.entries();
        for (var e = it.next(); !e.done && performance.now() - start < DH.sliceMs; e = it.next()) {
          var m = e.value[1];
          while (DH.making.get(e.value[0]) === m && performance.now() - start < DH.sliceMs) DH.strip(e.value[0], m);
        }
        if (DH.making.size) DH.pumpJobs();
      }, 0);
    },
    // The canvas has at most this many pixels a CSS pixel: a phone's third one costs more than
    // twice the drawing of every frame and shows little.
    maxPixelRatio: 2,
    pixelRatio: function () { return Math.min(window.devicePixelRatio || 1, DH.maxPixelRatio); },
  },

  // The tables are made when the page loads (a library object holds plain values only).
  $DH__postset: 'DH.art = new Map(); DH.rasters = new Map(); DH.making = new Map(); DH.sounds = new Map(); ' +
                'DH.channels = new Map(); DH.requests = new Map();',

  dh_canvas_attach__deps: ['$DH'],
  dh_canvas_attach: function () {
    DH.canvas = document.getElementById('stage');
    DH.main = DH.ctx = DH.canvas.getContext('2d', { alpha: false });
  },
  dh_canvas_size__deps: ['$DH'],
  dh_canvas_size: function (wPtr, hPtr) {
    var dpr = DH.pixelRatio();
    var r = DH.canvas.getBoundingClientRect();
    var w = Math.max(1, Math.round(r.width * dpr)), h = Math.max(1, Math.round(r.height * dpr));
    if (DH.canvas.width !== w || DH.canvas.height !== h) { DH.canvas.width = w; DH.canvas.height = h; }
    HEAP32[wPtr >> 2] = w; HEAP32[hPtr >> 2] = h;
  },
  dh_canvas_begin__deps: ['$DH'],
  dh_canvas_begin: function (rgb, vx, vy, vw, vh) {
    var c = DH.main;
    DH.ctx = c; DH.origin = [0, 0]; DH.groups.length = 0;
    c.setTransform(1, 0, 0, 1, 0, 0);
    c.globalAlpha = 1;
    c.fillStyle = DH.rgba(rgb, 1);
    c.fillRect(0, 0, DH.canvas.width, DH.canvas.height);
    c.save();
    c.beginPath(); c.rect(vx, vy, vw, vh); c.clip();
  },
  dh_canvas_end__deps: ['$DH'],
  dh_canvas_end: function (budget) {
    DH.main.restore();
    DH.frame++;
    DH.trimRasters(budget);
  },
  dh_canvas_save__deps: ['$DH'],
  dh_canvas_save: function () { DH.ctx.save(); },
  dh_canvas_restore__deps: ['$DH'],
  dh_canvas_restore: function () { DH.ctx.restore(); },
  dh_canvas_clip_rect__deps: ['$DH'],
  dh_canvas_clip_rect: function (x, y, w, h) {
    var c = DH.ctx;
    DH.transform(1, 0, 0, 1, 0, 0);
    c.beginPath(); c.rect(x, y, w, h); c.clip();
  },
  dh_canvas_clip_path__deps: ['$DH'],
  dh_canvas_clip_path: function () { DH.ctx.clip(); },
  // A group: what is drawn until dh_canvas_pop_group goes into a picture of its own, which is
  // then painted with one opacity, so overlapping parts do not show through each other. The
  // picture is the size of the group's rectangle (a text link's, not the stage's): painting a
  // part of a picture the size of the canvas costs the browser a copy of all of it.
  dh_canvas_push_group__deps: ['$DH'],
  dh_canvas_push_group: function (x, y, w, h) {
    var x0 = Math.max(0, Math.floor(x)), y0 = Math.max(0, Math.floor(y));
    var x1 = Math.min(DH.canvas.width, Math.ceil(x + w) + 1), y1 = Math.min(DH.canvas.height, Math.ceil(y + h) + 1);
    var gw = Math.max(1, x1 - x0), gh = Math.max(1, y1 - y0);
    var g = DH.groupPicture(gw, gh);
    g.rect = [x0, y0, gw, gh];
    g.ctx.setTransform(1, 0, 0, 1, 0, 0);
    g.ctx.globalAlpha = 1;
    g.ctx.clearRect(0, 0, gw, gh);
    g.parent = DH.ctx; g.parentOrigin = DH.origin;
    DH.groups.push(g);
    DH.ctx = g.ctx; DH.origin = [x0, y0];
  },
  dh_canvas_pop_group__deps: ['$DH'],
  dh_canvas_pop_group: function (alpha) {
    var g = DH.groups.pop();
    if (!g) return;
    DH.ctx = g.parent; DH.origin = g.parentOrigin;
    var c = DH.ctx, r = g.rect;
    // Everything drawn next sets its own transform and opacity.
    DH.transform(1, 0, 0, 1, 0, 0);
    c.globalAlpha = alpha;
    c.drawImage(g.canvas, 0, 0, r[2], r[3], r[0], r[1], r[2], r[3]);
    c.globalAlpha = 1;
    DH.groupFree.push(g);
  },
  dh_canvas_transform__deps: ['$DH'],
  dh_canvas_transform: function (a, b, c, d, e, f) { DH.transform(a, b, c, d, e, f); },
  dh_path_begin__deps: ['$DH'],
  dh_path_begin: function () { DH.ctx.beginPath(); },
  dh_path_rect__deps: ['$DH'],
  dh_path_rect: function (x, y, w, h) { DH.ctx.rect(x, y, w, h); },
  dh_path_round_rect__deps: ['$DH'],
  dh_path_round_rect: function (x, y, w, h, r) {
    var c = DH.ctx;
    c.moveTo(x + w - r, y);
    c.arc(x + w - r, y + r, r, -Math.PI / 2, 0);
    c.arc(x + w - r, y + h - r, r, 0, Math.PI / 2);
    c.arc(x + r, y + h - r, r, Math.PI / 2, Math.PI);
    c.arc(x + r, y + r, r, Math.PI, 3 * Math.PI / 2);
    c.closePath();
  },
  dh_path_ellipse__deps: ['$DH'],
  dh_path_ellipse: function (cx, cy, rx, ry) {
    DH.ctx.moveTo(cx + rx, cy);
    DH.ctx.ellipse(cx, cy, rx, ry, 0, 0, 2 * Math.PI);
    DH.ctx.closePath();
  },
  dh_path_points__deps: ['$DH'],
  dh_path_points: function (ptr, n, close) {
    var c = DH.ctx, p = ptr >> 3;
    c.moveTo(HEAPF64[p], HEAPF64[p + 1]);
    for (var i = 1; i < n; ++i) c.lineTo(HEAPF64[p + 2 * i], HEAPF64[p + 2 * i + 1]);
    if (close) c.closePath();
  },
  dh_path_fill__deps: ['$DH'],
  dh_path_fill: function (rgb, alpha) {
    DH.ctx.globalAlpha = 1;
    DH.ctx.fillStyle = DH.rgba(rgb, alpha);
    DH.ctx.fill('evenodd');
  },
  dh_path_stroke__deps: ['$DH'],
  dh_path_stroke: function (rgb, alpha, width) {
    var c = DH.ctx;
    c.globalAlpha = 1;
    c.strokeStyle = DH.rgba(rgb, alpha);
    c.lineWidth = width; c.lineCap = 'round'; c.lineJoin = 'round';
    c.stroke();
  },

  // SVG art: the browser decodes each document once; rasters are made per scale and kept
  // within the budget given at the end of each frame.
  dh_art_define__deps: ['$DH'],
  dh_art_define: function (id, svgPtr, svgLen, width, height) {
    var svg = UTF8ToString(svgPtr, svgLen);
    var entry = { img: null, ready: false, failed: false, width: width, height: height };
    DH.art.set(id, entry);
    var done = function (ok) {
      entry.ready = ok; entry.failed = !ok;
      Module['_dh_web_art_ready'](id, ok ? 1 : 0);
      if (ok) DH.pumpJobs();
    };
    // The page may have decoded this very document already (the loader's art, see index.html).
    var early = window.dhEarlyArt && window.dhEarlyArt.get(svg);
    if (early) {
      window.dhEarlyArt.delete(svg);
      entry.img = early;
      if (early.complete && early.naturalWidth > 0) entry.ready = true;
      else early.decode().then(function () { done(true); }, function () { done(false); });
      return;
    }
    // A data address rather than a blob's: each blob costs the page a round trip to the
    // browser's blob store, a dozen of them (the next scene's art) a frame's time.
    entry.img = new Image();
    entry.img.onload = function () { done(true); };
    entry.img.onerror = function () { done(false); };
    entry.img.src = 'data:image/svg+xml;charset=utf-8,' + encodeURIComponent(svg);
  },
  // Draws the art rasterised at rx, ry pixels per unit, with the matrix from raster pixels to
  // the output. Answers 1 when drawn, 0 while its document is still being decoded, -1 when it
  // cannot be drawn at all.
  dh_art_draw__deps: ['$DH'],
  dh_art_draw: function (id, rx, ry, a, b, c, d, e, f, alpha) {
    var art = DH.art.get(id);
    if (!art || art.failed) return -1;
    if (!art.ready) return 0;
    var key = id + ':' + rx + ':' + ry;
    var r = DH.rasters.get(key), x = DH.ctx;
    if (!r) {
      // A large raster at a new scale while another of the art is held: the one held is drawn
      // scaled meanwhile, and the new one is made between frames.
      var size = DH.rasterSize(art, rx, ry), stand = DH.standIn(id);
      if (stand && (DH.making.has(key) || size[0] * size[1] > DH.stripPixels)) {
        DH.make(art, id, key, rx, ry, -1);
        DH.making.get(key).wanted = true;
        stand.lastDrawn = DH.frame;
        DH.transform(a, b, c, d, e, f);
        x.globalAlpha = alpha;
        x.drawImage(stand.canvas, 0, 0, stand.canvas.width * rx / stand.rx, stand.canvas.height * ry / stand.ry);
        x.globalAlpha = 1;
        return 1;
      }
      DH.making.delete(key);
      r = DH.newRaster(art, id, key, rx, ry);
    }
    r.shown = true;
    r.lastDrawn = DH.frame;
    DH.transform(a, b, c, d, e, f);
    x.globalAlpha = alpha;
    x.drawImage(r.canvas, 0, 0);
    x.globalAlpha = 1;
    return 1;
  },
  dh_art_prepare_begin__deps: ['$DH'],
  dh_art_prepare_begin: function () { DH.prepareBatch++; DH.jobs.length = 0; },
  dh_art_prepare__deps: ['$DH'],
  dh_art_prepare: function (id, rx, ry) {
    var key = id + ':' + rx + ':' + ry, r = DH.rasters.get(key);
    if (r) { r.batch = DH.prepareBatch; r.shown = false; return; }
    DH.jobs.push({ id: id, key: key, rx: rx, ry: ry });
    DH.pumpJobs();
  },
  dh_art_bytes__deps: ['$DH'],
  dh_art_bytes: function () { return DH.rasterBytes; },

  // Canvas text. A font is a CSS font string; its height above and below the baseline comes
  // from the font's own box.
  dh_text_width__deps: ['$DH'],
  dh_text_width: function (fontPtr, textPtr, textLen) {
    var m = DH.measurer();
    m.font = UTF8ToString(fontPtr);
    return m.measureText(UTF8ToString(textPtr, textLen)).width;
  },
  dh_font_metrics__deps: ['$DH'],
  dh_font_metrics: function (fontPtr, outPtr) {
    var font = UTF8ToString(fontPtr);
    var m = DH.measurer();
    m.font = font;
    var t = m.measureText('Hg\u4e2d');
    var asc = t.fontBoundingBoxAscent, desc = t.fontBoundingBoxDescent;
    if (!(asc > 0)) { asc = t.actualBoundingBoxAscent; desc = t.actualBoundingBoxDescent; }
    HEAPF64[outPtr >> 3] = asc; HEAPF64[(outPtr >> 3) + 1] = desc;
  },
  dh_text_draw__deps: ['$DH'],
  // The font is `scale` times the text's size; the text is drawn scaled down by as much.
  dh_text_draw: function (fontPtr, textPtr, textLen, x, y, rgb, alpha, underline, width, scale) {
    var c = DH.ctx;
    c.save();
    c.scale(1 / scale, 1 / scale);
    c.font = UTF8ToString(fontPtr);
    c.textBaseline = 'alphabetic';
    c.globalAlpha = 1;
    c.fillStyle = DH.rgba(rgb, alpha);
    c.fillText(UTF8ToString(textPtr, textLen), x * scale, y * scale);
    if (underline) {
      var size = parseFloat(c.font.replace(/^(italic |bold |normal )*/g, '')) || 12 * scale;
      c.fillRect(x * scale, y * scale + size / 12, width * scale, Math.max(scale / 2, size / 16));
    }
    c.restore();
  },

  // The frame loop: the next call of dh_web_tick comes at the next animation frame (mode 0),
  // after a delay (mode 1), or not until something wakes the loop (mode 2).
  dh_loop_request__deps: ['$DH'],
  dh_loop_request: function (mode, delayMs) {
    if (DH.loopTimer) { clearTimeout(DH.loopTimer); DH.loopTimer = 0; }
    if (mode === 2) {
      if (DH.loopFrame) { cancelAnimationFrame(DH.loopFrame); DH.loopFrame = 0; }
      return;
    }
    if (mode === 1) {
      if (DH.loopFrame) { cancelAnimationFrame(DH.loopFrame); DH.loopFrame = 0; }
      DH.loopTimer = setTimeout(function () { DH.loopTimer = 0; DH.tick(performance.now()); }, Math.max(0, delayMs));
      return;
    }
    if (!DH.loopFrame)
      DH.loopFrame = requestAnimationFrame(function (t) { DH.loopFrame = 0; DH.tick(t); });
  },
  dh_now_ms: function () { return performance.now(); },
  // The first picture with the game's art in it is on the canvas (a mark for measurements).
  dh_page_first_picture: function () {
    if (performance.mark) performance.mark('dh-first-picture');
    Module['dhFirstPicture'] = performance.now();
    if (window.dhFirstPictureShown) setTimeout(window.dhFirstPictureShown, 0);
  },
  dh_page_hidden: function () { return document.visibilityState === 'hidden' ? 1 : 0; },
  dh_page_title: function (ptr) { document.title = UTF8ToString(ptr); },
  dh_page_open: function (ptr) {
    var w = window.open(UTF8ToString(ptr), '_blank', 'noopener');
    return w === null ? 0 : 1;
  },
  // Leaving the game: the closing page, or back in the browser's history where there is one.
  dh_page_leave: function () {
    if (window.dhLeave) window.dhLeave(); else location.replace('closed.html');
  },
  dh_page_owns_saves: function () { return window.dhOwnsSaves === false ? 0 : 1; },
  dh_page_persist__deps: ['$FS'],
  dh_page_persist: function () {
    FS.syncfs(false, function (err) { if (err) console.warn('saves: ' + err); });
  },

  // Web Audio. The context starts suspended until the first touch or key (browsers require a
  // gesture); sounds are decoded from the OGG bytes the game hands over.
  dh_audio_load__deps: ['$DH'],
  dh_audio_load: function (id, urlPtr) {
    if (!DH.audio) {
      var AC = window.AudioContext || window.webkitAudioContext;
      if (!AC) return;
      DH.audio = new AC();
      DH.master = DH.audio.createGain();
      DH.master.connect(DH.audio.destination);
      var unlock = function () { if (DH.audio.state !== 'running') DH.audio.resume(); };
      ['pointerdown', 'touchend', 'keydown'].forEach(function (t) { window.addEventListener(t, unlock, true); });
    }
    var url = UTF8ToString(urlPtr);
    var s = { buffer: null, waiting: [] };
    DH.sounds.set(id, s);
    fetch(url).then(function (r) {
      if (!r.ok) throw new Error('HTTP ' + r.status);
      return r.arrayBuffer();
    }).then(function (bytes) { return DH.audio.decodeAudioData(bytes); }).then(function (b) {
      s.buffer = b;
      s.waiting.forEach(function (ch) { ch.start(); });
      s.waiting = [];
    }).catch(function (e) {
      s.failed = true;
      console.log('[audio] ' + url + ' is silent: ' + e);
    });
  },
  dh_audio_play__deps: ['$DH'],
  dh_audio_play: function (id, loops, volume) {
    var s = DH.sounds.get(id);
    if (!s || s.failed || !DH.audio) return 0;
    var n = DH.nextChannel++;
    var gain = DH.audio.createGain();
    gain.gain.value = volume;
    gain.connect(DH.master);
    var ch = { gain: gain, src: null, stopped: false };
    ch.start = function () {
      if (ch.stopped) return;
      var src = DH.audio.createBufferSource();
      src.buffer = s.buffer;
      src.connect(gain);
      if (loops !== 0) src.loop = true;
      src.onended = function () {
        if (ch.stopped) return;
        ch.stopped = true;
        DH.channels.delete(n);
        gain.disconnect();
        Module['_dh_web_sound_ended'](n);
      };
      if (loops > 0) src.start(0, 0, s.buffer.duration * (loops + 1));
      else src.start();
      ch.src = src;
    };
    DH.channels.set(n, ch);
    if (s.buffer) ch.start(); else s.waiting.push(ch);
    return n;
  },
  dh_audio_volume__deps: ['$DH'],
  dh_audio_volume: function (n, volume) {
    var ch = DH.channels.get(n);
    if (ch) ch.gain.gain.value = volume;
  },
  dh_audio_stop__deps: ['$DH'],
  dh_audio_stop: function (n) {
    var ch = DH.channels.get(n);
    if (!ch) return;
    ch.stopped = true;
    DH.channels.delete(n);
    if (ch.src) { try { ch.src.stop(); } catch (e) {} }
    ch.gain.disconnect();
  },
  dh_audio_suspend__deps: ['$DH'],
  dh_audio_suspend: function (on) {
    if (!DH.audio) return;
    if (on) DH.audio.suspend(); else DH.audio.resume();
  },

  // HTTP with fetch: the answer comes back through dh_web_http_done or dh_web_http_failed.
  dh_http_get__deps: ['$DH'],
  dh_http_get: function (id, urlPtr, totalMs, maxBytes) {
    var url = UTF8ToString(urlPtr);
    var abort = new AbortController();
    var timer = setTimeout(function () { abort.abort(); }, totalMs);
    var failed = function (why) {
      clearTimeout(timer);
      if (!DH.requests.delete(id)) return;
      var n = lengthBytesUTF8(why) + 1, p = _malloc(n); stringToUTF8(why, p, n);
      Module['_dh_web_http_failed'](id, p);
      _free(p);
    };
    DH.requests.set(id, abort);
    fetch(url, { signal: abort.signal, credentials: 'omit', cache: 'no-store' }).then(function (resp) {
      var reader = resp.body ? resp.body.getReader() : null;
      var parts = [], size = 0;
      var done = function () {
        clearTimeout(timer);
        if (!DH.requests.delete(id)) return;
        var p = _malloc(size + 1), at = p;
        parts.forEach(function (b) { HEAPU8.set(b, at); at += b.length; });
        Module['_dh_web_http_done'](id, resp.status, p, size);
        _free(p);
      };
      if (!reader) return done();
      var pump = function () {
        return reader.read().then(function (r) {
          if (r.done) return done();
          size += r.value.length;
          if (size > maxBytes) { abort.abort(); return failed('the answer is larger than ' + maxBytes + ' bytes'); }
          parts.push(r.value);
          return pump();
        });
      };
      return pump();
    }).catch(function (e) {
      failed(abort.signal.aborted ? 'timed out' : 'no connection (' + (e && e.message || e) + ')');
    });
  },
  dh_http_cancel__deps: ['$DH'],
  dh_http_cancel: function (id) {
    var a = DH.requests.get(id);
    if (a) { DH.requests.delete(id); a.abort(); }
  },
});
