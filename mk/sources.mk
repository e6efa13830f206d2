# The portable core, library by library: each is every .cpp file of its folders, freestanding,
# and built the same for DOS (mk/dos.mk) and the host (CMakeLists.txt reads this file too).
#   KIT      the screen, font, drawing, files and clock every program draws and writes with
#   CAPTURE  the capture file VBEDUMP.COM writes and the virtual PC reads as a card
#   PIXMORA  PIXMORA.COM's own code: the menu and its screens
#   VBEDUMP  VBEDUMP.COM's own code: capture, card report, mode test
KIT_FOLDERS := kit
CAPTURE_FOLDERS := platform/capture
PIXMORA_FOLDERS := app decor screens
VBEDUMP_FOLDERS := vbedump

CORE_LIBRARIES := KIT CAPTURE PIXMORA VBEDUMP
$(foreach l,$(CORE_LIBRARIES),$(eval $(l)_SOURCES := $(wildcard $(addsuffix /*.cpp,$($(l)_FOLDERS)))))
CORE_SOURCES := $(foreach l,$(CORE_LIBRARIES),$($(l)_SOURCES))
