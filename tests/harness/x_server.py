"""An X server of a test's own: Xvfb on the first free display, stopped so that it cleans up."""
import os
import subprocess
import time


def start(log, screen="1024x768x24"):
    """The server and its DISPLAY, once it takes clients; its output goes to log."""
    read_end, write_end = os.pipe()
    # -noreset: a server resets when its last client leaves, and refuses whoever connects meanwhile.
    # -nolisten unix: clients reach it through Linux's abstract socket, so nothing is left in
    # /tmp/.X11-unix, a folder outside the test's own.
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-noreset", "-nolisten", "tcp",
                               "-nolisten", "unix", "-screen", "0", screen],
                              pass_fds=[write_end], stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
    os.close(write_end)
    with os.fdopen(read_end) as f:
        display = f.readline().strip()
    if not display:
        stop(server)
        raise RuntimeError("Xvfb did not start")
    # Under load a client may still be refused just after the server named its display.
    deadline = time.monotonic() + 10
    while subprocess.run(["xdotool", "getdisplaygeometry"], env=dict(os.environ, DISPLAY=f":{display}"),
                         capture_output=True, timeout=30).returncode != 0:
        if time.monotonic() > deadline:
            stop(server)
            raise RuntimeError(f"Xvfb on :{display} takes no clients")
        time.sleep(0.1)
    return server, f":{display}"


def stop(server):
    """Asked first: a killed server may leave its lock file in /tmp."""
    server.terminate()
    try:
        server.wait(timeout=10)
    except subprocess.TimeoutExpired:
        server.kill()
        server.wait()
