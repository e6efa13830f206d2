#!/bin/sh
# Installs the pinned @fontsource packages into DIR/node_modules (network needed once).
# usage: install-npm-sources.sh DIR    Exits 1 when npm is missing, 77 when the download fails (offline).
dir=$1
here=$(cd "$(dirname "$0")" && pwd)
command -v npm >/dev/null 2>&1 || { echo "install-npm-sources: npm is not installed (make deps-fonts installs it)" >&2; exit 1; }
mkdir -p "$dir"
if cmp -s "$here/package-lock.json" "$dir/package-lock.json" && [ -d "$dir/node_modules/@fontsource" ]; then
  exit 0
fi
cp "$here/package.json" "$here/package-lock.json" "$dir/"
# One quick question first: offline, npm ci would retry for over a minute before it gives up.
if ! npm view @fontsource/audiowide@5.3.0 version --fetch-retries=0 --fetch-timeout=5000 \
     --update-notifier=false >/dev/null 2>&1; then
  echo "install-npm-sources: the npm registry $(npm config get registry) does not answer (offline?);" \
       "the @fontsource fonts cannot be rebuilt" >&2
  exit 77
fi
if ! (cd "$dir" && npm ci --no-audit --no-fund --ignore-scripts --update-notifier=false >/dev/null 2>&1); then
  echo "install-npm-sources: npm ci failed (offline?); the @fontsource fonts cannot be rebuilt" >&2
  exit 77
fi
