"""The boot floppy in QEMU (-vga std, headless): it boots, VBEDUMP.COM and PIXMORA.COM run to
their ends on the real video BIOS, and their files can be taken off the disk afterwards: the
card report is the host's report of the capture, the photo is the host's photo on that card byte
for byte, fsck.fat finds nothing wrong, and the closing text names the card and every file. With
VBEDUMP /TEST /EDID also every mode test verdict is the host's, none fails, and the monitor's
EDID is read."""
import argparse
import os
import re
import sys

from harness import driver
from harness.boot_pc import BootRun
from harness.checks import (check_capture_and_report, check_disk_sound, check_every_mode_passed, check_mode_test,
                            check_photo_as_host, closing_text_lacks)
from harness.driver import Case, Ends

# Each file the closing text lists, with the words that say what it is.
FILE_MEANINGS = {
    "VBEDUMP.BIN": "die VBE-Antworten der Karte, f\u00fcr pixmora --card",
    "VBEINFO.TXT": "der Kartenbericht zum Lesen",
    "VBETEST.TXT": "der Modustest",
    "EDID.BIN": "die Daten des Monitors (EDID)",
    "SCHIRM.BMP": "das Foto der Modusliste",
}


def card_line(capture):
    """The closing text's card line, from the capture as the format describes it."""
    data = open(capture, "rb").read()
    version, memory = int.from_bytes(data[4:6], "little"), int.from_bytes(data[0x12:0x14], "little")
    modes, at = 0, 512
    while at + 2 + 256 <= len(data) and data[at:at + 2] != b"\xff\xff":
        modes, at = modes + 1, at + 258
    return f"Grafikkarte: VBE {version >> 8:X}.{version & 0xFF:X}, {memory * 64} KB, {modes} Modi, 640x480x8 vorhanden."


def written_files(run):
    """The files the programs must have left on the disk, by name, each taken off it."""
    options = run.case.vbedump_options.upper()
    names = ["VBEDUMP.BIN", "VBEINFO.TXT", "SCHIRM.BMP"]
    names += ["VBETEST.TXT"] if "/TEST" in options else []
    names += ["EDID.BIN"] if "/EDID" in options else []
    return {name: run.take(name) for name in names}


def check_closing_text(run):
    """The closing text names the card from VBEDUMP.BIN, every file with its size and meaning (the
    mode test with VBETEST.TXT's own counts), what to do with the capture and that a restart
    overwrites the files; it shows no status line when both programs ended with 0."""
    files = written_files(run)
    missing = [name for name, path in files.items() if path is None]
    if missing:
        return [f"mcopy cannot take {', '.join(missing)} off the disk"]
    expected = [card_line(files["VBEDUMP.BIN"])]
    for name, path in files.items():
        meaning = FILE_MEANINGS[name]
        if name == "VBETEST.TXT":
            tally = re.search(r"(\d+) passed, (\d+) failed", open(path, "rb").read().decode("cp437"))
            meaning += f": {tally[1]} bestanden, {tally[2]} fehlgeschlagen"
        expected.append(f"  {name:<13}{os.path.getsize(path):>7} Bytes  {meaning}")
    expected += ["VBEDUMP.BIN auf einen anderen PC kopieren und dort  pixmora --card VBEDUMP.BIN",
                 "dieser Diskette l\u00e4uft Pixmora dann noch einmal und \u00fcberschreibt die Dateien."]
    problems = closing_text_lacks(run, expected)
    problems += [f"the closing text says '{line}'" for line in run.machine.closing_lines() if "endete mit Status" in line]
    return problems


def check_edid(run):
    """EDID.BIN is a 128-byte block, and the report decodes QEMU's monitor from it."""
    edid, report = run.take("EDID.BIN"), run.take("VBEINFO.TXT")
    if edid is None or report is None:
        return ["no EDID.BIN or no VBEINFO.TXT on the disk"]
    if len(open(edid, "rb").read()) != 128 or b"\r\nManufacturer     RHT\r\n" not in open(report, "rb").read():
        return ["EDID.BIN is not a 128-byte block, or the report does not decode QEMU's EDID"]
    return []


BOOT_CHECKS = [check_disk_sound, check_capture_and_report, check_photo_as_host, check_closing_text]
CASES = {
    "qemu_boot_std": Case("qemu-std", vbedump=Ends(0), pixmora=Ends(0), checks=BOOT_CHECKS),
    "qemu_boot_std_mode_test": Case("qemu-std", vbedump=Ends(0), pixmora=Ends(0), vbedump_options="/TEST /EDID",
                                    checks=BOOT_CHECKS + [check_mode_test, check_every_mode_passed, check_edid]),
}


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--image", required=True, help="build/pixmora.img")
    parser.add_argument("--pixmora", required=True, help="the host program")
    parser.add_argument("--fonts", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    work = os.path.abspath(args.work)
    case = CASES[args.case]
    machine = BootRun(case, work, os.path.abspath(args.image))
    return 0 if driver.run_case(args.case, case, machine, work, args.pixmora, args.fonts) else 1


if __name__ == "__main__":
    sys.exit(main())
