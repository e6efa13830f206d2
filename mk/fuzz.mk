# make fuzz: builds the fuzz targets with clang++-14 and libFuzzer (tests/fuzz/fuzz.sh) and runs
# each for FUZZ_SECONDS on a corpus in build/fuzz/work that starts from the committed seeds.
# Findings land in build/fuzz/work/<target>/findings/. make test runs each for a few seconds.
FUZZ_SECONDS ?= 600
FUZZ_TARGETS ?= font_file card_profile key_script

.PHONY: fuzz fuzz-build
fuzz-build: deps-fuzz
	tests/fuzz/fuzz.sh build $(BUILD)/fuzz

fuzz: fuzz-build
	@for t in $(FUZZ_TARGETS); do \
	  echo "fuzzing $$t for $(FUZZ_SECONDS) s"; \
	  tests/fuzz/fuzz.sh run $(BUILD)/fuzz $$t $(FUZZ_SECONDS) $(BUILD)/fuzz/work || exit 1; \
	done
