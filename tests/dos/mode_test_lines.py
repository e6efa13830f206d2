"""VBETEST.TXT's lines as the mode test cases compare them."""
import re

# Checks after ';' that a capture's blocks decide; the others (what the frame buffer held)
# are what the real BIOS did, which a capture does not hold.
BLOCK_CHECKS = ("no lfb", "no lfb for a VGA number")
# Warnings of checks the capture cannot tell.
BEHAVIOUR_WARNINGS = re.compile(r"  [0-9A-F]{3}h: linear frame buffer: ")


def verdicts(text):
    """VBETEST.TXT as `cut -d'|' -f1` leaves it."""
    return "".join(line.split("|")[0].rstrip() + "\n" for line in text.replace("\r\n", "\n").splitlines())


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
