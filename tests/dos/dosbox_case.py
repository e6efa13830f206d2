#!/usr/bin/env python3
"""Runs PIXMORA.COM (after VBEDUMP.COM where a case asks) in DOSBox, on a virtual display at most, for one
named case; checks how it ended and compares its photo, report and screens with the host program's."""
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import threading
import time
from dataclasses import dataclass, field

import x_server
from png_pixels import differences, read_png
from mode_test_lines import capture_verdicts, verdicts
from report_check import capture_and_report_problems

BMP_SIZE_640x480x8 = 54 + 1024 + 640 * 480
WIDE_FONT = b"\xff\xff\x10\x00" + b"\xff" * 4096


@dataclass
class VbeDump:
    """VBEDUMP.COM, run before PIXMORA.COM in the same session: its status and summary line."""
    status: int
    output: str  # a regular expression the whole of VBEOUT.TXT must match
    options: str = ""  # its command line


@dataclass
class Case:
    machine: str
    with_fonts: bool
    status: int
    output: str  # a regular expression the whole of OUT.TXT must match
    min_seconds: float  # the program's own waits make the run at least this long
    checks: list = field(default_factory=list)
    # Keys typed into the DOSBox window (xdotool names) once the program shows
    # its graphics, while the pointer keeps moving right and down; such a case
    # runs on its own X server instead of SDL's dummy driver.
    keys: list = field(default_factory=list)
    max_seconds: float = 0  # when the keys end the run early, it must be over by then
    vbedump: VbeDump = None
    # Keys typed one at a time as (key script token, xdotool name): before
    # each, DOSBox's screenshot must show what the host's shot of the same
    # point of the same key sequence shows.
    steps: list = field(default_factory=list)
    # Font files replaced by these contents, by name ("*" for all others), on
    # DOS and for the host alike.
    font_bytes: dict = None
    # A SCHIRM.BMP already on the drive, which the photo replaces.
    old_photo: bytes = None
    pixmora: bool = True  # False: only VBEDUMP.COM runs
    cycles: str = "max"  # DOSBox's cycles setting


@dataclass
class Run:
    """What a check may look at: the case, the DOS drive after the run, the host program."""
    case: Case
    work: str
    drive: str
    pixmora: str
    fonts: str


def check_photo(run):
    """G and the automatic run leave the photo of the mode list behind."""
    path = find_file(run.drive, "SCHIRM.BMP")
    if path is None:
        return "no SCHIRM.BMP written"
    data = open(path, "rb").read()
    if data[:2] != b"BM" or len(data) != BMP_SIZE_640x480x8:
        return f"SCHIRM.BMP: {len(data)} bytes starting {data[:2]!r}, expected a {BMP_SIZE_640x480x8}-byte BMP"
    # Palette entry 254 is the program's white; the mode set's default has black there.
    white = data[54 + 4 * 254:54 + 4 * 255]
    if white != b"\xff\xff\xff\x00":
        return f"SCHIRM.BMP: palette entry 254 is {white.hex()}, expected ffffff00 (DAC read-back)"
    if find_file(run.drive, "SCHIRM.$$$"):
        return "SCHIRM.$$$ left behind: the photo was not put in place"
    return None


def check_run_report(run):
    """The report build's REPORT.TXT: stack never touched, and the mouse handler's work."""
    path = find_file(run.drive, "REPORT.TXT")
    if path is None:
        return "no REPORT.TXT written"
    report = open(path).read()
    print(report.strip())
    free = re.search(r"free stack (\d+)", report)
    if not free or int(free[1]) < MIN_FREE_STACK:
        return f"less than {MIN_FREE_STACK} bytes of the stack were never used"
    events = re.search(r"mouse events (\d+)", report)
    if not events or int(events[1]) == 0:
        return "the mouse handler was never called while the pointer moved"
    # Pushed right and down all the time, the cursor ends at the far corner of
    # the range the mode set gives the driver: column 640, row 480, no button.
    if not re.search(r"mouse at 640 480 0\r?$", report, re.M):
        return "the mouse handler did not store column, row and buttons as the driver gave them"
    return None


MIN_FREE_STACK = 4096
CARDS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "cards")
# The captures of each machine, committed and built into the host program.
CAPTURE_NAMES = {"svga_s3": "dosbox-s3", "vesa_nolfb": "dosbox-nolfb", "vesa_oldvbe": "dosbox-oldvbe"}


def host_dir(run, name):
    """A DOS directory for the host program with the fonts the DOS run had."""
    path = os.path.join(run.work, name)
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    if run.case.with_fonts and os.path.isdir(run.fonts):
        copy_fonts(run.case, run.fonts, os.path.join(path, "fonts"))
    return path


def copy_fonts(case, fonts, target):
    shutil.copytree(fonts, target)
    if case.font_bytes is not None:
        for name in os.listdir(target):
            if name.lower().endswith(".fnt"):
                with open(os.path.join(target, name), "wb") as f:
                    f.write(case.font_bytes.get(name, case.font_bytes["*"]))


def host_card(run):
    """The capture VBEDUMP.COM wrote in this run, else the committed one of the machine."""
    return find_file(run.drive, "VBEDUMP.BIN") or CAPTURE_NAMES[run.case.machine]


def check_photo_as_host(run):
    """The headless host's automatic run on the same card and fonts writes the same photo, byte for byte."""
    directory = host_dir(run, "host")
    card = host_card(run)
    done = subprocess.run([run.pixmora, "--headless", "--card", card, "--dir", directory],
                          capture_output=True, timeout=120)
    if done.returncode != 0:
        return f"host run on {card} ended with status {done.returncode}: {done.stderr.decode(errors='replace')}"
    dos, host = find_file(run.drive, "SCHIRM.BMP"), os.path.join(directory, "SCHIRM.BMP")
    if dos is None or not os.path.exists(host):
        return "no SCHIRM.BMP to compare"
    if open(dos, "rb").read() != open(host, "rb").read():
        return f"SCHIRM.BMP differs from the host's photo on {card} ({host})"
    return None


def check_capture_and_report(run):
    """VBEDUMP.COM still captures the committed card, and its VBEINFO.TXT is the host's report of its VBEDUMP.BIN."""
    problems = capture_and_report_problems(run.pixmora, find_file(run.drive, "VBEDUMP.BIN"),
                                           find_file(run.drive, "VBEINFO.TXT"),
                                           os.path.join(CARDS, f"dosbox_{run.case.machine}.bin"), run.work)
    return "; ".join(problems) or None


def check_mode_test(run):
    """VBEDUMP /TEST /EDID: every mode passes with the host's verdicts for the committed capture; the capture is
    the committed one with the trailing block, and VBEINFO.TXT is the host's report of it, verdicts included."""
    test, capture, report = (find_file(run.drive, n) for n in ("VBETEST.TXT", "VBEDUMP.BIN", "VBEINFO.TXT"))
    if not (test and capture and report):
        return "VBEDUMP /TEST left no VBETEST.TXT, VBEDUMP.BIN or VBEINFO.TXT"
    text = open(test, "rb").read().decode("cp437")
    print(text.replace("\r\n", "\n"), end="")
    problems = []
    name = CAPTURE_NAMES[run.case.machine]
    host = subprocess.run([run.pixmora, "--test-modes", "--card", name], capture_output=True, timeout=60)
    if host.returncode != 0 or capture_verdicts(host.stdout.decode("cp437")) != capture_verdicts(text):
        with open(os.path.join(run.work, "host-VBETEST.TXT"), "wb") as f:
            f.write(host.stdout)
        problems.append(f"VBETEST.TXT's verdicts differ from pixmora --test-modes --card {name} (host-VBETEST.TXT)")
    committed = os.path.join(os.path.dirname(os.path.abspath(__file__)), "mode-tests", f"{run.case.machine}.txt")
    if verdicts(text) != open(committed, encoding="cp437").read():
        problems.append(f"VBETEST.TXT's verdicts differ from the committed {committed}")
    if not re.search(r"modes: \d+ passed, 0 failed, 0 skipped\r\n", text) or "Warnings\r\n  none\r\n" not in text:
        problems.append("not every mode passed")
    committed = open(os.path.join(CARDS, f"dosbox_{run.case.machine}.bin"), "rb").read()
    bin_ = open(capture, "rb").read()
    if not bin_.startswith(committed) or bin_[len(committed):len(committed) + 10] != b"\xff\xffVBETAIL\0":
        problems.append("VBEDUMP.BIN is not the committed capture followed by the trailing block")
    shown = subprocess.run([run.pixmora, "--report", "--card", capture], capture_output=True, timeout=60)
    if shown.returncode != 0 or shown.stdout != open(report, "rb").read():
        problems.append("VBEINFO.TXT differs from pixmora --report of VBEDUMP.BIN")
    elif b"\r\nMode test (VBEDUMP /TEST)\r\n" not in shown.stdout:
        problems.append("the report of VBEDUMP.BIN shows no verdicts")
    return "; ".join(problems) or None


def check_no_vbedump_files(run):
    """Without VBE, VBEDUMP.COM writes no files."""
    left = [name for name in ("VBEDUMP.BIN", "VBEINFO.TXT") if find_file(run.drive, name)]
    return f"VBEDUMP.COM wrote {', '.join(left)} without VBE" if left else None


def check_nothing_created(run):
    """A fatal end before any photo leaves no file behind but the batch file's own."""
    extra = sorted(set(e.upper() for e in os.listdir(run.drive)) - {"PIXMORA.COM", "RUN.BAT", "OUT.TXT", "STATUS.TXT"})
    return f"files left behind: {', '.join(extra)}" if extra else None


# Every screen once, typed ahead (the BIOS buffer holds 15 keys): an arrow key
# the menu ignores, then S, F, G with its photo, A with both pages, and Esc.
EVERY_SCREEN = ["Down", "s", "Escape", "f", "Escape", "g", "space", "space",
                "a", "space", "space", "Escape"]

# One key at a time, each after the screen showed what the host shows there:
# G with the mode list and its photo, F, S, A with both pages, Z, and Esc.
SCREEN_STEPS = [("G", "g"), ("Space", "space"), ("Space", "space"), ("F", "f"), ("Space", "space"),
                ("S", "s"), ("Space", "space"), ("A", "a"), ("Space", "space"), ("Space", "space"),
                ("Z", "z"), ("Esc", "Escape")]
AUTO_RUN_CHECKS = [check_photo, check_capture_and_report, check_photo_as_host]


def found(version, modes):
    return VbeDump(0, re.escape(f"VBE {version}, 2048 KB, {modes} modes, 640x480x8: 101h\r\n"))


CASES = {
    # The automatic run on each card ends by itself with status 0; its photo
    # is the host's on the capture VBEDUMP.COM made just before, whose report
    # is the host's report of it.
    #                         machine      fonts status output (regular expression)      min. seconds
    "auto_run_svga_s3": Case("svga_s3", True, 0, r"", 85, AUTO_RUN_CHECKS, vbedump=found("2.0", 42)),
    "auto_run_vesa_nolfb": Case("vesa_nolfb", True, 0, r"", 85, AUTO_RUN_CHECKS, vbedump=found("2.0", 42)),
    # VBE 1.2: a 256-byte controller block of its time and fewer modes.
    "auto_run_vesa_oldvbe": Case("vesa_oldvbe", True, 0, r"", 85, AUTO_RUN_CHECKS, vbedump=found("1.2", 19)),
    # No VBE: both programs say so; PIXMORA.COM ends after its 15 s wait.
    "no_vesa": Case("vgaonly", True, 1, r"VESA not supported\r\n", 14, [check_no_vbedump_files],
                    vbedump=VbeDump(1, r"VESA not supported\r\n")),
    # No fonts folder: the German fatal line, status 3, nothing written.
    "no_fonts": Case("svga_s3", False, 3, r"Pfad nicht gefunden: fonts\\\w+\.fnt\r\n", 0, [check_nothing_created]),
    # Cells of 65535 x 16 with every bit set (each glyph covers the whole
    # width) in the fonts of the menu's text and title, of 65535 x 65535 (four
    # bytes) in all others: the automatic run still takes its normal time. An
    # old photo is replaced (DOS functions 41h and 56h).
    "huge_font_cells": Case("svga_s3", True, 0, r"", 85, [check_photo, check_photo_as_host], max_seconds=150,
                            font_bytes={"HylasMK.fnt": WIDE_FONT, "Square.fnt": WIDE_FONT, "*": b"\xff" * 4},
                            old_photo=b"an old photo"),
    # Every screen by key equals the host's shot of the same key sequence; the
    # report build also shows the stack's room and the mouse handler's work.
    "every_screen_by_key": Case("svga_s3", True, 0, r"", 0, [check_photo, check_run_report, check_photo_as_host],
                                steps=SCREEN_STEPS, max_seconds=120),
    # Keys typed ahead on the VBE 1.2 card: the photo, as the host takes it.
    "vbe12_photo_by_key": Case("vesa_oldvbe", True, 0, r"", 0, [check_photo, check_photo_as_host],
                               keys=["g", "space", "space", "Escape"], max_seconds=60),
    # Keys of the enhanced keyboard end each pause as on the host: if one were
    # lost, Esc would end the last pause instead and the automatic run follow.
    # (DOSBox's old functions pass F11 and F12 but drop Ctrl+Up and Ctrl+Down.)
    "enhanced_keys_mode_list": Case("svga_s3", True, 0, r"", 0, [check_photo],
                                    keys=["g", "F11", "ctrl+Up", "Escape"], max_seconds=40),
    "enhanced_keys_about": Case("svga_s3", True, 0, r"", 0, keys=["a", "F12", "ctrl+Down", "Escape"],
                                max_seconds=40),
    # VBEDUMP /TEST /EDID alone: every mode set, checked, timed and shown for its
    # second; DOSBox has no DDC. Fixed cycles keep the figures in emulated time.
    "mode_test_svga_s3": Case("svga_s3", False, 0, r"", 42, [check_mode_test], pixmora=False,
                              cycles="fixed 20000", vbedump=VbeDump(0, re.escape(
                                  "Mode test: 42 passed, 0 failed, 0 skipped\r\nEDID: no DDC\r\n"
                                  "VBE 2.0, 2048 KB, 42 modes, 640x480x8: 101h\r\n"), "/TEST /EDID")),
    "mode_test_vesa_nolfb": Case("vesa_nolfb", False, 0, r"", 42, [check_mode_test], pixmora=False,
                                 cycles="fixed 20000", vbedump=VbeDump(0, re.escape(
                                     "Mode test: 42 passed, 0 failed, 0 skipped\r\n"
                                     "VBE 2.0, 2048 KB, 42 modes, 640x480x8: 101h\r\n"), "/TEST")),
    "mode_test_vesa_oldvbe": Case("vesa_oldvbe", False, 0, r"", 19, [check_mode_test], pixmora=False,
                                  cycles="fixed 20000", vbedump=VbeDump(0, re.escape(
                                      "Mode test: 19 passed, 0 failed, 0 skipped\r\n"
                                      "VBE 1.2, 2048 KB, 19 modes, 640x480x8: 101h\r\n"), "/test")),
}

# Longest run allowed before DOSBox is killed: the automatic run takes about 95 s.
DOSBOX_LIMIT_SECONDS = 240

def run_lines(program, output, status):
    """The status comes back through "if errorlevel N" (N or higher), highest last."""
    return ([f"{program} > {output}", "set S=0"] + [f"if errorlevel {n} set S={n}" for n in range(1, 256)]
            + [f"echo %S% >{status}"])


def run_bat(case):
    lines = ["@echo off"]
    if case.vbedump:
        lines += run_lines(" ".join(filter(None, ["VBEDUMP", case.vbedump.options])), "VBEOUT.TXT", "VBESTAT.TXT")
    if case.pixmora:
        lines += run_lines("PIXMORA", "OUT.TXT", "STATUS.TXT")
    return "\r\n".join(lines + [""])


def find_file(work, name):
    for entry in os.listdir(work):
        if entry.upper() == name:
            return os.path.join(work, entry)
    return None


def dosbox_conf(machine, cycles, drive, captures):
    return f"""[sdl]
output=surface
[dosbox]
machine={machine}
captures={captures}
[cpu]
core=normal
cycles={cycles}
[mixer]
nosound=true
[autoexec]
mount c "{drive}"
c:
call RUN.BAT
exit
"""


def prepare(case, work, com, vbedump, fonts):
    shutil.rmtree(work, ignore_errors=True)
    drive = os.path.join(work, "c")
    os.makedirs(drive)
    os.makedirs(os.path.join(work, "captures"))
    shutil.copy(com, os.path.join(drive, "PIXMORA.COM"))
    if case.vbedump:
        shutil.copy(vbedump, os.path.join(drive, "VBEDUMP.COM"))
    if case.with_fonts:
        # Until the converted fonts exist, an empty folder still is a fonts folder.
        if os.path.isdir(fonts):
            copy_fonts(case, fonts, os.path.join(drive, "fonts"))
        else:
            os.makedirs(os.path.join(drive, "fonts"))
    if case.old_photo is not None:
        with open(os.path.join(drive, "SCHIRM.BMP"), "wb") as f:
            f.write(case.old_photo)
    with open(os.path.join(drive, "RUN.BAT"), "w", newline="") as f:
        f.write(run_bat(case))
    with open(os.path.join(work, "run.conf"), "w") as f:
        f.write(dosbox_conf(case.machine, case.cycles, drive, os.path.join(work, "captures")))
    return drive


def wait_for_graphics(env):
    """The DOSBox window, once the program has set its 640 x 480 mode in it."""
    window = subprocess.run(["xdotool", "search", "--sync", "--class", "dosbox"], env=env,
                            check=True, capture_output=True, text=True, timeout=30).stdout.split()[0]
    # DOSBox sizes its window to the mode: 720 x 400 in text mode.
    deadline = time.monotonic() + 30
    while "640x480" not in subprocess.run(["xdotool", "getwindowgeometry", window], env=env,
                                          capture_output=True, text=True, timeout=30).stdout:
        if time.monotonic() > deadline:
            raise subprocess.TimeoutExpired("PIXMORA", 30)
        time.sleep(0.1)
    subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, check=True, timeout=30)
    # A click makes DOSBox take the pointer; from then on every move reaches
    # the mouse driver as motion, however far it goes.
    subprocess.run(["xdotool", "mousemove", "--window", window, "--sync", "320", "240", "click", "1"],
                   env=env, check=True, timeout=30)
    return window


def keep_pointer_moving(env, stopped):
    while not stopped.wait(0.1):
        subprocess.run(["xdotool", "mousemove_relative", "--", "30", "30"], env=env, timeout=30)


def stop(proc):
    """DOSBox and what it started: asked first, then killed."""
    os.killpg(proc.pid, signal.SIGTERM)
    try:
        proc.wait(timeout=5)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()


def host_shots(case, work, pixmora, fonts):
    """The host's headless shots of the steps' key sequence, a second apart: shot i shows the screen
    at the wait that key i ends."""
    directory = os.path.join(work, "host-keys")
    os.makedirs(directory)
    if os.path.isdir(fonts):
        shutil.copytree(fonts, os.path.join(directory, "fonts"))
    shots = os.path.join(work, "host-shots")
    script = ",1s,".join(token for token, _ in case.steps)
    subprocess.run([pixmora, "--headless", "--card", CAPTURE_NAMES[case.machine], "--dir", directory,
                    "--shots", shots, "--keys", script], check=True, capture_output=True, timeout=120)
    return [read_png(os.path.join(shots, "%03d.png" % (i + 1))) for i in range(len(case.steps))]


def take_screenshot(env, window, captures):
    """DOSBox's own screenshot (Ctrl+F5) once its file is complete; asked for twice before giving up."""
    for _ in range(2):
        before = set(os.listdir(captures))
        subprocess.run(["xdotool", "key", "--window", window, "ctrl+F5"], env=env, check=True, timeout=30)
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            for name in sorted(set(os.listdir(captures)) - before):
                try:
                    return read_png(os.path.join(captures, name)), name
                except Exception:  # still being written
                    pass
            time.sleep(0.1)
    return None, None


def wait_for_screen(env, window, captures, expected, seconds=12):
    """None once DOSBox shows the expected screen; what still differed after the time given."""
    deadline = time.monotonic() + seconds
    problem = "DOSBox wrote no screenshot"
    while time.monotonic() < deadline:
        shot, name = take_screenshot(env, window, captures)
        if shot is None:
            continue
        difference = differences(shot, expected)
        if difference is None:
            return None
        problem = f"{name}: {difference}"
        time.sleep(0.3)
    return problem


def type_steps(case, env, window, work, expected):
    captures = os.path.join(work, "captures")
    for i, (token, key) in enumerate(case.steps):
        problem = wait_for_screen(env, window, captures, expected[i])
        if problem:
            return f"before key {i + 1} ({token}) the screen is not the host's shot {i + 1:03d}.png: {problem}"
        subprocess.run(["xdotool", "key", "--window", window, key], env=env, check=True, timeout=30)
    return None


def run_dosbox(case, work, drive, expected):
    """Seconds DOSBox ran (None when it had to be killed) and a problem met while typing steps."""
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=work)
    with open(os.path.join(work, "dosbox.log"), "w") as log:
        server = None
        if case.keys or case.steps:
            server, env["DISPLAY"] = x_server.start(log)
            log.write(f"Xvfb on {env['DISPLAY']}\n")
            log.flush()
            del env["SDL_VIDEODRIVER"]
        proc = subprocess.Popen(
            ["dosbox", "-conf", os.path.join(work, "run.conf"), "-noconsole"],
            cwd=work, env=env, stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
            start_new_session=True)
        start = time.monotonic()
        stopped = threading.Event()
        pointer = None
        try:
            if case.keys or case.steps:
                window = wait_for_graphics(env)
                pointer = threading.Thread(target=keep_pointer_moving, args=(env, stopped))
                pointer.start()
            if case.keys:
                subprocess.run(["xdotool", "key", "--window", window, "--delay", "100"] + case.keys,
                               env=env, check=True, timeout=30)
            if case.steps:
                problem = type_steps(case, env, window, work, expected)
                if problem:
                    return time.monotonic() - start, problem
            proc.wait(timeout=DOSBOX_LIMIT_SECONDS)
            return time.monotonic() - start, None
        except subprocess.TimeoutExpired:
            return None, None
        finally:
            stopped.set()
            if pointer:
                pointer.join()
            if proc.poll() is None:
                stop(proc)
            if server:
                x_server.stop(server)


def ended_as(drive, status_name, output_name, status, output, program):
    """Problems with how a program ended: its status and its whole text output."""
    problems = []
    status_file = find_file(drive, status_name)
    if status_file is None:
        problems.append(f"RUN.BAT did not get past {program} (no {status_name})")
    else:
        got = int(open(status_file).read())
        if got != status:
            problems.append(f"{program}: exit status {got}, expected {status}")
    out_file = find_file(drive, output_name)
    text = open(out_file, "rb").read().decode("cp437") if out_file else ""
    if not re.fullmatch(output, text):
        problems.append(f"{program}: output {text!r} does not match {output!r}")
    return problems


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

    drive = prepare(case, args.work, args.com, args.vbedump, args.fonts)
    expected = host_shots(case, args.work, args.pixmora, args.fonts) if case.steps else []
    seconds, step_problem = run_dosbox(case, args.work, drive, expected)
    if seconds is None:
        print(f"DOSBox or a key still pending after the time limit: killed (see {args.work})")
        return 1

    problems = [step_problem] if step_problem else []
    if case.vbedump:
        problems += ended_as(drive, "VBESTAT.TXT", "VBEOUT.TXT", case.vbedump.status, case.vbedump.output, "VBEDUMP")
    if case.pixmora:
        problems += ended_as(drive, "STATUS.TXT", "OUT.TXT", case.status, case.output, "PIXMORA")
    if seconds < case.min_seconds:
        problems.append(f"ended after {seconds:.1f} s, the program's waits take at least {case.min_seconds} s")
    if case.max_seconds and seconds > case.max_seconds:
        problems.append(f"ended after {seconds:.1f} s: the typed keys were not read")
    run = Run(case, args.work, drive, args.pixmora, args.fonts)
    problems += [p for p in (check(run) for check in case.checks) if p]

    print(f"{args.case}: {case.machine}, ended after {seconds:.1f} s")
    for p in problems:
        print(f"FAIL: {p}")
    if problems:
        print(f"files kept in {args.work}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
