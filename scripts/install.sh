#!/bin/sh
# make install and make uninstall: cmake --install of BUILD_DIR, and the removal of exactly what
# it put there: the files of BUILD_DIR/install_manifest.txt and the folders it made for them
# (BUILD_DIR/install_folders.txt). PREFIX defaults to the build's CMAKE_INSTALL_PREFIX; where it
# is not the user's to write, through sudo.
# usage: install.sh install|uninstall BUILD_DIR [PREFIX]
set -e
[ $# -ge 2 ] || { echo "usage: $0 install|uninstall BUILD_DIR [PREFIX]" >&2; exit 64; }
action=$1 build=$2
manifest=$build/install_manifest.txt folders=$build/install_folders.txt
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
  # A trial install into a folder of the build names the folders the real one will make.
  stage=$build/install-stage
  rm -rf "$stage"
  DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >/dev/null
  (cd "$stage" && find ."$prefix" -type d | sed 's/^\.//') |
    while IFS= read -r dir; do [ -d "$dir" ] || echo "$dir"; done > "$folders"
  rm -rf "$stage"
  $as_root cmake --install "$build" --prefix "$prefix" >/dev/null
  echo "installed $(grep -c '' "$manifest") files under $prefix; make uninstall removes them"
  exit 0
fi

[ -s "$manifest" ] || { echo "nothing to remove: $manifest, written by make install, is missing" >&2; exit 1; }
tr '\n' '\0' < "$manifest" | $as_root xargs -0 rm -f --
# Deepest first, so that a folder is empty when its turn comes; one that holds others' files stays.
[ -s "$folders" ] && sort -r "$folders" | tr '\n' '\0' | $as_root xargs -0 rmdir --ignore-fail-on-non-empty --
made=0
[ -f "$folders" ] && made=$(wc -l < "$folders")
echo "removed the $(grep -c '' "$manifest") files and $made folders that make install had put under $prefix"
$as_root rm -f "$manifest" "$folders"
