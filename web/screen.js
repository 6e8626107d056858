// The canvas: the engine's window and each picture it shows. Everything about the canvas's
// size and scaling is here (and in page.css, #screen). The canvas covers the stage (the
// window, or the screen in full screen) with one pixel of its backing store for each device
// pixel: the engine scales the frame to that size in the mode asked for, as the program
// scales it to a window's real pixels, and the browser shows it as it is.
import { $ } from './dom.js';

const stage = $('stage');
const canvas = $('screen');
const context = canvas.getContext('2d', { alpha: false });
let view = null;       // the engine's picture as the canvas takes it
let observed = false;  // whether the stage has been laid out
let told = null;       // its size in device pixels, as the browser last gave it, if it does
let tell = () => {};   // tells the engine what became of the canvas

// The stage's size in device pixels. devicePixelContentBoxSize is exact where the browser
// gives it, but Chromium leaves it unscaled under an emulated ratio (a test's
// deviceScaleFactor): where it disagrees with the CSS size times the ratio, that product is
// taken, rounded as the stage's edges are (it lies at 0, 0).
function deviceSize() {
  const ratio = window.devicePixelRatio || 1;
  const css = stage.getBoundingClientRect();
  const product = [Math.round(css.width * ratio), Math.round(css.height * ratio)];
  const agrees = told && Math.abs(told[0] - product[0]) <= 1 && Math.abs(told[1] - product[1]) <= 1;
  const [width, height] = agrees ? told : product;
  return [Math.max(1, width), Math.max(1, height)];
}

// Sizes the backing store to the stage's device pixels and the element to exactly that many
// device pixels at this ratio, which may be a fraction of a CSS pixel; a new size clears the
// canvas, and the engine is told to show its picture anew.
function fit() {
  if (!observed) return;
  const ratio = window.devicePixelRatio || 1;
  const [width, height] = deviceSize();
  const changed = canvas.width !== width || canvas.height !== height;
  if (changed) {
    canvas.width = width;
    canvas.height = height;
    view = null;
  }
  canvas.style.width = `${width / ratio}px`;
  canvas.style.height = `${height / ratio}px`;
  if (changed) tell('resized');
}
// A canvas whose context the browser lost and gave back is blank: all of it goes again.
canvas.addEventListener('contextrestored', () => tell('exposed'));

const observer = new ResizeObserver((entries) => {
  const entry = entries[entries.length - 1];
  const box = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
  told = box ? [box.inlineSize, box.blockSize] : null;
  observed = true;
  fit();
});
try {
  observer.observe(stage, { box: 'device-pixel-content-box' });
} catch {
  observer.observe(stage);  // browsers that count no device pixels for an element
}
// A new ratio (zoom, another monitor) need not change the stage's device pixels, which is all
// the observer reports (zoom changes its CSS size instead): the canvas's CSS size must follow
// all the same.
(function watchRatio() {
  const query = window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
  query.addEventListener('change', () => {
    fit();
    watchRatio();
  }, { once: true });
})();

// call(event) runs with the window event's name whenever the backing store takes a new size
// ('resized') or has lost what it showed ('exposed').
export function onScreenChange(call) {
  tell = call;
}

export function showScreen() {
  context.fillStyle = '#000';
  context.fillRect(0, 0, canvas.width, canvas.height);
  canvas.hidden = false;
}

export function hideScreen() {
  canvas.hidden = true;
  view = null;
}

// The canvas: its backing store, its CSS size, the ratio.
export function screenSize() {
  return {
    width: canvas.width,
    height: canvas.height,
    cssWidth: parseFloat(canvas.style.width) || 0,
    cssHeight: parseFloat(canvas.style.height) || 0,
    ratio: window.devicePixelRatio || 1,
  };
}

// The picture stays where it is in the engine's memory: one view of it serves every frame
// until the memory grows (which gives it a new buffer) or the picture moves. Only the
// rectangle x, y, w, h changed since the last present: only it is put.
export function presentPicture(heap, pointer, width, height, x, y, w, h) {
  if (!view || view.data.buffer !== heap.buffer || view.pointer !== pointer || view.image.width !== width ||
      view.image.height !== height) {
    const data = new Uint8ClampedArray(heap.buffer, pointer, width * height * 4);
    view = { data, pointer, image: new ImageData(data, width, height) };
  }
  if (w > 0 && h > 0) context.putImageData(view.image, 0, 0, x, y, w, h);
}
