#!/bin/sh
# Starts the installed demo. The program reads data/... relative to its working directory,
# so this changes into the directory that holds it and its data; a --record directory given
# relative to where the user stands is made absolute first.
set -eu
# Through the real file, so that a symlink to this launcher (from ~/bin, say) works too.
here=$(dirname "$(readlink -f -- "$0")")
home="$here/@BRINKHOEF_RELATIVE_LIBDIR@"

n=$#
previous=
while [ "$n" -gt 0 ]; do
  argument=$1
  shift
  n=$((n - 1))
  case "$previous:$argument" in
    --record:/* | --record:-*) ;;
    --record:*) argument="$PWD/$argument" ;;
    *:--record=/*) ;;
    *:--record=*) argument="--record=$PWD/${argument#--record=}" ;;
  esac
  set -- "$@" "$argument"
  previous=$argument
done

cd "$home"
exec ./brinkhoef "$@"
