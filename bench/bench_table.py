#!/usr/bin/env python3
"""Prints the host benchmarks (Google Benchmark JSON) and PXBENCH.COM's BENCH.TXT as one Markdown table."""
import argparse
import json
import re

PIT_HZ = 1193181.67
SCREENS = [
    ("Background", "background"),
    ("MainMenu", "main menu"),
    ("ModeList", "mode list, default card (DOS: DOSBox S3)"),
    ("ModeList155", "mode list, 155-mode card"),
    ("Palette", "palette"),
    ("Fonts", "fonts"),
    ("About1", "About page 1"),
    ("About2", "About page 2"),
]
STORE_TARGET = 2.0
FILL_TARGET = 1.3
RUN_TARGET_S = 0.2


def load_host(path):
    runs = {}
    for b in json.load(open(path))["benchmarks"]:
        name = b["name"].removeprefix("BM_").split("/")[0]
        scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
        runs[name] = {
            "ns": b["real_time"] * scale,
            "cpu_ns": b["cpu_time"] * scale,
            "stores": int(b.get("stores", 0)),
            "excluded_ns": b.get("excluded_ns", 0),
        }
    return runs


def load_dos(path):
    runs = {}
    for line in open(path):
        fields = line.split()
        if len(fields) != 5:
            continue
        name, draws, pit, stores, excluded = fields[0], *map(int, fields[1:])
        runs[name] = {
            "ns": pit / draws / PIT_HZ * 1e9,
            "stores": stores,
            "excluded_ns": excluded / PIT_HZ * 1e9,
        }
    return runs


def per_store(run):
    """ns per pixel store, leaving out the time inside BIOS and file calls."""
    if not run or not run["stores"]:
        return None
    return (run["ns"] - run["excluded_ns"]) / run["stores"]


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
    return "" if value is None else (" ✓" if value <= target else " ✗")


def table(host, dos, cycles):
    h_floor = per_store(host.get("SingleStoreFloor"))
    d_floor = per_store(dos.get("SingleStoreFloor"))
    d_raw = per_store(dos.get("SingleStoreRaw"))
    out = []
    out.append("| Case | host time | host excluded | host stores | host ns/store | host ×floor "
               "| DOS time | DOS excluded | DOS stores | DOS ns/store | DOS ×floor | DOS ×raw stores |")
    out.append("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    for key, label in SCREENS:
        h, d = host.get(key), dos.get(key)
        hs, ds = per_store(h), per_store(d)
        hr, dr = ratio(hs, h_floor), ratio(ds, d_floor)
        out.append(
            f"| {label} | {fmt_time(h and h['ns'])} | {fmt_time(h and h['excluded_ns'])} "
            f"| {h['stores'] if h else '-'} | {fmt(hs)} | {fmt(hr, 2)}{verdict(hr, STORE_TARGET)} "
            f"| {fmt_time(d and d['ns'])} | {fmt_time(d and d['excluded_ns'])} "
            f"| {d['stores'] if d else '-'} | {fmt(ds)} | {fmt(dr, 2)}{verdict(dr, STORE_TARGET)} "
            f"| {fmt(ratio(ds, d_raw), 2)} |")
    out.append("")
    out.append("| Floor and kit case | host | DOS |")
    out.append("|---|---:|---:|")
    hf, df = host.get("FillBoxFullScreen"), dos.get("FillBoxFullScreen")
    hm, dm = host.get("MemsetFullScreen"), dos.get("RepStosdFullScreen")
    out.append(f"| FillBox, full screen | {fmt_time(hf and hf['ns'])} | {fmt_time(df and df['ns'])} |")
    out.append(f"| memset (host) / rep stosd (DOS), 307,200 bytes | {fmt_time(hm and hm['ns'])} "
               f"| {fmt_time(dm and dm['ns'])} |")
    fr_h = ratio(hf and hf["ns"], hm and hm["ns"])
    fr_d = ratio(df and df["ns"], dm and dm["ns"])
    out.append(f"| FillBox ÷ floor (target ≤ {FILL_TARGET}) | {fmt(fr_h, 3)}{verdict(fr_h, FILL_TARGET)} "
               f"| {fmt(fr_d, 3)}{verdict(fr_d, FILL_TARGET)} |")
    out.append(f"| single store through the seam, ns (the floor) | {fmt(h_floor)} | {fmt(d_floor)} |")
    out.append(f"| single `mov` store to A000h in a loop, ns | - | {fmt(d_raw)} |")
    hg, dg = host.get("PrintFontTextPerGlyph"), dos.get("PrintFontTextPerGlyph")
    glyphs = 66
    out.append(f"| PrintFontText, per glyph (emboss font) | {fmt_time(hg and hg['ns'] / glyphs)} "
               f"| {fmt_time(dg and dg['ns'] / glyphs)} |")
    gr_h, gr_d = ratio(per_store(hg), h_floor), ratio(per_store(dg), d_floor)
    out.append(f"| PrintFontText, ns per store ÷ floor | {fmt(gr_h, 2)} | {fmt(gr_d, 2)} |")
    hb, db = host.get("SaveScreenBmp"), dos.get("SaveScreenBmp")
    out.append(f"| SaveScreenBmp, 640 x 480 x 8 | {fmt_time(hb and hb['ns'])} | {fmt_time(db and db['ns'])} |")
    run = host.get("HeadlessAutomaticRun")
    run_s = run and run["cpu_ns"] / 1e9
    out.append(f"| headless automatic run, CPU (target < {RUN_TARGET_S} s) "
               f"| {fmt_time(run and run['cpu_ns'])}{verdict(run_s, RUN_TARGET_S)} | - |")
    out.append("")
    out.append(f"DOS: PXBENCH.COM in DOSBox, machine=svga_s3, core=normal, cycles=fixed {cycles}; "
               "times from the PIT. \"excluded\" is the time inside VBE/BIOS and font file calls, "
               "left out of ns/store; ×floor compares with single byte stores through the same seam.")
    return "\n".join(out)


def com_report(com, mapfile):
    import os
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
    ap.add_argument("--dos", required=True)
    ap.add_argument("--cycles", required=True)
    ap.add_argument("--com")
    ap.add_argument("--map")
    ap.add_argument("--stack-report", help="REPORT.TXT of the report build's run through every screen")
    args = ap.parse_args()
    print(table(load_host(args.host), load_dos(args.dos), args.cycles))
    if args.com and args.map:
        print()
        print(com_report(args.com, args.map))
    if args.stack_report:
        m = re.search(r"free stack (\d+)", open(args.stack_report).read())
        if m:
            print(f"Free stack at the deepest point (the report build typed through every screen in DOSBox): {m[1]} bytes.")


if __name__ == "__main__":
    main()
