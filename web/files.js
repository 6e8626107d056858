// The files the page fetches: the engine's code first, then the data files the engine names
// once it has read the address, each with what a visitor sees without it.

// status: waiting, loading, decoding, ready; failed (not there), flawed (there, but not whole).
// lasting: failed for a cause that fetching it again cannot mend (the site's policy, the
// browser).
function item(name, path, kind, without = null) {
  return { name, path, kind, without, status: 'waiting', received: 0, total: null, value: null, failure: null, flawed: null, lasting: false };
}

// script: the engine's glue; wasm: its code; data: into its file system; music: to the
// browser's decoder.
export const files = [item('brinkhoef.js', 'brinkhoef.js', 'script'), item('brinkhoef.wasm', 'brinkhoef.wasm', 'wasm')];

export const fileOf = (kind) => files.find((file) => file.kind === kind);

// The data files as the engine names them: { name, music, without }.
export function addDataFiles(named) {
  for (const { name, music, without } of named) {
    if (!files.some((file) => file.name === name)) files.push(item(name, `data/${name}`, music ? 'music' : 'data', without));
  }
}

// What a visitor sees without the file of that name, or null.
export function without(name) {
  return files.find((file) => file.name === name)?.without ?? null;
}

export const engineReady = () => ['script', 'wasm'].every((kind) => fileOf(kind).status === 'ready');
// Whether something did not arrive whole.
const troubledFile = (file) => file.status === 'failed' || file.status === 'flawed';
export const troubled = () => files.some(troubledFile);
// Whether fetching again may mend what did not arrive: not where the engine cannot start
// whatever arrives.
export const mendable = () => files.some((file) => troubledFile(file) && !file.lasting) &&
  !files.some((file) => file.lasting && (file.kind === 'script' || file.kind === 'wasm'));
