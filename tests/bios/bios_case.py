#!/usr/bin/env python3
"""Boots the Pixmora disk in QEMU or Bochs, on one of their real video BIOSes, for one named case;
takes what VBEDUMP.COM and PIXMORA.COM wrote off the disk and compares it, and the screens, with
the host program's. `capture MACHINE... --cards DIR` boots each machine once and keeps its
VBEDUMP.BIN as DIR/MACHINE.bin (the built-in cards)."""
import argparse
import concurrent.futures
import os
import re
import shutil
import socket
import subprocess
import sys
import time
from dataclasses import dataclass, field

sys.dont_write_bytecode = True
TESTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
sys.path[:0] = [os.path.join(TESTS, "dos"), os.path.join(TESTS, "boot")]
import qemu_machine  # noqa: E402
import x_server  # noqa: E402
from png_pixels import differences, read_png  # noqa: E402
from mode_test_lines import capture_verdicts, verdicts  # noqa: E402
from report_check import capture_and_report_problems  # noqa: E402

CARDS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "cards")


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
    "qemu-no-vga": Qemu("none"),
    "bochs-vbe": Bochs("/usr/share/vgabios/vgabios.bin", "vbe", False),
    "bochs-cirrus": Bochs("/usr/share/vgabios/vgabios.cirrus.bin", "cirrus", True),
}


@dataclass
class Case:
    machine: str
    proves: str
    report_build: bool = False  # the report build of PIXMORA.COM on the disk (REPORT.TXT: stack use)
    readonly: bool = False      # the disk write-protected
    # Keys as (key script token, QEMU sendkey name), one at a time, each once the screen shows what
    # the host's shot of the same point of the same key sequence shows.
    steps: list = field(default_factory=list)
    # VBEDUMP /TEST: the Warnings its VBETEST.TXT must end with, what this BIOS really does wrong.
    mode_test_warnings: list = None


# G with the mode list and its photo, F, S, A with both pages, Z, and Esc.
SCREEN_STEPS = [("G", "g"), ("Space", "spc"), ("Space", "spc"), ("F", "f"), ("Space", "spc"),
                ("S", "s"), ("Space", "spc"), ("A", "a"), ("Space", "spc"), ("Space", "spc"),
                ("Z", "z"), ("Esc", "esc")]

AUTO_RUN = ("VBEDUMP.COM's capture is the committed card and its report the host's; the automatic "
            "run ends by itself and its photo is the host's on that capture; the disk stays sound; "
            "REPORT.TXT gives the stack this BIOS used")
MODE_TEST = ("VBEDUMP /TEST: every supported mode passes, or fails as this BIOS really does, and the "
             "host's verdicts for the built-in capture are the real BIOS's")


def card_of(machine):
    """The built-in card a machine plays: its own capture, or the one of the card it shares."""
    return getattr(MACHINES[machine], "card", None) or machine


CASES = {f"auto_run_{name.replace('-', '_')}": Case(name, AUTO_RUN, report_build=True)
         for name in MACHINES if name != "qemu-no-vga"}
CASES.update({
    "every_screen_by_key_qemu_std": Case(
        "qemu-std", "every screen by key equals the host's shot of the same keys on the same card",
        steps=SCREEN_STEPS),
    "every_screen_by_key_qemu_cirrus": Case(
        "qemu-cirrus", "every screen by key equals the host's shot, with 16 KB window granularity",
        steps=SCREEN_STEPS),
    # The Cirrus SeaVGABIOS answers 4F05h in the VGA modes, with 16 KB granularity, but the
    # window stays at 0: a page past 16 KB works only through the window as the mode set left it.
    "mode_test_qemu_cirrus": Case(
        "qemu-cirrus", MODE_TEST, mode_test_warnings=[
            f"{mode}: banked window: 4F05h answers, but the window does not move (the page fits it unmoved)"
            for mode in ("010h", "012h", "013h", "06Ah")]),
    "mode_test_qemu_vmware": Case(
        "qemu-vmware", MODE_TEST, mode_test_warnings=[]),
    "mode_test_qemu_qxl": Case(
        "qemu-qxl", MODE_TEST, mode_test_warnings=[]),
    "mode_test_bochs_vbe": Case(
        "bochs-vbe", MODE_TEST, mode_test_warnings=[]),
    "mode_test_bochs_cirrus": Case(
        "bochs-cirrus", MODE_TEST, mode_test_warnings=[]),
    "no_vbe_qemu": Case(
        "qemu-no-vga", "without VBE VBEDUMP.COM ends with status 1, PIXMORA.COM is not started, and "
        "the closing text says why"),
    "write_protected_qemu_std": Case(
        "qemu-std", "a write-protected disk: both programs end with the German file report (DOS error 5) "
        "and status 3, the disk unchanged", readonly=True),
})

# The longest a machine may run before it is killed; a case takes well under a minute.
MACHINE_LIMIT_SECONDS = 240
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


def prepare(work, image, report_com, vbedump_options=""):
    """A copy of the disk that ends the machine after its closing text, with the report build
    of PIXMORA.COM where one is given and VBEDUMP.COM's options."""
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    disk = os.path.join(work, "disk.img")
    qemu_machine.prepare_image(image, disk, vbedump_options)
    if report_com:
        subprocess.run(["mcopy", "-o", "-i", disk, report_com, "::PIXMORA.COM"], env=qemu_machine.MTOOLS_ENV,
                       check=True, capture_output=True)
    return disk


def read_ppm(path):
    """(width, height, pixels) of QEMU's screendump, each component cut to 6 bits as read_png does."""
    width, height, body = qemu_machine.read_screendump(path)
    row = 3 * width
    pixels = [[(body[y * row + x] >> 2, body[y * row + x + 1] >> 2, body[y * row + x + 2] >> 2)
               for x in range(0, row, 3)] for y in range(height)]
    return width, height, pixels


def qemu_command(machine, disk, work, case):
    monitor = os.path.join(work, "monitor.sock") if case.steps else None
    icount = TYPED_ICOUNT if case.steps else qemu_machine.ICOUNT
    return qemu_machine.command(disk, os.path.join(work, "e9.txt"), machine.vga, case.readonly, monitor,
                                disk=machine.disk, icount=icount, board=machine.board)


def bochs_files(machine, disk, work):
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


def stop(proc):
    if proc.poll() is None:
        proc.kill()
    proc.wait()


def host_shots(case, work, pixmora, fonts):
    """The host's headless shots of the steps' key sequence, a second apart: shot i shows the
    screen at the wait that key i ends."""
    directory = os.path.join(work, "host-keys")
    os.makedirs(directory)
    shutil.copytree(fonts, os.path.join(directory, "fonts"))
    shots = os.path.join(work, "host-shots")
    script = ",1s,".join(token for token, _ in case.steps)
    subprocess.run([pixmora, "--headless", "--card", card_of(case.machine), "--dir", directory, "--shots", shots,
                    "--keys", script], check=True, capture_output=True, timeout=120)
    return [read_png(os.path.join(shots, "%03d.png" % (i + 1))) for i in range(len(case.steps))]


def type_steps(case, monitor, work, expected, deadline):
    """None once every key went in on the screen the host shows before it; else what differed."""
    shot_path = os.path.join(work, "screen.ppm")
    for i, (token, key) in enumerate(case.steps):
        problem = "no screendump"
        while True:
            monitor.command(f"screendump {shot_path}")
            try:
                problem = differences(read_ppm(shot_path), expected[i])
            except (OSError, ValueError) as e:
                problem = str(e)
            if problem is None:
                break
            if time.monotonic() > deadline:
                return f"before key {i + 1} ({token}) the screen is not the host's shot {i + 1:03d}.png: {problem}"
            time.sleep(0.2)
        monitor.command(f"sendkey {key}")
    return None


def run_machine(case, disk, work, expected):
    """Seconds the machine ran until it ended itself (None when killed), its port E9h text, and a
    problem met while typing."""
    machine = MACHINES[case.machine]
    with open(os.path.join(work, "machine.log"), "w") as log:
        server = None
        env = dict(os.environ)
        if isinstance(machine, Qemu):
            command = qemu_command(machine, disk, work, case)
        else:
            server, env["DISPLAY"] = x_server.start(log, XVFB_SCREEN)
            command = bochs_files(machine, disk, work)
        start = time.monotonic()
        deadline = start + MACHINE_LIMIT_SECONDS
        proc = subprocess.Popen(command, cwd=work, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE
                                if isinstance(machine, Bochs) else log, stderr=log, start_new_session=True)
        problem = None
        try:
            if case.steps:
                monitor = qemu_machine.Monitor(os.path.join(work, "monitor.sock"), deadline)
                try:
                    problem = type_steps(case, monitor, work, expected, deadline)
                finally:
                    monitor.close()
            if isinstance(machine, Bochs):
                text, _ = proc.communicate(timeout=max(1, deadline - time.monotonic()))
            else:
                proc.wait(timeout=max(1, deadline - time.monotonic()))
                text = open(os.path.join(work, "e9.txt"), "rb").read()
            seconds = time.monotonic() - start
        except (subprocess.TimeoutExpired, ConnectionError, socket.timeout) as e:
            stop(proc)
            text = open(os.path.join(work, "e9.txt"), "rb").read() if isinstance(machine, Qemu) else b""
            return None, text.decode("cp437"), problem or f"{type(e).__name__}: {e}"
        finally:
            stop(proc)
            if server:
                x_server.stop(server)
    text = text.decode("cp437")
    with open(os.path.join(work, "e9.txt"), "w") as f:
        f.write(text)
    return seconds, text, problem


def program_status(text, program):
    match = re.search(rf"PXBOOT: {program} status (\d+)", text)
    return int(match[1]) if match else None


def lines_of(text, program):
    """What a program printed: the E9h text between its start and status lines, without PXBOOT's."""
    match = re.search(rf"PXBOOT: {program} start\r?\n(.*?)PXBOOT: {program} status", text, re.S)
    return [line for line in match[1].splitlines() if line.strip() and not line.startswith("PXBOOT:")] if match else []


@dataclass
class Run:
    case: Case
    work: str
    disk: str
    text: str
    pixmora: str
    fonts: str

    def take(self, name):
        target = os.path.join(self.work, "off-disk", name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        return target if qemu_machine.take_file(self.disk, name, target) else None


def check_statuses(run, vbedump, pixmora):
    problems = []
    for program, expected in (("VBEDUMP.COM", vbedump), ("PIXMORA.COM", pixmora)):
        got = program_status(run.text, program)
        if got != expected:
            problems.append(f"{program}: status {got}, expected {expected}")
    if "PXBOOT: done" not in run.text:
        problems.append("no closing text")
    return problems


def check_capture_and_report(run):
    return capture_and_report_problems(run.pixmora, run.take("VBEDUMP.BIN"), run.take("VBEINFO.TXT"),
                                       os.path.join(CARDS, f"{card_of(run.case.machine)}.bin"), run.work,
                                       remade_by="scripts/bios-captures.sh")


def check_photo_as_host(run):
    capture, photo = run.take("VBEDUMP.BIN"), run.take("SCHIRM.BMP")
    if capture is None or photo is None:
        return ["no VBEDUMP.BIN or no SCHIRM.BMP on the disk"]
    directory = os.path.join(run.work, "host")
    os.makedirs(directory)
    shutil.copytree(run.fonts, os.path.join(directory, "fonts"))
    done = subprocess.run([run.pixmora, "--headless", "--card", capture, "--dir", directory],
                          capture_output=True, timeout=120)
    host = os.path.join(directory, "SCHIRM.BMP")
    if done.returncode != 0 or not os.path.exists(host):
        return [f"host run ended with status {done.returncode}: {done.stderr.decode(errors='replace')}"]
    if open(photo, "rb").read() != open(host, "rb").read():
        return [f"SCHIRM.BMP differs from the host's photo ({host})"]
    return []


def check_disk_sound(run):
    passes, report = qemu_machine.fsck(run.disk)
    return [] if passes else [f"fsck.fat -n: {report.strip()}"]


def check_stack_report(run):
    report = run.take("REPORT.TXT")
    if report is None:
        return ["no REPORT.TXT written"]
    text = open(report).read()
    print(text.strip())
    free = re.search(r"free stack (\d+)", text)
    return [] if free and int(free[1]) >= MIN_FREE_STACK else [f"less than {MIN_FREE_STACK} bytes of stack never used"]


MIN_FREE_STACK = 4096


def check_auto_run(run):
    return (check_statuses(run, 0, 0) + check_capture_and_report(run) + check_photo_as_host(run)
            + check_disk_sound(run) + check_stack_report(run))


def check_mode_test(run):
    report = run.take("VBETEST.TXT")
    if report is None:
        return ["VBEDUMP.COM /TEST left no VBETEST.TXT"]
    text = open(report, "rb").read().decode("cp437")
    print(text.replace("\r\n", "\n"), end="")
    problems = []
    host = subprocess.run([run.pixmora, "--test-modes", "--card", card_of(run.case.machine)], capture_output=True, timeout=120)
    if host.returncode != 0 or capture_verdicts(host.stdout.decode("cp437")) != capture_verdicts(text):
        with open(os.path.join(run.work, "host-VBETEST.TXT"), "wb") as f:
            f.write(host.stdout)
        problems.append(f"the verdicts differ from pixmora --test-modes --card {card_of(run.case.machine)} (host-VBETEST.TXT)")
    committed = os.path.join(os.path.dirname(os.path.abspath(__file__)), "mode-tests", f"{run.case.machine}.txt")
    if verdicts(text) != open(committed, encoding="cp437").read():
        problems.append(f"the verdicts differ from the committed {committed}")
    warnings = text.replace("\r\n", "\n").split("\nWarnings\n")[-1].splitlines()
    expected = [f"  {w}" for w in run.case.mode_test_warnings] or ["  none"]
    if warnings != expected:
        problems.append(f"Warnings {warnings}, expected {expected}")
    return problems


def check_typed(run):
    return check_statuses(run, 0, 0) + check_disk_sound(run)


def closing_problems(run, expected):
    """The lines the closing text must hold."""
    lines = [line.rstrip() for line in run.text[run.text.find("Pixmora ist fertig."):].splitlines()]
    return [f"the closing text lacks '{line}'" for line in expected if line not in lines]


def check_no_vbe(run):
    problems = [] if program_status(run.text, "VBEDUMP.COM") == 1 else ["VBEDUMP.COM did not end with status 1"]
    if "PXBOOT: PIXMORA.COM start" in run.text or "Pixmora startet in 5 Sekunden" in run.text:
        problems.append("PIXMORA.COM was started, or waited for, without VBE")
    return problems + closing_problems(run, [
        "Grafikkarte: ohne VBE.",
        "VBEDUMP.COM endete mit Status 1: keine VBE-Unterst\u00fctzung (VESA not supported).",
        "Darum wurde PIXMORA.COM nicht gestartet: es k\u00f6nnte nur abbrechen.",
        "Auf die Diskette wurde nichts geschrieben."])


def check_write_protected(run, image_before):
    problems = check_statuses(run, 3, 3) + closing_problems(run, [
        "VBEDUMP.COM endete mit Status 3: Dateifehler (Zugriff nicht gestattet: VBEDUMP.BIN).",
        "PIXMORA.COM endete mit Status 3: Dateifehler (Zugriff nicht gestattet: schirm.bmp).",
        "Auf die Diskette wurde nichts geschrieben."])
    # PXBOOT answers a write to a write-protected disk with DOS error 5.
    for program, name in (("VBEDUMP.COM", "VBEDUMP.BIN"), ("PIXMORA.COM", "schirm.bmp")):
        said = lines_of(run.text, program)
        if said != [f"Zugriff nicht gestattet: {name}"]:
            problems.append(f"{program} did not end with the German file report for {name}: {said}")
    if open(run.disk, "rb").read() != image_before:
        problems.append("the write-protected disk changed")
    return problems


def run_case(name, case, args):
    work = os.path.join(args.work, name)
    disk = prepare(work, args.image, args.report_com if case.report_build else None,
                   "/TEST" if case.mode_test_warnings is not None else "")
    before = open(disk, "rb").read()
    expected = host_shots(case, work, args.pixmora, args.fonts) if case.steps else []
    seconds, text, problem = run_machine(case, disk, work, expected)
    run = Run(case, work, disk, text, args.pixmora, args.fonts)
    problems = [problem] if problem else []
    if seconds is None:
        problems.append(f"the machine did not end by itself within {MACHINE_LIMIT_SECONDS} s")
    elif case.readonly:
        problems += check_write_protected(run, before)
    elif case.machine == "qemu-no-vga":
        problems += check_no_vbe(run)
    elif case.steps:
        problems += check_typed(run)
    elif case.mode_test_warnings is not None:
        problems += check_statuses(run, 0, 0) + check_mode_test(run)
    else:
        problems += check_auto_run(run)
    card = re.search(r"Grafikkarte: (.*)", text)
    print(f"{name}: {case.machine}: {case.proves}")
    print(f"  {card[1].strip() if card else 'no card line'}; ended after "
          + (f"{seconds:.1f} s" if seconds is not None else "the limit"))
    for p in problems:
        print(f"FAIL: {p}")
    if problems:
        print(f"files kept in {work}")
    return not problems


def capture(machines, args):
    """Boots the machines side by side, each once, and keeps each VBEDUMP.BIN as its committed card."""
    os.makedirs(args.cards, exist_ok=True)

    def one(machine):
        work = os.path.join(args.work, f"capture-{machine}")
        disk = prepare(work, args.image, None)
        seconds, text, problem = run_machine(Case(machine, "its capture"), disk, work, [])
        target = os.path.join(args.cards, f"{machine}.bin")
        if seconds is None or problem or program_status(text, "VBEDUMP.COM") != 0:
            return f"{machine}: no capture ({problem or 'VBEDUMP.COM failed or the machine did not end'}; see {work})"
        if not qemu_machine.take_file(disk, "VBEDUMP.BIN", target):
            return f"{machine}: no VBEDUMP.BIN on the disk (see {work})"
        print(f"{machine}: {target}, {os.path.getsize(target)} bytes, {seconds:.1f} s")
        return None

    with concurrent.futures.ThreadPoolExecutor(len(machines)) as pool:
        failures = [f for f in pool.map(one, machines) if f]
    for f in failures:
        print(f)
    return not failures


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("case", help="a case name, or capture")
    parser.add_argument("machines", nargs="*", help="for capture: the machines (default all)")
    parser.add_argument("--image", required=True, help="the boot disk (make image)")
    parser.add_argument("--report-com", help="the report build of PIXMORA.COM (make dos-report)")
    parser.add_argument("--pixmora", help="the host program to compare with")
    parser.add_argument("--fonts", help="the fonts folder")
    parser.add_argument("--work", required=True, help="a directory for the cases' files")
    parser.add_argument("--cards", default=CARDS, help="for capture: where the captures go")
    args = parser.parse_args()
    # The machines run in their case's directory: every path they are given is absolute.
    for name in ("image", "report_com", "pixmora", "fonts", "work", "cards"):
        if getattr(args, name):
            setattr(args, name, os.path.abspath(getattr(args, name)))
    if args.case == "capture":
        return 0 if capture(args.machines or [m for m in MACHINES if card_of(m) == m and m != "qemu-no-vga"], args) else 1
    if args.case not in CASES:
        parser.error(f"no case {args.case}; the cases: {', '.join(CASES)}")
    return 0 if run_case(args.case, CASES[args.case], args) else 1


if __name__ == "__main__":
    sys.exit(main())
