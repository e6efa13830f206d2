#!/bin/sh
# make install and make uninstall: cmake --install of BUILD_DIR, and the removal of exactly the
# files that it listed in BUILD_DIR/install_manifest.txt, with the folders of Pixmora's own that
# held them. PREFIX defaults to the build's CMAKE_INSTALL_PREFIX; where it is not the user's to
# write, through sudo.
# usage: install.sh install|uninstall BUILD_DIR [PREFIX]
set -e
[ $# -ge 2 ] || { echo "usage: $0 install|uninstall BUILD_DIR [PREFIX]" >&2; exit 64; }
action=$1 build=$2
manifest=$build/install_manifest.txt
prefix=${3:-$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt" 2>/dev/null)}
[ -n "$prefix" ] || { echo "nothing to $action: $build is not configured" >&2; exit 1; }

nearest_folder() {
  d=$1
  while [ ! -d "$d" ]; do d=$(dirname "$d"); done
  echo "$d"
}
as_root=""
if [ "$(id -u)" -ne 0 ] && [ ! -w "$(nearest_folder "$prefix")" ]; then
  if command -v sudo >/dev/null 2>&1; then
    as_root=sudo
  else
    echo "$prefix is not yours to write and there is no sudo here: run make $action as root," >&2
    echo "or choose a folder of your own: make $action PREFIX=\$HOME/.local" >&2
    exit 1
  fi
fi

if [ "$action" = install ]; then
  $as_root cmake --install "$build" --prefix "$prefix" >/dev/null
  echo "installed $(wc -l < "$manifest") files under $prefix; make uninstall removes them"
  exit 0
fi

[ -s "$manifest" ] || { echo "nothing to remove: $manifest, written by make install, is missing" >&2; exit 1; }
count=0
while IFS= read -r file || [ -n "$file" ]; do  # the list ends without a newline
  [ -e "$file" ] || [ -L "$file" ] || continue
  $as_root rm -f "$file"
  count=$((count + 1))
  # Below the prefix, folders named pixmora... and those inside them are the install's own.
  dir=$(dirname "$file")
  while case "${dir#"$prefix"/}" in pixmora*|*/pixmora*) true ;; *) false ;; esac &&
        $as_root rmdir "$dir" 2>/dev/null; do
    dir=$(dirname "$dir")
  done
done < "$manifest"
$as_root rm -f "$manifest"
echo "removed the $count files that make install had put under $prefix"
