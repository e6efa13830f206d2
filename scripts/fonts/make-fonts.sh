#!/bin/sh
# Regenerates the .fnt files and the host ROM character sets from the installed source packages.
# usage: make-fonts.sh FONTCONV OUTROOT debian|npm NPMDIR
#   writes OUTROOT/fonts/*.fnt (and, for "debian", OUTROOT/platform/vpc/rom_font_8x*.inc).
#   NPMDIR holds node_modules from install-npm-sources.sh (only for "npm").
# Exits 77 when a source file is missing.
set -e
conv=$1 root=$2 part=$3 NPM=$4/node_modules/@fontsource
here=$(dirname "$0")
. "$here/recipes.sh"

recipes | while IFS='|' read -r name where source options; do
  [ "$where" = "$part" ] || continue
  if [ ! -f "$source" ]; then
    echo "make-fonts: source of $name.fnt missing: $source (install the packages of scripts/packages/fonts.txt)" >&2
    exit 77
  fi
done

mkdir -p "$root/fonts"
recipes | while IFS='|' read -r name where source options; do
  [ "$where" = "$part" ] || continue
  # Word splitting of $options is wanted: it holds the fontconv arguments.
  # shellcheck disable=SC2086
  "$conv" "$source" $options -o "$root/fonts/$name.fnt"
done

if [ "$part" = debian ]; then
  mkdir -p "$root/platform/vpc"
  version=$(dpkg-query -W -f '${Version}' vgabios 2>/dev/null || echo unknown)
  for h in 8 14 16; do
    "$conv" --rom-include $h "$ROM" -o "$root/platform/vpc/rom_font_8x$h.inc" \
      --comment "8x$h CP437 character set from vgabios $version ($ROM), LGPL-2.1 (fonts/licenses/LGPL-2.1.txt)"
  done
fi
