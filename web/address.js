// The page's address as the words the engine reads with its own options (core/options.cpp,
// readAddress): each name and value of the query, in order, a bare name with an empty value.
// The page checks none of them itself.
export function addressWords(search) {
  return [...new URLSearchParams(search)];
}

// The moment a link's fragment names (#t=83.5, #t=1:23.5, among other words: #x&t=9), as the
// text the engine reads as it reads start=; the last where it names several, as in the
// address; null where it names none.
export function linkMoment(hash) {
  const moments = new URLSearchParams(hash.replace(/^#/, '')).getAll('t');
  return moments.length > 0 ? moments[moments.length - 1] : null;
}
