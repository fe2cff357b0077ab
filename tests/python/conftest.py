"""Fixtures of the Python module's tests: the programs of the build and a
fresh copy of the Olinda example in each test's own temporary folder."""
import os
import re
import shutil
import subprocess
from pathlib import Path

import pytest


@pytest.fixture
def olinda(tmp_path: Path) -> Path:
    study = tmp_path / "olinda"
    shutil.copytree(Path(os.environ["TERVANO_EXAMPLES"]) / "olinda", study)
    return study


@pytest.fixture
def olinda_run(olinda: Path) -> Path:
    """The Olinda example after a run into its own folder (cov_all.1 to 15)."""
    import tervano
    result = tervano.run(olinda, "demand.in1", "region.fil")
    assert result.ok, result.reason
    return olinda


def run_program(variable: str, *arguments: str) -> subprocess.CompletedProcess:
    return subprocess.run([os.environ[variable], *arguments], capture_output=True, text=True,
                          check=False)


def files_of(folder: Path) -> dict[str, bytes]:
    """Every file of a folder by its name, with the clock readings of log.fil masked."""
    files = {p.name: p.read_bytes() for p in folder.iterdir() if p.is_file()}
    if "log.fil" in files:
        files["log.fil"] = re.sub(rb"(Start|End) of simulation at: [ 12]\d:[0-5]\d:[0-5]\d\.\d\d",
                                  rb"\1 of simulation at: HH:MM:SS.hh", files["log.fil"])
    return files
