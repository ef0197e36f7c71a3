// Figures of the show's page in headless Chromium on this machine: time from RUN to the
// first frame of the show, the frame rate over a stretch of the show, and the page's
// memory (the module's linear memory and the JavaScript heap).
// Usage: node page_figures.js URL [SECONDS] [--no-webgl]; run by page_figures.sh.
'use strict';
const { chromium } = require('playwright-core');

async function main() {
  const [url, secondsArg] = process.argv.slice(2).filter((a) => !a.startsWith('--'));
  const noWebgl = process.argv.includes('--no-webgl');
  const seconds = Number(secondsArg || 15);
  const browser = await chromium.launch({
    executablePath: process.env.KELVARIN_CHROMIUM || '/usr/bin/chromium', headless: true,
    args: ['--no-sandbox', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--no-first-run', '--disable-quic', '--autoplay-policy=no-user-gesture-required',
      ...(noWebgl ? ['--disable-webgl', '--disable-webgl2'] : [])],
  });
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.kelvarinStats && window.kelvarinStats.state === 'dialog', null, { timeout: 60000 });
  await page.check('#dialog label:has-text("Windowed") input');
  await page.click('#dialog button:has-text("RUN")');
  await page.waitForFunction(() => window.kelvarinStats.frames > 0, null, { timeout: 60000 });
  const start = await page.evaluate(() => ({ ...window.kelvarinStats, frameTimes: undefined }));
  await page.waitForTimeout(seconds * 1000);
  const end = await page.evaluate(() => {
    const s = window.kelvarinStats;
    return { frames: s.frames, songPos: s.songPos, renderer: s.renderer,
      moduleBytes: HEAPU8.length, jsHeap: performance.memory ? performance.memory.usedJSHeapSize : 0 };
  });
  await browser.close();
  const fps = (end.frames - start.frames) / seconds;
  const mb = (n) => (n / 1048576).toFixed(1) + ' MB';
  console.log(`renderer:                ${end.renderer || 'software (2D canvas)'}`);
  console.log(`content fetched in:      ${start.contentMs.toFixed(0)} ms`);
  console.log(`RUN to first frame:      ${start.firstFrameMs.toFixed(0)} ms`);
  console.log(`frame rate:              ${fps.toFixed(1)} frames/s over ${seconds} s (SongPos ${start.songPos} to ${end.songPos})`);
  console.log(`module memory:           ${mb(end.moduleBytes)}`);
  console.log(`JavaScript heap:         ${mb(end.jsHeap)}`);
}
main().catch((e) => { console.error(e.message); process.exit(1); });
