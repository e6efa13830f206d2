"""A FAT12 floppy image read in Python, for tests that damage disks and look at what is left:
the layout from the boot sector, the FAT, the directory tree with each entry's place, and files
read through a chain walk that stops at a loop or a cluster outside the disk."""
import struct
from dataclasses import dataclass

SECTOR = 512
ENTRY = 32
ATTR_VOLUME, ATTR_DIRECTORY, ATTR_LONG_NAME = 0x08, 0x10, 0x0F


class Damaged(Exception):
    """A chain that loops, leaves the disk or ends before its file's size."""


@dataclass
class Layout:
    reserved: int
    fats: int
    fat_sectors: int
    root_entries: int
    total_sectors: int
    sectors_per_track: int
    heads: int

    @property
    def root_sector(self):
        return self.reserved + self.fats * self.fat_sectors

    @property
    def data_sector(self):
        return self.root_sector + self.root_entries * ENTRY // SECTOR

    @property
    def clusters(self):
        return self.total_sectors - self.data_sector

    def fat_sector(self, copy, cluster):
        """The sector of FAT copy `copy` (0 or 1) that holds the first byte of cluster's entry."""
        return self.reserved + copy * self.fat_sectors + cluster * 3 // 2 // SECTOR

    def cluster_sector(self, cluster):
        return self.data_sector + cluster - 2


def layout_of(image):
    """The layout the BPB of a sound image gives (one sector a cluster, as make-image.sh makes it)."""
    (bytes_per_sector, per_cluster, reserved, fats, root_entries, total, _media, fat_sectors,
     per_track, heads) = struct.unpack_from("<HBHBHHBHHH", image, 11)
    if bytes_per_sector != SECTOR or per_cluster != 1:
        raise ValueError("not a floppy of 512-byte one-sector clusters")
    return Layout(reserved, fats, fat_sectors, root_entries, total, per_track, heads)


def fat_entry(image, layout, cluster, copy=0):
    at = (layout.reserved + copy * layout.fat_sectors) * SECTOR + cluster * 3 // 2
    pair = image[at] | image[at + 1] << 8
    return pair >> 4 if cluster & 1 else pair & 0xFFF


def set_fat_entry(image, layout, cluster, value):
    """Writes an entry into every FAT copy (image is a bytearray)."""
    for copy in range(layout.fats):
        at = (layout.reserved + copy * layout.fat_sectors) * SECTOR + cluster * 3 // 2
        pair = image[at] | image[at + 1] << 8
        pair = (pair & 0x000F) | value << 4 if cluster & 1 else (pair & 0xF000) | value
        image[at], image[at + 1] = pair & 0xFF, pair >> 8


def chain(image, layout, first, limit=None):
    """The clusters from first on, to the end mark; Damaged at a loop or a cluster outside the
    disk. A limit stops the walk after that many clusters."""
    clusters, seen, cluster = [], set(), first
    while 2 <= cluster < 0xFF8 and (limit is None or len(clusters) < limit):
        if cluster >= layout.clusters + 2:
            raise Damaged(f"cluster {cluster} outside the disk")
        if cluster in seen:
            raise Damaged(f"the chain loops at cluster {cluster}")
        seen.add(cluster)
        clusters.append(cluster)
        cluster = fat_entry(image, layout, cluster)
    if 0 < cluster < 2 or 0xFF0 <= cluster < 0xFF8 and cluster != 0xFF7:
        raise Damaged(f"the chain reaches the reserved value {cluster:03X}h")
    return clusters


@dataclass
class Entry:
    path: str  # upper-case 8.3 names joined by "/"
    raw: bytes  # the 32-byte directory entry
    offset: int  # where the entry lies in the image
    attributes: int
    first: int
    size: int

    @property
    def is_directory(self):
        return bool(self.attributes & ATTR_DIRECTORY)


def short_name(raw):
    base, ext = raw[:8].decode("cp437").rstrip(), raw[8:11].decode("cp437").rstrip()
    return (base + ("." + ext if ext else "")).upper()


def entries_at(image, offsets, parent):
    """The entries of a directory whose 32-byte slots lie at offsets (no ".", "..", long names,
    labels or deleted entries), their subdirectories read too."""
    found = []
    for offset in offsets:
        raw = bytes(image[offset:offset + ENTRY])
        if len(raw) < ENTRY or raw[0] == 0:
            break
        attributes = raw[11]
        if raw[0] == 0xE5 or raw[0] == ord(".") or attributes == ATTR_LONG_NAME or attributes & ATTR_VOLUME:
            continue
        first, size = struct.unpack_from("<H", raw, 26)[0], struct.unpack_from("<I", raw, 28)[0]
        path = (parent + "/" if parent else "") + short_name(raw)
        found.append(Entry(path, raw, offset, attributes, first, size))
    return found


def directory_slots(image, layout, entry):
    """Offsets of the 32-byte slots of a directory (the root when entry is None)."""
    if entry is None:
        start = layout.root_sector * SECTOR
        return range(start, start + layout.root_entries * ENTRY, ENTRY)
    return [layout.cluster_sector(c) * SECTOR + i for c in chain(image, layout, entry.first)
            for i in range(0, SECTOR, ENTRY)]


def tree(image, layout):
    """Every file and directory by path; Damaged where a directory's chain is."""
    paths = {}

    def walk(directory, parent):
        for entry in entries_at(image, directory_slots(image, layout, directory), parent):
            paths[entry.path] = entry
            if entry.is_directory:
                walk(entry, entry.path)
    walk(None, "")
    return paths


def read_file(image, layout, entry):
    """A file's bytes; Damaged when its chain loops, leaves the disk or is shorter than its size."""
    clusters = chain(image, layout, entry.first) if entry.first else []
    if len(clusters) * SECTOR < entry.size:
        raise Damaged(f"{entry.path}: {entry.size} bytes, a chain of {len(clusters)} clusters")
    data = b"".join(image[layout.cluster_sector(c) * SECTOR:(layout.cluster_sector(c) + 1) * SECTOR]
                    for c in clusters)
    return data[:entry.size]


def clusters_of(image, layout, entry):
    return chain(image, layout, entry.first) if entry.first else []
