#!/bin/sh
# Makes the built-in cards qemu-std, qemu-cirrus, qemu-vmware, qemu-qxl, bochs-vbe and bochs-cirrus
# again: boots the disk on each machine and keeps the VBEDUMP.BIN that VBEDUMP.COM wrote there
# as tests/bios/cards/NAME.bin. usage: scripts/bios-captures.sh [NAME...]
set -e
cd "$(dirname "$0")/.."
make image
PYTHONPATH=tests:scripts/image python3 -m harness.bios_cases capture "$@" --image build/pixmora.img --work build/bios-captures
