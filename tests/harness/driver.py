"""One case on one machine: the programs run there (DOSBox, or the boot disk in QEMU or Bochs),
keys are typed once the screen shows what the host shows, and what they leave is checked. Each
machine (harness.dosbox, harness.boot_pc) gives the same few calls; the checks (harness.checks)
read the run only through Run."""
import os
import re
import shutil
import signal
import subprocess
import time
from dataclasses import dataclass, field

from harness.pictures import differences, read_png


@dataclass
class Ends:
    """How one program must end: its status and, where given, a regular expression its whole
    output must match."""
    status: int
    output: str = None


@dataclass
class Case:
    machine: str
    proves: str = ""
    # None: the program does not run (DOSBox leaves it out; the loader must not start it).
    vbedump: Ends = None
    pixmora: Ends = None
    vbedump_options: str = ""  # VBEDUMP.COM's command line
    checks: list = field(default_factory=list)
    # Keys as key script tokens, one at a time, each once the screen shows what the host's shot
    # of the same point of the same key sequence shows.
    steps: list = field(default_factory=list)
    # DOSBox: keys typed ahead (xdotool names) once the program shows its graphics, while the
    # pointer keeps moving right and down.
    keys: list = field(default_factory=list)
    min_seconds: float = 0  # the program's own waits make the run at least this long
    max_seconds: float = 0  # when keys end the run early, it must be over by then
    with_fonts: bool = True
    # Font files replaced by these contents, by name ("*" for all others), on DOS and for the
    # host alike.
    font_bytes: dict = None
    old_photo: bytes = None  # a SCHIRM.BMP already on the drive, which the photo replaces
    report_build: bool = False  # the boot disk carries the report build of PIXMORA.COM
    readonly: bool = False  # the boot disk is write-protected
    cycles: str = "max"  # DOSBox's cycles setting
    # VBEDUMP /TEST: the Warnings its VBETEST.TXT must end with, what this BIOS really does wrong.
    mode_test_warnings: list = field(default_factory=list)


# G with the mode list and its photo, F, S, A with both pages, Z, and Esc.
SCREEN_STEPS = ["G", "Space", "Space", "F", "Space", "S", "Space", "A", "Space", "Space", "Z", "Esc"]

# The longest a machine may run before it is stopped: DOSBox's automatic run takes about 95 s.
MACHINE_LIMIT_SECONDS = 240
# The longest the screen may take to show the host's shot before the next key.
STEP_LIMIT_SECONDS = 60


@dataclass
class Run:
    """What a check may look at: the case, the machine after the run, the host program and fonts."""
    case: Case
    machine: object
    work: str
    pixmora: str
    fonts: str

    def take(self, name):
        """A file the programs left, as a path of its own; None when there is none."""
        return self.machine.take(name)

    def host_dir(self, name):
        """A DOS directory for the host program with the fonts the machine's run had."""
        path = os.path.join(self.work, name)
        shutil.rmtree(path, ignore_errors=True)
        os.makedirs(path)
        if self.case.with_fonts and os.path.isdir(self.fonts):
            copy_fonts(self.case, self.fonts, os.path.join(path, "fonts"))
        return path


def copy_fonts(case, fonts, target):
    shutil.copytree(fonts, target)
    if case.font_bytes is not None:
        for name in os.listdir(target):
            if name.lower().endswith(".fnt"):
                with open(os.path.join(target, name), "wb") as f:
                    f.write(case.font_bytes.get(name, case.font_bytes["*"]))


def host_shots(run):
    """The host's headless shots of the steps' key sequence on the machine's card, a second
    apart: shot i shows the screen at the wait that key i ends."""
    directory = run.host_dir("host-keys")
    shots = os.path.join(run.work, "host-shots")
    subprocess.run([run.pixmora, "--headless", "--card", run.machine.card, "--dir", directory,
                    "--shots", shots, "--keys", ",1s,".join(run.case.steps)],
                   check=True, capture_output=True, timeout=120)
    return [read_png(os.path.join(shots, "%03d.png" % (i + 1))) for i in range(len(run.case.steps))]


def wait_for_screen(machine, expected, deadline):
    """None once the machine shows the expected screen; what still differed at the deadline."""
    while True:
        shot, label = machine.screen()
        problem = label if shot is None else differences(shot, expected)
        if problem is None:
            return None
        if shot is not None:
            problem = f"{label}: {problem}"
        if time.monotonic() > deadline:
            return problem
        time.sleep(0.2)


def type_steps(run, expected, deadline):
    for i, token in enumerate(run.case.steps):
        problem = wait_for_screen(run.machine, expected[i], min(deadline, time.monotonic() + STEP_LIMIT_SECONDS))
        if problem:
            return f"before key {i + 1} ({token}) the screen is not the host's shot {i + 1:03d}.png: {problem}"
        run.machine.press(token)
    return None


def stop_group(proc):
    """A process and what it started: asked first, then killed."""
    if proc.poll() is not None:
        return
    os.killpg(proc.pid, signal.SIGTERM)
    try:
        proc.wait(timeout=5)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()


def drive(run, expected):
    """Seconds until the machine ended by itself (None when it had to be stopped), and a problem
    met on the way."""
    machine = run.machine
    machine.start()
    start = time.monotonic()
    deadline = start + MACHINE_LIMIT_SECONDS
    try:
        machine.ready(deadline)
        if run.case.keys:
            machine.type_ahead(run.case.keys)
        problem = type_steps(run, expected, deadline) if run.case.steps else None
        if problem:
            return None, problem
        if not machine.wait(deadline):
            return None, f"the machine did not end by itself within {MACHINE_LIMIT_SECONDS} s"
        return time.monotonic() - start, None
    except (subprocess.TimeoutExpired, subprocess.CalledProcessError, OSError) as e:
        return None, f"{type(e).__name__}: {e}"
    finally:
        machine.stop()


def ending_problems(run, program, expected):
    """How a program ended against how it must: its status and its whole output."""
    status, output = run.machine.ended(program)
    if expected is None:
        return [] if status is None else [f"{program} ran, with status {status}; it must not run here"]
    if status is None:
        return [f"{program} did not end (no status)"]
    problems = [] if status == expected.status else [f"{program}: exit status {status}, expected {expected.status}"]
    if expected.output is not None and not re.fullmatch(expected.output, output):
        problems.append(f"{program}: output {output!r} does not match {expected.output!r}")
    return problems


def run_case(name, case, machine, work, pixmora, fonts):
    """Runs one case on a prepared machine and prints what it found; True when nothing was wrong."""
    run = Run(case, machine, work, pixmora, fonts)
    expected = host_shots(run) if case.steps else []
    seconds, problem = drive(run, expected)
    problems = [problem] if problem else []
    if seconds is not None:
        problems += machine.ending_problems()
        problems += ending_problems(run, "VBEDUMP.COM", case.vbedump)
        problems += ending_problems(run, "PIXMORA.COM", case.pixmora)
        if seconds < case.min_seconds:
            problems.append(f"ended after {seconds:.1f} s, the program's waits take at least {case.min_seconds} s")
        if case.max_seconds and seconds > case.max_seconds:
            problems.append(f"ended after {seconds:.1f} s: the typed keys were not read")
        for check in case.checks:
            problems += check(run)
    print(f"{name}: {case.machine}" + (f": {case.proves}" if case.proves else ""))
    print(f"  {machine.summary()}; ended after " + (f"{seconds:.1f} s" if seconds is not None else "the limit"))
    for p in problems:
        print(f"FAIL: {p}")
    if problems:
        print(f"files kept in {work}")
    return not problems
