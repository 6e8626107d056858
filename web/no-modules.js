// The page's one classic script, for where its modules cannot run: opened as a file, a page
// fetches nothing (and browsers run no modules from there), so it says what to do instead.
'use strict';

if (location.protocol === 'file:') {
  const sentence = 'Opened as a file, the page cannot fetch its files: serve its folder with a web server.';
  const $ = (id) => document.getElementById(id);
  window.brinkhoef = { phase: 'failed', notices: [sentence] };
  console.warn(`brinkhoef: ${sentence}`);
  $('prompt').textContent = $('prompt').dataset.cannotStart;
  for (const id of ['keys', 'loading', 'controls']) $(id).hidden = true;
  const item = document.createElement('li');
  item.textContent = sentence;
  $('notice-list').append(item);
  $('notices').hidden = false;
}
