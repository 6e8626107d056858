// The site's Content-Security-Policy: what it kept the page from doing, as the browser reports
// it (securitypolicyviolation), so that a failure it caused is named as its and not as a
// damaged file or an unreachable server.
const refusals = [];  // { blocked: the address or 'wasm-eval', directive }
const waiting = new Set();

// From the start of the page's modules on.
export function watchPolicy() {
  document.addEventListener('securitypolicyviolation', (event) => {
    refusals.push({ blocked: event.blockedURI, directive: event.effectiveDirective });
    for (const wake of waiting) wake();
  });
}

// The browser reports a refusal in a task of its own, which may come after the failed call has
// answered: this long is given to it.
const reportMs = 250;

// The directive that refused what test({ blocked, directive }) picks, or null where the policy
// refused nothing of the kind.
export function refusedBy(test) {
  return new Promise((resolve) => {
    const look = () => {
      const refusal = refusals.find(test);
      if (!refusal) return false;
      done(refusal.directive);
      return true;
    };
    const done = (answer) => {
      clearTimeout(timer);
      waiting.delete(look);
      resolve(answer);
    };
    const timer = setTimeout(() => done(null), reportMs);
    if (!look()) waiting.add(look);
  });
}

// Whether a refusal was of the page's file at path (its own address).
export const isOf = (path) => (refusal) => refusal.blocked === new URL(path, document.baseURI).href;

// The sentence for a file the policy kept the page from using: doing, what it did ('fetching
// it'); directive, the policy's rule that refused it.
export const forbidden = (file, doing, directive) => `${file.name}: this site's Content-Security-Policy forbids ${doing} (${directive})`;
