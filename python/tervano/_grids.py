"""Grids as NumPy arrays: the run's text grids and any raster GDAL reads."""
from __future__ import annotations

import os
from dataclasses import dataclass
from pathlib import Path
from typing import Optional, Union

import numpy as np

from . import _tervano
from ._common import PathLike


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


def read_grid(path: PathLike,
              shape: Optional[tuple[int, int]] = None) -> tuple[np.ndarray, GridHeader]:
    """Reads a grid: its values, rows first, and its header.

    A text grid (a keyword header, as the run's maps have) reads as the run
    reads it: an int32 array when every value is whole, else float32; its
    crs is the text of the .prj beside it (cov_all.prj for cov_all.0). Any
    other raster GDAL reads (GeoTIFF, ...) gives its first band, int32 for
    whole-number bands of up to 32 bits that fit (not UInt32), float32 for
    the others, with its own no-data value and coordinate system (as ESRI
    WKT); cellsize is None when its cells are not square.

    shape (rows, columns) reads a text grid without a header, as a run with
    output switch 0 or less writes its maps (the shape of its main.1); its
    header then has no corner, cell size or no-data value."""
    if shape is not None and (len(shape) != 2 or min(shape) < 1):
        raise ValueError(f"shape is (rows, columns) of 1 or more, not {shape}")
    values, fields = _tervano.read_grid(os.fspath(path),
                                        None if shape is None else tuple(shape))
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
