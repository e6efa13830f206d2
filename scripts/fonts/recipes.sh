# The conversion settings of every shipped font: "name|part|source|fontconv options".
# part is "debian" (Debian packages) or "npm" (pinned @fontsource packages under $NPM).
# Sourced by make-fonts.sh; $NPM is the node_modules/@fontsource folder.
X11=/usr/share/fonts/X11
ROM=/usr/share/vgabios/vgabios.bin
PATCHES=$(cd "$(dirname "$0")" && pwd)/patches
recipes() {
cat <<LIST
HylasMK|debian|$X11/misc/ter-u14b_ibm437.pcf.gz|--cell 8x14 --baseline 12 --fallback $ROM
HylasSch|debian|$X11/misc/ter-u14n_ibm437.pcf.gz|--cell 8x14 --baseline 12 --fallback $ROM
hollow|debian|$X11/misc/ter-u12n_ibm437.pcf.gz|--cell 8x14 --baseline 11 --natural --shift 1,1 --hollow --fallback $ROM --from-fallback B0-DF
Italic|debian|$X11/misc/8x13O.pcf.gz|--cell 8x14 --baseline 11 --natural --fallback $ROM
Roman|debian|$X11/75dpi/timR14.pcf.gz|--cell 8x16 --baseline 12 --fallback $ROM
lcd8x8|debian|$X11/misc/5x7.pcf.gz|--cell 8x8 --baseline 7 --natural --shift 1,0 --fallback $ROM
courier|debian|/usr/share/fonts/opentype/courier-prime/Courier Prime Bold.otf|--cell 8x16 --baseline 12 --ppem 13 --scale-x 0.93 --threshold 128 --fallback $ROM
LCDmk|debian|/usr/share/fonts/truetype/dseg/DSEG14Classic-Regular.ttf|--cell 8x14 --baseline 13 --ppem 12 --scale-x 0.72 --threshold 100 --compose-umlauts --from-fallback 21 --patch $PATCHES/LCDmk.txt --fallback $ROM
Script|debian|/usr/share/fonts/opentype/dancingscript/DancingScript-Bold.otf|--cell 8x16 --baseline 12 --ppem 16 --threshold 60 --natural --fallback $ROM
Square|npm|$NPM/jersey-10/files/jersey-10-latin-400-normal.woff|--cell 8x14 --baseline 11 --ppem 16 --threshold 110 --split-umlaut-dots --fallback $ROM
computer|npm|$NPM/share-tech-mono/files/share-tech-mono-latin-400-normal.woff|--cell 8x16 --baseline 12 --ppem 15 --threshold 90 --fallback $ROM
future|npm|$NPM/audiowide/files/audiowide-latin-400-normal.woff|--cell 8x16 --baseline 12 --ppem 13 --scale-x 0.93 --threshold 100 --max-width 7 --fallback $ROM
horror|npm|$NPM/creepster/files/creepster-latin-400-normal.woff|--cell 8x16 --baseline 13 --ppem 14 --scale-x 0.93 --threshold 100 --fallback $ROM
child|npm|$NPM/gochi-hand/files/gochi-hand-latin-400-normal.woff|--cell 8x16 --baseline 12 --ppem 16 --scale-x 0.81 --threshold 90 --fallback $ROM
childmk|npm|$NPM/schoolbell/files/schoolbell-latin-400-normal.woff|--cell 8x16 --baseline 12 --ppem 15 --threshold 60 --split-umlaut-dots --fallback $ROM
Medieval|npm|$NPM/medievalsharp/files/medievalsharp-latin-400-normal.woff|--cell 8x16 --baseline 12 --ppem 15 --threshold 80 --split-umlaut-dots --fallback $ROM
OldEng|npm|$NPM/unifrakturmaguntia/files/unifrakturmaguntia-latin-400-normal.woff|--cell 8x16 --baseline 12 --ppem 15 --threshold 70 --fallback $ROM --from-fallback 5C,78
LIST
}
