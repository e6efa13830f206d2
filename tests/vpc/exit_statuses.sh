#!/bin/sh
# The exit statuses of the host program pixmora: usage, card, normal end, no key can come.
# Usage: exit_statuses.sh PIXMORA WORKDIR
pixmora=$1
work=$2
rm -rf "$work" && mkdir -p "$work/dos/fonts" "$work/shots" || exit 1
touch "$work/shots/009.png"
printf 'pixmora-card 1\nmode 101 640 480\n' > "$work/broken.card"
failed=0

expect() {
  want=$1
  shift
  "$pixmora" "$@" > "$work/out" 2> "$work/err"
  got=$?
  if [ "$got" -ne "$want" ]; then
    echo "FAIL: pixmora $* gave $got, want $want"; cat "$work/err"; failed=1
  fi
}

expect 0 --help
grep -q -- '--no-mouse' "$work/out" || { echo "FAIL: --help lacks --no-mouse"; failed=1; }
expect 64 --bogus
expect 64 --keys 'G,,F'
expect 64 --clock 7:00
expect 64 --dir "$work/none"
expect 65 --card "$work/none.card"
expect 65 --card "$work/broken.card"
grep -q "broken.card line 2" "$work/err" || { echo "FAIL: card error names no file and line"; failed=1; }
expect 0 --headless --dir "$work/dos" --shots "$work/shots"
[ -f "$work/shots/001.png" ] || { echo "FAIL: no first shot"; failed=1; }
[ -f "$work/shots/009.png" ] && { echo "FAIL: an old shot stayed"; failed=1; }
# Z switches the automatic run off: once the script is used up nothing can end the menu.
expect 125 --headless --dir "$work/dos" --keys Z
grep -q "no key can come" "$work/err" || { echo "FAIL: no message for status 125"; failed=1; }
expect 1 --headless --dir "$work/dos" --card novbe
grep -q "VESA not supported" "$work/out" || { echo "FAIL: no VESA line on stdout"; failed=1; }
# --report prints the card report and ends with 0; a bad card still gives 65.
expect 0 --report --card dosbox-s3
grep -q "^Vendor           DOSBox Development Team" "$work/out" || { echo "FAIL: --report shows no vendor"; failed=1; }
grep -q "$(printf '\r')\$" "$work/out" || { echo "FAIL: --report lines do not end in CR LF"; failed=1; }
expect 65 --report --card "$work/broken.card"
expect 64 --report=yes
# --cards lists every built-in card, and each one it lists loads by that name.
expect 0 --cards
cp "$work/out" "$work/cards"
grep -qx default "$work/cards" && grep -qx dosbox-s3 "$work/cards" || { echo "FAIL: --cards lists $(cat "$work/cards")"; failed=1; }
for card in $(cat "$work/cards"); do expect 0 --report --card "$card"; done
exit $failed
