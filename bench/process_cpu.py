#!/usr/bin/env python3
"""Runs a command many times and prints the median CPU time (user + system) of the whole process, in ms.

    process_cpu.py RUNS COMMAND [ARG ...]

One run first that is not counted (it brings the files into the cache); the output is thrown away.
"""
import os
import statistics
import subprocess
import sys


def cpu_ms(command):
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        raise SystemExit(f"{' '.join(command)}: ended with status {child.returncode}")
    return (usage.ru_utime + usage.ru_stime) * 1e3


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    runs, command = int(sys.argv[1]), sys.argv[2:]
    cpu_ms(command)
    print(f"{statistics.median(cpu_ms(command) for _ in range(runs)):.2f}")


if __name__ == "__main__":
    main()
