# make bench: the host benchmarks (Google Benchmark, own Release build in build/bench) and
# PXBENCH.COM in DOSBox at fixed cycles, printed as one table; written to build/bench/TABLE.md.
#   make bench-host   host benchmarks only (JSON in build/bench/host.json)
#   make bench-dos    build/bench-dos/PXBENCH.COM and its BENCH.TXT from DOSBox
#   make bench-stack  free stack of PIXMORA.COM's report build at its deepest point

.PHONY: bench bench-host bench-dos bench-stack pxbench

# Emulated instructions per millisecond; fixed, so that the PIT time of a run
# does not depend on the host.
BENCH_DOS_CYCLES ?= 20000
BENCH_HOST_MIN_TIME ?= 0.5

# mk/dos.mk's program rule is defined after this file is read, so PXBENCH.COM
# is made by a make that reads bench/dos/pxbench.mk after all of mk/*.mk.
PXBENCH := $(BUILD)/bench-dos/PXBENCH.COM

pxbench:
	@$(MAKE) --no-print-directory -f Makefile -f bench/dos/pxbench.mk $(PXBENCH)
	@$(call DOS_SIZE_REPORT,$(PXBENCH))

bench-dos: pxbench
	bench/dos/run_pxbench.sh $(PXBENCH) fonts $(BUILD)/bench-dos/run $(BENCH_DOS_CYCLES)
	@cat $(BUILD)/bench-dos/run/BENCH.TXT

bench-host: deps-bench
	cmake -S . -B $(BUILD)/bench -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(BUILD)/bench --target pixmora_bench pixmora -j$(JOBS)
	$(BUILD)/bench/bench/pixmora_bench --benchmark_min_time=$(BENCH_HOST_MIN_TIME) \
	  --benchmark_out=$(BUILD)/bench/host.json --benchmark_out_format=json

# The report build typed through every screen in DOSBox: its REPORT.TXT holds
# the stack bytes the deepest point left untouched.
# The table goes without it when the case cannot run.
bench-stack: dos-report dos-vbedump bench-host
	-python3 tests/dos/dosbox_case.py every_screen_by_key --com $(BUILD)/dos-report/PIXMORA.COM \
	  --vbedump $(BUILD)/dos/VBEDUMP.COM --pixmora $(BUILD)/bench/platform/host/pixmora \
	  --fonts fonts --work $(CURDIR)/$(BUILD)/bench-stack >/dev/null

bench: bench-host bench-dos dos bench-stack
	@python3 bench/bench_table.py --host $(BUILD)/bench/host.json \
	  --dos $(BUILD)/bench-dos/run/BENCH.TXT --cycles $(BENCH_DOS_CYCLES) \
	  --com $(BUILD)/dos/PIXMORA.COM --map $(BUILD)/dos/PIXMORA.COM.map \
	  $$(find $(BUILD)/bench-stack -iname report.txt -printf '--stack-report %p ') | tee $(BUILD)/bench/TABLE.md
