"""The boot disk on a failing or damaged disk, as a table of QEMU boots: write errors (QEMU's
blkdebug) in every file the run writes, in both FAT copies and in the root directory, read
errors, and disks damaged before the boot (looped and short chains, cross-links, clusters of
files marked free, a broken BPB or loader, a cut image). After every boot:
- the machine ended by itself, or it stopped with "Startfehler: ..." on the screen and left the
  disk as it was; a machine that runs on past the limit hangs;
- every file that was on the disk is byte-identical, or (the files the run writes) replaced by
  a complete new version: the bytes a clean run on the same machine writes;
- a program that failed said so (status 3 and one German line naming the file, or the loader's
  "not started"), and the case's own error is among what was said;
- fsck.fat -n finds nothing new, apart from lost clusters (and FATs that differ, for an error
  in one FAT copy) after a write error.
Two clean runs come first: the first makes the disk that already holds every file, the second
on that disk is the reference for "a complete new version" and for where the run writes."""
import argparse
import concurrent.futures
import fnmatch
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field

import floppy
import qemu_machine
from harness import fat12_image as fat

os.environ["PATH"] = "/usr/sbin:/sbin:" + os.environ.get("PATH", "")

VBEDUMP_OPTIONS = "/TEST /EDID"
# The files a run writes, by the program that writes them, in the order it writes them.
WRITTEN = {"VBEDUMP.COM": ["VBEDUMP.BIN", "EDID.BIN", "VBETEST.TXT", "VBEINFO.TXT"],
           "PIXMORA.COM": ["SCHIRM.BMP"]}
OUTPUTS = [name for names in WRITTEN.values() for name in names]
PROGRAMS = list(WRITTEN)
# A clean run ends after about 9 s of real time; one still running after this hangs.
HANG_SECONDS = 120
SHOWN_PROBLEMS = 6
REPORT = re.compile(r"^(Datei nicht gefunden|Pfad nicht gefunden|Zu viele offene Dateien|Zugriff nicht gestattet|"
                    r"Datentraeger voll|Datei beschaedigt|Pfad-/Datei-Zugriffsfehler): (.+)$")
# What fsck.fat -n says about clusters that no file owns, and about two FAT copies that differ.
LOST = re.compile(r"^(Checking for unused clusters\.|Reclaimed \d+ unused clusters? \(\d+ bytes\) in \d+ chains?\.|"
                  r"Leaving filesystem unchanged\.|Perform changes \? \(y/n\) n)$")
FATS_DIFFER = re.compile(r"^(FATs differ but appear to be intact\.|Using first FAT\.)$")


@dataclass
class Case:
    proves: str
    base: str = "ran"  # "fresh": the image as built; "ran": after one clean run (every file there)
    disk: str = "floppy"
    # (iotype, sector) of blkdebug errors, from the Setup
    errors: object = None
    # a function (bytearray image, Setup) that damages the image before the boot
    damage: object = None
    stops: bool = False  # the machine stops with "Startfehler: ..." and writes nothing
    may_stop: bool = False  # it may stop so, or run on with every check passing
    # (program, file pattern): the program ends with status 3 and a German report naming a matching
    # file; program None: any program; a pattern of None: any file.
    reports: list = field(default_factory=list)
    not_started: str = None  # the loader refuses to start this program
    fat_copy_error: bool = False  # fsck may find the two FATs differ


@dataclass
class Machine:
    """Two clean runs on one machine: the disk after the first, and what a clean run on the fresh
    and on that disk writes, and where."""
    ran: bytes
    reference: dict  # base -> {output name: bytes} a clean run on that base writes
    written_clusters: dict  # base -> {output name: its clusters after a clean run on that base}


@dataclass
class Setup:
    fresh: bytes
    layout: fat.Layout
    tree: dict  # path -> Entry of the fresh disk
    machines: dict  # disk -> Machine


def root_entries(image, layout):
    return {e.path: e for e in fat.entries_at(image, fat.directory_slots(image, layout, None), "")}


def outputs_of(image, layout):
    found = {}
    for name, entry in root_entries(image, layout).items():
        if name in OUTPUTS:
            found[name] = fat.read_file(image, layout, entry)
    return found


# --- what a case places where -------------------------------------------------------------------

def in_file(name, where, base="ran", disk="floppy"):
    """The sector of the first, middle or last cluster a clean run on base writes for name."""
    def sectors(setup):
        clusters = setup.machines[disk].written_clusters[base][name]
        index = {"first": 0, "middle": len(clusters) // 2, "last": len(clusters) - 1}[where]
        return [("write", setup.layout.cluster_sector(clusters[index]))]
    return sectors


def in_fat(copy):
    """The sector of FAT copy `copy` that holds the photo's middle entries after a clean run."""
    def sectors(setup):
        clusters = setup.machines["floppy"].written_clusters["ran"]["SCHIRM.BMP"]
        return [("write", setup.layout.fat_sector(copy, clusters[len(clusters) // 2]))]
    return sectors


def in_root(setup):
    return [("write", setup.layout.root_sector)]


def read_error_in(*paths, where="middle"):
    def sectors(setup):
        found = []
        for path in paths:
            clusters = fat.clusters_of(setup.fresh, setup.layout, setup.tree[path])
            found.append(("read", setup.layout.cluster_sector(clusters[0 if where == "first" else len(clusters) // 2])))
        return found
    return sectors


def fonts(setup):
    return [path for path in setup.tree if fnmatch.fnmatch(path, "FONTS/*.FNT")]


def fat_read_error(setup):
    return [("read", setup.layout.reserved)]


def loader_read_error(setup):
    return [("read", 2)]


def chain_of(image, setup, path):
    return fat.clusters_of(bytes(image), setup.layout, setup.tree[path])


def fonts_dir_points_at_itself(image, setup):
    first = setup.tree["FONTS"].first
    fat.set_fat_entry(image, setup.layout, first, first)


def fonts_dir_loops(image, setup):
    clusters = chain_of(image, setup, "FONTS")
    fat.set_fat_entry(image, setup.layout, clusters[-1], clusters[0])


def font_files_loop(image, setup):
    for path in fonts(setup):
        clusters = chain_of(image, setup, path)
        fat.set_fat_entry(image, setup.layout, clusters[4], clusters[1])


def pixmora_com_short_chain(image, setup):
    fat.set_fat_entry(image, setup.layout, chain_of(image, setup, "PIXMORA.COM")[9], 0xFFF)


def cross_linked(image, setup):
    # LCD8X8.FNT's chain runs on into COURIER.FNT's, and VBEDUMP.COM's into PIXMORA.COM's.
    for tail, head in (("FONTS/LCD8X8.FNT", "FONTS/COURIER.FNT"), ("VBEDUMP.COM", "PIXMORA.COM")):
        fat.set_fat_entry(image, setup.layout, chain_of(image, setup, tail)[-1], chain_of(image, setup, head)[1])


def last_clusters_free(image, setup):
    for path, entry in setup.tree.items():
        if entry.first:
            fat.set_fat_entry(image, setup.layout, chain_of(image, setup, path)[-1], 0)


def bpb_word(offset, value):
    def damage(image, setup):
        image[offset:offset + 2] = value.to_bytes(2, "little")
    return damage


def loader_tail_zeroed(image, setup):
    start, end = 1 + (setup.layout.reserved - 1) // 2, setup.layout.reserved
    image[start * fat.SECTOR:end * fat.SECTOR] = bytes((end - start) * fat.SECTOR)


def cut_at(sectors):
    def damage(image, setup):
        count = sectors(setup)
        del image[count * fat.SECTOR:]
    return damage


BOTH = [("VBEDUMP.COM", None), ("PIXMORA.COM", None)]
ANY = [(None, None)]


def file_cases():
    cases = {}
    for program, names in WRITTEN.items():
        for name in names:
            places = ["first"] if name == "EDID.BIN" else ["first", "middle", "last"]
            for where in places:
                key = f"write_error_{name.replace('.', '_').lower()}_{where}"
                cases[key] = Case(f"a write error in the {where} cluster {program} writes for {name}",
                                  errors=in_file(name, where), reports=[(program, name)])
    return cases


CASES = file_cases()
CASES.update({
    "write_error_schirm_bmp_middle_ide": Case(
        "the photo's write error on a hard disk (by LBA)", disk="ide",
        errors=in_file("SCHIRM.BMP", "middle", disk="ide"), reports=[("PIXMORA.COM", "SCHIRM.BMP")]),
    "write_error_vbedump_bin_middle_ide": Case(
        "the capture's write error on a hard disk (by LBA)", disk="ide",
        errors=in_file("VBEDUMP.BIN", "middle", disk="ide"), reports=[("VBEDUMP.COM", "VBEDUMP.BIN")]),
    "write_error_new_schirm_bmp": Case(
        "a write error in a new photo: no photo is left", base="fresh",
        errors=in_file("SCHIRM.BMP", "middle", base="fresh"), reports=[("PIXMORA.COM", "SCHIRM.BMP")]),
    "write_error_new_vbedump_bin": Case(
        "a write error in a new capture: no capture is left", base="fresh",
        errors=in_file("VBEDUMP.BIN", "first", base="fresh"), reports=[("VBEDUMP.COM", "VBEDUMP.BIN")]),
    "write_error_fat_copy_1": Case(
        "a write error in the first FAT copy, where the photo's chain goes", errors=in_fat(0), reports=ANY,
        fat_copy_error=True),
    "write_error_fat_copy_2": Case(
        "a write error in the second FAT copy, where the photo's chain goes", errors=in_fat(1), reports=ANY,
        fat_copy_error=True),
    "write_error_root_directory": Case(
        "a write error in the root directory: no file can be replaced", errors=in_root, reports=BOTH),
    "read_error_pixmora_com": Case(
        "a read error in PIXMORA.COM: it is not started", base="fresh", disk="ide",
        errors=read_error_in("PIXMORA.COM"), not_started="PIXMORA.COM"),
    "read_error_fonts": Case(
        "a read error in every font file", base="fresh", disk="ide",
        errors=lambda setup: read_error_in(*fonts(setup), where="first")(setup),
        reports=[("PIXMORA.COM", "fonts\\*")]),
    "read_error_fat": Case(
        "a read error in the first FAT copy: a Startfehler, or the second copy is used", base="fresh",
        disk="ide", errors=fat_read_error, may_stop=True),
    "read_error_loader": Case(
        "a read error in PXBOOT's sectors", base="fresh", disk="ide", errors=loader_read_error, stops=True),
    "fonts_dir_points_at_itself": Case(
        "FONTS' FAT entry points at itself", base="fresh", damage=fonts_dir_points_at_itself,
        reports=[("PIXMORA.COM", "fonts\\*")]),
    "fonts_dir_loops": Case(
        "FONTS' chain runs back to its start", base="fresh", damage=fonts_dir_loops),
    "font_files_loop": Case(
        "every font's chain runs back from its fifth cluster to its second", base="fresh",
        damage=font_files_loop, reports=[("PIXMORA.COM", "fonts\\*")]),
    "pixmora_com_short_chain": Case(
        "PIXMORA.COM's chain ends after 10 of its clusters: it is not started", base="fresh",
        damage=pixmora_com_short_chain, not_started="PIXMORA.COM"),
    "cross_linked": Case(
        "two chains run on into other files' clusters", base="fresh", damage=cross_linked),
    "last_clusters_free": Case(
        "the last cluster of every file and directory is marked free: none is handed out", base="fresh",
        damage=last_clusters_free),
    "bpb_reserved_0": Case(
        "reserved sectors 0", base="fresh", damage=bpb_word(0x0E, 0), stops=True),
    "bpb_heads_0": Case(
        "heads 0", base="fresh", damage=bpb_word(0x1A, 0), stops=True),
    "bpb_sectors_per_track_0": Case(
        "sectors per track 0", base="fresh", damage=bpb_word(0x18, 0), stops=True),
    "loader_tail_zeroed": Case(
        "the second half of PXBOOT's sectors zeroed (a partly written disk)", base="fresh",
        damage=loader_tail_zeroed, stops=True),
    "cut_in_loader": Case(
        "the image cut in PXBOOT's sectors", base="fresh", disk="ide",
        damage=cut_at(lambda setup: setup.layout.reserved // 2), stops=True),
    "cut_in_data": Case(
        "the image cut after its last file: the free space is missing", base="fresh", disk="ide",
        damage=cut_at(lambda setup: setup.layout.cluster_sector(setup.tree["PXBOOT.CFG"].first + 1)),
        reports=ANY),
})


# --- one boot ------------------------------------------------------------------------------------

@dataclass
class Boot:
    status: int  # QEMU's exit status; None when it was stopped
    debug: str
    screen: str  # the text screen when the machine was stopped
    seconds: float
    stopped: bool  # it showed "Startfehler" and was stopped while still running
    hung: bool


def text_screen(path):
    data = open(path, "rb").read() if os.path.exists(path) else b""
    rows = [data[i:i + 160:2].decode("cp437").rstrip() for i in range(0, len(data), 160)]
    return "\n".join(row for row in rows if row)


def blkdebug(image, errors, work):
    """The drive's file: the image itself, or blkdebug over it with one rule per error."""
    if not errors:
        return image
    rules = os.path.join(work, "blkdebug.cfg")
    with open(rules, "w") as f:
        for kind, sector in errors:
            f.write(f'[inject-error]\nevent = "{kind}_aio"\niotype = "{kind}"\nerrno = "5"\n'
                    f'sector = "{sector}"\nonce = "off"\n\n')
    return f"blkdebug:{rules}:{image}"


def boot(image, work, disk="floppy", errors=None):
    """Boots until the machine ends itself, shows "Startfehler" (and is stopped then), or hangs."""
    debug_log, screen_path = os.path.join(work, "debug.txt"), os.path.join(work, "screen.bin")
    # A Unix socket's path must be short: the work directory's may be too long.
    socket_dir = tempfile.mkdtemp(prefix="qemu-monitor-")
    socket_path = os.path.join(socket_dir, "monitor.sock")
    command = qemu_machine.command(blkdebug(image, errors, work), debug_log, monitor_socket=socket_path, disk=disk)
    start = time.monotonic()
    deadline = start + HANG_SECONDS
    with open(os.path.join(work, "qemu.log"), "w") as log:
        process = subprocess.Popen(command, stdout=log, stderr=log, stdin=subprocess.DEVNULL)
    stopped = hung = False
    monitor = None
    try:
        while monitor is None and process.poll() is None:
            try:
                monitor = qemu_machine.Monitor(socket_path, time.monotonic() + 1)
            except OSError:
                hung = time.monotonic() > deadline
                if hung:
                    break
        while monitor and process.poll() is None:
            if time.monotonic() > deadline:
                hung = True
                break
            monitor.command(f"pmemsave 0xb8000 4000 \"{screen_path}\"")
            debug = open(debug_log, "rb").read() if os.path.exists(debug_log) else b""
            if "Startfehler" in text_screen(screen_path) or b"Startfehler" in debug:
                time.sleep(1)
                stopped = process.poll() is None
                if stopped:
                    monitor.command(f"pmemsave 0xb8000 4000 \"{screen_path}\"")
                break
            time.sleep(0.3)
    except (ConnectionError, OSError):
        pass  # QEMU ended while it was asked
    finally:
        if monitor:
            monitor.close()
        if process.poll() is None:
            process.kill()
        process.wait()
        shutil.rmtree(socket_dir, ignore_errors=True)
    debug = open(debug_log, "rb").read().decode("cp437") if os.path.exists(debug_log) else ""
    return Boot(process.returncode if not (stopped or hung) else None, debug, text_screen(screen_path),
                time.monotonic() - start, stopped, hung)


def program_status(text, program):
    match = re.search(rf"PXBOOT: {re.escape(program)} status (\d+)", text)
    return int(match[1]) if match else None


def said_by(text, program):
    """The German file reports a program printed."""
    match = re.search(rf"PXBOOT: {re.escape(program)} start\r?\n(.*?)PXBOOT: {re.escape(program)} status", text, re.S)
    lines = match[1].splitlines() if match else []
    return [line.strip() for line in lines if REPORT.match(line.strip())]


def fsck_findings(path):
    """fsck.fat -n: (passes, the lines it says about problems, without its banner and totals)."""
    done = subprocess.run(["fsck.fat", "-n", path], capture_output=True, text=True)
    lines = []
    for line in (done.stdout + done.stderr).replace(path, "IMAGE").splitlines():
        line = line.strip()
        if line and not line.startswith("fsck.fat ") and not re.match(r"^IMAGE: \d+ files, \d+/\d+ clusters$", line):
            lines.append(line)
    return done.returncode == 0, lines


# --- the checks ----------------------------------------------------------------------------------

def check_kept(before, after, origin, setup):
    """Every file and directory of the origin that no run writes keeps its entry, its FAT entries
    and its data; none is handed out."""
    problems = []
    layout = setup.layout
    for path, entry in fat.tree(origin, layout).items():
        if path in OUTPUTS:
            continue
        if after[entry.offset:entry.offset + fat.ENTRY] != before[entry.offset:entry.offset + fat.ENTRY]:
            problems.append(f"{path}: its directory entry changed")
        clusters = fat.clusters_of(origin, layout, entry)
        for c in clusters:
            sector = slice(layout.cluster_sector(c) * fat.SECTOR, (layout.cluster_sector(c) + 1) * fat.SECTOR)
            if after[sector] != before[sector]:
                problems.append(f"{path}: cluster {c} (the {clusters.index(c) + 1}. of {len(clusters)}) was overwritten")
                break
        moved = [c for c in clusters if c * 3 // 2 + 1 < layout.fat_sectors * fat.SECTOR
                 and (layout.reserved + layout.fat_sectors) * fat.SECTOR <= len(after)
                 and fat.fat_entry(after, layout, c) != fat.fat_entry(before, layout, c)]
        if moved:
            problems.append(f"{path}: the FAT entries of its clusters {moved[:5]} changed (handed out or freed)")
    return problems


TRAILER_MARK = b"\xff\xffVBETAIL\0"
TRAILER_HEAD = 142


def without_measurements(name, data):
    """What a run must reproduce of a file: the mode test's measured figures (after " | " in the
    text files, in the capture's verdicts) move with the disk's timing, so they are left out."""
    if data is None:
        return None
    if name.endswith(".TXT"):
        return b"\r\n".join(line.split(b" | ")[0] for line in data.split(b"\r\n"))
    if name == "VBEDUMP.BIN" and TRAILER_MARK in data:
        head_end = data.index(TRAILER_MARK) + TRAILER_HEAD
        return data[:head_end] + len(data).to_bytes(4, "little")
    return data


def check_outputs(after, origin, case, setup):
    """Each file the run writes is the old one or a complete new one; nothing else is left."""
    layout = setup.layout
    old = outputs_of(origin, layout)
    new = setup.machines[case.disk].reference[case.base]
    problems = []
    try:
        now = root_entries(after, layout)
    except fat.Damaged as e:
        return [f"the root directory cannot be read: {e}"]
    for name in OUTPUTS:
        if name not in now:
            if name in old:
                problems.append(f"{name} was there before and is gone")
            continue
        try:
            data = fat.read_file(after, layout, now[name])
        except fat.Damaged as e:
            problems.append(f"{name} is damaged: {e}")
            continue
        if data != old.get(name) and without_measurements(name, data) != without_measurements(name, new[name]):
            problems.append(f"{name} ({len(data)} bytes) is neither the old file nor a complete new one "
                            f"({len(new[name])} bytes)")
    extra = sorted(set(now) - set(root_entries(origin, layout)) - set(OUTPUTS))
    if extra:
        problems.append(f"left behind: {', '.join(extra)}")
    return problems


def check_fsck(before_path, after_path, case, errors):
    passes, found = fsck_findings(after_path)
    if passes:
        return []
    _, known = fsck_findings(before_path)
    allowed = [LOST] if any(kind == "write" for kind, _ in errors or []) else []
    allowed += [FATS_DIFFER] if case.fat_copy_error else []
    new = [line for line in found if line not in known and not any(p.match(line) for p in allowed)]
    return [f"fsck.fat -n finds: {' / '.join(new)}"] if new else []


def check_said(run, case):
    problems = []
    statuses = {p: program_status(run.debug, p) for p in PROGRAMS}
    for program in PROGRAMS:
        refused = f"PXBOOT: {program} not started" in run.debug
        if program == case.not_started and not refused:
            problems.append(f"the loader started {program}")
        status = statuses[program]
        if refused:
            continue
        if status not in (0, 3):
            problems.append(f"{program}: status {status}")
        elif status == 3 and not said_by(run.debug, program):
            problems.append(f"{program}: status 3 without a German file report")
    for program, pattern in case.reports:
        candidates = [program] if program else PROGRAMS
        named = [line for p in candidates if statuses[p] == 3 for line in said_by(run.debug, p)
                 if pattern is None or fnmatch.fnmatch(REPORT.match(line)[2].lower(), pattern.lower())]
        if not named:
            who = program or "any program"
            problems.append(f"{who} did not end with status 3 and a German report naming {pattern or 'a file'}")
    if "PXBOOT: done" not in run.debug:
        problems.append("no closing text")
    return problems


def outcome(run, image_changed):
    """One line of what the user saw, for the table."""
    if run.hung:
        last = [line for line in (run.debug + "\n" + run.screen).splitlines() if line.strip()][-1:]
        return f"hangs (still running after {HANG_SECONDS} s; last text: {last[0].strip() if last else 'none'})"
    if run.stopped:
        lines = [line.strip() for line in run.screen.splitlines() if "Startfehler" in line]
        return f"stops: {lines[0] if lines else 'Startfehler'}" + ("; the disk changed" if image_changed else "")
    parts = []
    for program in PROGRAMS:
        if f"PXBOOT: {program} not started" in run.debug:
            parts.append(f"{program} not started")
        else:
            said = said_by(run.debug, program)
            parts.append(f"{program} {program_status(run.debug, program)}" + (f" \"{said[0]}\"" if said else ""))
    if run.status == 0:
        return "the machine resets (QEMU ends at the reset)"
    return "; ".join(parts).replace("\0", "\\0")


def run_case(name, case, setup, work_root):
    work = os.path.join(work_root, name)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    origin = setup.fresh if case.base == "fresh" else setup.machines[case.disk].ran
    before = bytearray(origin)
    if case.damage:
        case.damage(before, setup)
    before = bytes(before)
    disk, before_path = os.path.join(work, "disk.img"), os.path.join(work, "before.img")
    for path in (disk, before_path):
        with open(path, "wb") as f:
            f.write(before)
    errors = case.errors(setup) if case.errors else None
    run = boot(disk, work, case.disk, errors)
    after = open(disk, "rb").read()
    problems = []
    said = open(os.path.join(work, "qemu.log")).read().strip()
    if said:
        problems.append(f"QEMU says: {said}")
    if run.hung:
        problems.append(f"hangs: still running after {HANG_SECONDS} s without the closing text or a Startfehler")
    elif run.stopped:
        if not (case.stops or case.may_stop):
            problems.append("stopped with a Startfehler")
        if after != before:
            problems.append("the disk changed before the Startfehler")
    elif run.status != qemu_machine.LOADER_EXIT_STATUS:
        problems.append(f"QEMU ended with status {run.status} (0: the machine reset), not by the loader's exit")
    elif case.stops:
        problems.append("did not stop with a Startfehler")
    if not run.hung and not run.stopped and run.status == qemu_machine.LOADER_EXIT_STATUS and not case.stops:
        problems += check_said(run, case)
    if not run.stopped:
        try:
            problems += check_kept(before, after, origin, setup)
            problems += check_outputs(after, origin, case, setup)
        except fat.Damaged as e:
            problems.append(f"the disk cannot be read after the boot: {e}")
        problems += check_fsck(before_path, disk, case, errors)
    os.remove(before_path)
    return name, case, outcome(run, after != before), problems, run.seconds


# --- the two clean runs --------------------------------------------------------------------------

def clean_run(image, work, machine):
    os.makedirs(work, exist_ok=True)
    disk = os.path.join(work, "disk.img")
    with open(disk, "wb") as f:
        f.write(image)
    run = boot(disk, work, machine)
    problems = []
    if run.status != qemu_machine.LOADER_EXIT_STATUS:
        problems.append(f"QEMU ended with status {run.status}" + (" (hangs)" if run.hung else ""))
    for program in PROGRAMS:
        if program_status(run.debug, program) != 0:
            problems.append(f"{program}: status {program_status(run.debug, program)}")
    passes, found = fsck_findings(disk)
    if not passes:
        problems.append("fsck.fat -n: " + " / ".join(found))
    if problems:
        raise SystemExit(f"the clean run in {work} fails, so no case can be judged: " + "; ".join(problems))
    return open(disk, "rb").read()


def written_clusters(image, layout):
    entries = root_entries(image, layout)
    return {name: fat.clusters_of(image, layout, entries[name]) for name in OUTPUTS}


def clean_runs(fresh, layout, disk, work):
    ran = clean_run(fresh, os.path.join(work, f"clean-{disk}-1"), disk)
    again = clean_run(ran, os.path.join(work, f"clean-{disk}-2"), disk)
    missing = [n for n in OUTPUTS if n not in root_entries(ran, layout)]
    if missing:
        raise SystemExit(f"the clean run on the {disk} wrote no {', '.join(missing)}")
    return Machine(ran, {"fresh": outputs_of(ran, layout), "ran": outputs_of(again, layout)},
                   {"fresh": written_clusters(ran, layout), "ran": written_clusters(again, layout)})


def make_setup(image_path, work, disks):
    fresh_path = os.path.join(work, "fresh.img")
    floppy.prepare_image(image_path, fresh_path, VBEDUMP_OPTIONS)
    fresh = open(fresh_path, "rb").read()
    os.remove(fresh_path)
    layout = fat.layout_of(fresh)
    with concurrent.futures.ThreadPoolExecutor(len(disks)) as pool:
        machines = dict(zip(disks, pool.map(lambda disk: clean_runs(fresh, layout, disk, work), disks)))
    return Setup(fresh, layout, fat.tree(fresh, layout), machines)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("cases", nargs="*", help="case names (default: all)")
    parser.add_argument("--image", required=True, help="the boot disk (make image)")
    parser.add_argument("--work", required=True, help="a directory for the cases' files")
    parser.add_argument("--jobs", type=int, default=6, help="boots at once")
    args = parser.parse_args()
    unknown = [c for c in args.cases if c not in CASES]
    if unknown:
        parser.error(f"no case {', '.join(unknown)}; the cases: {', '.join(CASES)}")
    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    start = time.monotonic()
    names = args.cases or list(CASES)
    setup = make_setup(os.path.abspath(args.image), work, sorted({CASES[n].disk for n in names}))
    with concurrent.futures.ThreadPoolExecutor(max(1, min(args.jobs, os.cpu_count() or 1))) as pool:
        results = list(pool.map(lambda n: run_case(n, CASES[n], setup, work), names))
    failed = 0
    for name, case, seen, problems, seconds in results:
        print(f"{'FAIL' if problems else 'ok  '} {name} ({seconds:.0f} s): {case.proves}")
        print(f"     {seen}")
        for problem in problems[:SHOWN_PROBLEMS]:
            print(f"     - {problem}")
        if len(problems) > SHOWN_PROBLEMS:
            print(f"     - and {len(problems) - SHOWN_PROBLEMS} more")
        failed += bool(problems)
    print(f"{len(results) - failed} of {len(results)} cases pass, {time.monotonic() - start:.0f} s")
    if failed:
        print(f"the failing cases' files are in {work}")
    else:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
