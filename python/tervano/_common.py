"""What the package's parts share: path arguments, the study folder the
libraries read from, and the range checks of the programs' options."""
from __future__ import annotations

import os
from pathlib import Path
from typing import Optional, Union

PathLike = Union[str, os.PathLike]


def _folder(study: Optional[PathLike]) -> str:
    """The study folder the libraries work in for a call, as the programs' -C
    sets it ("": the current directory). The call changes the working
    directory in its compiled part alone, with the GIL held throughout, so no
    other Python thread sees it changed."""
    if study is None:
        return ""
    if not Path(study).is_dir():
        raise FileNotFoundError(f"no study area folder {study}")
    return os.fspath(study)


def _check_range(name: str, value, low, high) -> None:
    if not low <= value <= high:
        raise ValueError(f"{name} must be {low} to {high}, not {value}")
