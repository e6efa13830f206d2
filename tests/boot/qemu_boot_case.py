#!/usr/bin/env python3
"""The boot floppy in QEMU (-vga std, headless): it boots, VBEDUMP.COM and PIXMORA.COM run to
their ends on the real video BIOS, and their files can be taken off the disk afterwards: the
card report is the host's report of the capture, the photo is the host's photo on that card byte
for byte, and fsck.fat finds nothing wrong. With --vbedump-options "/TEST /EDID" also every mode
test verdict is the host's for the capture, none fails, and the monitor's EDID is read."""
import argparse
import os
import re
import shutil
import subprocess
import sys

import qemu_machine

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "dos"))
from mode_test_lines import capture_verdicts, verdicts  # noqa: E402

EXPECTED_LINES = [
    "PXBOOT: VBEDUMP.COM status 0",
    "PXBOOT: PIXMORA.COM status 0",
    "PXBOOT: done",
]


def check_mode_test(args, files):
    """Every mode SeaVGABIOS offers passes, with the verdicts the host gives for its capture."""
    text = open(files["VBETEST.TXT"], "rb").read().decode("cp437")
    print(text.replace("\r\n", "\n"), end="")
    problems = []
    host = subprocess.run([args.pixmora, "--test-modes", "--card", files["VBEDUMP.BIN"]], capture_output=True,
                          timeout=120)
    if host.returncode != 0 or capture_verdicts(host.stdout.decode("cp437")) != capture_verdicts(text):
        with open(os.path.join(args.work, "host-VBETEST.TXT"), "wb") as f:
            f.write(host.stdout)
        problems.append("VBETEST.TXT's verdicts differ from pixmora --test-modes --card VBEDUMP.BIN (host-VBETEST.TXT)")
    committed = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bios", "mode-tests", "qemu-std.txt")
    if verdicts(text) != open(committed, encoding="cp437").read():
        problems.append(f"VBETEST.TXT's verdicts differ from the committed {committed}")
    if " 0 failed," not in text or "Warnings\r\n  none\r\n" not in text:
        problems.append("a mode failed the test")
    return problems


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


def check_closing_text(debug, files):
    """The closing text names the card from VBEDUMP.BIN, every file with its size and meaning (the
    mode test with VBETEST.TXT's own counts), what to do with the capture and that a restart
    overwrites the files; it shows no status line when both programs ended with 0."""
    text = debug[debug.find("Pixmora ist fertig."):]
    lines = [line.rstrip() for line in text.splitlines()]
    expected = [card_line(files["VBEDUMP.BIN"])]
    for name, path in files.items():
        meaning = FILE_MEANINGS[name]
        if name == "VBETEST.TXT":
            tally = re.search(r"(\d+) passed, (\d+) failed", open(path, "rb").read().decode("cp437"))
            meaning += f": {tally[1]} bestanden, {tally[2]} fehlgeschlagen"
        expected.append(f"  {name:<13}{os.path.getsize(path):>7} Bytes  {meaning}")
    expected += ["VBEDUMP.BIN auf einen anderen PC kopieren und dort  pixmora --card VBEDUMP.BIN",
                 "dieser Diskette l\u00e4uft Pixmora dann noch einmal und \u00fcberschreibt die Dateien."]
    problems = [f"the closing text lacks '{line}'" for line in expected if line not in lines]
    problems += [f"the closing text says '{line}'" for line in lines if "endete mit Status" in line]
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--image", required=True, help="build/pixmora.img")
    parser.add_argument("--pixmora", required=True, help="the host program")
    parser.add_argument("--fonts", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--vbedump-options", default="", help="VBEDUMP.COM's command line")
    args = parser.parse_args()

    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    image = os.path.join(args.work, "disk.img")
    qemu_machine.prepare_image(args.image, image, args.vbedump_options)
    run = qemu_machine.run(image, args.work, vga="std")
    print(f"QEMU -vga std: {run.seconds:.1f} s, status {run.status}")
    print(run.debug.strip())

    problems = []
    if run.status != qemu_machine.LOADER_EXIT_STATUS:
        problems.append(f"QEMU ended with status {run.status}, not by the loader's exit")
    lines = [line.strip() for line in run.debug.splitlines()]
    problems += [f"no line '{line}' on the debug port" for line in EXPECTED_LINES if line not in lines]
    passes, report = qemu_machine.fsck(image)
    if not passes:
        problems.append("fsck.fat -n: " + report.strip())

    files = {}
    names = ["VBEDUMP.BIN", "VBEINFO.TXT", "SCHIRM.BMP"]
    names += ["VBETEST.TXT"] if "/TEST" in args.vbedump_options.upper() else []
    names += ["EDID.BIN"] if "/EDID" in args.vbedump_options.upper() else []
    for name in names:
        target = os.path.join(args.work, name)
        if qemu_machine.take_file(image, name, target):
            files[name] = target
        else:
            problems.append(f"mcopy cannot take {name} off the disk")

    if "VBEDUMP.BIN" in files and "VBEINFO.TXT" in files:
        host = subprocess.run([args.pixmora, "--report", "--card", files["VBEDUMP.BIN"]],
                              capture_output=True, timeout=60)
        if host.returncode != 0 or host.stdout != open(files["VBEINFO.TXT"], "rb").read():
            with open(os.path.join(args.work, "host-VBEINFO.TXT"), "wb") as f:
                f.write(host.stdout)
            problems.append("VBEINFO.TXT differs from pixmora --report --card VBEDUMP.BIN (host-VBEINFO.TXT)")

    if "VBEDUMP.BIN" in files and "SCHIRM.BMP" in files:
        host_dir = os.path.join(args.work, "host")
        shutil.copytree(args.fonts, os.path.join(host_dir, "fonts"))
        host = subprocess.run([args.pixmora, "--headless", "--card", files["VBEDUMP.BIN"], "--dir", host_dir],
                              capture_output=True, timeout=120)
        photo = os.path.join(host_dir, "SCHIRM.BMP")
        if host.returncode != 0 or not os.path.exists(photo):
            problems.append(f"the host's run on VBEDUMP.BIN ended with status {host.returncode}")
        elif open(files["SCHIRM.BMP"], "rb").read() != open(photo, "rb").read():
            problems.append(f"SCHIRM.BMP differs from the host's photo on VBEDUMP.BIN ({photo})")

    if len(files) == len(names):
        problems += check_closing_text(run.debug, files)
    if "VBETEST.TXT" in files and "VBEDUMP.BIN" in files:
        problems += check_mode_test(args, files)
    if "EDID.BIN" in files and "VBEINFO.TXT" in files:
        report = open(files["VBEINFO.TXT"], "rb").read()
        if len(open(files["EDID.BIN"], "rb").read()) != 128 or b"\r\nManufacturer     RHT\r\n" not in report:
            problems.append("EDID.BIN is not a 128-byte block, or the report does not decode QEMU's EDID")

    for problem in problems:
        print("FAIL:", problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
