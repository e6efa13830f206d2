#!/bin/sh
# Installs the missing Debian packages that the given make targets need.
# usage: install-deps.sh TARGET...   (all: every list)
# Each scripts/packages/*.txt names the targets it serves on a "# targets:" line;
# a new list with such a line is picked up without further change.
set -e
[ $# -gt 0 ] || { echo "usage: $0 TARGET... (or all)" >&2; exit 64; }
cd "$(dirname "$0")/packages"

wanted=""
for list in *.txt; do
  serves=$(sed -n 's/^# targets://p' "$list")
  for target in "$@"; do
    case " $serves all " in
      *" $target "*) wanted="$wanted $(sed 's/#.*//' "$list")"; break ;;
    esac
  done
done

# Present: installed, or provided by an installed package (a nodejs that brings its own npm).
present=$(dpkg-query -W -f='${db:Status-Abbrev}|${Package},${Provides}\n' 2>/dev/null |
  sed -n 's/^ii *|//p' | tr ',' '\n' | sed 's/([^)]*)//; s/ //g; s/:.*//' | sort -u)
missing=""
for p in $(echo "$wanted" | tr ' ' '\n' | sort -u); do
  echo "$present" | grep -qx "$p" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=""
elif command -v sudo >/dev/null 2>&1; then
  as_root="sudo"
else
  echo "These Debian packages are missing:$missing" >&2
  echo "There is no sudo here: install them as root with this command, then run make again:" >&2
  echo "  su -c 'apt-get update && apt-get install -y --no-install-recommends$missing'" >&2
  exit 1
fi
# apt's and dpkg's progress go to a log, shown only when the installation fails.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
echo "installing Debian packages:$missing (and what they need)"
if ! { $as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
       $as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing; } \
     >"$log" 2>&1; then
  cat "$log" >&2
  echo "install-deps: apt-get failed; its output is above" >&2
  exit 1
fi
echo "installed $(grep -c '^Setting up ' "$log") packages"
