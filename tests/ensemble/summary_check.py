#!/usr/bin/env python3
"""Checks an ensemble folder's summaries against a computation of its own
from the members' land-cover maps: per cell the share of members holding
each type, the share that changed from the initial map, the entropy in
bits; per year, region and type the five numbers of the members' areas
(numpy's linear percentiles); per pair Kappa and the figure of merit.

  summary_check.py STUDY_DIR OUT_DIR DEMAND_FILE REGION_FILE
"""
import json
import math
import os
import sys

import numpy as np


def grid(path, rows, cols, header):
    with open(path) as f:
        lines = f.read().split()
    values = lines[12:] if header else lines  # six keyword lines, two words each
    return np.array([float(v) for v in values]).reshape(rows, cols)


def main_parameters(study):
    words = open(os.path.join(study, "main.1")).read().split()
    n_cover, n_regions = int(words[0]), int(words[1])
    rows, cols = int(words[4]), int(words[5])
    cellsize = float(words[6])
    codes = [int(w) for w in words[9:9 + n_cover]]
    at = 9 + 2 * n_cover + 3
    start, end = int(words[at]), int(words[at + 1])
    n_changing = int(words[at + 2])
    at += 3 + n_changing
    output_switch, region_switch = int(words[at]), int(words[at + 1])
    return dict(codes=codes, rows=rows, cols=cols, cellsize=cellsize, years=end - start,
                start=start, header=output_switch > 0,
                sets=n_regions if region_switch == 1 else 1, region_switch=region_switch)


def close(a, b, what):
    if not np.allclose(a, b, atol=1e-6, equal_nan=True):
        sys.exit(f"{what}: the summary differs from the check's own computation")


def kappa_and_merit(initial, a, b):
    data = (initial != -9999) & (a != -9999) & (b != -9999)
    i, a, b = initial[data], a[data], b[data]
    codes = sorted(set(np.concatenate([i, a, b])))
    n = len(a)
    po = np.mean(a == b)
    pe = sum(np.mean(a == c) * np.mean(b == c) for c in codes)
    kappa = (po - pe) / (1 - pe) if pe < 1 else math.nan
    changed_a, changed_b = a != i, b != i
    hits = np.sum(changed_a & changed_b & (a == b))
    either = np.sum(changed_a | changed_b)
    merit = hits / either if either > 0 else math.nan
    return po, kappa, merit


def main(study, out, demand_file, region_file):
    m = main_parameters(study)
    rows, cols, header = m["rows"], m["cols"], m["header"]
    manifest = json.load(open(os.path.join(out, "manifest.json")))
    members = sorted(x["index"] for x in manifest["members"] if x["status"] == "finished")
    initial = grid(os.path.join(study, "cov_all.0"), rows, cols, header)
    regions = grid(os.path.join(study, region_file), rows, cols, header)
    sets = np.where(regions < -9900, regions + 9998, regions)
    sets = np.where((regions == -9999) | (sets < 0), -1, sets if m["region_switch"] == 1 else 0)
    maps = {k: {y: grid(os.path.join(out, f"member-{k}", f"cov_all.{y}"), rows, cols, header)
                for y in range(1, m["years"] + 1)} for k in members}
    maps_checked = 0
    for y in range(1, m["years"] + 1):
        if not os.path.exists(os.path.join(out, f"change_frequency.{y}")):
            continue
        stack = np.array([maps[k][y] for k in members])
        data = (stack != -9999).sum(axis=0)
        entropy = np.zeros((rows, cols))
        for code in m["codes"]:
            share = np.where(data > 0, (stack == code).sum(axis=0) / np.maximum(data, 1), -9999)
            close(grid(os.path.join(out, f"frequency_{code}.{y}"), rows, cols, header), share,
                  f"frequency_{code}.{y}")
            p = np.where(data > 0, share, 0)
            entropy -= np.where(p > 0, p * np.log2(np.where(p > 0, p, 1)), 0)
        changed = ((stack != -9999) & (stack != initial)).sum(axis=0)
        close(grid(os.path.join(out, f"change_frequency.{y}"), rows, cols, header),
              np.where(data > 0, changed / np.maximum(data, 1), -9999), f"change_frequency.{y}")
        close(grid(os.path.join(out, f"entropy.{y}"), rows, cols, header),
              np.where(data > 0, entropy, -9999), f"entropy.{y}")
        maps_checked += 1
    if maps_checked == 0:
        sys.exit("no summary maps")

    lines = open(os.path.join(out, "areas.csv")).read().splitlines()[1:]
    expected_lines = (m["years"] + 1) * m["sets"] * len(m["codes"])
    if len(lines) != expected_lines:
        sys.exit(f"areas.csv has {len(lines)} lines, not {expected_lines}")
    for line in lines:
        f = line.split(",")
        y, s, code = int(f[1]), int(f[2]), int(f[3])
        cells = [np.sum((sets == s) & ((initial if y == 0 else maps[k][y]) == code))
                 for k in members]
        five = np.percentile(np.array(cells, dtype=float), [0, 25, 50, 75, 100]) * m["cellsize"]
        close(np.array([float(v) for v in f[6:11]]), five, f"areas.csv line {line}")

    pairs = open(os.path.join(out, "agreement.csv")).read().splitlines()[1:]
    last = m["years"]
    for line in pairs:
        f = line.split(",")
        a, b = int(f[0]), int(f[1])
        figures = kappa_and_merit(initial, maps[a][last], maps[b][last])
        got = [float(v) if v else math.nan for v in f[2:5]]
        close(np.array(got), np.array(figures), f"agreement.csv pair {a},{b}")
    if len(pairs) != len(members) * (len(members) - 1) // 2:
        sys.exit("agreement.csv lacks pairs")
    print(f"summaries agree: {maps_checked} years of maps, {len(lines)} areas, {len(pairs)} pairs")


if __name__ == "__main__":
    main(*sys.argv[1:5])
