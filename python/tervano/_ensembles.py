"""Ensembles of runs, as tervano-ensemble runs them."""
from __future__ import annotations

import json
from dataclasses import dataclass
from pathlib import Path
from typing import Callable, Optional, Sequence

from . import _tervano
from ._common import PathLike, _check_range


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
