# PXBENCH.COM with mk/dos.mk's program rule; read after all of mk/*.mk (see mk/bench.mk).
# The core without the program's entry, the DOS platform and bench/dos/, whose
# RunPixmora runs the benchmark.
PXBENCH_SOURCES := $(DOS_PLATFORM) $(filter-out app/main_loop.cpp vbedump/%,$(CORE_SOURCES)) \
  $(wildcard bench/dos/*.cpp)
# The core's seam calls pass through bench/dos/seam_probe.cpp first.
PXBENCH_WRAPS := $(addprefix --wrap=,_ZN2pc8farWriteEttPKvt _ZN2pc7farFillEttht \
  _ZN2pc5int10ERNS_4RegsEPvt _ZN2pc8fileOpenEPKchRt _ZN2pc8fileReadEtPvtRt _ZN2pc9fileCloseEt)

$(eval $(call DOS_PROGRAM,$(BUILD)/bench-dos,PXBENCH.COM,$(PXBENCH_SOURCES),))
$(BUILD)/bench-dos/PXBENCH.COM: DOS_LINKER_SCRIPT += $(PXBENCH_WRAPS)
