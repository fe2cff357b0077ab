#!/usr/bin/env python3
"""Writes the input files of the end-to-end cases (tests/cases/<name>/input).

A small study area of 10 x 12 cells and three land-cover types (0 forest,
1 farmland, 2 built-up), with no-data cells along one edge and a protected
block. Each case varies the switches of main.1 around it. The expected
outputs next to the inputs are made by running the program and reviewing
the result (TERVANO_UPDATE_GOLDEN=1).
"""
import math
import os

ROWS, COLS = 10, 12
HERE = os.path.dirname(os.path.abspath(__file__))


def header():
    return ("ncols    %d\nnrows    %d\nxllcorner  %f\nyllcorner  %f\n"
            "cellsize   %f\nNODATA_value   -9999\n" % (COLS, ROWS, 250000.0, 9110000.0, 100.0))


def grid_text(values, fmt, with_header):
    body = "\n".join(" ".join(fmt % values[r][c] for c in range(COLS)) for r in range(ROWS))
    return (header() if with_header else "") + body + "\n"


def region():
    g = [[0] * COLS for _ in range(ROWS)]
    for r in range(ROWS):
        g[r][COLS - 1] = -9999            # the sea along the east edge
    g[0][COLS - 2] = -9999
    for r in (4, 5):
        for c in (2, 3):
            g[r][c] = -9998               # a protected block
    return g


def cover():
    g = [[0] * COLS for _ in range(ROWS)]
    for r in range(ROWS):
        for c in range(COLS):
            if r >= 6 and c >= 6:
                g[r][c] = 2               # the town in the south-east
            elif (r + c) % 3 == 0 or c >= 7:
                g[r][c] = 1
            else:
                g[r][c] = 0
    reg = region()
    for r in range(ROWS):
        for c in range(COLS):
            if reg[r][c] == -9999:
                g[r][c] = -9999
    return g


def factor(k, year=0):
    g = [[0.0] * COLS for _ in range(ROWS)]
    for r in range(ROWS):
        for c in range(COLS):
            if k == 0:    # elevation, rising to the north-west
                v = 40.0 - 2.5 * r - 1.5 * c + 3.0 * math.sin(r * 1.3 + c * 0.7)
            elif k == 1:  # distance to town, shrinking a little every year
                v = math.hypot(r - 8, c - 9) * (1.0 - 0.05 * year)
            else:         # where building is allowed: a 0/1 mask
                v = 1.0 if (r >= 3 and c >= 4) else 0.0
            g[r][c] = v
    return g


def counts(g):
    n = [0, 0, 0]
    for row in g:
        for v in row:
            if v >= 0:
                n[v] += 1
    return n


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def main_1(history_mode=0, max_age=0, neigh_switch=0, locspec=False, output_switch=0,
           iteration_mode=0, tolerances=(1.0, 3.0), years=(2000, 2003)):
    lines = ["3 1 3 3", "%d %d" % (ROWS, COLS), "1.0", "250000.0 9110000.0", "0 1 2",
             "0.4 0.6 1", "%d %g %g" % ((iteration_mode,) + tuple(tolerances)),
             "%d %d" % years, "1", "1", str(output_switch), "0", str(history_mode)]
    if history_mode >= 1:
        lines.append(str(max_age))
    lines.append(str(neigh_switch))
    lines.append("1" if locspec else "0")
    if locspec:
        lines.append("0.2 0.1 0.3")
    return "\n".join(lines) + "\n"


def demand(growth=(0, 3, 6, 9)):
    base = counts(cover())
    rows = []
    for y, g in enumerate(growth):
        rows.append("%d %d %d" % (base[0] - g, base[1], base[2] + g))
    return "%d\n" % (len(growth) - 1) + "\n".join(rows) + "\n"


def write_case(name, with_header=False, main=None, dem=None, neigh=False, locspec=False):
    d = os.path.join(HERE, name, "input")
    write(os.path.join(d, "main.1"), main or main_1(output_switch=1 if with_header else 0))
    write(os.path.join(d, "cov_all.0"), grid_text(cover(), "%d", with_header))
    write(os.path.join(d, "region.fil"), grid_text(region(), "%d", with_header))
    ages = [[(r * 7 + c * 3) % 6 for c in range(COLS)] for r in range(ROWS)]
    write(os.path.join(d, "age.0"), grid_text(ages, "%d", with_header))
    for k in range(3):
        write(os.path.join(d, "sc1gr%d.fil" % k), grid_text(factor(k), "%.4f", with_header))
    for year in range(1, 4):
        write(os.path.join(d, "sc1gr1.%d" % year), grid_text(factor(1, year), "%.4f", with_header))
    write(os.path.join(d, "alloc1.reg"),
          "0 1.2 2\n0.05 0 -0.1 1\n"
          "1 -0.3 1\n-0.02 0\n"
          "2 0.5 2\n-0.6 1 0.9 2\n")
    # Farmland turns to forest only after 2 years under farmland; forest turns
    # to built-up only inside the mask of factor 2; built-up stays.
    write(os.path.join(d, "allow.txt"), "1 1 2\n103 1 2\n0 0 1\n")
    write(os.path.join(d, "demand.in1"), dem or demand())
    if neigh:
        write(os.path.join(d, "alloc2.reg"), "0 0.1 1\n1.5 0\n1 -0.2 1\n1.2 1\n2 -0.5 1\n2.0 2\n")
        write(os.path.join(d, "neighmat.txt"),
              "0.3 0.2 0.4\n1\n1 1 1\n1 0 1\n1 1 1\n0\n1\n1\n0.5 1 0.5\n1 2 1\n0.5 1 0.5\n")
    if locspec:
        for t in range(3):
            loc = [[((r + 2 * c + t) % 5) / 10.0 for c in range(COLS)] for r in range(ROWS)]
            write(os.path.join(d, "locspec%d.fil" % t), grid_text(loc, "%.2f", with_header))


def two_regions():
    """The north (rows 0 to 4) is region 0, the south region 1; the
    protected block straddles the line (-9998 protects region 0, -9997
    region 1)."""
    g = region()
    for r in range(ROWS):
        for c in range(COLS):
            if g[r][c] == -9998 and r >= 5:
                g[r][c] = -9997
            elif g[r][c] == 0 and r >= 5:
                g[r][c] = 1
    return g


def counts_by_region(reg):
    cov = cover()
    n = [[0, 0, 0], [0, 0, 0]]
    for r in range(ROWS):
        for c in range(COLS):
            if reg[r][c] != -9999:
                region = reg[r][c] + 9998 if reg[r][c] < -9900 else reg[r][c]
                n[region][cov[r][c]] += 1
    return n


def write_regions_case(name, region_switch):
    """Two planning regions. Taken apart (region_switch 1) each region has
    its own regression set and its own demand: built-up land grows by 2
    cells a year in the north and by 3 in the south, at the cost of forest.
    As one set (region_switch 0) the file holds one demand, the sum of
    both."""
    d = os.path.join(HERE, name, "input")
    write_case(name)
    reg = two_regions()
    write(os.path.join(d, "region.fil"), grid_text(reg, "%d", False))
    main = main_1().replace("3 1 3 3", "3 2 3 3", 1).split("\n")
    main[11] = str(region_switch)  # the line after the output switch
    write(os.path.join(d, "main.1"), "\n".join(main))
    base = counts_by_region(reg)
    growth = [(0, 2, 4, 6), (0, 3, 6, 9)]
    blocks = []
    for r in range(2):
        blocks.append([(base[r][0] - g, base[r][1], base[r][2] + g) for g in growth[r]])
    if region_switch != 1:
        blocks = [[tuple(a + b for a, b in zip(n, s)) for n, s in zip(blocks[0], blocks[1])]]
    lines = ["%d" % (len(growth[0]) - 1)]
    for block in blocks:
        lines += ["%d %d %d" % year for year in block]
    write(os.path.join(d, "demand.in1"), "\n".join(lines) + "\n")
    sets = 2 if region_switch >= 1 else 1
    reg_text = ("0 1.2 2\n0.05 0 -0.1 1\n"
                "1 -0.3 1\n-0.02 0\n"
                "2 0.5 2\n-0.6 1 0.9 2\n")
    south = ("0 1.0 1\n0.04 0\n"
             "1 -0.2 1\n-0.03 0\n"
             "2 0.3 2\n-0.5 1 1.1 2\n")
    write(os.path.join(d, "alloc1.reg"), reg_text + (south if sets == 2 else ""))
    write(os.path.join(HERE, name, "case.txt"),
          "args demand.in1 region.fil\noptions --large\nstatus 0\n")


def write_unplaceable_case(name):
    """The location-specific additions of every type sink the probabilities
    of one forest cell (row 7, column 3, outside the mask of built-up land)
    below the impossible mark: no type can take it, and the run ends at its
    first pass naming the cell."""
    write_case(name, locspec=True, main=main_1(locspec=True))
    d = os.path.join(HERE, name, "input")
    for t in range(3):
        loc = [[((r + 2 * c + t) % 5) / 10.0 for c in range(COLS)] for r in range(ROWS)]
        loc[7][3] = -50.0
        write(os.path.join(d, "locspec%d.fil" % t), grid_text(loc, "%.2f", False))
    write(os.path.join(HERE, name, "case.txt"), "args demand.in1 region.fil\nstatus 1\n")


def main():
    write_case("normal")
    write_case("neighbourhood_local_addition", with_header=True, neigh=True, locspec=True,
               main=main_1(neigh_switch=1, locspec=True, output_switch=1))
    write_case("random_history_absolute", with_header=True,
               main=main_1(history_mode=1, max_age=5, iteration_mode=1, tolerances=(0.5, 1.0),
                           output_switch=2))
    write_case("prob_only")
    write_case("influence_only", neigh=True, main=main_1(neigh_switch=2))
    # More built-up land than the mask can ever give: no solution.
    write_case("no_solution", dem=demand(growth=(0, 40, 45, 50)))
    for name in ("stop_entry", "stop_year_start", "stop_after_pass"):
        write_case(name)
    # A map of year 2 that an earlier run left behind: a run stopped between
    # its first and second year must not read it.
    write_case("stop_between_years")
    d = os.path.join(HERE, "stop_between_years", "input")
    write(os.path.join(d, "cov_all.2"), grid_text(cover(), "%d", False))
    write_regions_case("two_regions_apart", region_switch=1)
    write_regions_case("two_regions_one_set", region_switch=0)
    write_unplaceable_case("unplaceable_cell")


if __name__ == "__main__":
    main()
