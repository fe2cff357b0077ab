"""The validation from Python gives tervano-validate's JSON figures, of files
and of arrays alike."""
import json
from pathlib import Path

import numpy as np
import pytest
import tervano

from conftest import run_program


def program_figures(study: Path, *arguments: str) -> dict:
    program = run_program("TERVANO_VALIDATE", "-C", str(study), *arguments)
    assert program.returncode == 0, program.stderr
    return json.loads((study / "validate.json").read_text())


# The observed map: the run's year 14, so that the maps differ.
@pytest.mark.parametrize("options, arguments", [
    ([], {}),
    (["-initial", "cov_all.0"], {"initial": "cov_all.0"}),
    (["-initial", "cov_all.0", "-windows", "1,4", "-k", "0.3"],
     {"initial": "cov_all.0", "windows": [1, 4], "k": 0.3}),
], ids=["maps", "with change", "windows and k"])
def test_validate_equals_the_programs_json(olinda_run: Path, options, arguments):
    expected = program_figures(olinda_run, *options, "cov_all.15", "cov_all.14")
    assert tervano.validate("cov_all.15", "cov_all.14", study=olinda_run, **arguments) == expected


def test_arrays_give_the_figures_of_their_files(olinda_run: Path, monkeypatch):
    expected = program_figures(olinda_run, "-initial", "cov_all.0", "cov_all.15", "cov_all.14")
    monkeypatch.chdir(olinda_run)
    maps = {name: tervano.read_grid(name)[0] for name in ("cov_all.15", "cov_all.14", "cov_all.0")}
    # No data as NaN in a real array is no data as well.
    observed = maps["cov_all.14"].astype(float)
    observed[observed == -9999] = np.nan
    figures = tervano.validate(maps["cov_all.15"], observed, initial=maps["cov_all.0"])
    assert figures.pop("maps") == {}
    expected.pop("maps")
    assert figures == expected


def test_a_probability_array_gives_the_figures_of_its_file(olinda_run: Path, monkeypatch):
    monkeypatch.chdir(olinda_run)
    cover = tervano.read_grid("cov_all.15")[0]
    # A probability of change that ranks the changed cells first, no data
    # where the map has none.
    probability = np.where(cover != tervano.read_grid("cov_all.0")[0], 0.75, 0.25)
    probability = np.where(cover == -9999, -9999.0, probability).astype(np.float32)
    tervano.write_grid("change.prob", probability, like="cov_all.15")
    of_file = tervano.validate("cov_all.15", "cov_all.14", "cov_all.0", "change.prob")
    of_array = tervano.validate("cov_all.15", "cov_all.14", "cov_all.0", probability)
    assert of_file.pop("maps")["probability"]["file"] == "change.prob"
    assert "probability" not in of_array.pop("maps")
    assert of_array == of_file and of_file["measures"]["roc_auc"] > 0.5


@pytest.mark.parametrize("arguments, error", [
    ({"simulated": np.array([[0.5, 1.0]])}, ValueError),
    ({"simulated": np.array([1, 2])}, ValueError),
    ({"probability": np.zeros((2, 2))}, ValueError),
    ({"windows": [0]}, ValueError),
], ids=["reals that are no codes", "one dimension", "probability without initial",
        "window of width 0"])
def test_arguments_the_validation_cannot_take_are_refused(arguments, error):
    call = {"simulated": np.zeros((2, 2), np.int32), "observed": np.zeros((2, 2), np.int32),
            **arguments}
    with pytest.raises(error):
        tervano.validate(**call)


def test_maps_of_different_shape_raise_the_reason(olinda: Path, tmp_path: Path):
    tervano.write_grid(tmp_path / "small", [[1, 2], [3, 4]],
                       like=tervano.GridHeader(0, 0, xll=0, yll=0, cellsize=1))
    with pytest.raises(tervano.Error, match="small"):
        tervano.validate(olinda / "cov_all.0", tmp_path / "small")
