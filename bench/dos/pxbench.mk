# PXBENCH.COM and PXPROBE.COM with mk/dos.mk's program rule (mk/bench.mk reads this file).
# Both are PIXMORA.COM's code without its entry, the DOS platform and the shared cases.
# PXBENCH.COM times the drawing and the floors and has no probe in it; PXPROBE.COM sends the
# BIOS and file calls through bench/dos/seam_probe.cpp to time them. PXKEYS.COM types every
# screen's keys ahead and times a whole PIXMORA.COM run.
PXBENCH_COMMON := bench/dos/bench_cases.cpp bench/dos/bench_report.cpp bench/dos/pit_read_cost.cpp
PXBENCH_SOURCES := $(PXBENCH_COMMON) bench/dos/timed_main.cpp bench/dos/floors.cpp
PXPROBE_SOURCES := $(PXBENCH_COMMON) bench/dos/probe_main.cpp bench/dos/seam_probe.cpp
PXKEYS_SOURCES := bench/dos/keys_main.cpp bench/dos/bench_report.cpp
PXPROBE_WRAPS := $(addprefix --wrap=,_ZN2pc5Int10ERNS_4RegsEPvt _ZN2pc8FileOpenEPKchRt \
  _ZN2pc8FileReadEtPvtRt _ZN2pc9FileCloseEt)

$(foreach l,PIXMORA KIT PLATFORM,$(eval $(call DOS_LIBRARY,$(BUILD)/bench-dos,$(l))))
$(eval $(call DOS_PROGRAM,$(BUILD)/bench-dos,PXBENCH.COM,$(PXBENCH_SOURCES),,RunPxBench,PIXMORA KIT))
$(eval $(call DOS_PROGRAM,$(BUILD)/bench-dos,PXPROBE.COM,$(PXPROBE_SOURCES),,RunPxProbe,PIXMORA KIT))
$(eval $(call DOS_PROGRAM,$(BUILD)/bench-dos,PXKEYS.COM,$(PXKEYS_SOURCES),,RunPxKeys,KIT))
$(BUILD)/bench-dos/PXPROBE.COM: DOS_LINKER_SCRIPT += $(PXPROBE_WRAPS)
