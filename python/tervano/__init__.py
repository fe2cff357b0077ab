"""Tervano, the land-use change model, from Python.

Run a study area or an ensemble, read and write its grids as NumPy arrays,
validate a simulated map, calibrate the suitability and make demand
scenarios, as the programs do::

    import tervano
    result = tervano.run("olinda", "demand.in1", "region.fil", out="/tmp/run")
    cover, header = tervano.read_grid(result.out / "cov_all.15")

Faults that the programs report in words are raised as tervano.Error with
the programs' reason.
"""
from ._tervano import (Area, Error, Member, MemberEnded, MemberStarted, PassDone, RunFailed,
                       RunFinished, RunStopped, YearSolved, YearStarted)
from ._analysis import AnnualMatrix, DemandScenario, MapLike, calibrate, demand, validate
from ._common import PathLike
from ._ensembles import VARIED, EnsembleResult, ensemble
from ._grids import GridHeader, read_grid, write_grid
from ._runs import SOLVERS, RunResult, YearResult, run

__all__ = ["run", "read_grid", "write_grid", "validate", "calibrate", "demand", "RunResult",
           "YearResult", "GridHeader", "DemandScenario", "AnnualMatrix", "ensemble",
           "EnsembleResult", "Member", "MemberStarted", "MemberEnded",
           "Error", "Area", "YearStarted", "PassDone", "YearSolved", "RunFinished", "RunFailed",
           "RunStopped", "SOLVERS", "VARIED"]

# Every class is the package's own to the user (tervano.Error in a
# traceback, not tervano._tervano.Error).
for _public in (Area, Error, Member, MemberEnded, MemberStarted, PassDone, RunFailed,
                RunFinished, RunStopped, YearSolved, YearStarted, RunResult, YearResult,
                GridHeader, DemandScenario, AnnualMatrix, EnsembleResult):
    _public.__module__ = __name__
