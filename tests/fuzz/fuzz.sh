#!/bin/sh
# Builds the fuzz targets with clang++-14 and libFuzzer, and runs one for a bounded time.
#   fuzz.sh build BUILD_DIR
#   fuzz.sh run BUILD_DIR TARGET SECONDS WORK_DIR [fresh]
# A run adds what it finds to WORK_DIR/TARGET/corpus; "fresh" starts that corpus empty.
# Exit status 77 (skipped) when clang++-14 or its libFuzzer is missing.
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
action=$1
build=$2
CXX=${FUZZ_CXX:-clang++-14}

skip() {
  echo "fuzzing skipped: $1" >&2
  exit 77
}

have_libfuzzer() {
  command -v "$CXX" >/dev/null 2>&1 || return 1
  probe=$(mktemp -d)
  printf '%s\n' '#include <stddef.h>' '#include <stdint.h>' \
    'extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }' >"$probe/probe.cpp"
  ok=0
  "$CXX" -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null || ok=1
  rm -rf "$probe"
  return $ok
}

case $action in
build)
  have_libfuzzer || skip "$CXX with -fsanitize=fuzzer is not available (make deps installs clang-14 and libclang-rt-14-dev)"
  # The outer make's job server does not reach through ctest.
  unset MAKEFLAGS MFLAGS MAKELEVEL
  cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER="$CXX" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPIXMORA_SANITIZE=ON -DPIXMORA_FUZZ=ON -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
  cmake --build "$build" -j"$(nproc)" --target fuzz_font_file fuzz_card_profile fuzz_key_script
  ;;
run)
  target=$3
  seconds=$4
  work=$5
  fuzzer=$build/tests/fuzz/fuzz_$target
  [ -x "$fuzzer" ] || { have_libfuzzer && { echo "$fuzzer is missing: run fuzz.sh build first" >&2; exit 1; }; skip "no fuzz build"; }
  # New inputs go into the first directory, the work copy; the committed seeds stay as they are.
  [ "$6" = fresh ] && rm -rf "$work/$target/corpus"
  mkdir -p "$work/$target/corpus" "$work/$target/findings"
  # Only the first 4,100 bytes of a font file are read; scripts and profiles may be longer.
  case $target in
  font_file) max_len=4100 ;;
  *) max_len=65536 ;;
  esac
  regressions=$here/regressions/$target
  [ -d "$regressions" ] || regressions=
  # libFuzzer's own status for a finding is 77, which CTest would take for "skipped".
  exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=$max_len -error_exitcode=1 \
    -print_final_stats=1 -artifact_prefix="$work/$target/findings/" \
    "$work/$target/corpus" "$here/corpus/$target" $regressions
  ;;
*)
  echo "usage: fuzz.sh build BUILD_DIR | run BUILD_DIR TARGET SECONDS WORK_DIR [fresh]" >&2
  exit 64
  ;;
esac
