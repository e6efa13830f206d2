"""The check that a machine's VBEDUMP.COM captured the committed card and wrote the host's report of it."""
import os
import subprocess


def capture_and_report_problems(pixmora, capture, report, committed, work, remade_by=None):
    """Problems of VBEDUMP.BIN against the committed card and of VBEINFO.TXT against the host's report."""
    if capture is None or report is None:
        return ["VBEDUMP.COM left no VBEDUMP.BIN or no VBEINFO.TXT"]
    problems = []
    if not os.path.exists(committed) or open(capture, "rb").read() != open(committed, "rb").read():
        problems.append(f"VBEDUMP.BIN differs from {committed}" + (f" ({remade_by} makes it again)" if remade_by else ""))
    host = subprocess.run([pixmora, "--report", "--card", capture], capture_output=True, timeout=60)
    if host.returncode != 0:
        problems.append(f"pixmora --report ended with status {host.returncode}")
    elif host.stdout != open(report, "rb").read():
        with open(os.path.join(work, "host-VBEINFO.TXT"), "wb") as f:
            f.write(host.stdout)
        problems.append("VBEINFO.TXT differs from pixmora --report of VBEDUMP.BIN (host-VBEINFO.TXT)")
    return problems
