#!/bin/sh
# Runs PXBENCH.COM headless in DOSBox (S3 card, fixed cycles) and copies its BENCH.TXT out.
# usage: run_pxbench.sh PXBENCH.COM FONTS_DIR WORK_DIR CYCLES
set -e
com=$1 fonts=$2 work=$3 cycles=$4
rm -rf "$work"
mkdir -p "$work/c"
cp "$com" "$work/c/PXBENCH.COM"
cp -r "$fonts" "$work/c/fonts"
printf '@echo off\r\nPXBENCH > OUT.TXT\r\n' > "$work/c/RUN.BAT"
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
  timeout 600 dosbox -conf "$work/run.conf" -noconsole >"$work/dosbox.log" 2>&1 </dev/null
for f in "$work"/c/*; do
  case $(basename "$f" | tr a-z A-Z) in BENCH.TXT) cp "$f" "$work/BENCH.TXT" ;; esac
done
[ -s "$work/BENCH.TXT" ] || { echo "PXBENCH.COM wrote no BENCH.TXT (see $work/dosbox.log)"; exit 1; }
