#!/bin/sh
# Removes what `cmake --install` put in place: the files named in its manifests (one for a
# whole install, one for each component installed on its own), then the directories it
# created (as noted in the directory list) that are empty by then. Nothing else is touched.
# The lists name the paths without DESTDIR, which is put before them here as the install did.
#   usage: uninstall.sh DIRECTORY-LIST MANIFEST...
set -u
directories=$1
shift

found=0
for manifest in "$@"; do
  [ -f "$manifest" ] && found=1
done
if [ "$found" = 0 ]; then
  echo "brinkhoef: nothing to uninstall: no $1 (cmake --install writes it)" >&2
  exit 1
fi

# Stops at the first file it cannot remove (most often: not run as the user who installed);
# running it again carries on where it stopped. A manifest has no newline after its last line.
for manifest in "$@"; do
  [ -f "$manifest" ] || continue
  while IFS= read -r file || [ -n "$file" ]; do
    [ -n "$file" ] || continue
    file=${DESTDIR:-}$file
    [ -e "$file" ] || [ -L "$file" ] || continue
    if [ -d "$file" ] && [ ! -L "$file" ]; then
      echo "brinkhoef: not removing $file: it is a directory now" >&2
      exit 1
    fi
    if ! problem=$(rm -f -- "$file" 2>&1); then
      echo "brinkhoef: cannot remove $file: ${problem##*: }" >&2
      exit 1
    fi
    echo "-- Removed: $file"
  done < "$manifest"
done

# Deepest first: a directory sorts after every directory that holds it.
if [ -f "$directories" ]; then
  LC_ALL=C sort -ru -- "$directories" | while IFS= read -r directory; do
    directory=${DESTDIR:-}$directory
    [ -d "$directory" ] && [ ! -L "$directory" ] || continue
    [ -z "$(ls -A -- "$directory")" ] || continue  # someone else's files are in it
    if ! problem=$(rmdir -- "$directory" 2>&1); then
      echo "brinkhoef: cannot remove $directory: ${problem##*: }" >&2
      exit 1
    fi
    echo "-- Removed: $directory/"
  done || exit 1
  rm -f -- "$directories"
fi
