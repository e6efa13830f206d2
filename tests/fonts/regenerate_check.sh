#!/bin/sh
# Regenerates one part of the fonts into a temporary folder and compares it byte for byte
# with the committed files. usage: regenerate_check.sh FONTCONV SOURCE_DIR debian|npm NPMDIR
conv=$1 src=$2 part=$3 npmdir=$4
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# make test installs every package this needs (scripts/packages/fonts.txt), so a missing one
# is a failure; only a download that fails, offline, is a skip.
if [ "$part" = npm ]; then
  "$src/scripts/fonts/install-npm-sources.sh" "$npmdir"
  status=$?
  [ $status -eq 77 ] && { echo "SKIP: the @fontsource packages cannot be downloaded"; exit 77; }
  [ $status -ne 0 ] && exit 1
fi
"$src/scripts/fonts/make-fonts.sh" "$conv" "$tmp" "$part" "$npmdir"
status=$?
[ $status -eq 77 ] && { echo "font source packages are missing: make deps-test installs them"; exit 1; }
[ $status -ne 0 ] && { echo "make-fonts.sh failed with status $status"; exit 1; }
files=$(cd "$tmp" && find . -type f | sort)
[ -n "$files" ] || { echo "nothing was generated"; exit 1; }
fail=0
for f in $files; do
  if ! cmp -s "$tmp/$f" "$src/$f"; then
    echo "differs from the committed file: $f (run make fonts, look at the result, commit)"
    fail=1
  fi
done
[ $fail -eq 0 ] && echo "regenerated $(echo "$files" | wc -l) files, all identical"
exit $fail
