// The page's one classic script, which runs before its modules and where they cannot: it
// takes the place of the document's own sentence for a page whose scripts do not run, shows
// the load until the modules take over, and says what to do where they cannot run: opened as
// a file, a page fetches nothing (and browsers run no modules from there); elsewhere the site's
// policy or its server may keep them from running.
'use strict';

(function () {
  const $ = (id) => document.getElementById(id);
  const fail = (sentence) => {
    window.brinkhoef = { phase: 'failed', notices: [sentence] };
    console.warn(`brinkhoef: ${sentence}`);
    $('prompt').textContent = $('prompt').dataset.cannotStart;
    $('prompt').hidden = false;
    for (const id of ['keys', 'loading', 'controls']) $(id).hidden = true;
    const item = document.createElement('li');
    item.textContent = sentence;
    $('notice-list').append(item);
    $('notices').classList.remove('quiet');
  };

  $('no-scripts').hidden = true;
  if (location.protocol === 'file:') {
    fail('Opened as a file, the page cannot fetch its files: serve its folder with a web server.');
    return;
  }
  $('loading').hidden = false;

  const refused = [];  // the policy's directives that refused a script of the page
  document.addEventListener('securitypolicyviolation', (event) => {
    if (event.effectiveDirective.startsWith('script-src')) refused.push(event.effectiveDirective);
  });
  // The modules run before the document is done (main.js sets window.brinkhoef first); the
  // browser reports what the policy refused in tasks of their own, given a moment here.
  document.addEventListener('DOMContentLoaded', () => setTimeout(() => {
    if (window.brinkhoef) return;
    fail(refused.length ? `This site's Content-Security-Policy forbids the page's modules (${refused[0]}).`
      : "The page's modules did not run: reload it; if this stays, the server lacks some of the page's files or does not send them as text/javascript.");
  }, 250));
})();
