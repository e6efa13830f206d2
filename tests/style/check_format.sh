#!/bin/sh
# usage: check_format.sh ROOT: fails, naming the files, when a C++ file of ROOT is not laid out
# as .clang-format says. Exit status 77 (skipped) without clang-format 14, whose layout differs
# from other versions', or outside a git checkout.
root=$1
format=$(command -v clang-format-14 || command -v clang-format) ||
  { echo "clang-format 14 is not installed (make deps-test installs it)"; exit 77; }
"$format" --version | grep -q 'version 14\.' ||
  { echo "$format is not clang-format 14"; exit 77; }
cd "$root" && git rev-parse --git-dir >/dev/null 2>&1 || { echo "$root is not a git checkout"; exit 77; }
files=$(git ls-files '*.cpp' '*.h')
# --dry-run -Werror: one warning for each place that differs, and a failing status.
if ! out=$(echo "$files" | xargs "$format" --dry-run -Werror 2>&1); then
  echo "$out" | head -40
  echo "not as clang-format lays them out:" $(echo "$out" | sed -n 's/^\([^:]*\.\(cpp\|h\)\):.*/\1/p' | sort -u)
  echo "run make format"
  exit 1
fi
