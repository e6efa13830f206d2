"""Boots the Pixmora disk in QEMU or Bochs, on one of their real video BIOSes, for one named case;
takes what VBEDUMP.COM and PIXMORA.COM wrote off the disk and compares it, and the screens, with
the host program's. `capture MACHINE... --cards DIR` boots each machine once and keeps its
VBEDUMP.BIN as DIR/MACHINE.bin (the built-in cards)."""
import argparse
import concurrent.futures
import os
import shutil
import sys

from harness import driver
from harness.boot_pc import CARDS, MACHINES, BootRun, card_of
from harness.checks import (check_capture_and_report, check_disk_sound, check_disk_unchanged, check_mode_test,
                            check_photo, check_photo_as_host, check_stack_report, closing_text_lacks)
from harness.driver import SCREEN_STEPS, Case, Ends

AUTO_RUN = ("VBEDUMP.COM's capture is the committed card and its report the host's; the automatic "
            "run ends by itself and its photo is the host's on that capture; the disk stays sound; "
            "REPORT.TXT gives the stack this BIOS used")
MODE_TEST = ("VBEDUMP /TEST: every supported mode passes, or fails as this BIOS really does, and the "
             "host's verdicts for the built-in capture are the real BIOS's")
ENDS_WELL = Ends(0)
AUTO_RUN_CHECKS = [check_capture_and_report, check_photo, check_photo_as_host, check_disk_sound, check_stack_report]
TYPED_CHECKS = [check_photo, check_photo_as_host, check_disk_sound]
MODE_TEST_CHECKS = [check_mode_test, check_capture_and_report]


def check_no_vbe(run):
    """Without VBE the loader does not wait for PIXMORA.COM, and its closing text says why."""
    waited = run.machine.started("PIXMORA.COM") or "Pixmora startet in 5 Sekunden" in run.machine.text
    problems = ["PIXMORA.COM was started, or waited for, without VBE"] if waited else []
    return problems + closing_text_lacks(run, [
        "Grafikkarte: ohne VBE.",
        "VBEDUMP.COM endete mit Status 1: keine VBE-Unterst\u00fctzung (VESA not supported).",
        "Darum wurde PIXMORA.COM nicht gestartet: es k\u00f6nnte nur abbrechen.",
        "Auf die Diskette wurde nichts geschrieben."])


def check_write_protected_text(run):
    return closing_text_lacks(run, [
        "VBEDUMP.COM endete mit Status 3: Dateifehler (Zugriff nicht gestattet: VBEDUMP.BIN).",
        "PIXMORA.COM endete mit Status 3: Dateifehler (Zugriff nicht gestattet: schirm.bmp).",
        "Auf die Diskette wurde nichts geschrieben."])


def mode_test(machine, warnings=(), vbedump=ENDS_WELL):
    return Case(machine, MODE_TEST, vbedump=vbedump, pixmora=ENDS_WELL, vbedump_options="/TEST",
                mode_test_warnings=list(warnings), checks=MODE_TEST_CHECKS)


def _winfunc_warnings(machine):
    """A window function warning for each mode of the committed verdicts whose window function
    breaks the stack."""
    committed = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bios", "mode-tests", f"{machine}.txt")
    lines = open(committed, encoding="cp437").read().splitlines()
    return [f"{line[:4]}: window function: winfunc takes a word too many off the stack"
            for line in lines if "; winfunc takes a word too many off the stack" in line]


BOCHS_VBE_WINFUNC_WARNINGS = _winfunc_warnings("bochs-vbe")


CASES = {f"auto_run_{name.replace('-', '_')}": Case(name, AUTO_RUN, vbedump=ENDS_WELL, pixmora=ENDS_WELL,
                                                     report_build=True, checks=AUTO_RUN_CHECKS)
         for name in MACHINES if name != "qemu-no-vga"}
CASES.update({
    "every_screen_by_key_qemu_std": Case(
        "qemu-std", "every screen by key equals the host's shot of the same keys on the same card",
        vbedump=ENDS_WELL, pixmora=ENDS_WELL, steps=SCREEN_STEPS, checks=TYPED_CHECKS),
    "every_screen_by_key_qemu_cirrus": Case(
        "qemu-cirrus", "every screen by key equals the host's shot, with 16 KB window granularity",
        vbedump=ENDS_WELL, pixmora=ENDS_WELL, steps=SCREEN_STEPS, checks=TYPED_CHECKS),
    # The Cirrus SeaVGABIOS answers 4F05h in the VGA modes, with 16 KB granularity, but the
    # window stays at 0: a page past 16 KB works only through the window as the mode set left it.
    "mode_test_qemu_cirrus": mode_test(
        "qemu-cirrus", [f"{mode}: banked window: 4F05h answers, but the window does not move (the page fits it unmoved)"
                        for mode in ("010h", "012h", "013h", "06Ah")]),
    "mode_test_qemu_vmware": mode_test("qemu-vmware"),
    "mode_test_qemu_qxl": mode_test("qemu-qxl"),
    # The LGPL VGABios's window function (WinFuncPtr) pops DX once more than it pushed: every
    # mode that needs a second bank fails with status 5, each with its warning.
    "mode_test_bochs_vbe": mode_test("bochs-vbe", BOCHS_VBE_WINFUNC_WARNINGS, vbedump=Ends(5)),
    "mode_test_bochs_cirrus": mode_test("bochs-cirrus"),
    "no_vbe_qemu": Case(
        "qemu-no-vga", "without VBE VBEDUMP.COM ends with status 1, PIXMORA.COM is not started, and "
        "the closing text says why", vbedump=Ends(1), checks=[check_no_vbe]),
    # PXBOOT answers a write to a write-protected disk with DOS error 5.
    "write_protected_qemu_std": Case(
        "qemu-std", "a write-protected disk: both programs end with the German file report (DOS error 5) "
        "and status 3, the disk unchanged", readonly=True,
        vbedump=Ends(3, r"Zugriff nicht gestattet: VBEDUMP\.BIN\r\n"),
        pixmora=Ends(3, r"Zugriff nicht gestattet: schirm\.bmp\r\n"),
        checks=[check_write_protected_text, check_disk_unchanged]),
})


def capture(machines, args):
    """Boots the machines side by side, each once, and keeps each VBEDUMP.BIN as its committed card."""
    os.makedirs(args.cards, exist_ok=True)

    def one(machine):
        work = os.path.join(args.work, f"capture-{machine}")
        boot = BootRun(Case(machine, "its capture"), work, args.image)
        run = driver.Run(boot.case, boot, work, None, None)
        seconds, problem = driver.drive(run, [])
        if seconds is None or problem or boot.ended("VBEDUMP.COM")[0] != 0:
            return f"{machine}: no capture ({problem or 'VBEDUMP.COM failed'}; see {work})"
        capture_file = boot.take("VBEDUMP.BIN")
        if capture_file is None:
            return f"{machine}: no VBEDUMP.BIN on the disk (see {work})"
        target = os.path.join(args.cards, f"{machine}.bin")
        shutil.copyfile(capture_file, target)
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
        return 0 if capture(args.machines or [m for m in MACHINES if card_of(m) == m], args) else 1
    if args.case not in CASES:
        parser.error(f"no case {args.case}; the cases: {', '.join(CASES)}")
    case, work = CASES[args.case], os.path.join(args.work, args.case)
    machine = BootRun(case, work, args.image, args.report_com)
    return 0 if driver.run_case(args.case, case, machine, work, args.pixmora, args.fonts) else 1


if __name__ == "__main__":
    sys.exit(main())
