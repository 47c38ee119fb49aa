#!/usr/bin/env python3
"""Builds the seed corpus of one fuzz target from the small seeds kept in fuzz/seeds/ and the
test fixtures and shipped files, read where they lie (they are never copied into the
repository). Usage: make_corpus.py TARGET OUTDIR"""
import glob
import hashlib
import os
import sys
import xml.etree.ElementTree as ET

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SHARED = os.path.join(os.path.dirname(ROOT), "shared")


def files(*patterns):
    out = []
    for p in patterns:
        out += sorted(glob.glob(os.path.join(ROOT, p)) + glob.glob(os.path.join(SHARED, p)))
    return out


def packages():
    return files("tests/fixtures/*.brex", "tests/fixtures/*/*.brex", "fixtures/fr3/*.brex", "home/brex/*.brex")


def split_package(data):
    """The package's tables as the package_tables target reads them: the structure lines of a
    table, an empty line, then its rows with [TABLE]<T> between them."""
    lines = data.replace(b"\r\n", b"\n").split(b"\n")
    blocks, rows, current = {}, {}, None
    in_structure = in_data = False
    for line in lines:
        upper = line.upper()
        if upper.startswith(b"[STRUCTURETABLE]"):
            current = line[16:].strip().upper()
            blocks[current] = []
            in_structure = True
            continue
        if upper.startswith(b"[DATAAREA]"):
            in_structure, in_data = False, True
            continue
        if upper.startswith(b"["):
            in_structure = False
            if in_data and upper.startswith(b"[TABLE]<"):
                current = line[8:line.find(b">")].upper() if b">" in line else None
                rows.setdefault(current, []).append([])
            continue
        if in_structure and line:
            blocks[current].append(line)
        elif in_data and current in rows:
            rows[current][-1].append(line)
    for name, structure in blocks.items():
        body = structure + [b""]
        for n, row in enumerate(rows.get(name, [])):
            if n:
                body.append(b"[TABLE]<T>")
            body += row
        yield b"\n".join(body) + b"\n"


def seeds(target):
    for path in glob.glob(os.path.join(ROOT, "fuzz", "seeds", target, "*")):
        with open(path, "rb") as f:
            yield f.read()
    if target == "message":
        for path in files("home/SOURCEVENTOR/message.src"):
            yield open(path, "rb").read()
    elif target == "menu":
        for path in files("home/SOURCEVENTOR/menu*.src"):
            yield open(path, "rb").read()
    elif target in ("structure_lines", "data_area"):
        for path in packages():
            yield open(path, "rb").read()
    elif target == "package_tables":
        for path in packages():
            yield from split_package(open(path, "rb").read())
    elif target in ("fr3", "fill", "designer_paste"):
        for path in files("tests/fixtures/*.fr3", "tests/fixtures/*/*.fr3", "fixtures/fr3/*.fr3",
                          "home/SOURCEVENTOR/*.fr3"):
            yield open(path, "rb").read()
    elif target == "script":
        for path in files("tests/fixtures/*.fr3", "tests/fixtures/*/*.fr3", "fixtures/fr3/*.fr3"):
            try:
                text = ET.parse(path).getroot().get("ScriptText.Text")
            except ET.ParseError:
                continue
            if text:
                yield text.encode("utf-8")
    elif target == "catalogue":
        for path in files("home/fr3_*/*.dta", "home/zdroj/*/*.dta"):
            yield open(path, "rb").read()
    elif target in ("package", "package_scan"):
        for path in packages():
            yield open(path, "rb").read()


def main():
    target, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    for data in seeds(target):
        name = hashlib.sha1(data).hexdigest()
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
