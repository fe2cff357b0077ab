"""What the package's parts share: path arguments, the study folder the
libraries read from, and the range checks of the programs' options."""
from __future__ import annotations

import contextlib
import os
from pathlib import Path
from typing import Optional, Union

PathLike = Union[str, os.PathLike]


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


def _check_range(name: str, value, low, high) -> None:
    if not low <= value <= high:
        raise ValueError(f"{name} must be {low} to {high}, not {value}")
