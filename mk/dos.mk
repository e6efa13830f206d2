# PIXMORA.COM: the core and platform/dos/ built for real-mode DOS.
# `make dos` builds build/dos/PIXMORA.COM; `make dos-stack` builds the
# stack-report variant in build/dos-stack/, which writes STACK.TXT at exit.

.PHONY: dos dos-stack

DOS_LINKER_SCRIPT := platform/dos/com.ld
DOS_PLATFORM := $(filter-out platform/dos/stack_report.cpp,$(wildcard platform/dos/*.cpp platform/dos/*.S))
DOS_CORE := $(CORE_SOURCES)

# $(1): output directory, $(2): extra compiler flags, $(3): extra sources.
define DOS_PROGRAM
$(1)/obj/%.o: %.cpp
	@mkdir -p $$(@D)
	g++ $$(DOS_FLAGS) $(2) -MMD -MP -c $$< -o $$@
$(1)/obj/%.o: %.S
	@mkdir -p $$(@D)
	g++ -m16 -I. $(2) -MMD -MP -c $$< -o $$@
$(1)/PIXMORA.COM: $$(patsubst %,$(1)/obj/%.o,$$(basename $$(DOS_PLATFORM) $$(DOS_CORE) $(3))) $$(DOS_LINKER_SCRIPT)
	ld -m elf_i386 -T $$(DOS_LINKER_SCRIPT) -Map=$(1)/pixmora.map -o $$@ $$(filter %.o,$$^)
-include $$(patsubst %,$(1)/obj/%.d,$$(basename $$(DOS_PLATFORM) $$(DOS_CORE) $(3)))
endef

$(eval $(call DOS_PROGRAM,$(BUILD)/dos,,))
$(eval $(call DOS_PROGRAM,$(BUILD)/dos-stack,-DPIXMORA_STACK_REPORT,platform/dos/stack_report.cpp))

# The .COM holds code and data; the BSS and the stack follow it in the segment,
# and the stack starts at FFFEh.
DOS_SIZE_REPORT = end=$$(awk '/__bss_end = \./ {print $$1}' $(1)/pixmora.map); \
  echo "$(1)/PIXMORA.COM: $$(stat -c %s $(1)/PIXMORA.COM) bytes, BSS ends at $$((end)), $$((0xFFFE - end)) bytes for the stack"

dos: $(BUILD)/dos/PIXMORA.COM
	@$(call DOS_SIZE_REPORT,$(BUILD)/dos)
dos-stack: $(BUILD)/dos-stack/PIXMORA.COM
	@$(call DOS_SIZE_REPORT,$(BUILD)/dos-stack)
