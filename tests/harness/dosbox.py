"""DOSBox as a machine for the driver: PIXMORA.COM (after VBEDUMP.COM where a case asks) from a
batch file on a mounted folder, headless with SDL's dummy driver, or on an X server of its own
when keys are typed; its screenshots are its own (Ctrl+F5)."""
import os
import shutil
import subprocess
import threading
import time
from dataclasses import dataclass

from harness import driver, x_server
from harness.pictures import read_png

TESTS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CARDS = os.path.join(TESTS, "dos", "cards")


@dataclass
class Dosbox:
    machine: str  # DOSBox's machine setting
    card: str  # the built-in card made from its capture (VBEDUMP.BIN in tests/dos/cards)


MACHINES = {
    "svga_s3": Dosbox("svga_s3", "dosbox-s3"),
    "vesa_nolfb": Dosbox("vesa_nolfb", "dosbox-nolfb"),
    "vesa_oldvbe": Dosbox("vesa_oldvbe", "dosbox-oldvbe"),
    "vgaonly": Dosbox("vgaonly", "novbe"),
}

# xdotool's names of the key script's tokens.
KEYS = {"Space": "space", "Esc": "Escape"}
# The files RUN.BAT writes itself: each program's output and status.
BATCH_FILES = {"VBEDUMP.COM": ("VBEOUT.TXT", "VBESTAT.TXT"), "PIXMORA.COM": ("OUT.TXT", "STATUS.TXT")}


def run_lines(program, options, output, status):
    """The status comes back through "if errorlevel N" (N or higher), highest last."""
    return ([" ".join(filter(None, [program, options])) + f" > {output}", "set S=0"]
            + [f"if errorlevel {n} set S={n}" for n in range(1, 256)] + [f"echo %S% >{status}"])


def run_bat(case):
    lines = ["@echo off"]
    if case.vbedump:
        lines += run_lines("VBEDUMP", case.vbedump_options, *BATCH_FILES["VBEDUMP.COM"])
    if case.pixmora:
        lines += run_lines("PIXMORA", "", *BATCH_FILES["PIXMORA.COM"])
    return "\r\n".join(lines + [""])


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


def find_file(folder, name):
    for entry in os.listdir(folder):
        if entry.upper() == name:
            return os.path.join(folder, entry)
    return None


class DosboxRun:
    """One DOSBox session on a C: drive of the case's own."""

    def __init__(self, case, work, com, vbedump, fonts):
        self.case, self.work = case, work
        self.config = MACHINES[case.machine]
        self.card = self.config.card
        self.committed = os.path.join(CARDS, f"dosbox_{case.machine}.bin")
        self.remade_by = "VBEDUMP.COM in DOSBox (tests/dos/cards/README.md)"
        self.committed_verdicts = os.path.join(TESTS, "dos", "mode-tests", f"{case.machine}.txt")
        self.typed = bool(case.keys or case.steps)
        shutil.rmtree(work, ignore_errors=True)
        self.drive = os.path.join(work, "c")
        self.captures = os.path.join(work, "captures")
        os.makedirs(self.drive)
        os.makedirs(self.captures)
        shutil.copy(com, os.path.join(self.drive, "PIXMORA.COM"))
        if case.vbedump:
            shutil.copy(vbedump, os.path.join(self.drive, "VBEDUMP.COM"))
        if case.with_fonts:
            # Until the converted fonts exist, an empty folder still is a fonts folder.
            if os.path.isdir(fonts):
                driver.copy_fonts(case, fonts, os.path.join(self.drive, "fonts"))
            else:
                os.makedirs(os.path.join(self.drive, "fonts"))
        if case.old_photo is not None:
            with open(os.path.join(self.drive, "SCHIRM.BMP"), "wb") as f:
                f.write(case.old_photo)
        with open(os.path.join(self.drive, "RUN.BAT"), "w", newline="") as f:
            f.write(run_bat(case))
        with open(os.path.join(work, "run.conf"), "w") as f:
            f.write(dosbox_conf(self.config.machine, case.cycles, self.drive, self.captures))
        self.server = self.proc = self.pointer = self.window = None
        self.stopped = threading.Event()

    def start(self):
        self.env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=self.work)
        self.log = open(os.path.join(self.work, "dosbox.log"), "w")
        if self.typed:
            self.server, self.env["DISPLAY"] = x_server.start(self.log)
            self.log.write(f"Xvfb on {self.env['DISPLAY']}\n")
            self.log.flush()
            del self.env["SDL_VIDEODRIVER"]
        self.proc = subprocess.Popen(
            ["dosbox", "-conf", os.path.join(self.work, "run.conf"), "-noconsole"],
            cwd=self.work, env=self.env, stdout=self.log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
            start_new_session=True)

    def xdotool(self, *words, check=True):
        return subprocess.run(["xdotool", *words], env=self.env, check=check, capture_output=True, text=True,
                              timeout=30).stdout

    def ready(self, deadline):
        """With keys to type: the DOSBox window once the program has set its 640 x 480 mode in it,
        focused, with the pointer taken and kept moving."""
        if not self.typed:
            return
        limit = time.monotonic() + 30
        self.window = self.find_window(limit)
        # DOSBox sizes its window to the mode: 720 x 400 in text mode.
        while "640x480" not in self.xdotool("getwindowgeometry", self.window, check=False):
            if time.monotonic() > limit:
                raise subprocess.TimeoutExpired("PIXMORA", 30)
            time.sleep(0.1)
        self.xdotool("windowfocus", "--sync", self.window)
        # A click makes DOSBox take the pointer; from then on every move reaches the mouse
        # driver as motion, however far it goes.
        self.xdotool("mousemove", "--window", self.window, "--sync", "320", "240", "click", "1")
        self.pointer = threading.Thread(target=self.keep_pointer_moving)
        self.pointer.start()

    def find_window(self, limit):
        """DOSBox's top window. SDL makes its inner window anew at each mode set; a search that
        meets one just gone fails with BadWindow, and is asked again."""
        while True:
            found = self.xdotool("search", "--class", "dosbox", check=False).split()
            if found:
                return found[0]
            if time.monotonic() > limit:
                raise subprocess.TimeoutExpired("xdotool search --class dosbox", 30)
            time.sleep(0.1)

    def keep_pointer_moving(self):
        while not self.stopped.wait(0.1):
            self.xdotool("mousemove_relative", "--", "30", "30", check=False)

    def send_keys(self, *words):
        # A key that ends the program can end DOSBox before its release is sent, and the release
        # then meets a window that is gone (BadWindow): only while DOSBox runs is that a fault.
        done = subprocess.run(["xdotool", "key", "--window", self.window, *words], env=self.env,
                              capture_output=True, text=True, timeout=30)
        if done.returncode != 0:
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                raise subprocess.CalledProcessError(done.returncode, done.args, done.stdout, done.stderr) from None

    def type_ahead(self, keys):
        self.send_keys("--delay", "100", *keys)

    def press(self, token):
        self.send_keys(KEYS.get(token, token.lower()))

    def screen(self):
        """DOSBox's own screenshot once its file is complete, and its name; asked for twice."""
        for _ in range(2):
            before = set(os.listdir(self.captures))
            self.xdotool("key", "--window", self.window, "ctrl+F5")
            limit = time.monotonic() + 5
            while time.monotonic() < limit:
                for name in sorted(set(os.listdir(self.captures)) - before):
                    try:
                        return read_png(os.path.join(self.captures, name)), name
                    except Exception:  # still being written
                        pass
                time.sleep(0.1)
        return None, "DOSBox wrote no screenshot"

    def wait(self, deadline):
        try:
            self.proc.wait(timeout=max(1, deadline - time.monotonic()))
            return True
        except subprocess.TimeoutExpired:
            return False

    def stop(self):
        self.stopped.set()
        if self.pointer:
            self.pointer.join()
        if self.proc:
            driver.stop_group(self.proc)
        if self.server:
            x_server.stop(self.server)
        self.log.close()

    def take(self, name):
        return find_file(self.drive, name)

    def names(self):
        """The names on the drive, in capitals."""
        return {entry.upper() for entry in os.listdir(self.drive)}

    def ended(self, program):
        """(status, output) of a program as RUN.BAT kept them; status None when it did not get there."""
        output_name, status_name = BATCH_FILES[program]
        status_file, output_file = find_file(self.drive, status_name), find_file(self.drive, output_name)
        status = int(open(status_file).read()) if status_file else None
        return status, open(output_file, "rb").read().decode("cp437") if output_file else ""

    def ending_problems(self):
        return []

    def summary(self):
        return f"DOSBox machine={self.config.machine}, cycles {self.case.cycles}"
