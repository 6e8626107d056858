// The engine: its code (brinkhoef.js, the glue emscripten writes, and brinkhoef.wasm),
// compiled once; a fresh instance of it for every start, as a program starts afresh; the
// address it reads and the data files it is given (core/web/web_main.cpp is its side).
import { size } from './format.js';
import { forbidden, isOf, refusedBy } from './policy.js';

// WebAssembly SIMD, which the code is compiled for: a function of one v128 operation.
const simdProbe = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0,
  65, 0, 253, 15, 253, 98, 11]);
export const browserWithoutSimd = 'This browser cannot run the demo: it needs WebAssembly SIMD (Chrome or Edge 91, Firefox 89, Safari 16.4 or later).';
export function hasSimd() {
  return typeof WebAssembly === 'object' && WebAssembly.validate(simdProbe);
}

const code = { factory: null, wasm: null, tries: 0 };

const damaged = (file, bytes) => `${file.name} is damaged or cut short (${size(bytes.length)} arrived): the demo cannot start`;

// The glue, whose bytes the page has fetched (counting them, and saying why where they do not
// come), imported as the module it is: the browser takes it from its cache where the server
// lets it, and no policy that forbids eval forbids it. A module that failed stays failed
// under its address, so each try after the first asks for it under another. Returns the
// sentence of why it cannot be used, or null.
export async function takeGlue(file, bytes) {
  code.tries += 1;
  const path = `./${file.path}${code.tries > 1 ? `?try=${code.tries}` : ''}`;
  try {
    const glue = await import(path);
    code.factory = glue.default;
  } catch (error) {
    if (!(error instanceof SyntaxError)) {
      const directive = await refusedBy(isOf(path));
      if (!directive) return `${file.name} did not run as a module (${error.message}): the demo cannot start`;
      file.lasting = true;
      return forbidden(file, 'running it', directive);
    }
  }
  return typeof code.factory === 'function' ? null : damaged(file, bytes);
}

// Whether the browser compiles WebAssembly on this page at all: the smallest module there is.
function compilesHere() {
  try {
    return new WebAssembly.Module(new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0])) instanceof WebAssembly.Module;
  } catch {
    return false;
  }
}

// The code, compiled from its bytes; the sentence of why it cannot be, or null. Neither a
// browser without SIMD nor a page that may compile nothing changes by fetching it again.
export async function takeCode(file, bytes) {
  try {
    code.wasm = await WebAssembly.compile(bytes);
    return null;
  } catch {
    if (hasSimd() && compilesHere()) return damaged(file, bytes);
    file.lasting = true;
    if (!hasSimd()) return browserWithoutSimd;
    const directive = await refusedBy((refusal) => refusal.blocked === 'wasm-eval' || refusal.blocked === 'eval');
    return directive ? forbidden(file, 'compiling it', `${directive} without 'wasm-unsafe-eval'`)
      : `${file.name}: the browser compiles no WebAssembly on this page (a policy of the site or of the browser)`;
  }
}

// A fresh instance, ready for calls once the promise holds. page: the calls of the engine's
// window system and platform (Module.page); its print and printErr lines go to print(text)
// and printErr(text).
export function newInstance(page, print, printErr) {
  return new Promise((resolve, reject) => {
    code.factory({
      page: Object.create(page),
      print,
      printErr,
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(code.wasm, imports).then((instance) => receive(instance, code.wasm), reject);
        return {};
      },
    }).then(resolve, reject);
  });
}

// The address's words read by the instance, with its own options: { refusal }, the sentence
// that refuses them ({ before, value, after }: the value it shows back apart from its own
// words), or { run, files }: the run they ask for ({ mode: play, record or
// timedemo, frames, fps, scale, firstPicture }) and the data files it reads ({ name, music,
// without }).
export function readAddress(instance, words) {
  const answer = { refusal: null, run: null, files: [] };
  Object.assign(instance.page, {
    address: words,
    refuse(parts) { answer.refusal = parts; },
    settings(run) { answer.run = run; },
    dataFile(file) { answer.files.push(file); },
  });
  instance._webReadAddress();
  return answer.refusal ? { refusal: answer.refusal } : { run: answer.run, files: answer.files };
}

// Writes the data files ({ name, value: their bytes }) where the engine reads them.
export function giveFiles(instance, files) {
  instance.FS.mkdir('/data');
  for (const file of files) instance.FS.writeFile(`/data/${file.name}`, file.value);
}
