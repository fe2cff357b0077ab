"""A run from Python: the same bytes as tervano-batch, its result, and a stop
asked by the callback."""
import signal
import threading
import time
from pathlib import Path

import pytest
import tervano

from conftest import files_of, run_program


@pytest.mark.parametrize("options, arguments", [
    ([], {}),
    (["--seed", "7"], {"seed": 7}),
    (["--solver", "fast", "--seed", "3"], {"solver": "fast", "seed": 3}),
], ids=["unseeded", "seed 7", "fast solver"])
def test_run_writes_what_the_batch_program_writes(olinda: Path, tmp_path: Path, options,
                                                  arguments):
    batch = run_program("TERVANO_BATCH", "-C", str(olinda), *options, "--out", "../batch",
                        "demand.in1", "region.fil")
    assert batch.returncode == 0, batch.stderr
    result = tervano.run(olinda, "demand.in1", "region.fil", out="../python", **arguments)
    assert result.status == "finished" and result.exit_status == 0 and result.reason == ""
    assert result.out == tmp_path / "python"
    assert files_of(tmp_path / "python") == files_of(tmp_path / "batch")


def test_result_tells_the_years_and_the_areas_against_demand(olinda: Path, tmp_path: Path):
    events = []
    result = tervano.run(olinda, "demand.in1", "region.fil", out=tmp_path / "out", threads=2,
                         on_event=events.append)
    assert (result.first_year, result.last_year) == (2000, 2015)
    assert [y.index for y in result.years] == list(range(1, 16))
    assert [y.year for y in result.years] == list(range(2001, 2016))
    solved = [e for e in events if isinstance(e, tervano.YearSolved)]
    assert [y.passes for y in result.years] == [e.passes for e in solved]
    # Every pass of a year is reported, the last one as the year's count.
    passes = [e for e in events if isinstance(e, tervano.PassDone) and e.year == 1]
    assert passes[-1].pass_number == result.years[0].passes
    for year in result.years:
        assert {a.type for a in year.areas} == {0, 1, 2, 3, 4}
        for area in year.areas:
            assert area.allocated == pytest.approx(area.demand, rel=0.05, abs=1.0)
    assert isinstance(events[0], tervano.YearStarted)
    assert isinstance(events[-1], tervano.RunFinished)
    assert events[-1].years_simulated == 15


def stop_in_year_3(event):
    return not (isinstance(event, tervano.YearStarted) and event.year == 3)


class Refused(Exception):
    pass


def raise_in_year_3(event):
    if isinstance(event, tervano.YearStarted) and event.year == 3:
        raise Refused("enough")


def test_false_from_on_event_stops_the_run(olinda: Path, tmp_path: Path):
    result = tervano.run(olinda, "demand.in1", "region.fil", out=tmp_path / "out",
                         on_event=stop_in_year_3)
    assert result.status == "stopped" and result.reason
    assert len(result.years) == 2
    assert not (tmp_path / "out" / "cov_all.3").exists()


def test_an_exception_of_on_event_stops_the_run_and_is_raised_after_it(olinda: Path,
                                                                         tmp_path: Path):
    events = []

    def record_then_raise(event):
        events.append(event)
        raise_in_year_3(event)

    with pytest.raises(Refused, match="enough"):
        tervano.run(olinda, "demand.in1", "region.fil", out=tmp_path / "out",
                    on_event=record_then_raise)
    # The run ended before the call returned, and the callback was not called again.
    assert isinstance(events[-1], tervano.YearStarted) and events[-1].year == 3
    log = (tmp_path / "out" / "log.fil").read_text()
    assert "End of simulation" in log or "ERROR" in log
    assert not (tmp_path / "out" / "cov_all.3").exists()


def test_a_failed_run_tells_why(olinda: Path):
    (olinda / "demand.in1").unlink()
    result = tervano.run(olinda, "demand.in1", "region.fil")
    assert result.status == "failed" and result.exit_status != 0
    assert "demand.in1" in result.reason


@pytest.mark.parametrize("arguments, error", [
    ({"study": "no such folder"}, FileNotFoundError),
    ({"threads": 0}, ValueError),
    ({"seed": -1}, ValueError),
    ({"seed": 2**32}, ValueError),
    ({"solver": "no such solver"}, ValueError),
], ids=["no study folder", "no threads", "negative seed", "seed beyond 32 bits",
        "unknown solver"])
def test_wrong_arguments_are_refused_before_a_run(olinda: Path, arguments, error):
    call = {"study": olinda, "demand": "demand.in1", "region": "region.fil", **arguments}
    with pytest.raises(error):
        tervano.run(**call)
    assert not (olinda / "log.fil").exists()


def test_ctrl_c_stops_a_run_without_a_callback_and_is_raised_after_it(olinda: Path,
                                                                       tmp_path: Path):
    out = tmp_path / "out"

    def interrupt_once_the_first_map_is_written():
        while not (out / "cov_all.1").exists():
            time.sleep(0.001)
        signal.pthread_kill(threading.main_thread().ident, signal.SIGINT)

    watcher = threading.Thread(target=interrupt_once_the_first_map_is_written)
    watcher.start()
    with pytest.raises(KeyboardInterrupt):
        tervano.run(olinda, "demand.in1", "region.fil", out=out, threads=1)
    watcher.join()
    assert not (out / "cov_all.15").exists()
    assert "ERROR: no solution" in (out / "log.fil").read_text()
