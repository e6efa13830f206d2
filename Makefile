# The two commands of the README: `make run` and `make test`.
BUILD := build
# One spelling of every output path: the compiler's dependency files name their targets as
# given, so a build called once with a relative and once with an absolute BUILD missed changes.
override BUILD := $(abspath $(BUILD))
JOBS := $(shell nproc)
DOS_FLAGS := -m16 -march=i386 -Os -DPIXMORA_DOS -ffreestanding -fno-exceptions -fno-rtti -fno-pic \
  -fno-asynchronous-unwind-tables -fno-threadsafe-statics -nostdlib -I. -Wall -Wextra -Werror
# mkfs.fat and fsck.fat live in /usr/sbin, which a Debian user's PATH lacks.
export PATH := $(PATH):/usr/local/sbin:/usr/sbin:/sbin

.PHONY: all deps run build install uninstall deb cards test core-dos clean

all: build

# The core's libraries and the DOS program rule come first; each area then adds its own
# targets (and prerequisites of test).
include mk/sources.mk mk/dos.mk
include $(filter-out mk/sources.mk mk/dos.mk,$(wildcard mk/*.mk))

# make deps-TARGET installs the Debian packages TARGET needs (scripts/packages/*.txt);
# make deps installs them all.
deps:
	@scripts/install-deps.sh all
deps-%:
	@scripts/install-deps.sh $*

# Running needs the window's packages only where there is a display to show it on; make cards
# asks for its own at the same time, so that one command installs them all.
RUN_NEEDS := run $(if $(DISPLAY)$(WAYLAND_DISPLAY),window) $(filter cards,$(MAKECMDGOALS))

build:
	@scripts/install-deps.sh $(RUN_NEEDS)
	cmake -S . -B $(BUILD)/run -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DPIXMORA_TOOLS=OFF >/dev/null
	cmake --build $(BUILD)/run -j$(JOBS) --target pixmora -- --no-print-directory

run: build
	@scripts/run.sh $(BUILD)/run

# make install [PREFIX=DIR]: pixmora, its tools, fonts, DOS programs and man pages under DIR
# (through sudo where DIR is not the user's); make uninstall removes exactly those files.
PREFIX ?= /usr/local
install:
	@scripts/install-deps.sh install
	cmake -S . -B $(BUILD)/install -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	cmake --build $(BUILD)/install -j$(JOBS) -- --no-print-directory
	@scripts/install.sh install $(BUILD)/install

uninstall:
	@scripts/install.sh uninstall $(BUILD)/install

# make deb [MAINTAINER="Name <address>"]: the same install rules as a Debian package for /usr,
# in build/deb/.
deb:
	@scripts/install-deps.sh deb
	cmake -S . -B $(BUILD)/deb -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX=/usr \
	  $(if $(MAINTAINER),-DPIXMORA_MAINTAINER="$(MAINTAINER)") >/dev/null
	cmake --build $(BUILD)/deb -j$(JOBS) -- --no-print-directory
	cd $(BUILD)/deb && cpack -G DEB >/dev/null
	@deb=$$(ls $(BUILD)/deb/pixmora_*.deb); echo "built $$deb; install it with apt install $$deb" \
	  "(apt, unlike dpkg -i, also installs the libraries it needs)"

# make cards: docs/cards.md and docs/cards/*.png, from every built-in card of pixmora.
cards: build
	scripts/card-gallery.py $(BUILD)/run/pixmora fonts docs

# Every core file (mk/sources.mk) must compile as freestanding 16-bit real-mode code.
core-dos:
	@mkdir -p $(BUILD)/core-dos
	@for f in $(CORE_SOURCES); do \
	  o=$(BUILD)/core-dos/$$(echo $$f | tr / _).o; \
	  g++ $(DOS_FLAGS) -c $$f -o $$o || exit 1; \
	  if objdump -h $$o | grep -q -E 'init_array|\.ctors'; then \
	    echo "$$f: needs a global constructor, which the DOS program does not run"; exit 1; fi; \
	done
	@echo "core compiles freestanding for real mode ($(words $(CORE_SOURCES)) files)"

# The tests' temporary folder: whatever a test run leaves in it is a fault. Their home, where
# DOSBox, Mesa and npm keep their settings and caches, goes after the run, so the user's stays
# as it was.
TEST_TMP := $(BUILD)/test-tmp
TEST_HOME := $(BUILD)/test-home
TEST_ENV := TMPDIR=$(TEST_TMP) HOME=$(TEST_HOME) XDG_CACHE_HOME=$(TEST_HOME)/.cache \
  XDG_CONFIG_HOME=$(TEST_HOME)/.config XDG_DATA_HOME=$(TEST_HOME)/.local/share \
  XDG_STATE_HOME=$(TEST_HOME)/.local/state XDG_RUNTIME_DIR=$(TEST_HOME)/run PYTHONDONTWRITEBYTECODE=1
# The benchmark's DOS programs are built too, so that a change which breaks make bench shows here.
test: deps-test core-dos pxbench
	cmake -S . -B $(BUILD)/test -DCMAKE_BUILD_TYPE=Debug -DPIXMORA_SANITIZE=ON -DPIXMORA_WERROR=ON >/dev/null
	cmake --build $(BUILD)/test -j$(JOBS)
	@rm -rf $(TEST_TMP) $(TEST_HOME) && mkdir -p $(TEST_TMP) && mkdir -p -m 700 $(TEST_HOME)/run
	@echo ctest --test-dir $(BUILD)/test --output-on-failure -j$(JOBS); \
	  $(TEST_ENV) ctest --test-dir $(BUILD)/test --output-on-failure -j$(JOBS); status=$$?; \
	  rm -rf $(TEST_HOME); exit $$status
	@left=$$(ls -A $(TEST_TMP)); if [ -n "$$left" ]; then \
	  echo "the tests left these behind in their temporary folder $(TEST_TMP):" $$left; exit 1; fi
	@rmdir $(TEST_TMP)

clean:
	rm -rf $(BUILD)
