// The show's page in headless Chromium, driven as a person would: the setup form, RUN,
// a few seconds of the show with its sound, Escape; single frames named in the address
// against the desktop build's frames at the same SongPos; the show's own messages for
// content that is missing or damaged.
// Usage: node --test page.test.js, with KELVARIN_WEB_URL (the served sites' root, whose
// full/, nodata/, badmesh/ and badmp3/ folders run.sh lays out) and KELVARIN_STILLS (the
// SongPos values whose desktop frames are full/native/at-N.png).
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { chromium } = require('playwright-core');

const root = process.env.KELVARIN_WEB_URL;
const stills = (process.env.KELVARIN_STILLS || '').split(',').filter(Boolean).map(Number);
const MIN_PSNR_DB = 35;

// WebGL 2 comes from Chromium's software GL (SwiftShader through ANGLE); a second browser
// has WebGL switched off, for the software fallback.
const launch = (extra) => chromium.launch({
  executablePath: process.env.KELVARIN_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--disable-quic', '--autoplay-policy=no-user-gesture-required', ...extra],
});
let browser;
test.before(async () => { browser = await launch([]); });
test.after(async () => { if (browser) await browser.close(); });

async function openPage(url, inBrowser = browser) {
  const context = await inBrowser.newContext({ viewport: { width: 1024, height: 768 } });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(url);
  return { page, errors, close: () => context.close() };
}

const state = (page) => page.evaluate(() => window.kelvarinStats && window.kelvarinStats.state);
async function waitForState(page, wanted, timeout) {
  await page.waitForFunction((w) => window.kelvarinStats && w.includes(window.kelvarinStats.state),
    wanted, { timeout });
  return state(page);
}

test('the setup form offers the dialog\'s choices and defaults', async () => {
  const { page, errors, close } = await openPage(root + 'full/');
  await waitForState(page, ['dialog'], 30000);
  const form = await page.evaluate(() => {
    const select = (i) => [...document.querySelectorAll('#dialog select')][i];
    const list = (s) => ({ options: [...s.options].map((o) => o.text), selected: s.selectedIndex });
    const banner = document.querySelector('#dialog canvas');
    const pixels = banner.getContext('2d').getImageData(0, 0, banner.width, banner.height).data;
    let lit = 0;
    for (let i = 0; i < pixels.length; i += 4) if (pixels[i] + pixels[i + 1] + pixels[i + 2] > 300) lit++;
    const radios = [...document.querySelectorAll('#dialog input[type=radio]')];
    return {
      lists: [0, 1, 2].map((i) => list(select(i))),
      radios: radios.map((r) => [r.parentElement.textContent, r.checked]),
      noSound: document.querySelector('#dialog input[type=checkbox]').checked,
      buttons: [...document.querySelectorAll('#dialog button')].map((b) => b.textContent),
      banner: [banner.width, banner.height, lit],
    };
  });
  assert.deepStrictEqual(form.lists, [
    { options: ['HAL (Hardware T&L)', 'HAL (Software T&L)', 'Reference Rasterizer'], selected: 0 },
    { options: ['Browser audio output'], selected: 0 },
    { options: ['16 bpp', '32 bpp'], selected: 1 },
  ]);
  assert.deepStrictEqual(form.radios, [['Fullscreen', true], ['Windowed', false]]);
  assert.strictEqual(form.noSound, false);
  assert.deepStrictEqual(form.buttons, ['RUN', 'Quit']);
  assert.deepStrictEqual(form.banner.slice(0, 2), [372, 46]);
  assert.ok(form.banner[2] > 200, 'the banner has its lettering');
  assert.deepStrictEqual(errors, []);
  await close();
});

test('RUN plays the show on the sound\'s clock and Escape brings the page back', async (t) => {
  const { page, errors, close } = await openPage(root + 'full/');
  await waitForState(page, ['dialog'], 30000);
  await page.check('#dialog label:has-text("Windowed") input');
  await page.click('#dialog button:has-text("RUN")');
  await waitForState(page, ['running'], 30000);
  await page.waitForFunction(() => window.kelvarinStats.frames > 0, null, { timeout: 30000 });
  // SongPos against the audio context's own clock (which advances as the output consumes
  // samples), both read at the same frames: over a few seconds both must move alike.
  await page.waitForTimeout(1000);
  const sample = () => page.evaluate(() => {
    const s = window.kelvarinStats;
    return { songPos: s.songPos, audio: s.audioTime, frames: s.frames };
  });
  const samples = [await sample()];
  for (let i = 0; i < 8; i++) {
    await page.waitForTimeout(500);
    samples.push(await sample());
  }
  for (let i = 1; i < samples.length; i++)
    assert.ok(samples[i].songPos >= samples[i - 1].songPos, 'SongPos never goes backwards');
  const first = samples[0], last = samples[samples.length - 1];
  const songSeconds = (last.songPos - first.songPos) * 10000 / 176400;
  const audioSeconds = last.audio - first.audio;
  t.diagnostic(`SongPos moved ${songSeconds.toFixed(3)} s while the sound played ${audioSeconds.toFixed(3)} s`);
  assert.ok(audioSeconds > 3, `the sound played (${audioSeconds.toFixed(2)} s)`);
  // A SongPos step is 57 ms and the context's clock moves in blocks of the output's
  // buffer: the two may differ by about a step at each end.
  assert.ok(Math.abs(songSeconds - audioSeconds) < 0.15,
    `SongPos moved ${songSeconds.toFixed(3)} s while the sound played ${audioSeconds.toFixed(3)} s`);
  assert.ok(last.frames > first.frames, 'frames kept coming');
  const shown = await page.evaluate(() => !document.getElementById('stage').hidden);
  assert.ok(shown, 'the stage shows the show');

  await page.keyboard.press('Escape');
  await waitForState(page, ['dialog'], 20000);
  assert.ok(await page.evaluate(() => document.getElementById('stage').hidden));
  assert.deepStrictEqual(errors, []);
  await close();
});

test('#t=SECONDS starts the live show at that moment', async () => {
  const { page, errors, close } = await openPage(root + 'full/#t=60&run');
  await waitForState(page, ['running'], 60000);
  await page.waitForFunction(() => window.kelvarinStats.frames > 0, null, { timeout: 60000 });
  const begin = await page.evaluate(() => window.kelvarinStats.songPos);
  await page.waitForTimeout(2000);
  const later = await page.evaluate(() => window.kelvarinStats.songPos);
  // 60 s is SongPos 1058; the frames come a moment of sound later (slowly here, in
  // software GL on a busy machine): within 5 s of it, rather than from the song's start.
  assert.ok(begin >= 1058 && begin < 1058 + 88, `first SongPos ${begin}`);
  assert.ok(later > begin + 17, `SongPos went on to ${later}`);
  assert.deepStrictEqual(errors, []);
  await close();
});

test('a moment past the show\'s end brings the page back instead of holding a frame', async () => {
  for (const address of ['#at=99999&run', '#t=100000&run']) {
    const { page, errors, close } = await openPage(root + 'full/' + address);
    // Back at the page's start: its address without the moment, the form showing.
    await page.waitForFunction(() => location.hash === '' && window.kelvarinStats &&
      window.kelvarinStats.state === 'dialog', null, { timeout: 120000 });
    assert.deepStrictEqual(errors, []);
    await close();
  }
});

// PSNR of the page's back buffer against the desktop's frame, both read in the page.
async function psnrAgainst(page, pngUrl) {
  return page.evaluate(async (url) => {
    const image = new Image();
    image.src = url;
    await image.decode();
    const reference = document.createElement('canvas');
    reference.width = image.width;
    reference.height = image.height;
    const rc = reference.getContext('2d');
    rc.drawImage(image, 0, 0);
    const picture = Module.page.readPicture();
    if (!picture) return { error: 'no picture' };
    if (picture.width !== image.width || picture.height !== image.height)
      return { error: `sizes differ: ${picture.width}x${picture.height} and ${image.width}x${image.height}` };
    const a = picture.data;
    const b = rc.getImageData(0, 0, image.width, image.height).data;
    let sum = 0, differing = 0;
    for (let i = 0; i < a.length; i += 4) {
      let d = 0;
      for (let c = 0; c < 3; c++) { const e = a[i + c] - b[i + c]; sum += e * e; d |= e; }
      if (d) differing++;
    }
    const mse = sum / (a.length / 4 * 3);
    return { psnr: mse === 0 ? Infinity : 10 * Math.log10(255 * 255 / mse), differing,
      renderer: window.kelvarinStats.renderer };
  }, pngUrl);
}

test('single frames from the address match the desktop\'s frames at the same SongPos', async (t) => {
  assert.ok(stills.length > 0, 'KELVARIN_STILLS names the frames');
  for (const songPos of stills) {
    await t.test(`SongPos ${songPos}`, async () => {
      const { page, errors, close } = await openPage(`${root}full/#at=${songPos}&run`);
      await waitForState(page, ['still', 'message'], 180000);
      assert.strictEqual(await state(page), 'still');
      assert.ok(await page.evaluate(() => window.kelvarinStats.stillSongPos) >= songPos);
      const result = await psnrAgainst(page, `${root}full/native/at-${songPos}.png`);
      assert.ok(!result.error, result.error);
      t.diagnostic(`SongPos ${songPos}: PSNR ${result.psnr.toFixed(2)} dB, ${result.differing} pixels differ ` +
        `(page: ${result.renderer}; desktop: ${process.env.KELVARIN_REFERENCE || 'gpu'})`);
      assert.ok(result.psnr >= MIN_PSNR_DB, `PSNR ${result.psnr.toFixed(2)} dB`);
      // The still is held until Escape, which brings the page back.
      await page.keyboard.press('Escape');
      await waitForState(page, ['dialog'], 20000);
      assert.deepStrictEqual(errors, []);
      await close();
    });
  }
});

test('without WebGL the page draws in software into its 2D canvas', async () => {
  const noWebgl = await launch(['--disable-webgl', '--disable-webgl2']);
  try {
    const songPos = stills[Math.floor(stills.length / 2)];
    const { page, errors, close } = await openPage(`${root}full/#at=${songPos}&run`, noWebgl);
    await waitForState(page, ['still', 'message'], 180000);
    const shown = await page.evaluate(() => ({
      renderer: window.kelvarinStats.renderer,
      canvas2d: !document.getElementById('screen').hidden,
      canvasGl: !document.getElementById('screen-gl').hidden,
    }));
    assert.ok(/^software/.test(shown.renderer), shown.renderer);
    assert.deepStrictEqual([shown.canvas2d, shown.canvasGl], [true, false]);
    // The 2D canvas holds the picture, the same as the back buffer.
    const same = await page.evaluate(() => {
      const screen = document.getElementById('screen');
      const a = screen.getContext('2d').getImageData(0, 0, screen.width, screen.height).data;
      const b = Module.page.readPicture().data;
      return a.length === b.length && a.every((v, i) => v === b[i]);
    });
    assert.ok(same, 'the canvas shows the back buffer');
    const result = await psnrAgainst(page, `${root}full/native/at-${songPos}.png`);
    assert.ok(result.psnr >= MIN_PSNR_DB, `PSNR ${result.psnr.toFixed(2)} dB`);
    assert.deepStrictEqual(errors, []);
    await close();
  } finally {
    await noWebgl.close();
  }
});

test('missing or damaged content gives the show\'s own message and stops cleanly', async (t) => {
  const cases = [
    // Without data the loading picture is skipped quietly and the texture bank fails.
    { site: 'nodata', message: 'Failed to load textures' },
    { site: 'badmesh', message: 'Failed to load meshes' },
    { site: 'badmp3', message: 'Can\'t create stream' },
  ];
  for (const c of cases) {
    await t.test(c.site, async () => {
      const { page, errors, close } = await openPage(`${root}${c.site}/#run`);
      await waitForState(page, ['message', 'running', 'still'], 60000);
      const shown = await page.evaluate(() => ({
        state: window.kelvarinStats.state,
        text: document.getElementById('message-text').textContent,
        visible: !document.getElementById('message').hidden,
        stage: !document.getElementById('stage').hidden,
      }));
      assert.deepStrictEqual(shown, { state: 'message', text: c.message, visible: true, stage: false });
      // OK takes the page back to its start.
      await page.click('#message-ok');
      await waitForState(page, ['dialog'], 20000);
      assert.deepStrictEqual(errors, []);
      await close();
    });
  }
});
