#!/usr/bin/env python3
"""Prints the version resource of a Windows program, as its file properties show it.

    scripts/pe_version.py linden.exe

One "Name: value" line per string of its StringFileInfo, after the fixed FileVersion and
ProductVersion numbers. Reads the PE file itself, so it needs neither Windows nor wine.
"""
import struct
import sys

KEY = "VS_VERSION_INFO".encode("utf-16-le")


def align(offset):
    return (offset + 3) & ~3


def node(data, offset):
    """One version-info block at `offset`: (end, key, value offset, value length, type)."""
    length, value_length, kind = struct.unpack_from("<HHH", data, offset)
    key_start = offset + 6
    key_end = key_start
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[key_start:key_end].decode("utf-16-le")
    return offset + length, key, align(key_end + 2), value_length, kind


def children(data, offset, end):
    while offset < end:
        child_end, *_ = node(data, offset)
        if child_end <= offset:
            break
        yield offset
        offset = align(child_end)


def main(path):
    data = open(path, "rb").read()
    start = data.find(KEY)
    if start < 0:
        sys.exit(f"{path}: no version resource")
    root = start - 6
    end, _, value, value_length, _ = node(data, root)
    fixed = struct.unpack_from("<13I", data, value)
    if fixed[0] != 0xFEEF04BD:
        sys.exit(f"{path}: no fixed version block")

    def numbers(high, low):
        return f"{high >> 16}.{high & 0xFFFF}.{low >> 16}.{low & 0xFFFF}"

    print(f"FILEVERSION: {numbers(fixed[2], fixed[3])}")
    print(f"PRODUCTVERSION: {numbers(fixed[4], fixed[5])}")
    for child in children(data, align(value + value_length), end):
        child_end, key, child_value, _, _ = node(data, child)
        if key == "StringFileInfo":
            for table in children(data, child_value, child_end):
                table_end, language, strings, _, _ = node(data, table)
                print(f"StringFileInfo {language}")
                for string in children(data, strings, table_end):
                    _, name, text, length, _ = node(data, string)
                    chars = data[text:text + 2 * length].decode("utf-16-le").rstrip("\0")
                    print(f"{name}: {chars}")
        elif key == "VarFileInfo":
            for var in children(data, child_value, child_end):
                _, name, text, length, _ = node(data, var)
                pairs = struct.unpack_from(f"<{length // 2}H", data, text)
                print(f"{name}: " + " ".join(f"{x:04x}" for x in pairs))


if __name__ == "__main__":
    main(sys.argv[1])
