"""The checks on what a run left, the same on every machine: each takes the driver's Run and
returns its problems (an empty list when there are none)."""
import os
import re
import subprocess

BMP_SIZE_640x480x8 = 54 + 1024 + 640 * 480
MIN_FREE_STACK = 4096
TRAILING_BLOCK = b"\xff\xffVBETAIL\0"


def check_photo(run):
    """G and the automatic run leave the photo of the mode list behind."""
    path = run.take("SCHIRM.BMP")
    if path is None:
        return ["no SCHIRM.BMP written"]
    data = open(path, "rb").read()
    if data[:2] != b"BM" or len(data) != BMP_SIZE_640x480x8:
        return [f"SCHIRM.BMP: {len(data)} bytes starting {data[:2]!r}, expected a {BMP_SIZE_640x480x8}-byte BMP"]
    # Palette entry 254 is the program's white; the mode set's default has black there.
    white = data[54 + 4 * 254:54 + 4 * 255]
    if white != b"\xff\xff\xff\x00":
        return [f"SCHIRM.BMP: palette entry 254 is {white.hex()}, expected ffffff00 (DAC read-back)"]
    if run.take("SCHIRM.$$$"):
        return ["SCHIRM.$$$ left behind: the photo was not put in place"]
    return []


def check_photo_as_host(run):
    """The headless host's automatic run on the capture of this run (else the machine's built-in
    card) and the same fonts writes the same photo, byte for byte."""
    directory = run.host_dir("host")
    card = run.take("VBEDUMP.BIN") or run.machine.card
    done = subprocess.run([run.pixmora, "--headless", "--card", card, "--dir", directory],
                          capture_output=True, timeout=120)
    if done.returncode != 0:
        return [f"host run on {card} ended with status {done.returncode}: {done.stderr.decode(errors='replace')}"]
    photo, host = run.take("SCHIRM.BMP"), os.path.join(directory, "SCHIRM.BMP")
    if photo is None or not os.path.exists(host):
        return ["no SCHIRM.BMP to compare"]
    if open(photo, "rb").read() != open(host, "rb").read():
        return [f"SCHIRM.BMP differs from the host's photo on {card} ({host})"]
    return []


def mode_tested(run):
    return "/TEST" in run.case.vbedump_options.upper()


def check_capture_and_report(run):
    """VBEDUMP.BIN is the machine's committed capture (followed by the trailing block after
    /TEST), and VBEINFO.TXT is the host's report of it (with the verdicts after /TEST)."""
    capture, report = run.take("VBEDUMP.BIN"), run.take("VBEINFO.TXT")
    if capture is None or report is None:
        return ["VBEDUMP.COM left no VBEDUMP.BIN or no VBEINFO.TXT"]
    problems = []
    data = open(capture, "rb").read()
    committed = open(run.machine.committed, "rb").read() if os.path.exists(run.machine.committed) else None
    if mode_tested(run):
        if committed is None or not data.startswith(committed) or \
                data[len(committed):len(committed) + len(TRAILING_BLOCK)] != TRAILING_BLOCK:
            problems.append(f"VBEDUMP.BIN is not {run.machine.committed} followed by the trailing block")
    elif data != committed:
        problems.append(f"VBEDUMP.BIN differs from {run.machine.committed} ({run.machine.remade_by} makes it again)")
    host = subprocess.run([run.pixmora, "--report", "--card", capture], capture_output=True, timeout=60)
    if host.returncode != 0:
        problems.append(f"pixmora --report ended with status {host.returncode}")
    elif host.stdout != open(report, "rb").read():
        with open(os.path.join(run.work, "host-VBEINFO.TXT"), "wb") as f:
            f.write(host.stdout)
        problems.append("VBEINFO.TXT differs from pixmora --report of VBEDUMP.BIN (host-VBEINFO.TXT)")
    elif mode_tested(run) and b"\r\nMode test (VBEDUMP /TEST)\r\n" not in host.stdout:
        problems.append("the report of VBEDUMP.BIN shows no verdicts")
    return problems


def verdicts(text):
    """VBETEST.TXT as `cut -d'|' -f1` leaves it."""
    return "".join(line.split("|")[0].rstrip() + "\n" for line in text.replace("\r\n", "\n").splitlines())


# Checks after ';' that a capture's blocks decide; the others (what the frame buffer held,
# where the window function put the window) are what the real BIOS did, which a capture does not hold.
BLOCK_CHECKS = ("no lfb", "no lfb for a VGA number", "winfunc null", "winfunc one bank")
# Warnings of checks the capture cannot tell.
BEHAVIOUR_WARNINGS = re.compile(r"  [0-9A-F]{3}h: (linear frame buffer|window function): ")


def capture_verdicts(text):
    """The verdicts a capture determines, for comparing the host's run on it with the real BIOS's: each line
    without the checks after ';' that the BIOS's behaviour decides, no warnings of those checks, and no tally
    (a failed check of that kind counts there)."""
    out = []
    for line in verdicts(text).splitlines():
        if BEHAVIOUR_WARNINGS.match(line):
            continue
        line = re.sub(r"modes: \d+ passed, \d+ failed, \d+ skipped$", "modes:", line)
        head, _, checks = line.partition("; ")
        kept = [c for c in checks.split(", ") if c in BLOCK_CHECKS] if checks else []
        out.append("; ".join([head] + [", ".join(kept)] if kept else [head]))
    if out and out[-1] == "Warnings":
        out.append("  none")
    return "".join(line + "\n" for line in out)


def check_mode_test(run):
    """VBEDUMP /TEST: the host's verdicts for the machine's built-in card and the committed ones
    of the machine are the machine's, and VBETEST.TXT ends with the Warnings the case expects."""
    path = run.take("VBETEST.TXT")
    if path is None:
        return ["VBEDUMP /TEST left no VBETEST.TXT"]
    text = open(path, "rb").read().decode("cp437")
    print(text.replace("\r\n", "\n"), end="")
    problems = []
    card = run.machine.card
    host = subprocess.run([run.pixmora, "--test-modes", "--card", card], capture_output=True, timeout=120)
    if host.returncode != 0 or capture_verdicts(host.stdout.decode("cp437")) != capture_verdicts(text):
        with open(os.path.join(run.work, "host-VBETEST.TXT"), "wb") as f:
            f.write(host.stdout)
        problems.append(f"VBETEST.TXT's verdicts differ from pixmora --test-modes --card {card} (host-VBETEST.TXT)")
    committed = run.machine.committed_verdicts
    if not os.path.exists(committed) or verdicts(text) != open(committed, encoding="cp437").read():
        problems.append(f"VBETEST.TXT's verdicts differ from the committed {committed}")
    warnings = text.replace("\r\n", "\n").split("\nWarnings\n")[-1].splitlines()
    expected = [f"  {w}" for w in run.case.mode_test_warnings] or ["  none"]
    if warnings != expected:
        problems.append(f"Warnings {warnings}, expected {expected}")
    return problems


def check_every_mode_passed(run):
    """No mode of VBETEST.TXT failed (modes that answer as copies of others are skipped)."""
    path = run.take("VBETEST.TXT")
    text = open(path, "rb").read().decode("cp437") if path else ""
    return [] if re.search(r"modes: \d+ passed, 0 failed, \d+ skipped\r\n", text) else ["a mode failed the test"]


def check_stack_report(run):
    """The report build's REPORT.TXT: the stack kept room it never touched."""
    path = run.take("REPORT.TXT")
    if path is None:
        return ["no REPORT.TXT written"]
    report = open(path).read()
    print(report.strip())
    free = re.search(r"free stack (\d+)", report)
    return [] if free and int(free[1]) >= MIN_FREE_STACK else [f"less than {MIN_FREE_STACK} bytes of the stack were never used"]


def check_mouse_report(run):
    """The report build's REPORT.TXT: the mouse handler's work while the pointer moved."""
    path = run.take("REPORT.TXT")
    report = open(path).read() if path else ""
    events = re.search(r"mouse events (\d+)", report)
    if not events or int(events[1]) == 0:
        return ["the mouse handler was never called while the pointer moved"]
    # Pushed right and down all the time, the cursor ends at the far corner of the range the
    # mode set gives the driver: column 640, row 480, no button.
    if not re.search(r"mouse at 640 480 0\r?$", report, re.M):
        return ["the mouse handler did not store column, row and buttons as the driver gave them"]
    return []


def check_disk_sound(run):
    """fsck.fat finds nothing wrong with the boot disk after the run."""
    passes, report = run.machine.fsck()
    return [] if passes else [f"fsck.fat -n: {report.strip()}"]


def check_no_vbedump_files(run):
    """Without VBE, VBEDUMP.COM writes no files."""
    left = [name for name in ("VBEDUMP.BIN", "VBEINFO.TXT") if run.take(name)]
    return [f"VBEDUMP.COM wrote {', '.join(left)} without VBE"] if left else []


def check_nothing_created(run):
    """A fatal end before any photo leaves no file behind but the batch file's own."""
    extra = sorted(run.machine.names() - {"PIXMORA.COM", "RUN.BAT", "OUT.TXT", "STATUS.TXT"})
    return [f"files left behind: {', '.join(extra)}"] if extra else []


def check_disk_unchanged(run):
    """The disk, write-protected, is byte for byte what it was before the run."""
    return [] if open(run.machine.disk, "rb").read() == run.machine.image_before else ["the write-protected disk changed"]


def closing_text_lacks(run, expected):
    """The lines of the boot disk's closing text that it lacks."""
    lines = run.machine.closing_lines()
    return [f"the closing text lacks '{line}'" for line in expected if line not in lines]
