"""A run of a study area, as tervano-batch runs it."""
from __future__ import annotations

from dataclasses import dataclass, field
from pathlib import Path
from typing import Callable, Optional

from . import _tervano
from ._common import PathLike
from ._tervano import Area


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
