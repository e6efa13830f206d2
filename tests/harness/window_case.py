"""The real window under Xvfb: it shows what the headless run's screenshots show, keys typed into it
reach the program, closing it ends the program (status 0 at the menu, 1 during the wait after "VESA not
supported"), and losing the X server ends it with status 69 and a message."""
import argparse
import os
import shutil
import subprocess
import sys
import time

from harness import x_server

SKIP = 77
TITLE = "Pixmora"
# Keys typed at each step, as the key script and as xdotool names them; after
# each the window must show the next screenshot of the headless run.
STEPS = [("Z", "z"), ("G", "g"), ("x", "x"), ("F5", "F5")]


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def start_xvfb():
    try:
        return x_server.start(subprocess.DEVNULL)
    except RuntimeError as e:
        fail(str(e))


def dos_dir(work, name, fonts):
    path = os.path.join(work, name)
    os.makedirs(path)
    os.symlink(fonts, os.path.join(path, "fonts"))
    return path


def probe(args, env, *words):
    return subprocess.run([args.probe, words[0], TITLE] + list(words[1:]), env=env,
                          stdout=subprocess.DEVNULL).returncode


def end_of(program, seconds):
    try:
        out, err = program.communicate(timeout=seconds)
    except subprocess.TimeoutExpired:
        program.kill()
        fail("pixmora did not end %d s after its window was closed" % seconds)
    return program.returncode, out, err


def window_follows_keys(args, env):
    ref = dos_dir(args.work, "headless", args.fonts)
    shots = os.path.join(args.work, "shots")
    script = ",".join(key for key, _ in STEPS) + ",Esc"
    subprocess.run([args.pixmora, "--headless", "--dir", ref, "--shots", shots, "--keys", script], check=True,
                   stdout=subprocess.DEVNULL)
    expected = [os.path.join(shots, "%03d.png" % (i + 1)) for i in range(len(STEPS) + 1)]
    for path in expected:
        if not os.path.exists(path):
            fail("the headless run left no " + path)

    win = dos_dir(args.work, "window", args.fonts)
    program = subprocess.Popen([args.pixmora, "--dir", win, "--scale", "1"], env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
    # The probe names the window it found: a search of xdotool's own could meet a window SDL
    # drops meanwhile and fail with BadWindow.
    found = subprocess.run([args.probe, "wait", TITLE], env=env, capture_output=True, text=True)
    if found.returncode != 0:
        program.kill()
        fail("no window named %s: %s" % (TITLE, program.communicate()[1].decode(errors="replace")))
    window = found.stdout.split()[0]
    subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, check=True)
    for step, shot in enumerate(expected):
        if probe(args, env, "match", shot, "10") != 0:
            program.kill()
            fail("the window does not show %s after %d keys" % (os.path.basename(shot), step))
        if step < len(STEPS):
            subprocess.run(["xdotool", "key", STEPS[step][1]], env=env, check=True)
    probe(args, env, "close")
    status, out, err = end_of(program, 10)
    if status != 0:
        fail("closing the window at the menu ended with status %d: %s" % (status, err.decode(errors="replace")))
    if out:
        fail("the window run wrote %r to stdout" % out)
    if not os.path.exists(os.path.join(win, "SCHIRM.BMP")):
        fail("the mode list's photo was not written in the window run")
    print("ok: the window showed %d screens in step with the headless run and closed with status 0" % len(expected))


def close_during_text_wait(args, env):
    win = dos_dir(args.work, "novbe", args.fonts)
    program = subprocess.Popen([args.pixmora, "--dir", win, "--card", "novbe"], env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
    started = time.monotonic()
    if probe(args, env, "wait") != 0:
        program.kill()
        fail("no window for the text-mode wait")
    time.sleep(1)
    probe(args, env, "close")
    status, out, _ = end_of(program, 10)
    if status != 1 or time.monotonic() - started > 12:
        fail("closing the window during the 15 s wait gave status %d after %.1f s" %
             (status, time.monotonic() - started))
    if out != b"VESA not supported\r\n":
        fail("the text-mode output was %r" % out)
    print("ok: closing the window during the text-mode wait ended it at once with status 1")


def lost_display(args):
    xvfb, display = start_xvfb()
    env = dict(os.environ, DISPLAY=display, ASAN_OPTIONS="detect_leaks=0")
    env.pop("WAYLAND_DISPLAY", None)
    win = dos_dir(args.work, "lost", args.fonts)
    program = subprocess.Popen([args.pixmora, "--dir", win, "--scale", "1"], env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
    if probe(args, env, "wait") != 0:
        program.kill()
        x_server.stop(xvfb)
        fail("no window before the X server went away")
    # Stopped as always, so that it takes its socket and lock file along: the program sees its
    # connection end either way.
    x_server.stop(xvfb)
    status, _, err = end_of(program, 10)
    if status != 69 or b"lost the connection to the display" not in err:
        fail("losing the X server gave status %d: %r" % (status, err))
    print("ok: losing the X server ended the program with status 69 and a message")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pixmora", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--fonts", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            print("SKIP: %s is not installed (make deps installs it)" % tool)
            return SKIP
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    xvfb, display = start_xvfb()
    env = dict(os.environ, DISPLAY=display)
    env.pop("WAYLAND_DISPLAY", None)
    # The D-Bus and GL libraries SDL loads keep some memory until the process ends.
    env["ASAN_OPTIONS"] = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "detect_leaks=0"]))
    try:
        window_follows_keys(args, env)
        close_during_text_wait(args, env)
    finally:
        x_server.stop(xvfb)
    lost_display(args)
    return 0


if __name__ == "__main__":
    sys.exit(main())
