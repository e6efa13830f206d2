"""The boot floppy on a test machine: a copy that ends the machine after its closing text, the
files the programs left on it, and fsck.fat's verdict. The tests and the scripts that boot the
disk share it."""
import os
import shutil
import subprocess

MTOOLS_ENV = dict(os.environ, MTOOLS_SKIP_CHECK="1")


def prepare_image(source, target, vbedump_options=""):
    """A copy of the boot floppy whose loader ends the machine after the closing text (and gives
    VBEDUMP.COM these options)."""
    shutil.copyfile(source, target)
    config = target + ".cfg"
    with open(config, "wb") as f:
        f.write(b"exit\r\n" + (f"vbedump {vbedump_options}\r\n".encode() if vbedump_options else b""))
    subprocess.run(["mcopy", "-o", "-i", target, config, "::PXBOOT.CFG"], check=True, env=MTOOLS_ENV)
    os.remove(config)


def put_file(image, source, name):
    """Copies a file onto the image, over one of the same name."""
    subprocess.run(["mcopy", "-o", "-i", image, source, "::" + name], env=MTOOLS_ENV, check=True,
                   capture_output=True)


def take_file(image, name, target):
    """Copies a file off the image with mcopy; False when it is not there."""
    if os.path.exists(target):
        os.remove(target)
    done = subprocess.run(["mcopy", "-n", "-i", image, "::" + name, target], env=MTOOLS_ENV,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return done.returncode == 0


def fsck(image):
    """fsck.fat -n: (passes, its report)."""
    done = subprocess.run(["fsck.fat", "-n", image], capture_output=True, text=True)
    return done.returncode == 0, done.stdout + done.stderr
