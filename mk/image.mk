# make image: build/pixmora.img, a bootable 1.44 MB FAT12 floppy with PIXMORA.COM, VBEDUMP.COM,
# the fonts and PXBOOT (boot/: the boot sector and, in the reserved sectors after it, the loader).
#   make pxboot   build/boot/PXBOOT.BIN and build/boot/BOOTSECT.BIN only

.PHONY: image pxboot

BOOT_BUILD := $(BUILD)/boot
PXBOOT_SOURCES := $(wildcard boot/*.cpp) boot/loader_start.S platform/dos/bios_call.S \
  platform/dos/far_memory.cpp platform/dos/memory_functions.cpp platform/dos/ports.cpp kit/bytes.cpp
PXBOOT_OBJECTS := $(patsubst %,$(BOOT_BUILD)/obj/%.o,$(basename $(PXBOOT_SOURCES)))
IMAGE := $(BUILD)/pixmora.img

$(BOOT_BUILD)/obj/%.o: %.cpp
	@mkdir -p $(@D)
	g++ $(DOS_FLAGS) -MMD -MP -c $< -o $@
$(BOOT_BUILD)/obj/%.o: %.S
	@mkdir -p $(@D)
	g++ -m16 -I. -MMD -MP -c $< -o $@
-include $(PXBOOT_OBJECTS:.o=.d)

$(BOOT_BUILD)/PXBOOT.BIN: $(PXBOOT_OBJECTS) boot/loader.ld
	ld -m elf_i386 -T boot/loader.ld -Map=$@.map -o $@ $(filter %.o,$^)

$(BOOT_BUILD)/BOOTSECT.BIN: $(BOOT_BUILD)/obj/boot/boot_sector.o
	ld -m elf_i386 -Ttext=0x7C00 --oformat=binary -o $@ $<
	@test $$(stat -c %s $@) -eq 512 || { echo "$@ is not one sector"; exit 1; }

pxboot: $(BOOT_BUILD)/PXBOOT.BIN $(BOOT_BUILD)/BOOTSECT.BIN
	@end=$$(awk '/__bss_end = \./ {print $$1}' $(BOOT_BUILD)/PXBOOT.BIN.map); \
	  echo "PXBOOT.BIN: $$(stat -c %s $(BOOT_BUILD)/PXBOOT.BIN) bytes, BSS ends at $$((end))"

$(IMAGE): scripts/image/make-image.sh $(BOOT_BUILD)/PXBOOT.BIN $(BOOT_BUILD)/BOOTSECT.BIN \
  $(BUILD)/dos/PIXMORA.COM $(BUILD)/dos/VBEDUMP.COM $(wildcard fonts/*.fnt)
	scripts/image/make-image.sh $@ $(BOOT_BUILD)/BOOTSECT.BIN $(BOOT_BUILD)/PXBOOT.BIN \
	  $(BUILD)/dos/PIXMORA.COM $(BUILD)/dos/VBEDUMP.COM fonts

image: deps-image $(IMAGE)
