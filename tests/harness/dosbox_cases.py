"""Runs PIXMORA.COM (after VBEDUMP.COM where a case asks) in DOSBox, on a virtual display at most,
for one named case; checks how it ended and compares its photo, report and screens with the host
program's."""
import argparse
import re
import sys

from harness import driver
from harness.checks import (check_capture_and_report, check_every_mode_passed, check_mode_test,
                            check_mouse_report, check_no_vbedump_files, check_nothing_created, check_photo,
                            check_photo_as_host, check_stack_report)
from harness.dosbox import DosboxRun
from harness.driver import SCREEN_STEPS, Case, Ends

WIDE_FONT = b"\xff\xff\x10\x00" + b"\xff" * 4096
AUTO_RUN_CHECKS = [check_photo, check_capture_and_report, check_photo_as_host]
ENDS_WELL = Ends(0, r"")


def found(version, modes):
    return Ends(0, re.escape(f"VBE {version}, 2048 KB, {modes} modes, 640x480x8: 101h\r\n"))


CASES = {
    # The automatic run on each card ends by itself with status 0; its photo is the host's on
    # the capture VBEDUMP.COM made just before, whose report is the host's report of it.
    "auto_run_svga_s3": Case("svga_s3", vbedump=found("2.0", 42), pixmora=ENDS_WELL, min_seconds=85,
                             checks=AUTO_RUN_CHECKS),
    "auto_run_vesa_nolfb": Case("vesa_nolfb", vbedump=found("2.0", 42), pixmora=ENDS_WELL, min_seconds=85,
                                checks=AUTO_RUN_CHECKS),
    # VBE 1.2: a 256-byte controller block of its time and fewer modes.
    "auto_run_vesa_oldvbe": Case("vesa_oldvbe", vbedump=found("1.2", 19), pixmora=ENDS_WELL, min_seconds=85,
                                 checks=AUTO_RUN_CHECKS),
    # No VBE: both programs say so; PIXMORA.COM ends after its 15 s wait.
    "no_vesa": Case("vgaonly", vbedump=Ends(1, r"VESA not supported\r\n"),
                    pixmora=Ends(1, r"VESA not supported\r\n"), min_seconds=14, checks=[check_no_vbedump_files]),
    # No fonts folder: the German fatal line, status 3, nothing written.
    "no_fonts": Case("svga_s3", pixmora=Ends(3, r"Pfad nicht gefunden: fonts\\\w+\.fnt\r\n"), with_fonts=False,
                     checks=[check_nothing_created]),
    # Cells of 65535 x 16 with every bit set (each glyph covers the whole width) in the fonts of
    # the menu's text and title, of 65535 x 65535 (four bytes) in all others: the automatic run
    # still takes its normal time. An old photo is replaced (DOS functions 41h and 56h).
    "huge_font_cells": Case("svga_s3", pixmora=ENDS_WELL, min_seconds=85, max_seconds=150,
                            checks=[check_photo, check_photo_as_host],
                            font_bytes={"HylasMK.fnt": WIDE_FONT, "Square.fnt": WIDE_FONT, "*": b"\xff" * 4},
                            old_photo=b"an old photo"),
    # Every screen by key equals the host's shot of the same key sequence; the report build also
    # shows the stack's room and the mouse handler's work.
    "every_screen_by_key": Case("svga_s3", pixmora=ENDS_WELL, max_seconds=120, steps=SCREEN_STEPS,
                                checks=[check_photo, check_stack_report, check_mouse_report, check_photo_as_host]),
    # Keys typed ahead on the VBE 1.2 card: the photo, as the host takes it.
    "vbe12_photo_by_key": Case("vesa_oldvbe", pixmora=ENDS_WELL, max_seconds=60,
                               keys=["g", "space", "space", "Escape"], checks=[check_photo, check_photo_as_host]),
    # Keys of the enhanced keyboard end each pause as on the host: if one were lost, Esc would end
    # the last pause instead and the automatic run follow. (DOSBox's old functions pass F11 and
    # F12 but drop Ctrl+Up and Ctrl+Down.)
    "enhanced_keys_mode_list": Case("svga_s3", pixmora=ENDS_WELL, max_seconds=40,
                                    keys=["g", "F11", "ctrl+Up", "Escape"], checks=[check_photo]),
    "enhanced_keys_about": Case("svga_s3", pixmora=ENDS_WELL, max_seconds=40,
                                keys=["a", "F12", "ctrl+Down", "Escape"]),
    # VBEDUMP /TEST /EDID alone: every mode set, checked, timed and shown for its second; DOSBox
    # has no DDC. Fixed cycles keep the figures in emulated time.
    "mode_test_svga_s3": Case("svga_s3", min_seconds=42, cycles="fixed 20000", vbedump_options="/TEST /EDID",
                              vbedump=Ends(0, re.escape("Mode test: 42 passed, 0 failed, 0 skipped\r\nEDID: no DDC\r\n"
                                                        "VBE 2.0, 2048 KB, 42 modes, 640x480x8: 101h\r\n")),
                              checks=[check_mode_test, check_every_mode_passed, check_capture_and_report]),
    "mode_test_vesa_nolfb": Case("vesa_nolfb", min_seconds=42, cycles="fixed 20000", vbedump_options="/TEST",
                                 vbedump=Ends(0, re.escape("Mode test: 42 passed, 0 failed, 0 skipped\r\n"
                                                           "VBE 2.0, 2048 KB, 42 modes, 640x480x8: 101h\r\n")),
                                 checks=[check_mode_test, check_every_mode_passed, check_capture_and_report]),
    "mode_test_vesa_oldvbe": Case("vesa_oldvbe", min_seconds=19, cycles="fixed 20000", vbedump_options="/test",
                                  vbedump=Ends(0, re.escape("Mode test: 19 passed, 0 failed, 0 skipped\r\n"
                                                            "VBE 1.2, 2048 KB, 19 modes, 640x480x8: 101h\r\n")),
                                  checks=[check_mode_test, check_every_mode_passed, check_capture_and_report]),
}


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--com", required=True, help="the PIXMORA.COM to run")
    parser.add_argument("--vbedump", required=True, help="the VBEDUMP.COM to run first where a case asks")
    parser.add_argument("--pixmora", required=True, help="the host program to compare with")
    parser.add_argument("--fonts", required=True, help="the fonts folder copied next to it")
    parser.add_argument("--work", required=True, help="a directory of this case's own")
    args = parser.parse_args()
    case = CASES[args.case]
    machine = DosboxRun(case, args.work, args.com, args.vbedump, args.fonts)
    return 0 if driver.run_case(args.case, case, machine, args.work, args.pixmora, args.fonts) else 1


if __name__ == "__main__":
    sys.exit(main())
