#!/bin/sh
# Runs pixmora from the repository root: in a window where a display exists,
# otherwise headless through the automatic run, with screenshots in shots/.
# Usage: scripts/run.sh BUILD_DIR
set -e
build=${1:?usage: $0 build-dir}
cd "$(dirname "$0")/.."
case $build in /*) ;; *) build=$(pwd)/$build ;; esac
bin="$build/pixmora"
echo "pixmora is built at $bin"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin" --dir .
fi
mkdir -p shots
status=0
"$bin" --headless --dir . --shots shots || status=$?
echo "pixmora ended with status $status; screenshots in $(pwd)/shots/, the photo in $(pwd)/SCHIRM.BMP"
exit $status
