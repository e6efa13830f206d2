"""The boot disk on a PC of QEMU or Bochs as a machine for the driver: each on its real video BIOS,
headless; what the loader and the programs say comes through port E9h, their files off the disk,
and QEMU's screen and keys through its monitor."""
import os
import re
import shutil
import subprocess
import time
from dataclasses import dataclass

import floppy
import qemu_machine
from harness import driver, x_server
from harness.pictures import read_ppm

TESTS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CARDS = os.path.join(TESTS, "bios", "cards")


@dataclass
class Qemu:
    vga: str
    board: str = "pc"
    disk: str = "floppy"
    card: str = None  # the built-in card it plays, when not its own capture


@dataclass
class Bochs:
    vgabios: str
    extension: str
    pci: bool
    card: str = None


# The machines, named as their built-in cards. QEMU loads the SeaVGABIOS build of each card;
# Bochs runs the LGPL VGABios, for its own VBE adapter or for a PCI Cirrus 5446.
MACHINES = {
    "qemu-std": Qemu("std"),
    "qemu-cirrus": Qemu("cirrus"),
    "qemu-vmware": Qemu("vmware"),
    "qemu-qxl": Qemu("qxl"),
    # On q35 SeaBIOS reaches its 32-bit AHCI and USB drivers through an SMI, whose handler lies
    # behind the VGA window the programs draw through; the floppy stays in 16-bit code.
    "qemu-q35-ahci": Qemu("std", "q35", "ide", "qemu-std"),
    "qemu-q35-floppy": Qemu("std", "q35", "floppy", "qemu-std"),
    "qemu-q35-usb": Qemu("std", "q35", "usb", "qemu-std"),
    # No video BIOS at all: no VBE, so no capture and no card.
    "qemu-no-vga": Qemu("none", card="novbe"),
    "bochs-vbe": Bochs("/usr/share/vgabios/vgabios.bin", "vbe", False),
    "bochs-cirrus": Bochs("/usr/share/vgabios/vgabios.cirrus.bin", "cirrus", True),
}


def card_of(machine):
    """The built-in card a machine plays: its own capture, or the one of the card it shares."""
    return MACHINES[machine].card or machine


# A typed case runs QEMU at 1 ns an instruction (the automatic runs at 1024 ns) and lets guest
# time pass at the real pace while the programs halt for a key, so that no wait can end in the
# time a screendump and a key take.
TYPED_ICOUNT = "shift=0,sleep=on"
# Bochs' clock follows its instruction count too: 4 million instructions a guest second, from
# noon of QEMU's day on.
BOCHS_IPS = 4000000
BOCHS_TIME0 = 1767355200
# The Bochs VBE BIOS offers only modes that fit the X screen it runs on.
XVFB_SCREEN = "4096x3072x24"
# QEMU's sendkey names of the key script's tokens.
KEYS = {"Space": "spc", "Esc": "esc"}


def bochs_command(machine, disk, work):
    rc = os.path.join(work, "bochsrc")
    lines = ["megs: 16", "romimage: file=/usr/share/bochs/BIOS-bochs-latest",
             f"vgaromimage: file={machine.vgabios}", f"vga: extension={machine.extension}",
             f"floppya: 1_44={disk}, status=inserted", "boot: floppy", "display_library: x",
             f"log: {os.path.join(work, 'bochs.log')}", f"clock: sync=none, time0={BOCHS_TIME0}",
             f"cpu: ips={BOCHS_IPS}", "port_e9_hack: enabled=1", "mouse: enabled=0"]
    if machine.pci:
        lines.append("pci: enabled=1, chipset=i440fx, slot1=cirrus")
    with open(rc, "w") as f:
        f.write("\n".join(lines) + "\n")
    commands = os.path.join(work, "bochs-commands")
    with open(commands, "w") as f:
        f.write("c\n")
    return ["bochs", "-q", "-f", rc, "-rc", commands]


class BootRun:
    """One boot of a copy of the disk: the loader ends the machine after its closing text."""

    def __init__(self, case, work, image, report_com=None):
        self.case, self.work = case, work
        self.config = MACHINES[case.machine]
        self.card = card_of(case.machine)
        self.committed = os.path.join(CARDS, f"{self.card}.bin")
        self.remade_by = "scripts/bios-captures.sh"
        self.committed_verdicts = os.path.join(TESTS, "bios", "mode-tests", f"{case.machine}.txt")
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
        self.disk = os.path.join(work, "disk.img")
        floppy.prepare_image(image, self.disk, case.vbedump_options)
        if case.report_build and report_com:
            floppy.put_file(self.disk, report_com, "PIXMORA.COM")
        self.image_before = open(self.disk, "rb").read()
        self.e9 = os.path.join(work, "e9.txt")
        self.monitor_socket = os.path.join(work, "monitor.sock") if case.steps else None
        self.server = self.proc = self.monitor = None
        self.status = None

    def start(self):
        env = dict(os.environ)
        self.log = open(os.path.join(self.work, "machine.log"), "w")
        if isinstance(self.config, Qemu):
            command = qemu_machine.command(self.disk, self.e9, self.config.vga, self.case.readonly,
                                           self.monitor_socket, disk=self.config.disk, board=self.config.board,
                                           icount=TYPED_ICOUNT if self.case.steps else qemu_machine.ICOUNT)
            out = self.log
        else:
            self.server, env["DISPLAY"] = x_server.start(self.log, XVFB_SCREEN)
            command = bochs_command(self.config, self.disk, self.work)
            out = open(self.e9, "wb")  # Bochs writes port E9h to its standard output
        self.proc = subprocess.Popen(command, cwd=self.work, env=env, stdin=subprocess.DEVNULL, stdout=out,
                                     stderr=self.log, start_new_session=True)
        if out is not self.log:
            out.close()

    def ready(self, deadline):
        if self.monitor_socket:
            self.monitor = qemu_machine.Monitor(self.monitor_socket, deadline)

    def type_ahead(self, keys):
        raise ValueError("keys are typed ahead only into DOSBox")

    def press(self, token):
        self.monitor.command(f"sendkey {KEYS.get(token, token.lower())}")

    def screen(self):
        shot = os.path.join(self.work, "screen.ppm")
        self.monitor.command(f"screendump {shot}")
        try:
            return read_ppm(shot), "screendump"
        except (OSError, ValueError) as e:
            return None, str(e)

    def wait(self, deadline):
        try:
            self.status = self.proc.wait(timeout=max(1, deadline - time.monotonic()))
            return True
        except subprocess.TimeoutExpired:
            return False

    def stop(self):
        if self.monitor:
            self.monitor.close()
        if self.proc:
            driver.stop_group(self.proc)
        if self.server:
            x_server.stop(self.server)
        self.log.close()
        self.text = qemu_machine.debug_text(self.e9)

    def take(self, name):
        target = os.path.join(self.work, "off-disk", name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        return target if floppy.take_file(self.disk, name, target) else None

    def fsck(self):
        return floppy.fsck(self.disk)

    def ended(self, program):
        """(status, output) as the loader reported them; status None when it did not start it."""
        status = re.search(rf"PXBOOT: {program} status (\d+)", self.text)
        said = re.search(rf"PXBOOT: {program} start\r?\n(.*?)PXBOOT: {program} status", self.text, re.S)
        lines = [line for line in said[1].splitlines() if line.strip() and not line.startswith("PXBOOT:")] if said else []
        return (int(status[1]) if status else None), "".join(line + "\r\n" for line in lines)

    def started(self, program):
        return f"PXBOOT: {program} start" in self.text

    def ending_problems(self):
        """The loader ended the machine after its closing text."""
        problems = [] if "PXBOOT: done" in self.text else ["no closing text"]
        if isinstance(self.config, Qemu) and self.status != qemu_machine.LOADER_EXIT_STATUS:
            problems.append(f"QEMU ended with status {self.status}, not by the loader's exit")
        return problems

    def closing_lines(self):
        return [line.rstrip() for line in self.text[self.text.find("Pixmora ist fertig."):].splitlines()]

    def summary(self):
        card = re.search(r"Grafikkarte: (.*)", self.text)
        return card[1].strip() if card else "no card line"
