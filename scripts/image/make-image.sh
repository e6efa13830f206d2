#!/bin/sh
# make-image.sh IMAGE BOOTSECT PXBOOT PIXMORA.COM VBEDUMP.COM FONTS_DIR
# A 1.44 MB FAT12 floppy whose reserved sectors hold PXBOOT right after the
# boot sector, with the two programs and the fonts folder on it.
set -eu
# mkfs.fat and fsck.fat are in /usr/sbin, which a user's PATH may lack.
PATH=$PATH:/usr/sbin:/sbin
image=$1 bootsect=$2 pxboot=$3 pixmora=$4 vbedump=$5 fonts=$6

loader_sectors=$(( ($(stat -c %s "$pxboot") + 511) / 512 ))
reserved=$((1 + loader_sectors))

tmp=$image.tmp
rm -f "$tmp"
# The standard 1.44 MB layout apart from the reserved sectors: 2 heads,
# 18 sectors a track, one sector a cluster, 224 root entries, media F0h.
mkfs.fat -C -F 12 -f 2 -r 224 -s 1 -S 512 -R "$reserved" -g 2/18 -M 0xF0 -D 0 -a \
  -n PIXMORA -i 50584D52 --invariant "$tmp" 1440 >/dev/null

# The boot code around the formatter's BPB: the jump (0-2) and 3Eh-1FFh.
dd if="$bootsect" of="$tmp" bs=1 count=3 conv=notrunc status=none
dd if="$bootsect" of="$tmp" bs=1 skip=62 seek=62 count=450 conv=notrunc status=none
dd if="$pxboot" of="$tmp" bs=512 seek=1 conv=notrunc status=none
# What the boot sector checks before it starts the loader: at 1FAh the loader's length in
# sectors, at 1FCh the 16-bit sum of the words of those sectors (both little-endian).
sum=$(dd if="$tmp" bs=512 skip=1 count="$loader_sectors" status=none |
  od -An -v -tu2 -w2 | awk '{ s = (s + $1) % 65536 } END { print s }')
le16() { printf "\\$(printf %03o $(($1 & 255)))\\$(printf %03o $(($1 >> 8)))"; }
{ le16 "$loader_sectors"; le16 "$sum"; } | dd of="$tmp" bs=1 seek=506 conv=notrunc status=none

export MTOOLS_SKIP_CHECK=1
mcopy -i "$tmp" -m "$pixmora" ::PIXMORA.COM
mcopy -i "$tmp" -m "$vbedump" ::VBEDUMP.COM
mmd -i "$tmp" ::FONTS
for f in "$fonts"/*; do
  mcopy -i "$tmp" -s -m "$f" "::FONTS/$(basename "$f")"
done
fsck.fat -n "$tmp" >/dev/null
mv "$tmp" "$image"
free=$(mdir -i "$image" :: | awk '/bytes free/ {gsub(/ /, "", $0); sub(/bytesfree/, ""); print}')
echo "$image: $(stat -c %s "$image") bytes, $free bytes free"
