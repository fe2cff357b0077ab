"""Demand scenarios from Python: tervano-demand's files, and the areas as an
array."""
import numpy as np
import pytest
import tervano
from pathlib import Path

from conftest import run_program

TABLE = "year,0,1,2,3,4\r\n2000,1200,3400,800,2500,1500\r\n2010,1000,3600,900,2400,1600\r\n"


@pytest.mark.parametrize("options, arguments", [
    (["-map", "2000", "cov_all.0", "-map", "2008", "cov_all.8", "-map", "2015", "cov_all.15"],
     {"maps": {2015: "cov_all.15", 2000: "cov_all.0", 2008: "cov_all.8"}}),
    (["-map", "2000", "cov_all.0", "-map", "2015", "cov_all.15", "-markov"],
     {"method": "markov", "maps": [(2000, "cov_all.0"), (2015, "cov_all.15")]}),
    (["-csv", "table.csv"], {"method": "table", "table": "table.csv"}),
], ids=["trend", "markov", "table"])
def test_demand_writes_the_programs_scenario(olinda_run: Path, options, arguments):
    (olinda_run / "table.csv").write_bytes(TABLE.encode())
    program = run_program("TERVANO_DEMAND", "-C", str(olinda_run), *options, "demand.in8")
    assert program.returncode == 0, program.stderr
    scenario = tervano.demand(olinda_run, out="demand.in9", **arguments)
    expected = (olinda_run / "demand.in8").read_text()
    assert scenario.out == olinda_run / "demand.in9"
    assert scenario.out.read_text() == scenario.text == expected
    # The array holds the file's areas, region by region and year by year.
    lines = expected.splitlines()
    assert int(lines[0]) == scenario.areas.shape[1] - 1 == 15
    assert np.allclose(scenario.areas.reshape(-1, scenario.areas.shape[2]),
                       [[float(v) for v in line.split()] for line in lines[1:]], rtol=1e-8)
    assert scenario.years == list(range(2000, 2016))
    # Every year adds up to its region's cells.
    totals = scenario.areas.sum(axis=2) / scenario.cell_area
    assert np.allclose(totals, np.array(scenario.region_cells)[:, None])
    if arguments.get("method") == "markov":
        assert scenario.interval_years == 15 and len(scenario.annual_matrices) == 1
        assert np.allclose(scenario.annual_matrices[0].matrix.sum(axis=1), 1)
    else:
        assert scenario.annual_matrices == []


def test_a_scenario_without_out_writes_nothing(olinda_run: Path):
    before = sorted(p.name for p in olinda_run.iterdir())
    scenario = tervano.demand(olinda_run, maps={2000: "cov_all.0", 2015: "cov_all.15"})
    assert scenario.out is None and scenario.text.startswith("15\n")
    assert sorted(p.name for p in olinda_run.iterdir()) == before


@pytest.mark.parametrize("arguments, error, reason", [
    ({"maps": {2000: "cov_all.0"}}, tervano.Error, "two or more maps"),
    ({"method": "markov", "maps": {2000: "cov_all.0", 2008: "cov_all.8", 2015: "cov_all.15"}},
     tervano.Error, "exactly two maps"),
    ({"maps": {2000: "cov_all.0", 2015: "no such map"}}, tervano.Error, "no such map"),
    ({"maps": {2000: "cov_all.0", 2015: "cov_all.15"}, "out": "region.fil"}, tervano.Error,
     "region.fil"),
    ({"method": "table"}, ValueError, "table"),
    ({"method": "linear", "maps": {2000: "cov_all.0", 2015: "cov_all.15"}}, ValueError, "linear"),
], ids=["one map for a trend", "three maps for a chain", "missing map", "an input as output",
        "table without its file", "unknown method"])
def test_a_scenario_that_cannot_be_made_raises_the_reason(olinda_run: Path, arguments, error,
                                                          reason):
    region = (olinda_run / "region.fil").read_bytes()
    with pytest.raises(error, match=reason):
        tervano.demand(olinda_run, **arguments)
    assert (olinda_run / "region.fil").read_bytes() == region
