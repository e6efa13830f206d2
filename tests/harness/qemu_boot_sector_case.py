"""The boot sector in QEMU on damaged copies of the boot floppy: each BPB fault, a cut image and
a changed loader byte end in "Startfehler: " and its reason on the debug port (the boot sector
writes its message there as well as on the screen), and the machine then halts instead of
resetting; the intact image reaches the loader. The cases boot side by side."""
import argparse
import os
import shutil
import struct
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

import qemu_machine

LOADER_LINE = "PXBOOT: "  # the loader's debug lines start so
SETTLE_SECONDS = 1.0  # a machine that resets after its message is gone by then (-no-reboot)
LIMIT_SECONDS = 60


def put16(offset, value):
    return lambda data: struct.pack_into("<H", data, offset, value)


def flip(offset):
    def change(data):
        data[offset] ^= 0x40
    return change


def cut(size):
    def change(data):
        del data[size:]
    return change


def fewer_reserved(data):
    loader_sectors = struct.unpack_from("<H", data, 0x1FA)[0]
    struct.pack_into("<H", data, 0x0E, loader_sectors)


CASES = [
    # name                    change                   what the screen says
    ("intact",                lambda data: None,        None),
    ("bytes_per_sector_1024", put16(0x0B, 1024),        "Startfehler: Sektorgr\u00f6\u00dfe"),
    ("sectors_per_track_0",   put16(0x18, 0),           "Startfehler: Spuren/K\u00f6pfe"),
    ("heads_0",               put16(0x1A, 0),           "Startfehler: Spuren/K\u00f6pfe"),
    ("reserved_0",            put16(0x0E, 0),           "Startfehler: PXBOOT fehlt"),
    ("reserved_one_short",    fewer_reserved,           "Startfehler: PXBOOT fehlt"),
    ("loader_byte_flipped",   flip(512 + 5000),         "Startfehler: PXBOOT besch\u00e4digt"),
    ("image_cut_in_loader",   cut(512 * 12),            "Startfehler: "),
]


def boot(image, work, name, change, expected):
    """Boots a changed copy until its message (or the loader) shows; returns a problem or None."""
    case_dir = os.path.join(work, name)
    os.makedirs(case_dir)
    disk = os.path.join(case_dir, "disk.img")
    data = bytearray(open(image, "rb").read())
    change(data)
    open(disk, "wb").write(data)
    debug_log = os.path.join(case_dir, "debug.txt")
    process = subprocess.Popen(qemu_machine.command(disk, debug_log), stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE)
    wanted = expected or LOADER_LINE
    start, seen = time.monotonic(), ""
    try:
        while time.monotonic() - start < LIMIT_SECONDS and process.poll() is None:
            if os.path.exists(debug_log):
                seen = open(debug_log, "rb").read().decode("cp437")
            if wanted in seen and seen.endswith("\n"):
                break
            time.sleep(0.1)
        if expected:
            time.sleep(SETTLE_SECONDS)
        running = process.poll() is None
    finally:
        process.kill()
        _, errors = process.communicate()
    seen = open(debug_log, "rb").read().decode("cp437") if os.path.exists(debug_log) else ""
    print(f"{name}: {seen.strip()[:120]!r}")
    if wanted not in seen:
        return f"{name}: no {wanted!r} on the debug port ({errors.decode(errors='replace').strip()})"
    if expected and not running:
        return f"{name}: the machine did not halt after its message"
    if expected and LOADER_LINE in seen:
        return f"{name}: the loader was started"
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--image", required=True, help="build/pixmora.img")
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    with ThreadPoolExecutor(max_workers=4) as pool:
        problems = [p for p in pool.map(lambda c: boot(args.image, args.work, *c), CASES) if p]
    for problem in problems:
        print("FAIL:", problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
