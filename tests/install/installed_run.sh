#!/bin/sh
# Installs the build into a temporary prefix and runs the installed pixmora headless from a
# directory without fonts, as a user with a fresh home would.
# usage: installed_run.sh BUILD_DIR SOURCE_FONTS
build=$1 fonts=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
failed=0
fail() { echo "FAIL: $*"; failed=1; }

scripts=$(cd "$(dirname "$0")/../../scripts" && pwd)
# Files of others under the prefix, which the uninstall must keep.
mkdir -p "$prefix/bin" "$prefix/share/doc/other"
echo other > "$prefix/bin/other"
echo other > "$prefix/share/doc/other/README"
"$scripts/install.sh" install "$build" "$prefix" > "$tmp/install.log" || { cat "$tmp/install.log"; exit 1; }
for f in bin/pixmora bin/pixmora-fontconv bin/pixmora-fontview share/pixmora/dos/PIXMORA.COM \
         share/pixmora/dos/VBEDUMP.COM share/man/man1/pixmora.1.gz share/man/man1/pixmora-fontconv.1.gz \
         share/man/man1/pixmora-fontview.1.gz; do
  [ -s "$prefix/$f" ] || fail "$f is not installed"
done
for f in "$fonts"/*.fnt; do
  cmp -s "$f" "$prefix/share/pixmora/fonts/$(basename "$f")" || fail "font $(basename "$f") is not installed as it is"
done
for tool in pixmora-fontconv pixmora-fontview; do
  "$prefix/bin/$tool" --help > "$tmp/help" || fail "$tool --help failed"
  grep -q "^usage: $tool" "$tmp/help" || fail "$tool --help prints no usage"
  "$prefix/bin/$tool" --no-such-option 2>/dev/null
  status=$?
  [ $status -eq 64 ] || fail "$tool ended a usage error with $status, not 64"
done

mkdir "$tmp/elsewhere" "$tmp/home" "$tmp/chosen"
run() {
  (cd "$tmp/elsewhere" && env -u XDG_DATA_HOME -u DISPLAY -u WAYLAND_DISPLAY HOME="$tmp/home" \
     "$prefix/bin/pixmora" --headless --keys G,Space,Esc "$@" 2> "$tmp/err")
}
own=$tmp/home/.local/share/pixmora-dos
run || fail "the first run ended with status $?: $(cat "$tmp/err")"
[ -s "$own/SCHIRM.BMP" ] || fail "no photo in $own"
grep -q "runs in $own (fonts copied from $prefix/share/pixmora/fonts)" "$tmp/err" || fail "first run said: $(cat "$tmp/err")"
grep -q "$own/SCHIRM.BMP" "$tmp/err" || fail "the first run does not say where the photo goes"
[ -z "$(ls -A "$tmp/elsewhere")" ] || fail "the run wrote into the working directory: $(ls -A "$tmp/elsewhere")"
run || fail "the second run ended with status $?"
[ -s "$tmp/err" ] && fail "the second run said again: $(cat "$tmp/err")"
cp -r "$own/fonts" "$tmp/chosen/"
rm "$own/SCHIRM.BMP"
run --dir "$tmp/chosen" || fail "the run with --dir ended with status $?"
[ -s "$tmp/chosen/SCHIRM.BMP" ] && [ ! -e "$own/SCHIRM.BMP" ] || fail "--dir did not choose where the photo goes"

"$scripts/install.sh" uninstall "$build" "$prefix" > "$tmp/uninstall.log" || fail "uninstall: $(cat "$tmp/uninstall.log")"
left=$(cd "$prefix" && find . -mindepth 1 | sort | tr '\n' ' ')
[ "$left" = "./bin ./bin/other ./share ./share/doc ./share/doc/other ./share/doc/other/README " ] ||
  fail "after the uninstall the prefix holds: $left"
[ $failed -eq 0 ] && echo "installed into $prefix, ran from $tmp/elsewhere, uninstalled"
exit $failed
