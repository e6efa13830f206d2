#!/bin/sh
# Draws a sample sheet and a glyph grid of every .fnt in a folder, for looking at the fonts.
# usage: preview.sh FONTVIEW FONTDIR OUTDIR
set -e
view=$1 dir=$2 out=$3
mkdir -p "$out"
for f in "$dir"/*.fnt; do
  n=$(basename "$f" .fnt)
  "$view" "$f" -o "$out/$n-text.png" --scale 3 \
    --text "Schriften: fonts\\$n.fnt  Grün 640x480" \
    --text "ÄÖÜ äöüß éà ½ ╔═╦╗│┤ ░▒▓█ Qgjpy" \
    --text "The quick brown fox 0123456789 !?\\&@"
  "$view" "$f" -o "$out/$n-grid.png" --scale 2
done
