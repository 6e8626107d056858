// The page's address as the words the engine reads with its own options (core/options.cpp,
// readAddress): each name and value of the query, in order, a bare name with an empty value.
// The page checks none of them itself.
export function addressWords(search) {
  return [...new URLSearchParams(search)];
}
