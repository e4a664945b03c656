#!/usr/bin/env python3
"""check_resources.py VERSION EXE... - each EXE (PE32 or PE32+) carries the program resources
that Windows reads: version information whose strings and numbers are VERSION, whose
OriginalFilename is the EXE's own name; an application manifest (id 1) that asks for asInvoker,
per-monitor v2 DPI awareness with the system-wide fallback, names Windows 7, 8, 8.1 and 10/11 and
the UTF-8 code page; and an icon group (the lowest id, which Explorer shows) with images of 16,
32, 48 and 256 pixels, each image's own header of that size. Read straight from the file's
.rsrc section. Prints what it found for each; exits 1 at the first executable that differs."""
import os
import struct
import sys
import xml.etree.ElementTree as ET

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
WINDOWS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "10/11",
}
ICON_SIZES = [16, 32, 48, 256]


class Fault(Exception):
    pass


def resources(data):
    """{type: {name: bytes}} of the first language of each resource; names are ints or str."""
    (pe,) = struct.unpack_from("<I", data, 0x3C)
    if data[pe:pe + 4] != b"PE\0\0":
        raise Fault("not a PE file")
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    (magic,) = struct.unpack_from("<H", data, optional)
    directories = optional + (96 if magic == 0x10B else 112)
    rsrc_rva, rsrc_size = struct.unpack_from("<II", data, directories + 2 * 8)
    if rsrc_size == 0:
        raise Fault("no resources at all")
    table = []
    for k in range(sections):
        at = optional + optional_size + 40 * k
        vsize, rva, raw_size, raw = struct.unpack_from("<IIII", data, at + 8)
        table.append((rva, max(vsize, raw_size), raw))

    def offset(rva):
        for start, size, raw in table:
            if start <= rva < start + size:
                return raw + rva - start
        raise Fault("RVA 0x%x outside every section" % rva)

    base = offset(rsrc_rva)

    def entries(at):
        named, numbered = struct.unpack_from("<12xHH", data, base + at)
        for k in range(named + numbered):
            key, target = struct.unpack_from("<II", data, base + at + 16 + 8 * k)
            if key & 0x80000000:
                (length,) = struct.unpack_from("<H", data, base + (key & 0x7FFFFFFF))
                start = base + (key & 0x7FFFFFFF) + 2
                key = data[start:start + 2 * length].decode("utf-16-le")
            yield key, target

    found = {}
    for type_key, type_target in entries(0):
        names = found.setdefault(type_key, {})
        for name_key, name_target in entries(type_target & 0x7FFFFFFF):
            _, language_target = next(entries(name_target & 0x7FFFFFFF))
            rva, size = struct.unpack_from("<II", data, base + language_target)
            names[name_key] = data[offset(rva):offset(rva) + size]
    return found


def version_block(data, at=0):
    """(key, value bytes, value type, children, end) of the VS_VERSIONINFO-shaped block at AT."""
    length, value_length, value_type = struct.unpack_from("<HHH", data, at)
    end = at + length
    key_end = at + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[at + 6:key_end].decode("utf-16-le")
    value_at = (key_end + 2 + 3) & ~3
    value_size = value_length * 2 if value_type == 1 else value_length
    value = data[value_at:value_at + value_size]
    children = []
    child = (value_at + value_size + 3) & ~3
    while child < end:
        block = version_block(data, child)
        children.append(block)
        child = (block[4] + 3) & ~3
    return key, value, value_type, children, end


def check_version(blob, version, exe_name):
    key, fixed, _, children, _ = version_block(blob)
    if key != "VS_VERSION_INFO":
        raise Fault("version information keyed %r" % key)
    signature, _, ms, ls, product_ms, product_ls = struct.unpack_from("<6I", fixed)
    numbers = [int(part) for part in version.split(".")] + [0]
    if signature != 0xFEEF04BD:
        raise Fault("no VS_FIXEDFILEINFO")
    for what, hi, lo in (("file", ms, ls), ("product", product_ms, product_ls)):
        got = [hi >> 16, hi & 0xFFFF, lo >> 16, lo & 0xFFFF]
        if got != numbers[:4]:
            raise Fault("fixed %s version %s, not %s" % (what, got, numbers[:4]))
    strings = {}
    for child in children:
        if child[0] == "StringFileInfo":
            for table in child[3]:
                for name, value, _, _, _ in table[3]:
                    strings[name] = value.decode("utf-16-le").rstrip("\0")
    expected = {"FileVersion": version, "ProductVersion": version, "ProductName": "envmap",
                "OriginalFilename": exe_name}
    for name, value in expected.items():
        if strings.get(name, "").lower() != value.lower():
            raise Fault("%s %r, not %r" % (name, strings.get(name), value))
    for name in ("FileDescription", "LegalCopyright"):
        if not strings.get(name):
            raise Fault("no %s" % name)
    if "the envmap authors" not in strings["LegalCopyright"]:
        raise Fault("LegalCopyright %r does not name the envmap authors" % strings["LegalCopyright"])
    return "version %s (%s)" % (strings["FileVersion"], strings["FileDescription"])


def check_manifest(blob):
    root = ET.fromstring(blob)

    def texts(local_name):
        return [e.text.strip() if e.text else "" for e in root.iter() if e.tag.split("}")[-1] == local_name]

    levels = [e.get("level") for e in root.iter() if e.tag.endswith("}requestedExecutionLevel")]
    if levels != ["asInvoker"]:
        raise Fault("requestedExecutionLevel %s, not asInvoker" % levels)
    if texts("dpiAware") != ["true/pm"]:
        raise Fault("dpiAware %s, not true/pm" % texts("dpiAware"))
    awareness = texts("dpiAwareness")
    if len(awareness) != 1 or awareness[0].split(",")[0].strip() != "PerMonitorV2":
        raise Fault("dpiAwareness %s does not start with PerMonitorV2" % awareness)
    systems = {e.get("Id", "").lower() for e in root.iter() if e.tag.endswith("}supportedOS")}
    if systems != set(WINDOWS):
        raise Fault("supportedOS %s, not Windows 7, 8, 8.1 and 10/11" % sorted(systems))
    if texts("activeCodePage") != ["UTF-8"]:
        raise Fault("activeCodePage %s, not UTF-8" % texts("activeCodePage"))
    return "manifest asInvoker, %s + %s, Windows %s, %s" % (
        texts("dpiAware")[0], awareness[0], ", ".join(WINDOWS[s] for s in WINDOWS), "UTF-8")


def image_side(image):
    """The width and height an RT_ICON image says of itself (a PNG, or a DIB of twice the height)."""
    if image[:8] == b"\x89PNG\r\n\x1a\n":
        return struct.unpack_from(">II", image, 16)
    width, height = struct.unpack_from("<ii", image, 4)
    return width, height // 2


def check_icon(groups, icons):
    numbered = sorted(k for k in groups if isinstance(k, int))
    if not numbered:
        raise Fault("no icon group")
    blob = groups[numbered[0]]
    _, kind, count = struct.unpack_from("<HHH", blob)
    if kind != 1:
        raise Fault("icon group of type %d" % kind)
    sides = []
    for k in range(count):
        width, height, _, _, _, bits, size, icon_id = struct.unpack_from("<BBBBHHIH", blob, 6 + 14 * k)
        width, height = width or 256, height or 256
        image = icons.get(icon_id)
        if image is None or len(image) != size:
            raise Fault("icon image %d missing or not %d bytes" % (icon_id, size))
        if image_side(image) != (width, height) or width != height:
            raise Fault("icon image %d is %s, its entry says %dx%d" % (icon_id, image_side(image), width, height))
        sides.append(width)
    if sorted(sides) != ICON_SIZES:
        raise Fault("icon sizes %s, not %s" % (sorted(sides), ICON_SIZES))
    return "icon %s px" % "/".join(map(str, sorted(sides)))


def main():
    version, exes = sys.argv[1], sys.argv[2:]
    for exe in exes:
        name = os.path.basename(exe)
        try:
            with open(exe, "rb") as f:
                found = resources(f.read())
            versions = found.get(RT_VERSION, {})
            if 1 not in versions:
                raise Fault("no version information")
            manifests = found.get(RT_MANIFEST, {})
            if 1 not in manifests:
                raise Fault("no application manifest")
            said = [check_version(versions[1], version, name), check_manifest(manifests[1]),
                    check_icon(found.get(RT_GROUP_ICON, {}), found.get(RT_ICON, {}))]
        except (Fault, struct.error, ET.ParseError, UnicodeDecodeError) as fault:
            print("FAIL: %s: %s" % (name, fault))
            return 1
        print("%s: %s" % (name, "; ".join(said)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
