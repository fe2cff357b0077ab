"""The validation from Python gives tervano-validate's JSON figures."""
import json
from pathlib import Path

import pytest
import tervano

from conftest import run_program


@pytest.fixture
def olinda_run(olinda: Path) -> Path:
    result = tervano.run(olinda, "demand.in1", "region.fil")
    assert result.ok, result.reason
    return olinda


@pytest.mark.parametrize("initial", [None, "cov_all.0"], ids=["maps", "with change"])
def test_validate_equals_the_programs_json(olinda_run: Path, monkeypatch, initial):
    # The observed map: the run's year 14, so that the maps differ.
    arguments = ["-C", str(olinda_run)] + (["-initial", initial] if initial else [])
    program = run_program("TERVANO_VALIDATE", *arguments, "cov_all.15", "cov_all.14")
    assert program.returncode == 0, program.stderr
    expected = json.loads((olinda_run / "validate.json").read_text())
    monkeypatch.chdir(olinda_run)
    figures = tervano.validate("cov_all.15", "cov_all.14", initial=initial)
    assert figures == expected


def test_maps_of_different_shape_raise_the_reason(olinda: Path, tmp_path: Path):
    tervano.write_grid(tmp_path / "small", [[1, 2], [3, 4]],
                       like=tervano.GridHeader(0, 0, xll=0, yll=0, cellsize=1))
    with pytest.raises(tervano.Error) as raised:
        tervano.validate(olinda / "cov_all.0", tmp_path / "small")
    assert str(raised.value)
