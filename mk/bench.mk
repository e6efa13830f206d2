# make bench: the host benchmarks (Google Benchmark, own Release build in build/bench), the
# screens' store traces recorded on the host, and PXBENCH.COM and PXPROBE.COM in DOSBox at
# fixed cycles, printed as one table; written to build/bench/TABLE.md.
#   make bench-host    host benchmarks only (JSON in build/bench/host.json)
#   make bench-traces  build/bench/traces/*.TRC: every screen store of each screen
#   make bench-dos     the DOS runs: BENCH.TXT, PROBE.TXT and KEYS.TXT at BENCH_DOS_CYCLES,
#                      the menu from start and KEYS.TXT at BENCH_SLOW_CYCLES (build/bench-dos/run*)
#   make bench-stack   free stack of PIXMORA.COM's report build at its deepest point
#   make bench-process whole-process CPU of a headless automatic run and of --help

.PHONY: bench bench-build bench-host bench-traces bench-dos bench-stack bench-process pxbench

# Emulated instructions per millisecond; fixed, so that the PIT time of a run
# does not depend on the host. The slow one is about a 386SX.
BENCH_DOS_CYCLES ?= 20000
BENCH_SLOW_CYCLES ?= 3000
BENCH_HOST_MIN_TIME ?= 0.5

PXBENCH := $(BUILD)/bench-dos/PXBENCH.COM
PXPROBE := $(BUILD)/bench-dos/PXPROBE.COM
PXKEYS := $(BUILD)/bench-dos/PXKEYS.COM
BENCH_TRACES := $(BUILD)/bench/traces
include bench/dos/pxbench.mk

pxbench: $(PXBENCH) $(PXPROBE) $(PXKEYS)
	@$(call DOS_SIZE_REPORT,$(PXBENCH))

bench-build: deps
	cmake -S . -B $(BUILD)/bench -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(BUILD)/bench --target pixmora_bench pixmora pixmora-store-trace -j$(JOBS)

# The trace is drawn in a copy of the fonts: a missing font file would be created.
bench-traces: bench-build
	rm -rf $(BUILD)/bench/trace-dir && mkdir -p $(BUILD)/bench/trace-dir
	cp -r fonts $(BUILD)/bench/trace-dir/fonts
	$(BUILD)/bench/bench/pixmora-store-trace $(BUILD)/bench/trace-dir $(BENCH_TRACES)

bench-dos: pxbench bench-traces $(BUILD)/dos/PIXMORA.COM
	bench/dos/run_pxbench.sh $(BUILD)/bench-dos/run $(BENCH_DOS_CYCLES) fonts $(BENCH_TRACES) \
	  $(PXBENCH) $(PXPROBE) $(PXKEYS) +$(BUILD)/dos/PIXMORA.COM
	bench/dos/run_pxbench.sh $(BUILD)/bench-dos/run-slow $(BENCH_SLOW_CYCLES) fonts "" $(PXBENCH):MENU \
	  $(PXKEYS) +$(BUILD)/dos/PIXMORA.COM
	@cat $(BUILD)/bench-dos/run/*.TXT $(BUILD)/bench-dos/run-slow/*.TXT

bench-host: bench-build
	$(BUILD)/bench/bench/pixmora_bench --benchmark_min_time=$(BENCH_HOST_MIN_TIME) \
	  --benchmark_out=$(BUILD)/bench/host.json --benchmark_out_format=json

# The report build typed through every screen in DOSBox: its REPORT.TXT holds
# the stack bytes the deepest point left untouched.
# The table goes without it when the case cannot run.
bench-stack: dos-report dos-vbedump bench-host
	-PYTHONPATH=tests:scripts/image python3 -m harness.dosbox_cases every_screen_by_key --com $(BUILD)/dos-report/PIXMORA.COM \
	  --vbedump $(BUILD)/dos/VBEDUMP.COM --pixmora $(BUILD)/bench/pixmora \
	  --fonts fonts --work $(BUILD)/bench-stack >/dev/null

# Whole-process CPU time of the host program: median of BENCH_PROCESS_RUNS runs each.
BENCH_PROCESS_RUNS ?= 30
bench-process: bench-build
	rm -rf $(BUILD)/bench/process-dir && mkdir -p $(BUILD)/bench/process-dir
	cp -r fonts $(BUILD)/bench/process-dir/fonts
	bench/process_cpu.py $(BENCH_PROCESS_RUNS) $(BUILD)/bench/pixmora --headless \
	  --dir $(BUILD)/bench/process-dir > $(BUILD)/bench/process-run.txt
	bench/process_cpu.py $(BENCH_PROCESS_RUNS) $(BUILD)/bench/pixmora --help > $(BUILD)/bench/process-help.txt

bench: bench-host bench-dos dos bench-stack bench-process
	@python3 bench/bench_table.py --host $(BUILD)/bench/host.json --traces $(BENCH_TRACES) \
	  --dos $(BUILD)/bench-dos/run/BENCH.TXT --probe $(BUILD)/bench-dos/run/PROBE.TXT \
	  --slow $(BUILD)/bench-dos/run-slow/BENCH.TXT --cycles $(BENCH_DOS_CYCLES) --slow-cycles $(BENCH_SLOW_CYCLES) \
	  --keys $(BUILD)/bench-dos/run/KEYS.TXT --slow-keys $(BUILD)/bench-dos/run-slow/KEYS.TXT \
	  --process $(BENCH_PROCESS_RUNS) $$(cat $(BUILD)/bench/process-run.txt $(BUILD)/bench/process-help.txt) \
	  --com $(BUILD)/dos/PIXMORA.COM --map $(BUILD)/dos/PIXMORA.COM.map \
	  $$(find $(BUILD)/bench-stack -iname report.txt -printf '--stack-report %p ') | tee $(BUILD)/bench/TABLE.md
