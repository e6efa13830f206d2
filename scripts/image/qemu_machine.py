"""QEMU as the machine for the boot floppy: its command line, its monitor and its screendump.
Every QEMU run of the tests and of boot-screenshot.py is built here, so that both see the same PC."""
import os
import socket
import time

QEMU = "qemu-system-i386"
# The loader's "exit" writes 0 to QEMU's isa-debug-exit port, which ends QEMU with (0 << 1) | 1.
LOADER_EXIT_STATUS = 1
# Guest time follows the instruction count (2^10 ns an instruction) and skips idle time, so the
# programs' timed waits cost a fraction of their length and every run is the same.
ICOUNT = "shift=10,sleep=off"
# The real-time clock starts here in every run: the same time of day and file dates each time.
RTC_BASE = "2026-01-02T12:00:00"

# How the image is attached: as the floppy, as an IDE hard disk, or as a USB stick (which the
# BIOS boots as a hard disk too); each boots from it.
DISKS = {
    "floppy": lambda drive: ["-drive", "if=floppy," + drive, "-boot", "a"],
    "ide": lambda drive: ["-drive", "if=ide," + drive, "-boot", "c"],
    "usb": lambda drive: ["-drive", "if=none,id=stick," + drive, "-device", "usb-ehci,id=ehci",
                          "-device", "usb-storage,bus=ehci.0,drive=stick,bootindex=0"],
}


def command(image, debug_log, vga="std", readonly=False, monitor_socket=None, disk="floppy", icount=ICOUNT,
            board="pc"):
    """The QEMU command line: a PC (board pc, i440FX, or q35) with the image as disk, no display, the loader's debug port
    in debug_log, and a monitor socket to send keys and take screenshots where one is asked for."""
    drive = f"format=raw,file={image}" + (",readonly=on" if readonly else "")
    monitor = f"unix:{monitor_socket},server,nowait" if monitor_socket else "none"
    return [QEMU, "-machine", board, "-accel", "tcg", "-m", "64", "-vga", vga,
            "-display", "none", "-monitor", monitor, "-serial", "none", "-parallel", "none",
            "-net", "none", *DISKS[disk](drive), "-no-reboot",
            "-debugcon", f"file:{debug_log}", "-device", "isa-debug-exit,iobase=0xf4,iosize=0x04",
            "-icount", icount, "-rtc", f"base={RTC_BASE},clock=vm"]


class Monitor:
    """QEMU's human monitor on a Unix socket: one command at a time, each answered by the prompt."""

    def __init__(self, path, deadline):
        while True:
            try:
                self.sock = socket.socket(socket.AF_UNIX)
                self.sock.connect(path)
                break
            except OSError:
                self.sock.close()
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.05)
        self.sock.settimeout(30)
        self._until_prompt()

    def _until_prompt(self):
        seen = b""
        while not seen.endswith(b"(qemu) "):
            chunk = self.sock.recv(4096)
            if not chunk:
                raise ConnectionError("QEMU closed its monitor")
            seen += chunk

    def command(self, line):
        self.sock.sendall(line.encode() + b"\n")
        self._until_prompt()

    def close(self):
        self.sock.close()


def read_screendump(path):
    """(width, height, RGB bytes) of a QEMU screendump, an 8-bit P6 PPM."""
    data = open(path, "rb").read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    magic, width, height, top = fields[0], int(fields[1]), int(fields[2]), int(fields[3])
    if magic != b"P6" or top != 255:
        raise ValueError(f"{path}: not an 8-bit P6 PPM")
    at += 1
    body = data[at:at + 3 * width * height]
    if len(body) != 3 * width * height:
        raise ValueError(f"{path}: cut short")
    return width, height, body


def debug_text(debug_log):
    """What the loader and the programs wrote to port E9h so far."""
    return open(debug_log, "rb").read().decode("cp437") if os.path.exists(debug_log) else ""
