#!/bin/sh
# Runs programs headless in one DOSBox session (S3 card, fixed cycles) and copies the *.TXT they write out.
# usage: run_pxbench.sh WORK_DIR CYCLES FONTS_DIR TRACE_DIR COMMAND...
#   each COMMAND is a .COM file and its arguments, as one word with ':' for
#   the blank: build/bench-dos/PXBENCH.COM:MENU runs "PXBENCH MENU". A
#   word +FILE copies FILE beside them without running it.
set -e
work=$1 cycles=$2 fonts=$3 traces=$4
shift 4
rm -rf "$work"
mkdir -p "$work/c"
cp -r "$fonts" "$work/c/fonts"
[ -z "$traces" ] || cp "$traces"/*.TRC "$work/c/"
printf '@echo off\r\n' > "$work/c/RUN.BAT"
for command in "$@"; do
  case $command in +*) cp "${command#+}" "$work/c/"; continue ;; esac
  com=${command%%:*}
  args=$(echo "${command#"$com"}" | tr ':' ' ')
  name=$(basename "$com" .COM)
  cp "$com" "$work/c/$name.COM"
  printf '%s%s > %s.OUT\r\n' "$name" "$args" "$name" >> "$work/c/RUN.BAT"
done
cat > "$work/run.conf" <<CONF
[sdl]
output=surface
[dosbox]
machine=svga_s3
[cpu]
core=normal
cycles=fixed $cycles
[mixer]
nosound=true
[autoexec]
mount c "$work/c"
c:
call RUN.BAT
exit
CONF
HOME=$work SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  timeout 900 dosbox -conf "$work/run.conf" -noconsole >"$work/dosbox.log" 2>&1 </dev/null
for f in "$work"/c/*; do
  case $(basename "$f" | tr a-z A-Z) in *.TXT) cp "$f" "$work/$(basename "$f" | tr a-z A-Z)" ;; esac
done
ls "$work"/*.TXT >/dev/null 2>&1 || { echo "no report written (see $work/dosbox.log)"; exit 1; }
