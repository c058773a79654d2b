#!/usr/bin/env python3
"""Writes the shipped illuminant files data/illuminants/<Name>.ill from the CIE tables.

Usage: gen_illuminants.py CIE_ILLUMINANT_DIR [OUTPUT_DIR]
  CIE_ILLUMINANT_DIR holds <X>.csv files (header nm,power; ascending whole nanometres on an even
  step). OUTPUT_DIR defaults to data/illuminants beside this script's parent folder. The power
  numbers are copied as text, exactly as published.
"""
import csv
import os
import sys

# (source file, Name, ShortName, description for the Comment line)
ILLUMINANTS = [
    ("D65.csv", "CIE_D65", "D65", "CIE standard illuminant D65 (ISO/CIE 11664-2), CIE 1 nm table"),
    ("A.csv", "CIE_A", "A", "CIE standard illuminant A (ISO/CIE 11664-2), from the CIE defining formula, 6 significant figures"),
    ("C.csv", "CIE_C", "C", "CIE illuminant C, CIE 015 table"),
    ("D50.csv", "CIE_D50", "D50", "CIE illuminant D50, from the CIE daylight basis functions (CIE 015:2018)"),
    ("D55.csv", "CIE_D55", "D55", "CIE illuminant D55, from the CIE daylight basis functions (CIE 015:2018)"),
    ("D75.csv", "CIE_D75", "D75", "CIE illuminant D75, from the CIE daylight basis functions (CIE 015:2018)"),
    ("F2.csv", "CIE_F2", "F2", "CIE illuminant F2 (cool white fluorescent), CIE 015 table"),
    ("F7.csv", "CIE_F7", "F7", "CIE illuminant F7 (broadband daylight fluorescent), CIE 015 table"),
    ("F11.csv", "CIE_F11", "F11", "CIE illuminant F11 (narrow tri-band fluorescent), CIE 015 table"),
    ("E.csv", "CIE_E", "E", "Equal-energy illuminant E"),
]

MAX_POINTS = 1024


def read_table(path):
    with open(path, newline="") as f:
        reader = csv.reader(f)
        header = [h.strip() for h in next(reader)]
        if header != ["nm", "power"]:
            sys.exit(f"{path}: unexpected header {header}")
        rows = [(int(r[0]), r[1].strip()) for r in reader if r]
    for _, p in rows:
        float(p)  # refuse anything that is not a plain number
    wl = [w for w, _ in rows]
    step = wl[1] - wl[0]
    if step <= 0 or wl != list(range(wl[0], wl[-1] + 1, step)):
        sys.exit(f"{path}: wavelengths are not on an even ascending grid")
    if len(wl) > MAX_POINTS:
        sys.exit(f"{path}: more than {MAX_POINTS} wavelengths")
    return rows, step


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    src = sys.argv[1]
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = sys.argv[2] if len(sys.argv) == 3 else os.path.join(here, "..", "data", "illuminants")
    os.makedirs(out_dir, exist_ok=True)
    for file, name, short, description in ILLUMINANTS:
        rows, step = read_table(os.path.join(src, file))
        lines = [
            f"Comment={description}; relative spectral power, source table {file}",
            f"Name={name}",
            f"ShortName={short}",
            f"Wl_min={rows[0][0]}",
            f"Wl_max={rows[-1][0]}",
            f"Wl_step={step}",
        ]
        lines += [f"{w}, {p}" for w, p in rows]
        with open(os.path.join(out_dir, name + ".ill"), "w", newline="\n") as f:
            f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
