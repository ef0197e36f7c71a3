// The page's side of the browser build (prepended to the module's script): the setup
// dialog's form, the stage canvas, message boxes, fetching the content into the module's
// file system, decoding the soundtrack, and the Web Audio output the stream plays on.
// The address may name a start point: #t=SECONDS starts the show there, #at=SONGPOS shows
// that single frame and holds it; "&run" presses RUN at once.
// Depends on the module's runtime (FS, HEAPU8, the exported Kelvarin* functions) and the
// elements of index.html. Limits: full screen only with a recent user gesture (the
// browser's rule); sound only after one (the page asks for a click where it has none).
Module.page = (function () {
  'use strict';
  const BYTES_PER_SONGPOS = 10000;
  const STREAM_BYTES_PER_SECOND = 176400;
  const IDOK = 1, IDCANCEL = 2;
  const $ = (id) => document.getElementById(id);

  // ---- Address -------------------------------------------------------------------------
  function parseAddress() {
    const start = { atSongPos: -1, fromSongPos: 0, autoRun: false };
    for (const part of location.hash.replace(/^#/, '').split('&')) {
      const [key, value] = part.split('=');
      if (key === 'run' && value === undefined) start.autoRun = true;
      const number = Number(value);
      if (value === undefined || value === '' || !Number.isFinite(number) || number < 0) continue;
      if (key === 't') start.fromSongPos = Math.floor(number * STREAM_BYTES_PER_SECOND / BYTES_PER_SONGPOS);
      if (key === 'at') start.atSongPos = Math.min(Math.floor(number), 0x7fffffff);
    }
    return start;
  }
  const start = parseAddress();

  // Figures for the page's users and its tests.
  const stats = { runPressedAt: 0, firstFrameMs: -1, frames: 0, songPos: 0, frameTimes: [],
    state: 'loading', message: '', stillSongPos: -1, contentMs: -1 };
  window.kelvarinStats = stats;

  function setStatus(text) { $('status').textContent = text; }

  // ---- Audio ---------------------------------------------------------------------------
  const audio = {
    context: null, buffers: new Map(), source: null, gain: null, startTime: 0, offset: 0,
    ensureContext() {
      if (this.context) return this.context;
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return null;
      try {
        this.context = new Context({ sampleRate: 44100, latencyHint: 'interactive' });
      } catch (e) {
        this.context = new Context();
      }
      return this.context;
    },
    available() { return !!this.context && this.context.state !== 'closed'; },
    resume() { if (this.context && this.context.state === 'suspended') this.context.resume().catch(() => {}); },
    decodedFrames(path) {
      const buffer = this.buffers.get(path.replace(/^\.?\//, ''));
      return buffer ? Math.floor(buffer.duration * 44100) : -1;
    },
    play(offsetFrames, gain) {
      const path = [...this.buffers.keys()][0];
      const buffer = this.buffers.get(path);
      if (!this.context || !buffer) return false;
      this.stop();
      this.gain = this.context.createGain();
      this.gain.gain.value = gain;
      this.gain.connect(this.context.destination);
      this.source = this.context.createBufferSource();
      this.source.buffer = buffer;
      this.source.connect(this.gain);
      this.offset = offsetFrames / 44100;
      this.startTime = this.context.currentTime;
      this.source.start(this.startTime, this.offset);
      return true;
    },
    // Seconds of the stream heard by now, at 44.1 kHz frames: the context time that the
    // output is playing (its output timestamp carried forward to now), less the start.
    heardFrames() {
      const ctx = this.context;
      if (!ctx || !this.source) return 0;
      let playing = NaN;
      if (ctx.getOutputTimestamp) {
        const ts = ctx.getOutputTimestamp();
        if (ts && ts.performanceTime > 0)
          playing = ts.contextTime + (performance.now() - ts.performanceTime) / 1000;
      }
      if (!Number.isFinite(playing)) playing = ctx.currentTime - (ctx.outputLatency || ctx.baseLatency || 0);
      return Math.max(0, playing - this.startTime) * 44100;
    },
    setGain(gain) { if (this.gain) this.gain.gain.value = gain; },
    stop() {
      if (this.source) { try { this.source.stop(); } catch (e) { /* never started */ } this.source.disconnect(); }
      if (this.gain) this.gain.disconnect();
      this.source = null;
      this.gain = null;
    },
  };

  // ---- Dialog --------------------------------------------------------------------------
  // Dialog units to CSS pixels: the 8-point font's base units are 6 x 13 pixels.
  const duX = (v) => v * 6 / 4, duY = (v) => v * 13 / 8;
  const KIND = { push: 0, default: 1, check: 2, radio: 3, group: 4, text: 5, bitmap: 6, list: 7 };
  let dialog = null;  // { handle, controls: Map id -> element, form element }

  function labelWithMnemonic(element, text) {
    const at = text.search(/&[^&]/);
    const plain = text.replace(/&(.)/g, '$1');
    if (at < 0) { element.append(plain); return; }
    const before = text.slice(0, at).replace(/&(.)/g, '$1');
    const key = text[at + 1];
    const after = text.slice(at + 2).replace(/&(.)/g, '$1');
    const u = document.createElement('u');
    u.textContent = key;
    element.append(before, u, after);
    return key.toLowerCase();
  }

  function command(id) {
    if (!dialog) return;
    audio.ensureContext();
    audio.resume();  // the click is the gesture that lets the page sound
    if (id === IDOK) stats.runPressedAt = performance.now();
    Module._KelvarinDialogCommand(dialog.handle, id);
  }

  function place(element, c, height) {
    element.classList.add('control');
    element.style.left = duX(c.x) + 'px';
    element.style.top = duY(c.y) + 'px';
    element.style.width = duX(c.cx) + 'px';
    element.style.height = (height !== undefined ? height : duY(c.cy)) + 'px';
  }

  const page = {
    audio, stats, start,
    dialogBegin(handle, caption, cx, cy) {
      const root = $('dialog');
      root.textContent = '';
      const title = document.createElement('div');
      title.className = 'title';
      title.textContent = caption;
      const client = document.createElement('form');
      client.className = 'client';
      client.style.width = duX(cx) + 'px';
      client.style.height = duY(cy) + 'px';
      client.addEventListener('submit', (e) => { e.preventDefault(); command(dialog.defaultId); });
      client.addEventListener('keydown', (e) => {
        if (e.key === 'Escape') { e.preventDefault(); command(IDCANCEL); }
      });
      root.append(title, client);
      dialog = { handle, controls: new Map(), form: client, defaultId: IDOK, firstFocus: null };
    },
    dialogAddControl(c) {
      let element;
      let focusable = null;
      switch (c.kind) {
        case KIND.push:
        case KIND.default: {
          element = document.createElement('button');
          element.type = c.kind === KIND.default ? 'submit' : 'button';
          const key = labelWithMnemonic(element, c.text);
          if (key) element.accessKey = key;
          if (c.kind === KIND.default) { element.classList.add('default'); dialog.defaultId = c.id; }
          if (c.kind === KIND.push) element.addEventListener('click', () => command(c.id));
          element.dataset.id = c.id;
          place(element, c);
          focusable = element;
          break;
        }
        case KIND.check:
        case KIND.radio: {
          element = document.createElement('label');
          const input = document.createElement('input');
          input.type = c.kind === KIND.check ? 'checkbox' : 'radio';
          if (c.kind === KIND.radio) input.name = 'group-' + c.group;
          input.dataset.id = c.id;
          const text = document.createElement('span');
          element.append(input, text);
          const key = labelWithMnemonic(text, c.text);
          if (key) input.accessKey = key;
          place(element, c);
          dialog.controls.set(c.id, input);
          focusable = input;
          break;
        }
        case KIND.group:
          element = document.createElement('fieldset');
          if (c.text) { const legend = document.createElement('legend'); legend.textContent = c.text.replace(/&(.)/g, '$1'); element.append(legend); }
          place(element, c);
          break;
        case KIND.text:
          element = document.createElement('span');
          element.textContent = c.text.replace(/&(.)/g, '$1');
          element.style.textAlign = ['left', 'center', 'right'][c.align] || 'left';
          place(element, c);
          break;
        case KIND.bitmap: {
          element = document.createElement('canvas');
          element.width = c.bitmapWidth || 1;
          element.height = c.bitmapHeight || 1;
          if (c.bitmap) {
            const bytes = HEAPU8.slice(c.bitmap, c.bitmap + c.bitmapWidth * c.bitmapHeight * 4);
            element.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(bytes.buffer), c.bitmapWidth, c.bitmapHeight), 0, 0);
          }
          element.setAttribute('role', 'img');
          element.setAttribute('aria-label', 'Kelvarin');
          place(element, c);
          break;
        }
        case KIND.list:
          element = document.createElement('select');
          element.dataset.id = c.id;
          place(element, c, duY(12));  // the closed list's height; cy includes the drop-down
          dialog.controls.set(c.id, element);
          focusable = element;
          break;
        default:
          return;
      }
      if (focusable && !c.tabStop && c.kind !== KIND.radio) focusable.tabIndex = -1;
      if (focusable && !dialog.firstFocus && c.tabStop) dialog.firstFocus = focusable;
      dialog.form.append(element);
    },
    dialogListInsert(id, index, text) {
      const list = dialog && dialog.controls.get(id);
      if (!list || list.tagName !== 'SELECT') return -1;
      const count = list.options.length;
      if (index > count) return -1;
      if (index < 0) index = count;
      const selected = list.selectedIndex;
      const option = new Option(text, String(index));
      list.add(option, index < count ? index : null);
      // A new entry is never selected by itself; a selection after it moves along.
      list.selectedIndex = selected < 0 ? -1 : (selected >= index ? selected + 1 : selected);
      return index;
    },
    dialogListCount(id) {
      const list = dialog && dialog.controls.get(id);
      return list && list.tagName === 'SELECT' ? list.options.length : 0;
    },
    dialogListSelect(id, index) {
      const list = dialog && dialog.controls.get(id);
      if (!list || list.tagName !== 'SELECT') return 0;
      if (index < 0 || index >= list.options.length) { list.selectedIndex = -1; return -1; }
      list.selectedIndex = index;
      return index;
    },
    dialogListSelection(id) {
      const list = dialog && dialog.controls.get(id);
      return list && list.tagName === 'SELECT' ? list.selectedIndex : -1;
    },
    dialogCheck(id, on) {
      const input = dialog && dialog.controls.get(id);
      if (!input || input.tagName !== 'INPUT') return -1;
      input.checked = !!on;
      return 0;
    },
    dialogChecked(id) {
      const input = dialog && dialog.controls.get(id);
      if (!input || input.tagName !== 'INPUT') return -1;
      return input.checked ? 1 : 0;
    },
    dialogShow() {
      $('dialog').hidden = false;
      setStatus('');
      stats.state = 'dialog';
      if (dialog.firstFocus) dialog.firstFocus.focus();
      page.loadContent();
      if (start.autoRun) setTimeout(() => command(dialog.defaultId), 0);
    },
    dialogClose() {
      $('dialog').hidden = true;
      dialog = null;
    },

    // ---- Stage ---------------------------------------------------------------------------
    prepareStage(width, height, title) {
      const canvas = $('screen');
      canvas.width = width;
      canvas.height = height;
      this.context2d = canvas.getContext('2d', { alpha: false });
      if (title) document.title = title;
    },
    showStage(show) {
      const stage = $('stage');
      const was = !stage.hidden;
      stage.hidden = !show;
      return was;
    },
    drawPicture(pointer, width, height) {
      if (!this.context2d) return;
      const pixels = new Uint8ClampedArray(HEAPU8.buffer, pointer, width * height * 4);
      this.context2d.putImageData(new ImageData(pixels, width, height), 0, 0);
    },
    // Which canvas shows the show: WebGL 2's, or the 2D one that software pictures go to.
    useGlCanvas(gl, renderer) {
      $('screen-gl').hidden = !gl;
      $('screen').hidden = !!gl;
      stats.renderer = renderer;
    },
    // Device pixels of the largest 4:3 picture the stage (the window, or the screen in full
    // screen) can show, at least the show's 640 x 480.
    drawingSize(fullScreen) {
      const ratio = window.devicePixelRatio || 1;
      const w = (fullScreen ? screen.width : window.innerWidth) * ratio;
      const h = (fullScreen ? screen.height : window.innerHeight) * ratio;
      const width = Math.max(640, Math.floor(Math.min(w, h * 4 / 3) / 4) * 4);
      return [width, width * 3 / 4];
    },
    // The back buffer as canvas pixels (tests compare it with the desktop's frames).
    readPicture() {
      const sizes = _malloc(8);
      const pointer = Module._KelvarinReadPicture(sizes, sizes + 4);
      const width = HEAP32[sizes >> 2], height = HEAP32[(sizes >> 2) + 1];
      _free(sizes);
      if (!pointer) return null;
      const rgba = new Uint8ClampedArray(width * height * 4);
      const words = HEAPU32.subarray(pointer >> 2, (pointer >> 2) + width * height);
      for (let i = 0; i < words.length; i++) {
        const p = words[i];
        rgba[4 * i] = (p >> 16) & 255; rgba[4 * i + 1] = (p >> 8) & 255; rgba[4 * i + 2] = p & 255; rgba[4 * i + 3] = 255;
      }
      return new ImageData(rgba, width, height);
    },
    hideCursor(hide) { $('stage').classList.toggle('no-cursor', !!hide); },
    enterFullscreen() {
      if (start.atSongPos >= 0) return;  // a still is shown in the page
      const stage = $('stage');
      if (stage.requestFullscreen && !document.fullscreenElement)
        stage.requestFullscreen({ navigationUI: 'hide' }).catch(() => { /* no recent gesture */ });
    },
    leaveFullscreen() {
      if (document.fullscreenElement && document.exitFullscreen) document.exitFullscreen().catch(() => {});
    },

    // ---- Messages ------------------------------------------------------------------------
    showMessage(caption, text) {
      stats.message = text;
      stats.state = 'message';
      setStatus('');
      $('message-caption').textContent = caption;
      $('message-text').textContent = text;
      $('message').hidden = false;
      $('message-ok').focus();
    },

    // ---- The run -------------------------------------------------------------------------
    // Fetches the content into the module's file system and decodes the soundtrack;
    // started as soon as the page is up, so that RUN finds it done or under way.
    loadContent() {
      if (this.contentLoading) return this.contentLoading;
      this.contentLoading = (async () => {
        let files = [];
        try {
          const listed = await fetch('content.json', { cache: 'no-cache' });
          if (listed.ok) files = await listed.json();
        } catch (e) { files = []; }
        try { FS.mkdir('/3d'); } catch (e) { /* made by an earlier run */ }
        await Promise.all(files.map(async (name) => {
          let bytes = null;
          try {
            const response = await fetch(name);
            if (response.ok) bytes = await response.arrayBuffer();
          } catch (e) { bytes = null; }
          // Whatever did not arrive is simply not there: the show says what it misses.
          if (bytes && /\.mp3$/i.test(name)) {
            const ctx = audio.ensureContext();
            if (ctx) {
              try { audio.buffers.set(name, await ctx.decodeAudioData(bytes)); } catch (e) { /* damaged */ }
            }
          } else if (bytes) {
            FS.writeFile('/' + name, new Uint8Array(bytes));
          }
        }));
      })();
      return this.contentLoading;
    },
    async fetchContent() {
      stats.state = 'fetching';
      const began = performance.now();
      setStatus('Loading the show…');
      await this.loadContent();
      stats.contentMs = performance.now() - began;
      if (start.atSongPos < 0 && audio.context && audio.context.state !== 'running') {
        // Without a gesture (an address with "&run") the browser keeps the page silent;
        // the show's clock is its sound, so it waits for a click.
        await new Promise((resolve) => {
          audio.context.resume().then(() => { if (audio.context.state === 'running') resolve(); }).catch(() => {});
          setTimeout(() => {
            if (audio.context.state === 'running') return;
            stats.state = 'gesture';
            $('gesture').hidden = false;
            $('gesture-start').onclick = () => {
              audio.context.resume().finally(() => { $('gesture').hidden = true; resolve(); });
            };
          }, 300);
        });
      }
      stats.state = 'starting';
      setStatus('');
      if (!stats.runPressedAt) stats.runPressedAt = performance.now();
      Module._KelvarinStartShow(start.atSongPos, start.fromSongPos);
    },
    startFailed() {
      if ($('message').hidden) page.showMessage('Error', 'The show could not start');
    },
    firstFrameShown(ms) {
      stats.firstFrameMs = performance.now() - stats.runPressedAt;
      stats.firstFrameInShowMs = ms;
      if (stats.state === 'starting') stats.state = 'running';
    },
    frameShown(songPos) {
      stats.frames++;
      stats.songPos = songPos;
      // The audio context's clock at the frame, beside the SongPos the frame showed.
      stats.audioTime = audio.context ? audio.context.currentTime : 0;
      stats.frameTimes.push(performance.now());
      if (stats.frameTimes.length > 600) stats.frameTimes.shift();
    },
    holdingStill(songPos) {
      stats.state = 'still';
      stats.stillSongPos = songPos;
      const leave = (e) => {
        if (e.key !== 'Escape') return;
        window.removeEventListener('keydown', leave);
        Module._KelvarinEndShow();
      };
      window.addEventListener('keydown', leave);
    },
    showEnded() {
      audio.stop();
      stats.state = 'ended';
      // Back to the page's start, as a new run of the program: the dialog again. An open
      // message box goes first.
      if ($('message').hidden) backToStart();
    },
    quit() {
      stats.state = 'quit';
      setStatus('The show was quit. Reload the page to run it again.');
    },
  };

  function backToStart() {
    stats.state = 'restarting';
    location.replace(location.pathname + location.search);
  }

  document.addEventListener('DOMContentLoaded', () => {
    $('message-ok').addEventListener('click', backToStart);
  });
  if (document.readyState !== 'loading') $('message-ok').addEventListener('click', backToStart);

  return page;
})();

Module.onAbort = (what) => {
  Module.page.showMessage('Error', 'The show stopped: ' + what);
};
