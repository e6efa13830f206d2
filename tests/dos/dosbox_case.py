#!/usr/bin/env python3
"""Runs PIXMORA.COM in DOSBox (on a virtual display at most) for one named case and checks how it ended."""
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

BMP_SIZE_640x480x8 = 54 + 1024 + 640 * 480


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


def check_photo(work):
    """G and the automatic run leave the photo of the mode list behind."""
    path = find_file(work, "SCHIRM.BMP")
    if path is None:
        return "no SCHIRM.BMP written"
    data = open(path, "rb").read()
    if data[:2] != b"BM" or len(data) != BMP_SIZE_640x480x8:
        return f"SCHIRM.BMP: {len(data)} bytes starting {data[:2]!r}, expected a {BMP_SIZE_640x480x8}-byte BMP"
    # Palette entry 254 is the program's white; the mode set's default has black there.
    white = data[54 + 4 * 254:54 + 4 * 255]
    if white != b"\xff\xff\xff\x00":
        return f"SCHIRM.BMP: palette entry 254 is {white.hex()}, expected ffffff00 (DAC read-back)"
    return None


def check_run_report(work):
    """The report build's REPORT.TXT: stack never touched, and the mouse handler's work."""
    path = find_file(work, "REPORT.TXT")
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

# Every screen once, typed ahead (the BIOS buffer holds 15 keys): an arrow key
# the menu ignores, then S, F, G with its photo, A with both pages, and Esc.
EVERY_SCREEN = ["Down", "s", "Escape", "f", "Escape", "g", "space", "space",
                "a", "space", "space", "Escape"]

CASES = {
    #                machine    fonts status output (regular expression)                  min. seconds
    "auto_run": Case("svga_s3", True, 0, r"", 85, [check_photo]),
    "no_vesa": Case("vgaonly", True, 1, r"VESA not supported\r\n", 14),
    "no_fonts": Case("svga_s3", False, 3, r"Pfad nicht gefunden: fonts\\\w+\.fnt\r\n", 0),
    "every_screen_by_key": Case("svga_s3", True, 0, r"", 0, [check_photo, check_run_report],
                                keys=EVERY_SCREEN, max_seconds=60),
    # VBE 1.2: a 256-byte controller block of its time and fewer modes.
    "vbe12_photo_by_key": Case("vesa_oldvbe", True, 0, r"", 0, [check_photo],
                               keys=["g", "space", "space", "Escape"], max_seconds=60),
}

# Longest run allowed before DOSBox is killed: the automatic run takes about 95 s.
DOSBOX_LIMIT_SECONDS = 240

# The status comes back through "if errorlevel N" (N or higher), highest last.
RUN_BAT = "\r\n".join(
    ["@echo off", "PIXMORA > OUT.TXT", "set S=0"]
    + [f"if errorlevel {n} set S={n}" for n in range(1, 256)]
    + ["echo %S% >STATUS.TXT", ""]
)


def find_file(work, name):
    for entry in os.listdir(work):
        if entry.upper() == name:
            return os.path.join(work, entry)
    return None


def dosbox_conf(machine, drive):
    return f"""[sdl]
output=surface
[dosbox]
machine={machine}
[cpu]
core=normal
cycles=max
[mixer]
nosound=true
[autoexec]
mount c "{drive}"
c:
call RUN.BAT
exit
"""


def prepare(case, work, com, fonts):
    shutil.rmtree(work, ignore_errors=True)
    drive = os.path.join(work, "c")
    os.makedirs(drive)
    shutil.copy(com, os.path.join(drive, "PIXMORA.COM"))
    if case.with_fonts:
        # Until the converted fonts exist, an empty folder still is a fonts folder.
        if os.path.isdir(fonts):
            shutil.copytree(fonts, os.path.join(drive, "fonts"))
        else:
            os.makedirs(os.path.join(drive, "fonts"))
    with open(os.path.join(drive, "RUN.BAT"), "w", newline="") as f:
        f.write(RUN_BAT)
    with open(os.path.join(work, "run.conf"), "w") as f:
        f.write(dosbox_conf(case.machine, drive))
    return drive


def start_x_server(log):
    """An X server of this case's own, on the first free display."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24"],
                              pass_fds=[write_end], stdout=log, stderr=subprocess.STDOUT,
                              start_new_session=True)
    os.close(write_end)
    with os.fdopen(read_end) as f:
        display = f.readline().strip()
    return server, f":{display}"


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
    os.killpg(proc.pid, signal.SIGKILL)
    proc.wait()


def run_dosbox(case, work, drive):
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=work)
    with open(os.path.join(work, "dosbox.log"), "w") as log:
        server = None
        if case.keys:
            server, env["DISPLAY"] = start_x_server(log)
            del env["SDL_VIDEODRIVER"]
        proc = subprocess.Popen(
            ["dosbox", "-conf", os.path.join(work, "run.conf"), "-noconsole"],
            cwd=work, env=env, stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
            start_new_session=True)
        start = time.monotonic()
        stopped = threading.Event()
        pointer = None
        try:
            if case.keys:
                window = wait_for_graphics(env)
                pointer = threading.Thread(target=keep_pointer_moving, args=(env, stopped))
                pointer.start()
                subprocess.run(["xdotool", "key", "--window", window, "--delay", "100"] + case.keys,
                               env=env, check=True, timeout=30)
            proc.wait(timeout=DOSBOX_LIMIT_SECONDS)
            return time.monotonic() - start
        except subprocess.TimeoutExpired:
            return None
        finally:
            stopped.set()
            if pointer:
                pointer.join()
            if proc.poll() is None:
                stop(proc)
            if server:
                stop(server)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--com", required=True, help="the PIXMORA.COM to run")
    parser.add_argument("--fonts", required=True, help="the fonts folder copied next to it")
    parser.add_argument("--work", required=True, help="a directory of this case's own")
    args = parser.parse_args()
    case = CASES[args.case]

    drive = prepare(case, args.work, args.com, args.fonts)
    seconds = run_dosbox(case, args.work, drive)
    if seconds is None:
        print(f"DOSBox or a key still pending after the time limit: killed (see {args.work})")
        return 1

    problems = []
    status_file = find_file(drive, "STATUS.TXT")
    if status_file is None:
        problems.append("RUN.BAT did not finish (no STATUS.TXT)")
    else:
        status = int(open(status_file).read())
        if status != case.status:
            problems.append(f"exit status {status}, expected {case.status}")
    out_file = find_file(drive, "OUT.TXT")
    output = open(out_file, "rb").read().decode("cp437") if out_file else ""
    if not re.fullmatch(case.output, output):
        problems.append(f"output {output!r} does not match {case.output!r}")
    if seconds < case.min_seconds:
        problems.append(f"ended after {seconds:.1f} s, the program's waits take at least {case.min_seconds} s")
    if case.max_seconds and seconds > case.max_seconds:
        problems.append(f"ended after {seconds:.1f} s: the typed keys were not read")
    problems += [p for p in (check(drive) for check in case.checks) if p]

    print(f"{args.case}: {case.machine}, ended after {seconds:.1f} s")
    for p in problems:
        print(f"FAIL: {p}")
    if problems:
        print(f"files kept in {args.work}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
