#!/usr/bin/env python3
"""Runs VBEDUMP /TEST on an emulator's video BIOS and compares its verdicts with a committed run.

    scripts/test-vbe-bios.py [--image IMG] [--expect FILE] [--out DIR] -- COMMAND...

COMMAND boots the machine; each {disk} in it is replaced by a copy of the boot disk whose
PXBOOT.CFG runs VBEDUMP /TEST and then ends the machine. A qemu-system-* command without {disk}
gets the disk as its floppy and QEMU's exit port added. VBETEST.TXT, VBEDUMP.BIN and VBEINFO.TXT
are taken off the disk into DIR. With --expect the verdicts (each line up to " | ") must equal
the file's. Status: 0 same verdicts (without --expect: no mode failed), 1 they differ or a mode
failed, 2 the machine gave no VBETEST.TXT."""
import argparse
import difflib
import os
import subprocess
import sys

sys.dont_write_bytecode = True
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
sys.path.insert(0, os.path.join(ROOT, "scripts", "image"))
import floppy  # noqa: E402

TAKEN = ("VBETEST.TXT", "VBEDUMP.BIN", "VBEINFO.TXT")


def verdicts(text):
    """The lines as `cut -d'|' -f1` leaves them."""
    return [line.split("|")[0].rstrip() for line in text.replace("\r\n", "\n").splitlines()]


def machine_command(command, disk):
    if any("{disk}" in word for word in command):
        return [word.replace("{disk}", disk) for word in command]
    if os.path.basename(command[0]).startswith("qemu-system"):
        return command + ["-drive", f"if=floppy,format=raw,file={disk}", "-boot", "a", "-no-reboot",
                          "-device", "isa-debug-exit,iobase=0xf4,iosize=0x04"]
    sys.exit("the command has no {disk}, and it is not QEMU's")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--image", default=os.path.join(ROOT, "build", "pixmora.img"), help="the boot disk (make image)")
    parser.add_argument("--expect", help="a committed VBETEST.TXT of this BIOS")
    parser.add_argument("--out", default="vbe-test", help="where the files taken off the disk go")
    parser.add_argument("--timeout", type=int, default=900, help="seconds the machine may run")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("give the machine's command line after --")
    os.makedirs(args.out, exist_ok=True)
    disk = os.path.join(args.out, "disk.img")
    floppy.prepare_image(args.image, disk, "/TEST")
    try:
        subprocess.run(machine_command(command, disk), timeout=args.timeout)
    except subprocess.TimeoutExpired:
        print(f"the machine did not end within {args.timeout} s", file=sys.stderr)
    for name in TAKEN:
        floppy.take_file(disk, name, os.path.join(args.out, name))
    result = os.path.join(args.out, "VBETEST.TXT")
    if not os.path.exists(result):
        print("no VBETEST.TXT on the disk: VBEDUMP did not run to its end", file=sys.stderr)
        return 2
    text = open(result, "rb").read().decode("cp437")
    print(text.replace("\r\n", "\n"), end="")
    if not args.expect:
        return 0 if ", 0 failed," in text.splitlines()[1] else 1
    expected = verdicts(open(args.expect, "rb").read().decode("cp437"))
    diff = list(difflib.unified_diff(expected, verdicts(text), args.expect, result, lineterm=""))
    print("\n".join(diff) if diff else f"the verdicts equal {args.expect}")
    return 1 if diff else 0


if __name__ == "__main__":
    sys.exit(main())
