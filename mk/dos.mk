# The DOS programs: each is platform/dos/, its own sources and, as archives, the libraries of
# mk/sources.mk it uses, of which the linker takes only the files the program calls.
#   make dos              build/dos/PIXMORA.COM
#   make dos-report       build/dos-report/PIXMORA.COM, which writes REPORT.TXT at
#                         exit: untouched stack bytes, mouse handler calls
#   make dos-vbedump      build/dos/VBEDUMP.COM, which records the VBE answers of
#                         the machine it runs on (VBEDUMP.BIN) and reports on them

.PHONY: dos dos-report dos-vbedump

DOS_LINKER_SCRIPT := platform/dos/com.ld
# The start-up code is linked whole; the rest of platform/dos/ is an archive too, so that a
# program carries only the seam functions it calls.
DOS_STARTUP := platform/dos/startup.S
DOS_PLATFORM := $(filter-out platform/dos/run_report.cpp $(DOS_STARTUP),$(wildcard platform/dos/*.cpp platform/dos/*.S))

# $(1): output directory, $(2): program name, $(3): its own sources, $(4): extra compiler flags,
# $(5): its entry, which the start-up code calls, $(6): the libraries it links.
define DOS_PROGRAM
$(1)/obj/%.o: %.cpp
	@mkdir -p $$(@D)
	g++ $$(DOS_FLAGS) $(4) -MMD -MP -c $$< -o $$@
$(1)/obj/%.o: %.S
	@mkdir -p $$(@D)
	g++ -m16 -I. $(4) -MMD -MP -c $$< -o $$@
$(1)/$(2): $(patsubst %,$(1)/obj/%.o,$(basename $(DOS_STARTUP) $(3))) $(patsubst %,$(1)/%.a,$(6) PLATFORM) \
  $$(DOS_LINKER_SCRIPT)
	ld -m elf_i386 -T $$(DOS_LINKER_SCRIPT) --defsym=program_entry=$(5) -Map=$(1)/$(2).map -o $$@ \
	  $$(filter %.o,$$^) --start-group $$(filter %.a,$$^) --end-group
-include $(patsubst %,$(1)/obj/%.d,$(basename $(DOS_STARTUP) $(3)))
endef

# $(1): output directory, $(2): a library of mk/sources.mk, made once for each directory.
define DOS_LIBRARY
$(1)/$(2).a: $(patsubst %,$(1)/obj/%.o,$(basename $($(2)_SOURCES)))
	@rm -f $$@
	ar rcs $$@ $$^
-include $(patsubst %,$(1)/obj/%.d,$(basename $($(2)_SOURCES)))
endef

PLATFORM_SOURCES := $(DOS_PLATFORM)
$(foreach l,KIT CAPTURE PLATFORM,$(eval $(call DOS_LIBRARY,$(BUILD)/dos,$(l))))
$(foreach l,KIT PLATFORM,$(eval $(call DOS_LIBRARY,$(BUILD)/dos-report,$(l))))
$(eval $(call DOS_PROGRAM,$(BUILD)/dos,PIXMORA.COM,$(PIXMORA_SOURCES),,RunPixmora,KIT))
$(eval $(call DOS_PROGRAM,$(BUILD)/dos-report,PIXMORA.COM,$(PIXMORA_SOURCES) platform/dos/run_report.cpp,\
  -DPIXMORA_RUN_REPORT,RunPixmora,KIT))
$(eval $(call DOS_PROGRAM,$(BUILD)/dos,VBEDUMP.COM,$(VBEDUMP_SOURCES),,RunVbeDump,CAPTURE KIT))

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
