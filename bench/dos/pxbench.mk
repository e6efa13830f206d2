# PXBENCH.COM and PXPROBE.COM with mk/dos.mk's program rule; read after all of mk/*.mk (see mk/bench.mk).
# Both are the core without the program's entry, the DOS platform and the
# shared cases. PXBENCH.COM times the drawing and the floors and has no probe
# in it; PXPROBE.COM sends the BIOS and file calls through
# bench/dos/seam_probe.cpp to time them.
PXBENCH_COMMON := $(DOS_PLATFORM) $(filter-out app/main_loop.cpp vbedump/%,$(CORE_SOURCES)) \
  bench/dos/bench_cases.cpp bench/dos/bench_report.cpp bench/dos/pit_read_cost.cpp
PXBENCH_SOURCES := $(PXBENCH_COMMON) bench/dos/timed_main.cpp bench/dos/floors.cpp
PXPROBE_SOURCES := $(PXBENCH_COMMON) bench/dos/probe_main.cpp bench/dos/seam_probe.cpp
PXPROBE_WRAPS := $(addprefix --wrap=,_ZN2pc5int10ERNS_4RegsEPvt _ZN2pc8fileOpenEPKchRt \
  _ZN2pc8fileReadEtPvtRt _ZN2pc9fileCloseEt)

$(eval $(call DOS_PROGRAM,$(BUILD)/bench-dos,PXBENCH.COM,$(PXBENCH_SOURCES),))
$(eval $(call DOS_PROGRAM,$(BUILD)/bench-dos,PXPROBE.COM,$(PXPROBE_SOURCES),))
$(BUILD)/bench-dos/PXPROBE.COM: DOS_LINKER_SCRIPT += $(PXPROBE_WRAPS)
