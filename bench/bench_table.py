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
MOV_TARGET = 2.0
STOSD_TARGET_BACKGROUND = 3.0
FILL_TARGET = 1.3
MENU_TARGET_S = {"fast": 0.3, "slow": 2.0}
RUN_TARGET_MS = 8.0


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


def screen_table(host, dos, traces):
    out = ["| Screen | host time | host BIOS+files | DOS time | DOS BIOS+files | stores (bytes / spans) "
           "| `mov` floor | DOS drawing ÷ `mov` | `rep stosd` floor | DOS drawing ÷ `rep stosd` |",
           "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|"]
    for key, trace, label in SCREENS:
        h = host.get(key)
        spans, stored = load_trace(os.path.join(traces, trace))
        total, bios = get(dos, key, "draw"), get(dos, key, "bios")
        drawing = None if total is None else total - (bios or 0)
        mov, stosd = get(dos, key, "mov"), get(dos, key, "stosd")
        floor_bytes = get(dos, key, "mov", "bytes")
        if floor_bytes is not None and floor_bytes != stored:
            raise SystemExit(f"{key}: the DOS floor stored {floor_bytes} bytes, the trace has {stored}")
        rm, rs = ratio(drawing, mov), ratio(drawing, stosd)
        stosd_target = STOSD_TARGET_BACKGROUND if key == "Background" else None
        out.append(f"| {label} | {fmt_time(h and h['ns'])} | {fmt_time(h and h['excluded_ns'])} "
                   f"| {fmt_time(total)} | {fmt_time(bios)} | {stored} / {spans} "
                   f"| {fmt_time(mov)} | {fmt(rm, 3)}{verdict(rm, MOV_TARGET)} "
                   f"| {fmt_time(stosd)} | {fmt(rs, 3)}{verdict(rs, stosd_target)} |")
    return out


def kit_table(host, dos, slow, cycles, slow_cycles):
    out = ["| Case | host | DOS |", "|---|---:|---:|"]
    fast_menu, slow_menu = get(dos, "MenuFromStart", "draw"), get(slow, "MenuFromStart", "draw")
    for label, value, target in ((f"main menu from start, {cycles} cycles/ms", fast_menu, MENU_TARGET_S["fast"]),
                                 (f"main menu from start, {slow_cycles} cycles/ms (a slow 386SX)", slow_menu,
                                  MENU_TARGET_S["slow"])):
        out.append(f"| {label} (target ≤ {target} s) | - "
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
    out.append(f"| SaveScreenBmp, 640 x 480 x 8 | {fmt_time(hb and hb['ns'])} | {fmt_time(db)} |")
    h155 = host.get("ModeList155")
    out.append(f"| mode list, 155-mode card | {fmt_time(h155 and h155['ns'])} | - |")
    run = host.get("HeadlessAutomaticRun")
    run_ms = run and run["cpu_ns"] / 1e6
    out.append(f"| headless automatic run, CPU (target ≤ {RUN_TARGET_MS:g} ms) "
               f"| {fmt_time(run and run['cpu_ns'])}{verdict(run_ms, RUN_TARGET_MS)} | - |")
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
    args = ap.parse_args()
    host, dos, slow = load_host(args.host), load_dos(args.dos, args.probe), load_dos(args.slow)
    print("\n".join(screen_table(host, dos, args.traces)))
    print()
    print("\n".join(kit_table(host, dos, slow, args.cycles, args.slow_cycles)))
    if args.com and args.map:
        print()
        print(com_report(args.com, args.map))
    if args.stack_report:
        m = re.search(r"free stack (\d+)", open(args.stack_report).read())
        if m:
            print(f"Free stack at the deepest point (the report build typed through every screen in DOSBox): "
                  f"{m[1]} bytes.")


if __name__ == "__main__":
    main()
