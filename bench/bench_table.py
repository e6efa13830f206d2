#!/usr/bin/env python3
"""Prints the host benchmarks, the store traces and the DOS runs (BENCH.TXT, PROBE.TXT) as Markdown tables."""
import argparse
import json
import os
import re
import struct

PIT_HZ = 1193181.67
SCREENS = [
    ("Background", "BG.TRC", "background"),
    ("MainMenu", "MENU.TRC", "main menu"),
    ("ModeList", "MODES.TRC", "mode list (DOSBox S3 card, 42 modes)"),
    ("Palette", "PAL.TRC", "palette"),
    ("Fonts", "FONTS.TRC", "fonts"),
    ("About1", "ABOUT1.TRC", "About page 1"),
    ("About2", "ABOUT2.TRC", "About page 2"),
]
# A screen's whole time (its BIOS and file calls included) against its bare floor.
BARE_TARGET = 2.5
BARE_TARGET_TEXT = 2.0  # the main menu and the About pages
TEXT_SCREENS = {"MainMenu", "About1", "About2"}
LOOP_TARGET = 2.0
STOSD_TARGET_BACKGROUND = 3.0
FILL_TARGET = 1.3
MENU_TARGET_S = {"fast": 0.08, "slow": 0.5}
EVERY_SCREEN_TARGET_S = {"fast": 0.8, "slow": 5.0}
PHOTO_TARGET_MS = 100
RUN_TARGET_MS = 8.0
PROCESS_TARGET_MS = {"run": 8.0, "help": 3.0}
STACK_TARGET = 8192


def load_host(path):
    runs = {}
    for b in json.load(open(path))["benchmarks"]:
        name = b["name"].removeprefix("BM_").split("/")[0]
        scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
        runs[name] = {"ns": b["real_time"] * scale, "cpu_ns": b["cpu_time"] * scale,
                      "excluded_ns": max(0, b.get("excluded_ns", 0))}  # the clock cost taken off can overshoot
    return runs


def load_dos(*paths):
    """name -> kind -> ns per draw (and bytes for the floors)."""
    runs = {}
    for path in paths:
        for line in open(path):
            fields = line.split()
            if len(fields) != 5:
                continue
            name, kind, draws, pit, stored = fields[0], fields[1], *map(int, fields[2:])
            runs.setdefault(name, {})[kind] = {"ns": pit / draws / PIT_HZ * 1e9, "bytes": stored}
    return runs


def load_trace(path):
    data = open(path, "rb").read()
    spans = len(data) // 6
    stored = sum(struct.unpack_from("<H", data, 6 * i + 2)[0] for i in range(spans))
    return spans, stored


def fmt_time(ns):
    if ns is None:
        return "-"
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("µs", 1e3)):
        if ns >= scale:
            return f"{ns / scale:.3g} {unit}"
    return f"{ns:.3g} ns"


def fmt(value, digits=3):
    return "-" if value is None else f"{value:.{digits}g}"


def ratio(a, b):
    return None if a is None or b is None or b == 0 else a / b


def verdict(value, target):
    return "" if value is None or target is None else (" ✓" if value <= target else " ✗")


def get(runs, name, kind, field="ns"):
    return runs.get(name, {}).get(kind, {}).get(field)


def load_calls(path):
    """trace file -> (4F05h calls, 4F01h calls) of its screen's one draw."""
    if not os.path.exists(path):
        return {}
    return {f[0]: (int(f[1]), int(f[2])) for f in map(str.split, open(path)) if len(f) == 3}


def screen_table(host, dos, traces):
    calls = load_calls(os.path.join(traces, "CALLS.TXT"))
    out = ["| Screen | DOS time | BIOS+files | drawing | 4F05h / 4F01h calls | stores (bytes / spans) "
           "| bare floor | time ÷ bare | drawing ÷ bare | loop floor | drawing ÷ loop "
           "| `rep stosd` floor | drawing ÷ `rep stosd` | host time (BIOS+files) |",
           "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"]
    for key, trace, label in SCREENS:
        h = host.get(key)
        spans, stored = load_trace(os.path.join(traces, trace))
        total, bios = get(dos, key, "draw"), get(dos, key, "bios")
        drawing = None if total is None else total - (bios or 0)
        bare, mov, stosd = get(dos, key, "bare"), get(dos, key, "mov"), get(dos, key, "stosd")
        for kind in ("bare", "mov", "stosd"):
            floor_bytes = get(dos, key, kind, "bytes")
            if floor_bytes is not None and floor_bytes != stored:
                raise SystemExit(f"{key}: the DOS {kind} floor stored {floor_bytes} bytes, the trace has {stored}")
        rb, rdb = ratio(total, bare), ratio(drawing, bare)
        rm, rs = ratio(drawing, mov), ratio(drawing, stosd)
        bare_target = BARE_TARGET_TEXT if key in TEXT_SCREENS else BARE_TARGET
        stosd_target = STOSD_TARGET_BACKGROUND if key == "Background" else None
        bank, info = calls.get(trace, (None, None))
        out.append(f"| {label} | {fmt_time(total)} | {fmt_time(bios)} | {fmt_time(drawing)} "
                   f"| {'-' if bank is None else f'{bank} / {info}'} | {stored} / {spans} "
                   f"| {fmt_time(bare)} | {fmt(rb, 3)}{verdict(rb, bare_target)} (≤ {bare_target:g}) | {fmt(rdb, 3)} "
                   f"| {fmt_time(mov)} | {fmt(rm, 3)}{verdict(rm, LOOP_TARGET)} "
                   f"| {fmt_time(stosd)} | {fmt(rs, 3)}{verdict(rs, stosd_target)} "
                   f"| {fmt_time(h and h['ns'])} ({fmt_time(h and h['excluded_ns'])}) |")
    return out


def kit_table(host, dos, slow, cycles, slow_cycles, process):
    out = ["| Case | host | DOS |", "|---|---:|---:|"]
    rows = []
    for name, targets, label in (("EveryScreenByKey", EVERY_SCREEN_TARGET_S, "every screen by key"),
                                 ("MenuFromStart", MENU_TARGET_S, "main menu from start")):
        rows.append((f"{label}, {cycles} cycles/ms", get(dos, name, "draw"), targets["fast"]))
        rows.append((f"{label}, {slow_cycles} cycles/ms (a slow 386SX)", get(slow, name, "draw"), targets["slow"]))
    for label, value, target in rows:
        out.append(f"| {label} (target ≤ {fmt_time(target * 1e9)}) | - "
                   f"| {fmt_time(value)}{verdict(value and value / 1e9, target)} |")
    hf, df = host.get("FillBoxFullScreen"), get(dos, "FillBoxFullScreen", "draw")
    hm, dm = host.get("MemsetFullScreen"), get(dos, "RepStosdFullScreen", "draw")
    out.append(f"| FillBox, full screen | {fmt_time(hf and hf['ns'])} | {fmt_time(df)} |")
    out.append(f"| memset (host) / rep stosd (DOS), 307,200 bytes | {fmt_time(hm and hm['ns'])} | {fmt_time(dm)} |")
    fr_h, fr_d = ratio(hf and hf["ns"], hm and hm["ns"]), ratio(df, dm)
    out.append(f"| FillBox ÷ floor (target ≤ {FILL_TARGET}) | {fmt(fr_h, 3)}{verdict(fr_h, FILL_TARGET)} "
               f"| {fmt(fr_d, 3)}{verdict(fr_d, FILL_TARGET)} |")
    hg, dg = host.get("PrintFontTextPerGlyph"), get(dos, "PrintFontTextPerGlyph", "draw")
    glyphs = 66
    out.append(f"| PrintFontText, per glyph (emboss font, a line across a bank edge) "
               f"| {fmt_time(hg and hg['ns'] / glyphs)} | {fmt_time(dg and dg / glyphs)} |")
    hb, db = host.get("SaveScreenBmp"), get(dos, "SaveScreenBmp", "draw")
    out.append(f"| the photo: SaveScreenBmp, 640 x 480 x 8 (target ≤ {PHOTO_TARGET_MS} ms) "
               f"| {fmt_time(hb and hb['ns'])} | {fmt_time(db)}{verdict(db and db / 1e6, PHOTO_TARGET_MS)} |")
    h155 = host.get("ModeList155")
    out.append(f"| mode list, 155-mode card | {fmt_time(h155 and h155['ns'])} | - |")
    run = host.get("HeadlessAutomaticRun")
    run_ms = run and run["cpu_ns"] / 1e6
    out.append(f"| headless automatic run, CPU in the benchmark's process (target ≤ {RUN_TARGET_MS:g} ms) "
               f"| {fmt_time(run and run['cpu_ns'])}{verdict(run_ms, RUN_TARGET_MS)} | - |")
    for key, label in (("run", "headless automatic run"), ("help", "`pixmora --help`")):
        ms = process.get(key)
        target = PROCESS_TARGET_MS[key]
        out.append(f"| {label}, CPU of the whole process, median of {process.get('runs', '-')} "
                   f"(target ≤ {target:g} ms) | {fmt_time(ms and ms * 1e6)}{verdict(ms, target)} | - |")
    return out


def com_report(com, mapfile):
    size = os.path.getsize(com)
    end = None
    for line in open(mapfile):
        m = re.match(r"\s*(0x[0-9a-f]+)\s+__bss_end = \.", line)
        if m:
            end = int(m[1], 16)
    room = 0xFFFE - end if end is not None else None
    return f"PIXMORA.COM: {size} bytes; BSS ends at {end}, which leaves {room} bytes for the stack."


def existing(*paths):
    return [p for p in paths if p and os.path.exists(p)]


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--host", required=True)
    ap.add_argument("--traces", required=True)
    ap.add_argument("--dos", required=True)
    ap.add_argument("--probe", required=True)
    ap.add_argument("--slow", required=True)
    ap.add_argument("--cycles", required=True)
    ap.add_argument("--slow-cycles", required=True)
    ap.add_argument("--com")
    ap.add_argument("--map")
    ap.add_argument("--stack-report", help="REPORT.TXT of the report build's run through every screen")
    ap.add_argument("--keys", help="KEYS.TXT of the run at --cycles")
    ap.add_argument("--slow-keys", help="KEYS.TXT of the run at --slow-cycles")
    ap.add_argument("--process", nargs=3, metavar=("RUNS", "RUN_MS", "HELP_MS"),
                    help="whole-process CPU medians: of how many runs, the automatic run's, --help's")
    args = ap.parse_args()
    host = load_host(args.host)
    dos, slow = load_dos(args.dos, args.probe, *existing(args.keys)), load_dos(args.slow, *existing(args.slow_keys))
    process = {}
    if args.process:
        process = {"runs": int(args.process[0]), "run": float(args.process[1]), "help": float(args.process[2])}
    print("\n".join(screen_table(host, dos, args.traces)))
    print()
    print("\n".join(kit_table(host, dos, slow, args.cycles, args.slow_cycles, process)))
    if args.com and args.map:
        print()
        print(com_report(args.com, args.map))
    if args.stack_report:
        m = re.search(r"free stack (\d+)", open(args.stack_report).read())
        if m:
            free = int(m[1])
            print(f"Free stack at the deepest point (the report build typed through every screen in DOSBox): "
                  f"{free} bytes (target ≥ {STACK_TARGET}){verdict(-free, -STACK_TARGET)}.")


if __name__ == "__main__":
    main()
