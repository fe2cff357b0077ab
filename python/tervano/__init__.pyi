# Type hints of the package tervano.
import os
from dataclasses import dataclass
from pathlib import Path
from typing import Callable, Mapping, Optional, Sequence, Union

import numpy as np

PathLike = Union[str, os.PathLike]

SOLVERS: tuple[str, ...]

class Error(RuntimeError): ...

class Area:
    type: int
    region: int
    allocated: float
    demand: float

class YearStarted:
    year: int
    years: int

class PassDone:
    year: int
    pass_number: int
    largest_deviation: float
    average_deviation: float

class YearSolved:
    year: int
    years: int
    passes: int
    areas: list[Area]

class RunFinished:
    years_simulated: int
    probability_maps_only: bool

class RunFailed:
    reason: str
    status: int

class RunStopped:
    reason: str
    status: int
    year: int
    years: int

Event = Union[YearStarted, PassDone, YearSolved, RunFinished, RunFailed, RunStopped]

@dataclass
class YearResult:
    index: int
    year: int
    passes: int
    areas: list[Area]

@dataclass
class RunResult:
    status: str
    reason: str
    exit_status: int
    out: Path
    first_year: int
    last_year: int
    years: list[YearResult]
    @property
    def ok(self) -> bool: ...

@dataclass
class GridHeader:
    ncols: int
    nrows: int
    xll: Optional[float] = ...
    yll: Optional[float] = ...
    cellsize: Optional[float] = ...
    nodata: Optional[float] = ...
    xll_is_centre: bool = ...
    yll_is_centre: bool = ...
    crs: Optional[str] = ...

def run(study: PathLike, demand: str, region: str, out: Optional[PathLike] = ...,
        large: bool = ..., threads: Optional[int] = ..., seed: Optional[int] = ...,
        solver: str = ..., on_event: Optional[Callable[[Event], object]] = ...) -> RunResult: ...
def read_grid(path: PathLike,
              shape: Optional[tuple[int, int]] = ...) -> tuple[np.ndarray, GridHeader]: ...
def write_grid(path: PathLike, array: np.ndarray,
               like: Union[GridHeader, PathLike, None] = ...,
               crs: Optional[str] = ...) -> None: ...
MapLike = Union[PathLike, np.ndarray]

def validate(simulated: MapLike, observed: MapLike, initial: Optional[MapLike] = ...,
             probability: Optional[MapLike] = ..., windows: Optional[Sequence[int]] = ...,
             k: float = ..., study: Optional[PathLike] = ...) -> dict: ...
def calibrate(study: Optional[PathLike] = ..., cover: str = ..., region: str = ..., *,
              fraction: float = ..., seed: int = ..., thin: int = ...,
              select: Optional[str] = ..., p_max: float = ...,
              factors: Optional[Mapping[Union[int, str], Sequence[int]]] = ...,
              write: bool = ..., location_file: str = ...,
              neighbourhood_file: str = ...) -> dict: ...

@dataclass
class AnnualMatrix:
    matrix: np.ndarray
    root: bool
    why_linear: str

@dataclass
class DemandScenario:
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
    def years(self) -> list[int]: ...

def demand(study: Optional[PathLike] = ..., method: str = ...,
           maps: Union[Mapping[int, str], Sequence[tuple[int, str]], None] = ...,
           table: Optional[str] = ..., initial: str = ..., region: str = ...,
           out: Optional[PathLike] = ...) -> DemandScenario: ...

VARIED: tuple[str, ...]

class Member:
    index: int
    seed: int
    status: str
    reason: str
    exit_status: int
    passes: list[int]
    seconds: float
    draws: str

class MemberStarted:
    index: int
    seed: int

class MemberEnded:
    member: Member
    kept: bool

@dataclass
class EnsembleResult:
    status: str
    exit_status: int
    finished: int
    failed: int
    stopped: int
    out: Path
    manifest: dict
    @property
    def ok(self) -> bool: ...

def ensemble(study: PathLike, demand: str, region: str, out: PathLike, n: int, *,
             seed: int = ..., vary: Sequence[str] = ...,
             demand_range: Optional[tuple[float, float]] = ...,
             demand_spread: Optional[float] = ..., every_year: bool = ...,
             jobs: Optional[int] = ..., resume: bool = ..., large: bool = ...,
             on_event: Optional[Callable[[Union[MemberStarted, MemberEnded]], object]] = ...
             ) -> EnsembleResult: ...
