#!/bin/sh
# Regenerates the screen pictures in docs/ from headless runs of the default card.
# Usage: scripts/screenshots.sh PIXMORA_BINARY
set -e
bin=${1:?usage: $0 path/to/pixmora}
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r fonts "$work/fonts"
shoot() {  # keys, then pairs of shot number and picture name
  keys=$1; shift
  rm -rf "$work/shots"
  "$bin" --headless --dir "$work" --shots "$work/shots" --keys "$keys" >/dev/null || true
  while [ $# -gt 1 ]; do cp "$work/shots/$1.png" "docs/screen-$2.png"; shift 2; done
}
shoot "" 001 menu 002 modes 003 photo 004 about1 005 about2
shoot "F,Esc" 002 palette
shoot "S,Esc" 002 fonts
shoot "Z,Esc" 002 menu-z
