# The two commands of the README: `make run` and `make test`.
BUILD := build
JOBS := $(shell nproc)
DOS_FLAGS := -m16 -march=i386 -Os -DPIXMORA_DOS -ffreestanding -fno-exceptions -fno-rtti -fno-pic \
  -fno-asynchronous-unwind-tables -fno-threadsafe-statics -nostdlib -I. -Wall -Wextra -Werror
CORE_SOURCES := $(wildcard app/*.cpp decor/*.cpp screens/*.cpp kit/*.cpp vbedump/*.cpp)

.PHONY: all deps run build test core-dos clean

all: build

# Each area adds its own targets (and prerequisites of test) here.
include $(wildcard mk/*.mk)

# make deps-TARGET installs the Debian packages TARGET needs (scripts/packages/*.txt);
# make deps installs them all.
deps:
	@scripts/install-deps.sh all
deps-%:
	@scripts/install-deps.sh $*

# Running needs the window's packages only where there is a display to show it on.
RUN_NEEDS := run $(if $(DISPLAY)$(WAYLAND_DISPLAY),window)

build:
	@scripts/install-deps.sh $(RUN_NEEDS)
	cmake -S . -B $(BUILD)/run -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DPIXMORA_TOOLS=OFF >/dev/null
	cmake --build $(BUILD)/run -j$(JOBS) --target pixmora

run: build
	@scripts/run.sh $(BUILD)/run

# Every core file must compile as freestanding 16-bit real-mode code.
core-dos:
	@mkdir -p $(BUILD)/core-dos
	@for f in $(CORE_SOURCES); do \
	  o=$(BUILD)/core-dos/$$(echo $$f | tr / _).o; \
	  g++ $(DOS_FLAGS) -c $$f -o $$o || exit 1; \
	  if objdump -h $$o | grep -q -E 'init_array|\.ctors'; then \
	    echo "$$f: needs a global constructor, which the DOS program does not run"; exit 1; fi; \
	done
	@echo "core compiles freestanding for real mode ($(words $(CORE_SOURCES)) files)"

test: deps-test core-dos
	cmake -S . -B $(BUILD)/test -DCMAKE_BUILD_TYPE=Debug -DPIXMORA_SANITIZE=ON -DPIXMORA_WERROR=ON >/dev/null
	cmake --build $(BUILD)/test -j$(JOBS)
	ctest --test-dir $(BUILD)/test --output-on-failure -j$(JOBS)

clean:
	rm -rf $(BUILD)
