#!/bin/sh
# Installs the Debian packages listed in scripts/packages/*.txt that are missing.
set -e
cd "$(dirname "$0")"
missing=""
for p in $(cat packages/*.txt | sed 's/#.*//'); do
  dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "installing:$missing"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing
