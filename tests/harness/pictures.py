"""The screens the machines and the host show, as rows of 6-bit DAC colours: PNG (8-bit indexed or
RGB, as DOSBox and the host write them) and QEMU's screendump; and what differs between two."""
import struct
import zlib

import qemu_machine


def _unfilter(raw, width, height, bpp):
    stride = width * bpp
    rows, prev, at = [], bytearray(stride), 0
    for _ in range(height):
        kind = raw[at]
        line = bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride if kind else 0):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return rows


def read_png(path):
    """(width, height, pixels): pixels is a list of (r, g, b) rows, each component cut to the
    DAC's 6 bits, so that 8-bit palettes scaled either as v << 2 or as (v << 2) | (v >> 4) agree."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    at, idat, palette = 8, b"", None
    width = height = depth = kind = None
    while at < len(data):
        length, name = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if name == b"IHDR":
            width, height, depth, kind, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or kind not in (2, 3) or interlace:
                raise ValueError(f"{path}: bit depth {depth}, colour type {kind}, interlace {interlace} not read here")
        elif name == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif name == b"IDAT":
            idat += body
        elif name == b"IEND":
            break
    else:
        raise ValueError(f"{path}: no IEND, the file is not complete")
    bpp = 1 if kind == 3 else 3
    rows = _unfilter(zlib.decompress(idat), width, height, bpp)
    pixels = []
    for row in rows:
        if kind == 3:
            pixels.append([tuple(c >> 2 for c in palette[i]) for i in row])
        else:
            pixels.append([tuple(c >> 2 for c in row[i:i + 3]) for i in range(0, len(row), 3)])
    return width, height, pixels


def read_ppm(path):
    """(width, height, pixels) of QEMU's screendump, each component cut to 6 bits as read_png does."""
    width, height, body = qemu_machine.read_screendump(path)
    row = 3 * width
    pixels = [[(body[y * row + x] >> 2, body[y * row + x + 1] >> 2, body[y * row + x + 2] >> 2)
               for x in range(0, row, 3)] for y in range(height)]
    return width, height, pixels


def differences(a, b):
    """None when both images show the same colours; otherwise what differs."""
    wa, ha, pa = a
    wb, hb, pb = b
    if (wa, ha) != (wb, hb):
        return f"size {wa}x{ha} against {wb}x{hb}"
    count, first = 0, None
    for y in range(ha):
        if pa[y] == pb[y]:
            continue
        for x in range(wa):
            if pa[y][x] != pb[y][x]:
                count += 1
                first = first or (x, y, pa[y][x], pb[y][x])
    if count == 0:
        return None
    x, y, ca, cb = first
    return f"{count} pixels differ, the first at {x},{y}: {ca} against {cb} (6-bit RGB)"
