"""The NLCD sample (data/nlcd.tif) taken through the provider as a user of
QGIS would: imported with its class table and a distance factor, checked,
run, run as an ensemble, validated, exported and reported, every step by
qgis_process run."""
import filecmp
import json
import os
import shutil
import subprocess
from pathlib import Path

import numpy as np
import pytest

from conftest import program

YEARS = 4
CELL_HA = 900
DEVELOPED, NATURAL = 1, 2
TOLERANCE = 0.021  # per type, of the imported main.1
SEED = 2  # not the generator's own start, which a run without a seed takes
FAST_SOLVER = 1  # the solver's index among the module's, classic and fast


def read_cover(path: Path) -> np.ndarray:
    """A text grid of whole numbers (six header lines) with its no-data cells masked."""
    lines = path.read_text().splitlines()
    header = {key.lower(): value for key, value in (line.split() for line in lines[:6])}
    values = np.array(" ".join(lines[6:]).split(), dtype=int)
    shape = int(header["nrows"]), int(header["ncols"])
    return np.ma.masked_equal(values.reshape(shape), int(header["nodata_value"]))


def without_clock(log: Path) -> list[str]:
    """The lines of a log.fil but those of the clock at the start and the end."""
    return [line for line in log.read_text().splitlines()
            if not line.startswith(("-- Start of simulation at", "-- End of simulation at"))]


def same_run(out: Path, other: Path) -> bool:
    """Whether two runs wrote the same files, byte for byte but the log's clock."""
    written = sorted(path.name for path in out.iterdir())
    if written != sorted(path.name for path in other.iterdir()):
        return False
    maps = [name for name in written if name != "log.fil"]
    return (filecmp.cmpfiles(out, other, maps, shallow=False)[0] == maps and
            without_clock(out / "log.fil") == without_clock(other / "log.fil"))


def grow_developed(study: Path):
    """A scenario with change: ten cells a year from natural land to developed
    land, near the developed land that is there (the distance factor)."""
    demand = study / "demand.in1"
    rows = [[float(area) for area in row.split()] for row in demand.read_text().splitlines()[1:]]
    for year, row in enumerate(rows):
        row[DEVELOPED] += 10 * CELL_HA * year
        row[NATURAL] -= 10 * CELL_HA * year
    demand.write_text(f"{YEARS}\n" + "".join(" ".join(f"{a:f}" for a in row) + "\n"
                                            for row in rows))
    regression = study / "alloc1.reg"
    lines = regression.read_text().splitlines()
    at = next(i for i, line in enumerate(lines) if line.split()[0] == str(DEVELOPED))
    number, constant, _ = lines[at].split()
    lines[at:at + 1] = [f"{number} {constant} 1", "  -0.0001 0"]
    regression.write_text("\n".join(lines) + "\n")


def kappa_and_figure_of_merit(simulated, observed, initial) -> tuple[float, float]:
    """Cohen's Kappa of two maps, and the figure of merit of the simulated change
    against the observed change: worked out here from the cells themselves."""
    inside = ~(simulated.mask | observed.mask | initial.mask)
    s, o, i = simulated.data[inside], observed.data[inside], initial.data[inside]
    agreement = np.mean(s == o)
    types = np.union1d(s, o)
    chance = sum(np.mean(s == t) * np.mean(o == t) for t in types)
    hits = np.sum((o != i) & (s == o))
    misses = np.sum((o != i) & (s == i))
    wrong_hits = np.sum((o != i) & (s != i) & (s != o))
    false_alarms = np.sum((o == i) & (s != i))
    return ((agreement - chance) / (1 - chance),
            hits / (hits + misses + wrong_hits + false_alarms))


@pytest.fixture
def data(tmp_path: Path) -> Path:
    """A copy of the sample: QGIS writes its statistics of a layer beside the file."""
    return Path(shutil.copytree(os.environ["TERVANO_QGIS_DATA"], tmp_path / "data"))


def test_nlcd_imported_checked_run_validated_exported_and_reported(run_algorithm, data: Path,
                                                                   tmp_path: Path):
    study, out = tmp_path / "study", tmp_path / "out"
    imported = run_algorithm("import", LAND_COVER=data / "nlcd.tif",
                             CLASSES=data / "nlcd_classes.csv", FACTORS=data / "nlcd_dist_dev.tif",
                             START_YEAR=2000, END_YEAR=2000 + YEARS, STUDY=study)
    assert imported == {"STUDY": str(study), "MAP": str(study / "cov_all.0")}
    initial = read_cover(study / "cov_all.0")
    assert initial.shape == (46, 84) and set(np.unique(initial.compressed())) == {0, 1, 2, 3}
    assert (study / "sc1gr0.fil").is_file() and (study / "cov_all.prj").is_file()
    grow_developed(study)

    assert run_algorithm("check", STUDY=study) == {"PROBLEMS": "0", "NOTES": "0"}

    ran = run_algorithm("run", STUDY=study, OUT=out, THREADS=2, SEED=SEED)
    assert ran == {"OUT": str(out), "REASON": "", "STATUS": "finished", "YEARS": str(YEARS),
                   "MAP": str(out / f"cov_all.{YEARS}")}
    batch = tmp_path / "batch"
    subprocess.run([program("tervano-batch"), "-C", study, "--out", batch, "--seed", str(SEED),
                    "demand.in1", "region.fil"], check=True, capture_output=True)
    assert same_run(out, batch)

    fast, fast_batch = tmp_path / "fast", tmp_path / "fast-batch"
    solver = run_algorithm("run", STUDY=study, OUT=fast, SEED=SEED, SOLVER=FAST_SOLVER)
    assert solver["STATUS"] == "finished"
    subprocess.run([program("tervano-batch"), "-C", study, "--out", fast_batch, "--seed",
                    str(SEED), "--solver", "fast", "demand.in1", "region.fil"], check=True,
                   capture_output=True)
    assert same_run(fast, fast_batch) and not same_run(fast, out)

    ensemble = tmp_path / "ensemble"
    ran = run_algorithm("ensemble", STUDY=study, MEMBERS=2, SEED=SEED, JOBS=2, OUT=ensemble)
    assert ran == {"OUT": str(ensemble), "FINISHED": "2", "FAILED": "0", "STOPPED": "0",
                   "CHANGE_FREQUENCY": str(ensemble / f"change_frequency.{YEARS}"),
                   "ENTROPY": str(ensemble / f"entropy.{YEARS}")}
    assert same_run(ensemble / "member-0", out)
    last, before = read_cover(out / f"cov_all.{YEARS}"), read_cover(out / "cov_all.3")
    demand = np.sum(initial == DEVELOPED) + 10 * YEARS
    assert abs(np.sum(last == DEVELOPED) - demand) <= TOLERANCE * demand

    report = tmp_path / "validate.json"
    validated = run_algorithm("validate", SIMULATED=out / f"cov_all.{YEARS}",
                              OBSERVED=out / "cov_all.3", INITIAL=study / "cov_all.0",
                              REPORT=report)
    kappa, figure_of_merit = kappa_and_figure_of_merit(last, before, initial)
    measures = json.loads(report.read_text())["measures"]
    assert 0 < figure_of_merit < 1
    # The report and qgis_process give ten significant digits.
    for given in (measures["kappa"], float(validated["KAPPA"])):
        assert given == pytest.approx(kappa, rel=1e-9)
    for given in (measures["figure_of_merit"], float(validated["FIGURE_OF_MERIT"])):
        assert given == pytest.approx(figure_of_merit, rel=1e-9)

    geotiffs = tmp_path / "geotiffs"
    exported = run_algorithm("export", STUDY=study, OUTPUTS=out, OUTPUT=geotiffs)
    assert exported == {"OUTPUT": str(geotiffs), "MAP": str(geotiffs / f"cov_all.{YEARS}.tif")}
    assert {f"cov_all.{year}.tif" for year in range(YEARS + 1)} <= {
        path.name for path in geotiffs.iterdir()}

    program("tervano-report")
    reported = run_algorithm("report", STUDY=study, OUTPUTS=out)
    assert reported == {"OUTPUT": str(out / "report"), "INDEX": str(out / "report/index.html")}
    assert (out / "report" / "index.html").is_file()


# The sample's grid: 84 x 46 cells of 3 km from (3092415, 59415) down to -78585.
WEST, NORTH, CELL = 3092415, 59415, 3000


def square_feature(region: int, first_row: int, rows: int, columns: int) -> dict:
    """A polygon over whole cells of the sample's grid, from its west side."""
    top, bottom = NORTH - first_row * CELL, NORTH - (first_row + rows) * CELL
    east = WEST + columns * CELL
    ring = [[WEST, top], [east, top], [east, bottom], [WEST, bottom], [WEST, top]]
    return {"type": "Feature", "properties": {"region": region},
            "geometry": {"type": "Polygon", "coordinates": [ring]}}


def test_regions_from_polygons_of_a_vector_layer(run_algorithm, data: Path, tmp_path: Path):
    layer = tmp_path / "regions.geojson"
    layer.write_text(json.dumps({
        "type": "FeatureCollection",
        "crs": {"type": "name", "properties": {"name": "urn:ogc:def:crs:EPSG::5070"}},
        "features": [square_feature(0, 0, 20, 50), square_feature(1, 20, 26, 50)]}))
    study = tmp_path / "study"
    run_algorithm("import", LAND_COVER=data / "nlcd.tif", CLASSES=data / "nlcd_classes.csv",
                  REGIONS=layer, REGION_FIELD="region", STUDY=study)
    regions, cover = read_cover(study / "region.fil"), read_cover(study / "cov_all.0")
    assert regions[:20, :50].compressed().tolist() == [0] * regions[:20, :50].count()
    assert regions[20:, :50].compressed().tolist() == [1] * regions[20:, :50].count()
    assert regions[:20, :50].count() > 0 and regions[20:, :50].count() > 0
    assert cover[:, 50:].count() == 0  # outside every region: out of the study area
