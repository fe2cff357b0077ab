"""The calibration from Python: tervano-calibrate's figures, its regression
files on request, and its reasons."""
import csv
import json
import os
import shutil
import warnings
from pathlib import Path

import numpy as np
import pytest
import tervano

from conftest import run_program


@pytest.mark.parametrize("options, arguments", [
    (["-thin", "2"], {"thin": 2}),
    (["-fraction", "0.5", "-seed", "3", "-select", "aic", "-factors", "all:0,1,2,3",
      "-factors", "1:0,2"],
     {"fraction": 0.5, "seed": 3, "select": "aic", "factors": {"all": [0, 1, 2, 3], 1: [0, 2]}}),
], ids=["every factor", "sample, selection and factors"])
def test_calibrate_gives_the_programs_figures_and_files(olinda: Path, tmp_path: Path, options,
                                                        arguments):
    program_study = tmp_path / "program"
    shutil.copytree(olinda, program_study)
    program = run_program("TERVANO_CALIBRATE", "-C", str(program_study), *options)
    assert program.returncode == 0, program.stderr
    expected = json.loads((program_study / "calibrate.json").read_text())
    with warnings.catch_warnings(record=True) as issued:
        warnings.simplefilter("always")
        figures = tervano.calibrate(olinda, write=True, **arguments)
    assert [str(w.message) for w in issued] == expected["warnings"]
    covariances = [e.pop("covariance") for e in figures["equations"]]
    assert figures == expected
    for regression in ("alloc1.reg", "alloc2.reg"):
        assert (olinda / regression).read_bytes() == (program_study / regression).read_bytes()
    # The covariances are the program's covariance file, entry for entry.
    with open(program_study / "calibrate_cov.csv", newline="") as table:
        lines = list(csv.DictReader(table))
    assert lines
    for line in lines:
        k = next(i for i, e in enumerate(figures["equations"])
                 if (e["equation"], e["region"], e["type"]) == (
                     line["equation"], int(line["region"]), int(line["type"])))
        terms = [c["factor"] if c["factor"] is not None else -1
                 for c in figures["equations"][k]["coefficients"]]
        row, column = (terms.index(-1 if f == "constant" else int(f))
                       for f in (line["row_factor"], line["column_factor"]))
        assert covariances[k][row, column] == float(line["covariance"])
    for equation, covariance in zip(figures["equations"], covariances):
        if covariance is not None:
            assert equation["converged"] and np.allclose(covariance, covariance.T)


def test_calibrate_writes_nothing_unless_asked(olinda: Path):
    before = {p.name: p.read_bytes() for p in olinda.iterdir()}
    with pytest.warns(UserWarning, match="separates type 0"):
        figures = tervano.calibrate(olinda, thin=3)
    assert {p.name: p.read_bytes() for p in olinda.iterdir()} == before
    aucs = [e["roc_auc"] for e in figures["equations"] if e["fitted"]]
    assert aucs and all(0.5 < auc <= 1 for auc in aucs)


@pytest.mark.parametrize("arguments, error, reason", [
    ({"factors": {9: [0]}}, tervano.Error, "type 9"),
    ({"factors": {"all": [0, 17]}}, tervano.Error, "factor 17"),
    ({"cover": "no such map"}, tervano.Error, "no such map"),
    ({"write": True, "location_file": "main.1"}, tervano.Error, "main.1"),
    ({"fraction": 0}, ValueError, "fraction"),
    ({"select": "bic"}, ValueError, "bic"),
], ids=["unknown type", "unknown factor", "missing map", "an input as output", "no cells",
        "unknown selection"])
def test_a_calibration_that_cannot_be_made_raises_the_reason(olinda: Path, arguments, error,
                                                             reason):
    main_1 = (olinda / "main.1").read_bytes()
    where = os.getcwd()
    with pytest.raises(error, match=reason):
        tervano.calibrate(olinda, **arguments)
    assert (olinda / "main.1").read_bytes() == main_1
    assert os.getcwd() == where
