"""The tools around a run: validation, calibration and demand scenarios, as
tervano-validate, tervano-calibrate and tervano-demand make them."""
from __future__ import annotations

import json
import os
import warnings
from dataclasses import dataclass
from pathlib import Path
from typing import Mapping, Optional, Sequence, Union

import numpy as np

from . import _tervano
from ._common import PathLike, _check_range, _folder

MapLike = Union[PathLike, np.ndarray]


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
    report, problems = _tervano.validate_maps(
        _map_argument(simulated, "simulated"), _map_argument(observed, "observed"),
        _map_argument(initial, "initial"),
        _map_argument(probability, "probability", codes=False), widths, k, _folder(study))
    for problem in problems:
        warnings.warn(problem, stacklevel=2)
    return json.loads(report)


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
    report, covariances, problems = _tervano.calibrate(
        _folder(study), cover, region, fraction, seed, thin, select or "", p_max,
        {t: list(f) for t, f in chosen.items()}, other, write, location_file, neighbourhood_file)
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
    figures, text, written = _tervano.make_demand(
        _folder(study), method, [(int(y), os.fspath(f)) for y, f in pairs], table or "", initial,
        region, "" if out is None else os.fspath(out))
    annual = [AnnualMatrix(**m) for m in figures.pop("annual_matrices")]
    return DemandScenario(**figures, annual_matrices=annual, text=text,
                          out=Path(written) if written else None)
