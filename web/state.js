// Where the page is: shared by its modules, and shown to scripts as window.brinkhoef (the
// tests and the benchmark read it).
export const state = {
  // loading, ready, starting, running, message (the box is up), ended; failed (the demo cannot
  // start), refused (the engine refused the address)
  phase: 'loading',
  mode: null,           // play, record or timedemo, once the engine has read the address
  scale: null,          // the scaling mode it read
  refusal: null,        // its sentence when it refused the address: { before, value, after }
  starts: 0,
  exitCode: null,
  presents: 0,          // frames shown since the last start
  passes: 0,            // calls of the frame loop since the last start, shown or not
  timedemoDone: 0,      // passes of the timedemo done so far
  startedAt: null,      // performance.now() of the last start
  firstPresentAt: null,
  pictureAt: null,      // when the first frame after the warm-up was shown
  message: null,        // { caption, text } while a message box is up
  startWanted: false,   // a click or key arrived while loading
  muted: false,
  // Where the demo is after its last step: { time, page, part, countdown, music }, its time,
  // page (0 to 7), part (0 to 2) and seconds to the next switch, and where the music is heard
  // (-1: none plays); null before the start.
  demo: null,
  notices: [],          // the sentences on the page
};
