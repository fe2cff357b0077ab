#!/usr/bin/python3
"""Runs the Olinda example from Python into a temporary folder, plots the land
cover of its last year and the areas against demand, and validates the last
year against the one before it.

    PYTHONPATH=build/python python3 examples/python/olinda.py [PICTURES_FOLDER]

The pictures olinda_map.png and olinda_areas.png go to PICTURES_FOLDER (the
current directory by default).
"""
import csv
import shutil
import sys
import tempfile
from pathlib import Path

import matplotlib

matplotlib.use("Agg")  # pictures to files, no display needed
import matplotlib.pyplot as plt
from matplotlib.colors import ListedColormap

import tervano

EXAMPLE = Path(__file__).resolve().parent.parent / "olinda"


def class_table(study: Path) -> dict[int, tuple[str, str]]:
    """The name and colour of every type, from classes.csv."""
    with open(study / "classes.csv", newline="") as table:
        return {int(row["type"]): (row["name"], row["colour"]) for row in csv.DictReader(table)}


def plot_map(cover, classes, title: str, picture: Path) -> None:
    types = sorted(classes)
    shown = cover.astype(float)
    shown[cover == -9999] = float("nan")
    figure, axes = plt.subplots(figsize=(7, 6))
    axes.imshow(shown, cmap=ListedColormap([classes[t][1] for t in types]), vmin=types[0] - 0.5,
                vmax=types[-1] + 0.5, interpolation="nearest")
    axes.legend(handles=[plt.Rectangle((0, 0), 1, 1, color=classes[t][1]) for t in types],
                labels=[classes[t][0] for t in types], loc="lower left", fontsize="small")
    axes.set_title(title)
    axes.set_axis_off()
    figure.savefig(picture, dpi=100, bbox_inches="tight")


def plot_areas(result: tervano.RunResult, classes, picture: Path) -> None:
    figure, axes = plt.subplots(figsize=(8, 5))
    years = [y.year for y in result.years]
    for t, (name, colour) in sorted(classes.items()):
        allocated = [sum(a.allocated for a in y.areas if a.type == t) for y in result.years]
        demand = [sum(a.demand for a in y.areas if a.type == t) for y in result.years]
        axes.plot(years, allocated, color=colour, label=f"{name} allocated")
        axes.plot(years, demand, color=colour, linestyle="--", marker=".", label=f"{name} demand")
    axes.set_xlabel("year")
    axes.set_ylabel("area (ha)")
    axes.set_title("Allocated area against demand")
    axes.legend(fontsize="x-small", ncol=2)
    figure.savefig(picture, dpi=100, bbox_inches="tight")


def main() -> int:
    pictures = Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    with tempfile.TemporaryDirectory() as folder:
        study = Path(folder) / "olinda"
        shutil.copytree(EXAMPLE, study)
        result = tervano.run(study, "demand.in1", "region.fil", out="../run")
        if not result.ok:
            print(f"The run {result.status}: {result.reason}", file=sys.stderr)
            return 1
        for year in result.years:
            print(f"{year.year}: {year.passes} passes")
        classes = class_table(study)
        cover, header = tervano.read_grid(result.out / f"cov_all.{len(result.years)}")
        plot_map(cover, classes, f"Olinda, land cover of {result.last_year} "
                 f"({header.cellsize:g} m cells)", pictures / "olinda_map.png")
        plot_areas(result, classes, pictures / "olinda_areas.png")
        # Olinda ships no observed map of 2015: the example compares the last
        # simulated year with the year before, the change with the initial map.
        last = result.out / f"cov_all.{len(result.years)}"
        before = result.out / f"cov_all.{len(result.years) - 1}"
        figures = tervano.validate(last, before, initial=study / "cov_all.0")["measures"]
        print(f"{result.last_year} against {result.last_year - 1}:")
        for name in ("kappa", "quantity_disagreement", "allocation_disagreement",
                     "figure_of_merit"):
            print(f"  {name}: {figures[name]:.4f}")
    print(f"Pictures: {pictures / 'olinda_map.png'}, {pictures / 'olinda_areas.png'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
