#!/bin/sh
# Hostile inputs given to the host program, one line each: what is put in its
# way, the status, the message and what must be left. Nothing may hang: a run
# still going after 30 s counts as hung.
# Usage: hostile_inputs.sh PIXMORA FONTS WORKDIR
pixmora=$1
fonts=$2
work=$3
rm -rf "$work" && mkdir -p "$work" || exit 1
failed=0
n=0

# A DOS directory of its own with the fonts, in $d; no file-size limit.
fresh() {
  n=$((n + 1))
  d="$work/$n"
  mkdir -p "$d/fonts" && cp "$fonts"/*.fnt "$d/fonts/" || exit 1
  limit=
}

no_temporary() { ! ls "$d" | grep -q '\$\$\$'; }

# case NAME STATUS MESSAGE LEFT [ARG...]: runs the photo keys in $d; an empty
# MESSAGE means no output at all; LEFT is a shell condition on what the
# directory holds afterwards.
case_() {
  name=$1 want=$2 message=$3 left=$4
  shift 4
  (
    [ -z "$limit" ] || ulimit -f "$limit"
    exec timeout 30 "$pixmora" --headless --dir "$d" --keys 'G,Esc,Esc,Esc' "$@"
  ) > "$d.out" 2> "$d.err"
  got=$?
  if [ "$got" -eq 124 ]; then
    echo "FAIL: $name: still running after 30 s"; failed=1; return
  fi
  if [ "$got" -ne "$want" ]; then
    echo "FAIL: $name: status $got, want $want"; cat "$d.out" "$d.err"; failed=1
  fi
  if [ -z "$message" ]; then
    if [ -s "$d.out" ] || [ -s "$d.err" ]; then
      echo "FAIL: $name: a message where none belongs:"; cat "$d.out" "$d.err"; failed=1
    fi
  elif ! cat "$d.out" "$d.err" | grep -q -F -- "$message"; then
    echo "FAIL: $name: no \"$message\" in:"; cat "$d.out" "$d.err"; failed=1
  fi
  if [ -n "$left" ] && ! eval "$left"; then
    echo "FAIL: $name: the directory holds the wrong files:"; ls -l "$d"; failed=1
  fi
}

fresh; case_ "card /dev/zero" 65 "/dev/zero: is not a regular file" '[ ! -e "$d/SCHIRM.BMP" ]' --card /dev/zero
fresh; case_ "card /dev/urandom" 65 "is not a regular file" '' --card /dev/urandom
fresh; mkfifo "$d/card"
case_ "card FIFO" 65 "card: is not a regular file" '[ -p "$d/card" ]' --card "$d/card"
fresh; case_ "card a directory" 65 "is not a regular file" '' --card "$d/fonts"
fresh; truncate -s 4227585 "$d/big.card"
case_ "card one byte larger than the largest capture" 65 "is far too large" '' --card "$d/big.card"
fresh; rm "$d/fonts/Square.fnt"; mkfifo "$d/fonts/Square.fnt"
case_ "font FIFO" 3 'Zugriff nicht gestattet: fonts\Square.fnt' \
  '[ -p "$d/fonts/Square.fnt" ] && [ ! -e "$d/SCHIRM.BMP" ]'
fresh; rm "$d/fonts/Square.fnt"; ln -s /dev/zero "$d/fonts/Square.fnt"
case_ "font /dev/zero" 3 'Zugriff nicht gestattet: fonts\Square.fnt' '[ -L "$d/fonts/Square.fnt" ]'
fresh; mkfifo "$d/SCHIRM.BMP"
case_ "photo FIFO" 3 "Zugriff nicht gestattet: schirm.bmp" '[ -p "$d/SCHIRM.BMP" ] && no_temporary'
fresh; limit=200
case_ "file-size limit of 100 KB" 3 "Datentraeger voll: schirm.bmp" '[ ! -e "$d/SCHIRM.BMP" ] && no_temporary'
fresh; limit=200; echo "old photo" > "$d/SCHIRM.BMP"
case_ "file-size limit, an old photo" 3 "Datentraeger voll: schirm.bmp" \
  '[ "$(cat "$d/SCHIRM.BMP")" = "old photo" ] && no_temporary'
fresh; echo "mine" > "$d/SCHIRM.\$\$\$"; chmod a-w "$d/SCHIRM.\$\$\$"
case_ "a read-only SCHIRM.\$\$\$ of the user's" 0 "" \
  '[ "$(cat "$d/SCHIRM.\$\$\$")" = "mine" ] && [ "$(stat -c %s "$d/SCHIRM.BMP")" = 308278 ] && [ "$(ls "$d" | wc -l)" = 3 ]'
fresh; echo "old photo" > "$d/schirm.bmp"
case_ "a lower-case schirm.bmp keeps its name" 0 "" \
  '[ "$(stat -c %s "$d/schirm.bmp")" = 308278 ] && [ "$(ls "$d" | wc -l)" = 2 ]'
fresh; head -c 400000 /dev/zero > "$d/schirm.bmp"; chmod a-w "$d"
case_ "a read-only directory, a writable schirm.bmp: rewritten in place" 0 "" \
  '[ "$(stat -c %s "$d/schirm.bmp")" = 308278 ] && [ "$(ls "$d" | wc -l)" = 2 ]'
chmod u+w "$d"
fresh; echo "a file" > "$d/file"
case_ "--shots below a file" 73 "cannot write screenshot" '[ "$(cat "$d/file")" = "a file" ]' --shots "$d/file/shots"
fresh; case_ "a pause longer than a day" 64 "runs longer than a day at token 2" '' --keys 'G,86401s'
exit $failed
