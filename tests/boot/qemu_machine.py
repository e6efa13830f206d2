"""QEMU as a test machine for the boot floppy: its command line, the disk image going in and the
files coming out. Every QEMU run of the tests is built here."""
import os
import shutil
import socket
import subprocess
import time
from dataclasses import dataclass

QEMU = "qemu-system-i386"
# The loader's "exit" writes 0 to QEMU's isa-debug-exit port, which ends QEMU with (0 << 1) | 1.
LOADER_EXIT_STATUS = 1
# Guest time follows the instruction count (2^10 ns an instruction) and skips idle time, so the
# programs' timed waits cost a fraction of their length and every run is the same.
ICOUNT = "shift=10,sleep=off"
# The real-time clock starts here in every run: the same time of day and file dates each time.
RTC_BASE = "2026-01-02T12:00:00"
MTOOLS_ENV = dict(os.environ, MTOOLS_SKIP_CHECK="1")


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


def prepare_image(source, target, vbedump_options=""):
    """A copy of the boot floppy whose loader ends the machine after the closing text (and gives
    VBEDUMP.COM these options)."""
    shutil.copyfile(source, target)
    config = target + ".cfg"
    with open(config, "wb") as f:
        f.write(b"exit\r\n" + (f"vbedump {vbedump_options}\r\n".encode() if vbedump_options else b""))
    subprocess.run(["mcopy", "-o", "-i", target, config, "::PXBOOT.CFG"], check=True, env=MTOOLS_ENV)
    os.remove(config)


def take_file(image, name, target):
    """Copies a file off the image with mcopy; False when it is not there."""
    if os.path.exists(target):
        os.remove(target)
    done = subprocess.run(["mcopy", "-n", "-i", image, "::" + name, target], env=MTOOLS_ENV,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return done.returncode == 0


def fsck(image):
    """fsck.fat -n: (passes, its report)."""
    done = subprocess.run(["fsck.fat", "-n", image], capture_output=True, text=True)
    return done.returncode == 0, done.stdout + done.stderr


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


@dataclass
class Run:
    status: int  # QEMU's exit status, None when it was stopped after the time limit
    debug: str  # what the loader and the programs wrote to port E9h
    seconds: float


def run(image, work, vga="std", readonly=False, timeout=300, disk="floppy"):
    """Boots image until the machine ends itself (or timeout seconds of real time pass)."""
    os.makedirs(work, exist_ok=True)
    debug_log = os.path.join(work, "debug.txt")
    if os.path.exists(debug_log):
        os.remove(debug_log)
    start = time.monotonic()
    process = subprocess.Popen(command(image, debug_log, vga, readonly, disk=disk),
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        _, errors = process.communicate(timeout=timeout)
        status = process.returncode
    except subprocess.TimeoutExpired:
        process.kill()
        _, errors = process.communicate()
        status = None
    if errors:
        print(errors.decode(errors="replace").strip())
    debug = open(debug_log, "rb").read().decode("cp437") if os.path.exists(debug_log) else ""
    return Run(status, debug, time.monotonic() - start)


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
