#!/usr/bin/env python3
"""boot-screenshot.py IMAGE PNG: boots a copy of the floppy in QEMU (-vga std, headless) until the
loader's closing text, and saves the screen as PNG (docs/boot-screen.png)."""
import os
import struct
import subprocess
import sys
import tempfile
import time
import zlib

import qemu_machine


def write_png(path, width, height, rgb):
    rows = b"".join(b"\0" + rgb[y * width * 3:(y + 1) * width * 3] for y in range(height))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 64
    source, target = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as work:
        image, log = os.path.join(work, "disk.img"), os.path.join(work, "debug.txt")
        monitor, shot = os.path.join(work, "monitor.sock"), os.path.join(work, "screen.ppm")
        subprocess.run(["cp", source, image], check=True)
        qemu = subprocess.Popen(qemu_machine.command(image, log, monitor_socket=monitor))
        try:
            deadline = time.monotonic() + 300
            while "PXBOOT: done" not in qemu_machine.debug_text(log):
                if time.monotonic() > deadline or qemu.poll() is not None:
                    print("the loader did not reach its closing text", file=sys.stderr)
                    return 1
                time.sleep(0.5)
            # The prompt after the command comes once the screendump is written.
            monitor_session = qemu_machine.Monitor(monitor, deadline)
            monitor_session.command(f"screendump {shot}")
            monitor_session.close()
        finally:
            qemu.kill()
            qemu.wait()
        write_png(target, *qemu_machine.read_screendump(shot))
    return 0


if __name__ == "__main__":
    sys.exit(main())
