# PIXMORA.COM: the core and platform/dos/ built for real-mode DOS.
#   make dos              build/dos/PIXMORA.COM
#   make dos-report       build/dos-report/PIXMORA.COM, which writes REPORT.TXT at
#                         exit: untouched stack bytes, mouse handler calls
#   make dos-vbedump      build/dos/VBEDUMP.COM, which records the VBE answers of
#                         the machine it runs on (VBEDUMP.BIN) and reports on them

.PHONY: dos dos-report dos-vbedump

DOS_LINKER_SCRIPT := platform/dos/com.ld
DOS_PLATFORM := $(filter-out platform/dos/run_report.cpp platform/dos/vbedump_entry.cpp,\
  $(wildcard platform/dos/*.cpp platform/dos/*.S))
PIXMORA_SOURCES := $(DOS_PLATFORM) $(filter-out vbedump/% kit/pit_clock.cpp,$(CORE_SOURCES))
VBEDUMP_SOURCES := $(wildcard vbedump/*.cpp) kit/fatal.cpp kit/new_file.cpp kit/clock.cpp kit/bios_mode.cpp kit/bytes.cpp kit/pit_clock.cpp

# $(1): output directory, $(2): program name, $(3): sources, $(4): extra compiler flags.
define DOS_PROGRAM
$(1)/obj/%.o: %.cpp
	@mkdir -p $$(@D)
	g++ $$(DOS_FLAGS) $(4) -MMD -MP -c $$< -o $$@
$(1)/obj/%.o: %.S
	@mkdir -p $$(@D)
	g++ -m16 -I. $(4) -MMD -MP -c $$< -o $$@
$(1)/$(2): $(patsubst %,$(1)/obj/%.o,$(basename $(3))) $$(DOS_LINKER_SCRIPT)
	ld -m elf_i386 -T $$(DOS_LINKER_SCRIPT) -Map=$(1)/$(2).map -o $$@ $$(filter %.o,$$^)
-include $(patsubst %,$(1)/obj/%.d,$(basename $(3)))
endef

$(eval $(call DOS_PROGRAM,$(BUILD)/dos,PIXMORA.COM,$(PIXMORA_SOURCES),))
$(eval $(call DOS_PROGRAM,$(BUILD)/dos-report,PIXMORA.COM,$(PIXMORA_SOURCES) \
  platform/dos/run_report.cpp,-DPIXMORA_RUN_REPORT))
$(eval $(call DOS_PROGRAM,$(BUILD)/dos,VBEDUMP.COM,$(DOS_PLATFORM) platform/dos/vbedump_entry.cpp \
  $(VBEDUMP_SOURCES),))

# The .COM holds code and data; the BSS and the stack follow it in the segment,
# and the stack starts at FFFEh.
DOS_SIZE_REPORT = end=$$(awk '/__bss_end = \./ {print $$1}' $(1).map); \
  echo "$(1): $$(stat -c %s $(1)) bytes, BSS ends at $$((end)), $$((0xFFFE - end)) bytes for the stack"

dos: $(BUILD)/dos/PIXMORA.COM
	@$(call DOS_SIZE_REPORT,$<)
dos-report: $(BUILD)/dos-report/PIXMORA.COM
	@$(call DOS_SIZE_REPORT,$<)
dos-vbedump: $(BUILD)/dos/VBEDUMP.COM
	@$(call DOS_SIZE_REPORT,$<)
