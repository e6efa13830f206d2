# make format: lays out every C++ file with clang-format 14 as .clang-format says;
# make test checks that nothing is left to change (tests/style/).

.PHONY: format

format:
	@scripts/install-deps.sh test
	git ls-files '*.cpp' '*.h' | xargs clang-format-14 -i
