"""Tervano, the land-use change model, from Python.

Run a study area, read and write its grids as NumPy arrays and validate a
simulated map against an observed one::

    import tervano
    result = tervano.run("olinda", "demand.in1", "region.fil", out="/tmp/run")
    cover, header = tervano.read_grid(result.out / "cov_all.15")

Faults that the programs report in words are raised as tervano.Error with
the programs' reason.
"""
from __future__ import annotations

import contextlib
import json
import os
import warnings
from dataclasses import dataclass, field
from pathlib import Path
from typing import Callable, Mapping, Optional, Sequence, Union

import numpy as np

from ._tervano import (Area, Error, Member, MemberEnded, MemberStarted, PassDone, RunFailed,
                       RunFinished, RunStopped, YearSolved, YearStarted)
from . import _tervano

__all__ = ["run", "read_grid", "write_grid", "validate", "calibrate", "demand", "RunResult",
           "YearResult", "GridHeader", "DemandScenario", "AnnualMatrix", "ensemble",
           "EnsembleResult", "Member", "MemberStarted", "MemberEnded",
           "Error", "Area", "YearStarted", "PassDone", "YearSolved", "RunFinished", "RunFailed",
           "RunStopped"]

# The compiled classes are the package's own to the user (tervano.Error in a
# traceback, not tervano._tervano.Error).
for _compiled in (Area, Error, Member, MemberEnded, MemberStarted, PassDone, RunFailed,
                  RunFinished, RunStopped, YearSolved, YearStarted):
    _compiled.__module__ = __name__

PathLike = Union[str, os.PathLike]

# The allocation's solvers a run takes.
SOLVERS = ("classic", "fast")


@dataclass
class YearResult:
    """A year the run solved: its index (1 to years), calendar year, passes and areas."""
    index: int
    year: int
    passes: int
    areas: list[Area]


@dataclass
class RunResult:
    """How a run ended and what it solved.

    status is "finished", "failed" or "stopped"; reason says why a run failed
    or stopped; exit_status is tervano-batch's for the same run.
    """
    status: str
    reason: str
    exit_status: int
    out: Path
    first_year: int
    last_year: int
    years: list[YearResult] = field(default_factory=list)

    @property
    def ok(self) -> bool:
        return self.status == "finished"


def run(study: PathLike, demand: str, region: str, out: Optional[PathLike] = None,
        large: bool = False, threads: Optional[int] = None, seed: Optional[int] = None,
        solver: str = "classic",
        on_event: Optional[Callable[[object], object]] = None) -> RunResult:
    """Runs the study area in folder study with a demand scenario and a region map.

    The run writes into out (a relative out is taken from the study folder, as
    tervano-batch --out takes it; None writes into the study folder) the same
    bytes as tervano-batch. large gives the capacities of large study areas;
    threads the threads of the parallel steps (None: one per core). seed (0 to
    4294967295) seeds the run's random generator, as tervano-batch --seed does,
    so that a run repeats by its seed; None starts it as a run without --seed.
    solver finds each year's iteration variables: "classic" (the damped random
    step) or "fast" (Newton steps on the allocated areas, in far fewer passes),
    as tervano-batch --solver takes it.

    on_event, when given, is called with every event of the run (YearStarted,
    PassDone, YearSolved, RunFinished, RunFailed, RunStopped). Returning False
    stops the run the way Stop does; an exception stops it too and is raised
    again once the run has ended. Ctrl-C stops the run at the start of the next
    year, and KeyboardInterrupt is raised once it has ended. The model computes
    without the GIL.
    """
    study_folder = Path(study).resolve()
    if not study_folder.is_dir():
        raise FileNotFoundError(f"no study area folder {study}")
    if threads is not None and threads < 1:
        raise ValueError(f"threads must be 1 or more, not {threads}")
    if seed is not None and not 0 <= seed <= 0xFFFFFFFF:
        raise ValueError(f"seed must be 0 to 4294967295, not {seed}")
    if solver not in SOLVERS:
        raise ValueError(f"solver must be one of {', '.join(SOLVERS)}, not {solver!r}")
    out_folder = study_folder if out is None else (study_folder / Path(out)).resolve()
    outcome = _tervano.run_study(str(study_folder), demand, region,
                                 "" if out is None else str(out_folder), large, threads or 0,
                                 seed, solver, on_event)
    years = [YearResult(y.year, outcome.first_year + y.year, y.passes, list(y.areas))
             for y in outcome.years]
    return RunResult(outcome.status, outcome.reason, outcome.exit_status, out_folder,
                     outcome.first_year, outcome.last_year, years)


@dataclass
class GridHeader:
    """The placement of a grid: its shape, lower-left corner, cell size and no-data
    value (None where the file has none), and its coordinate system: the text of
    the .prj beside a text grid, or a GDAL raster's own as ESRI WKT."""
    ncols: int
    nrows: int
    xll: Optional[float] = None
    yll: Optional[float] = None
    cellsize: Optional[float] = None
    nodata: Optional[float] = None
    xll_is_centre: bool = False
    yll_is_centre: bool = False
    crs: Optional[str] = None


def _prj_beside(path: Path) -> Path:
    return path.with_suffix(".prj")


def read_grid(path: PathLike) -> tuple[np.ndarray, GridHeader]:
    """Reads a grid: its values, rows first, and its header.

    A text grid (a keyword header, as the run's maps have) reads as the run
    reads it: an int32 array when every value is whole, else float32; its
    crs is the text of the .prj beside it (cov_all.prj for cov_all.0). Any
    other raster GDAL reads (GeoTIFF, ...) gives its first band, int32 for
    whole-number bands of up to 32 bits that fit (not UInt32), float32 for
    the others, with its own no-data value and coordinate system (as ESRI
    WKT); cellsize is None when its cells are not square."""
    values, fields = _tervano.read_grid(os.fspath(path))
    rows, cols = values.shape
    if "crs" not in fields:
        prj = _prj_beside(Path(path))
        fields["crs"] = prj.read_text() if prj.is_file() else None
    return values, GridHeader(ncols=cols, nrows=rows, **fields)


def _with_run_nodata(array: np.ndarray, nodata: Optional[float]) -> np.ndarray:
    """The array with its no-data cells (NaN, and those of nodata) as -9999,
    the value the header of a written grid declares."""
    if array.dtype.kind == "f":
        missing = np.isnan(array)
        if nodata is not None and not np.isnan(nodata):
            missing |= array == nodata
        return np.where(missing, np.float32(-9999), array) if missing.any() else array
    if nodata is not None and nodata != -9999 and float(nodata).is_integer():
        missing = array == nodata
        if missing.any():
            return np.where(missing, -9999, array.astype(np.int64))
    return array


def write_grid(path: PathLike, array: np.ndarray,
               like: Union[GridHeader, PathLike, None] = None,
               crs: Optional[str] = None) -> None:
    """Writes a two-dimensional array as a text grid that a run reads.

    like gives the header's corner and cell size: a GridHeader, or the path of
    a grid whose header to take; None writes no header (as a run with output
    switch 0 or less reads its maps). Integers are written as the land-cover
    maps, reals as the shortest text that reads back as the same float32. The
    header's no-data value is -9999: NaN, and cells holding like's own no-data
    value, are written as -9999. The file is replaced whole or not at all.

    The .prj beside the grid (cov_all.prj for cov_all.0) gets crs, in any form
    GDAL takes (WKT, "EPSG:32725", a PROJ string), as ESRI WKT; without crs,
    like's coordinate system as it is. With neither, no .prj is written and
    one already there is left alone (it may serve other grids of the stem)."""
    array = np.asarray(array)
    if array.ndim != 2:
        raise ValueError(f"a grid is a two-dimensional array, not {array.ndim}-dimensional")
    if like is not None and not isinstance(like, GridHeader):
        like = read_grid(like)[1]
    if array.dtype.kind in "fiub":
        array = _with_run_nodata(array, None if like is None else like.nodata)
    if array.dtype.kind in "iub" and array.size and (
            array.min() < np.iinfo(np.int32).min or array.max() > np.iinfo(np.int32).max):
        raise ValueError("a grid's integers must fit in 32 bits")
    header = None
    if like is not None:
        if like.xll is None or like.yll is None or like.cellsize is None:
            raise ValueError("like has no corner and square cell size to write")
        header = {"xll": like.xll, "yll": like.yll, "cellsize": like.cellsize}
    prj = _tervano.prj_text(crs) if crs is not None else None if like is None else like.crs
    _tervano.write_grid(os.fspath(path), array, header)
    if prj is not None:
        _tervano.replace_file(os.fspath(_prj_beside(Path(path))),
                              prj if prj.endswith("\n") else prj + "\n")


MapLike = Union[PathLike, np.ndarray]


@contextlib.contextmanager
def _in_folder(folder: Optional[PathLike]):
    """Works in folder (None: where we are), as the programs' -C does: the
    libraries read main.1, classes.csv and log.fil from the working directory."""
    if folder is None:
        yield
        return
    if not Path(folder).is_dir():
        raise FileNotFoundError(f"no study area folder {folder}")
    before = os.getcwd()
    os.chdir(folder)
    try:
        yield
    finally:
        os.chdir(before)


def _map_argument(map: Optional[MapLike], role: str, codes: bool = True):
    """A file name for the library to read, or the array as it takes it."""
    if map is None or isinstance(map, (str, os.PathLike)):
        return None if map is None else os.fspath(map)
    array = np.asarray(map)
    if array.ndim != 2:
        raise ValueError(f"the {role} map is a two-dimensional array, "
                         f"not {array.ndim}-dimensional")
    if not codes:
        return array.astype(np.float32)
    if array.dtype.kind == "f":
        missing = np.isnan(array)
        if (array[~missing] != np.floor(array[~missing])).any():
            raise ValueError(f"the {role} map holds values that are no land-cover code: "
                             "give integer codes")
        array = np.where(missing, -9999, array)
    elif array.dtype.kind not in "iub":
        raise TypeError(f"the {role} map holds {array.dtype}, not land-cover codes")
    if array.size and (array.min() < np.iinfo(np.int32).min or
                       array.max() > np.iinfo(np.int32).max):
        raise ValueError(f"the {role} map's codes must fit in 32 bits")
    return array.astype(np.int32)


def validate(simulated: MapLike, observed: MapLike, initial: Optional[MapLike] = None,
             probability: Optional[MapLike] = None, windows: Optional[Sequence[int]] = None,
             k: float = 0.1, study: Optional[PathLike] = None) -> dict:
    """Compares a simulated land-cover map with an observed one, and with the
    initial map the simulated change with the observed change; with a
    probability map of change, its ROC AUC and TOC against the observed change.

    Returns the figures of tervano-validate's JSON report as a dict. A map is
    a file (the run's text grids or any raster GDAL reads) or a NumPy array of
    land-cover codes (-9999 or NaN: no data; a probability map's reals, NaN or
    -9999 without data). windows are the moving window widths (default 1, 3,
    5, 9, 17 ... and the whole map), k the weight of Costanza's F_t. Relative
    names, main.1 (the shape of maps without a header), classes.csv and log.fil
    are taken from study (default: the current directory), as tervano-validate
    -C takes them; the report's "maps" tells where each file map comes from."""
    if probability is not None and initial is None:
        raise ValueError("a probability map measures the observed change: give the initial map "
                         "too")
    widths = list(windows or [])
    if any(w < 1 for w in widths):
        raise ValueError(f"window widths are 1 or more, not {widths}")
    with _in_folder(study):
        report, problems = _tervano.validate_maps(
            _map_argument(simulated, "simulated"), _map_argument(observed, "observed"),
            _map_argument(initial, "initial"),
            _map_argument(probability, "probability", codes=False), widths, k)
    for problem in problems:
        warnings.warn(problem, stacklevel=2)
    return json.loads(report)


def _check_range(name: str, value, low, high) -> None:
    if not low <= value <= high:
        raise ValueError(f"{name} must be {low} to {high}, not {value}")


def calibrate(study: Optional[PathLike] = None, cover: str = "cov_all.0",
              region: str = "region.fil", *, fraction: float = 1.0, seed: int = 1,
              thin: int = 1, select: Optional[str] = None, p_max: float = 0.05,
              factors: Optional[Mapping[Union[int, str], Sequence[int]]] = None,
              write: bool = False, location_file: str = "alloc1.reg",
              neighbourhood_file: str = "alloc2.reg") -> dict:
    """Fits the suitability of every cover type (per region with region_switch 1)
    as tervano-calibrate does: the logistic regression of the type's presence
    in the land-cover map cover on the location factors sc1gr*.fil and, with
    the neighbourhood functions on in main.1, on its neighbourhood grid.

    Returns the figures of tervano-calibrate's JSON report as a dict: per
    equation its coefficients (estimate, std_error, z_value, p_value), aic,
    roc_auc, mcfadden_r2, converged and the rest, and also "covariance", the
    estimates' covariance matrix in the order of the coefficients (None for an
    equation that did not converge or is the constant alone). The warnings are
    issued as Python warnings.

    fraction (0 to 1) and seed draw a random share of the cells, thin takes
    every thin-th row and column; select is None, "aic" or "p" (backward
    selection, p above p_max dropped); factors maps a type, or "all" for the
    types not named, to its factors ({"all": [0, 1, 2], 3: [0, 4]}). With
    write=True the regression files location_file and, with the neighbourhood
    functions on, neighbourhood_file are written into the study folder (the
    same bytes as the program); without, nothing is written. Names are taken
    from study (default: the current directory)."""
    _check_range("fraction", fraction, 1e-9, 1)
    _check_range("seed", seed, 0, 0xFFFFFFFF)
    _check_range("thin", thin, 1, 1000000)
    _check_range("p_max", p_max, 0, 1)
    if select not in (None, "aic", "p"):
        raise ValueError(f'select is None, "aic" or "p", not {select!r}')
    chosen = dict(factors or {})
    other = list(chosen.pop("all", []))
    if any(not isinstance(t, int) for t in chosen):
        raise ValueError('factors maps types (whole numbers) or "all" to lists of factors')
    with _in_folder(study):
        report, covariances, problems = _tervano.calibrate(
            cover, region, fraction, seed, thin, select or "", p_max,
            {t: list(f) for t, f in chosen.items()}, other, write, location_file,
            neighbourhood_file)
    figures = json.loads(report)
    for equation, covariance in zip(figures["equations"], covariances):
        equation["covariance"] = covariance if covariance.size else None
    for problem in problems:
        warnings.warn(problem, stacklevel=2)
    return figures


@dataclass
class AnnualMatrix:
    """A region's annual transition matrix of a Markov chain (rows: from, columns:
    to): the root of the interval's matrix, or, when root is False, the linear
    annualisation I + (M - I) / years, and why_linear says why."""
    matrix: np.ndarray
    root: bool
    why_linear: str


@dataclass
class DemandScenario:
    """A demand scenario as tervano-demand makes it.

    areas[region, year index, type] is the area demanded (year index 0 is
    start_year), rounded to whole cells of cell_area so that every year of a
    region adds up to its region_cells; region_areas are the regions' areas.
    Before that, negative_areas areas below 0 were set to 0 and the years were
    rescaled to their regions' areas by at most largest_rescaling (a share, in
    region_of_largest_rescaling and year_of_largest_rescaling). A Markov chain
    gives its annual_matrices (one per region) over interval_years. text is
    the scenario file's content; out the file written, if any."""
    areas: np.ndarray
    start_year: int
    region_areas: list[float]
    cell_area: float
    region_cells: list[int]
    negative_areas: int
    largest_rescaling: float
    region_of_largest_rescaling: int
    year_of_largest_rescaling: int
    annual_matrices: list[AnnualMatrix]
    interval_years: int
    text: str
    out: Optional[Path]

    @property
    def years(self) -> list[int]:
        """The calendar years of the scenario, in order."""
        return list(range(self.start_year, self.start_year + self.areas.shape[1]))


def demand(study: Optional[PathLike] = None, method: str = "trend",
           maps: Union[Mapping[int, str], Sequence[tuple[int, str]], None] = None,
           table: Optional[str] = None, initial: str = "cov_all.0",
           region: str = "region.fil", out: Optional[PathLike] = None) -> DemandScenario:
    """Makes a demand scenario for the years of main.1, per region with
    region_switch 1, as tervano-demand does.

    method "trend": linear trends through the areas of two or more observed
    land-cover maps (maps: {calendar year: file}, or (year, file) pairs),
    extrapolated beyond them; "markov": a Markov chain of two maps' changes,
    the annual transition matrix applied year by year to the map initial;
    "table": the areas per year of the CSV file table (header
    year[,region],<type>...), interpolated and extrapolated linearly. Areas
    below 0 become 0, every year is rescaled to its region's area and
    rounded to whole cells. out, when given, is the scenario file to write
    (the same bytes as the program); names are taken from study (default:
    the current directory)."""
    pairs = sorted(maps.items()) if isinstance(maps, Mapping) else list(maps or [])
    if method not in ("trend", "markov", "table"):
        raise ValueError(f'method is "trend", "markov" or "table", not {method!r}')
    if (method == "table") != (table is not None) or (method == "table") == bool(pairs):
        raise ValueError('give maps for "trend" and "markov", a table for "table"')
    with _in_folder(study):
        output = "" if out is None else os.fspath(out)
        figures, text = _tervano.make_demand(method, [(int(y), os.fspath(f)) for y, f in pairs],
                                             table or "", initial, region, output)
        if out is not None:
            _tervano.replace_file(output, text)
            written = Path(output).resolve()
    annual = [AnnualMatrix(**m) for m in figures.pop("annual_matrices")]
    return DemandScenario(**figures, annual_matrices=annual, text=text,
                          out=None if out is None else written)


# What the ensemble's exit statuses say, as tervano-ensemble ends with them.
_ENSEMBLE_STATES = {0: "finished", 2: "stopped", 3: "failed members"}
VARIED = ("seed", "coefficients", "demand")


@dataclass
class EnsembleResult:
    """How an ensemble ended: status "finished", "stopped" (go on with
    resume=True) or "failed members" (the others are summarised); exit_status
    is tervano-ensemble's; the members' counts; out the ensemble's folder and
    manifest its manifest.json, with every member's seed, status, passes and
    files."""
    status: str
    exit_status: int
    finished: int
    failed: int
    stopped: int
    out: Path
    manifest: dict

    @property
    def ok(self) -> bool:
        return self.status == "finished"


def ensemble(study: PathLike, demand: str, region: str, out: PathLike, n: int, *,
             seed: int = 1, vary: Sequence[str] = ("seed",),
             demand_range: Optional[tuple[float, float]] = None,
             demand_spread: Optional[float] = None, every_year: bool = False,
             jobs: Optional[int] = None, resume: bool = False, large: bool = False,
             on_event: Optional[Callable[[object], object]] = None) -> EnsembleResult:
    """Runs n members of a scenario as tervano-ensemble does and writes the
    same files: member k with the seed seed + k into out/member-k (a relative
    out is taken from the study folder, as the program's -o in the study
    folder), the manifest out/manifest.json and the summaries.

    vary lists what differs between members, of "seed", "coefficients" and
    "demand" (without "seed" every member takes the seed seed); demand_range
    (low, high) or demand_spread draw the members' demand. every_year
    summarises every year, not the last alone; jobs runs that many members at
    once, each on one thread (None: one per core; any jobs gives the same
    files); resume keeps the finished members of an earlier, stopped run of the
    same ensemble in out.

    on_event, when given, is called with MemberStarted and MemberEnded (its
    member: index, seed, status, reason, passes, seconds) as members go, from
    the members' threads one at a time. Returning False stops the ensemble as
    an interrupt of the program does; an exception stops it too and is raised
    again once it has ended, as is Ctrl-C (KeyboardInterrupt). An ensemble
    that cannot run raises tervano.Error with the program's reason."""
    study_folder = Path(study).resolve()
    if not study_folder.is_dir():
        raise FileNotFoundError(f"no study area folder {study}")
    _check_range("n", n, 1, 2**31 - 1)
    _check_range("seed", seed, 0, 0xFFFFFFFF)
    if jobs is not None and jobs < 1:
        raise ValueError(f"jobs must be 1 or more, not {jobs}")
    unknown = [v for v in vary if v not in VARIED]
    if unknown:
        raise ValueError(f"vary takes {', '.join(VARIED)}, not {', '.join(unknown)}")
    if demand_range is not None and demand_spread is not None:
        raise ValueError("demand_range and demand_spread exclude each other")
    if demand_range is not None:
        low, high = demand_range
        _check_range("demand_range's low", low, 0, 1e6)
        _check_range("demand_range's high", high, low, 1e6)
    if demand_spread is not None:
        _check_range("demand_spread", demand_spread, 0, 1e6)
    out_folder = (study_folder / Path(out)).resolve()
    end = _tervano.run_ensemble(
        str(study_folder), demand, region, str(out_folder), n, seed,
        [v for v in VARIED if v in vary], None if demand_range is None else tuple(demand_range),
        demand_spread, every_year, large, jobs or 0, resume, on_event)
    manifest = json.loads((out_folder / "manifest.json").read_text())
    return EnsembleResult(_ENSEMBLE_STATES.get(end.status, "failed"), end.status, end.finished,
                          end.failed, end.stopped, out_folder, manifest)
