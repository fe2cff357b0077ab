"""Ensembles from Python: the program's files, a stop and its resume, and the
reasons of an ensemble that cannot run."""
import json
import re
import signal
import threading
import time
from pathlib import Path

import pytest
import tervano

from conftest import files_of, run_program


def masked_manifest(out: Path) -> str:
    """The manifest without its timing fields and the hashes of the logs,
    which hold the clock."""
    text = (out / "manifest.json").read_text()
    text = re.sub(r'"seconds": [0-9.e+-]+', '"seconds": S', text)
    return re.sub(r'("file": "log.fil", "sha256": )"[0-9a-f]+"', r'\1"H"', text)


def test_ensemble_writes_what_the_program_writes(olinda: Path, tmp_path: Path):
    program = run_program("TERVANO_ENSEMBLE", "-C", str(olinda), "-n", "2", "--seed", "5",
                          "--jobs", "2", "-o", "../program", "demand.in1", "region.fil")
    assert program.returncode == 0, program.stderr
    events = []
    result = tervano.ensemble(olinda, "demand.in1", "region.fil", "../python", 2, seed=5,
                              jobs=2, on_event=events.append)
    assert (result.status, result.exit_status, result.finished) == ("finished", 0, 2)
    assert result.out == tmp_path / "python"
    assert masked_manifest(result.out) == masked_manifest(tmp_path / "program")
    assert sorted(p.name for p in result.out.iterdir()) == sorted(
        p.name for p in (tmp_path / "program").iterdir())
    # The summaries (frequency maps, areas.csv, ...) too.
    summaries, expected = files_of(result.out), files_of(tmp_path / "program")
    assert len(summaries) > 1 and summaries.keys() == expected.keys()
    for name in summaries.keys() - {"manifest.json"}:
        assert summaries[name] == expected[name], name
    for k in (0, 1):
        assert files_of(result.out / f"member-{k}") == files_of(
            tmp_path / "program" / f"member-{k}")
    assert [m["seed"] for m in result.manifest["members"]] == [5, 6]
    started = sorted((e.index, e.seed) for e in events if isinstance(e, tervano.MemberStarted))
    assert started == [(0, 5), (1, 6)]
    ended = sorted(e.member.index for e in events if isinstance(e, tervano.MemberEnded))
    assert ended == [0, 1]


def test_drawn_demand_writes_the_members_files_the_program_writes(olinda: Path, tmp_path: Path):
    options = ["-n", "2", "--vary", "seed,demand", "--demand-spread", "0.25"]
    program = run_program("TERVANO_ENSEMBLE", "-C", str(olinda), *options, "-o", "../program",
                          "demand.in1", "region.fil")
    assert program.returncode == 0, program.stderr
    result = tervano.ensemble(olinda, "demand.in1", "region.fil", "../python", 2,
                              vary=["seed", "demand"], demand_spread=0.25)
    for k in (0, 1):
        draws = result.manifest["members"][k]["draws"]["demand"]
        assert Path(draws["file"]) == result.out / f"member-{k}" / "inputs" / "demand.in1"
        assert 0.75 <= draws["change_factor"] <= 1.25
        assert files_of(result.out / f"member-{k}" / "inputs") == files_of(
            tmp_path / "program" / f"member-{k}" / "inputs")


def test_a_stopped_ensemble_resumes_where_it_stopped(olinda: Path, tmp_path: Path):
    out = tmp_path / "ensemble"

    def stop_after_the_first_member(event):
        return not isinstance(event, tervano.MemberEnded)

    stopped = tervano.ensemble(olinda, "demand.in1", "region.fil", out, 3, jobs=1,
                               on_event=stop_after_the_first_member)
    assert (stopped.status, stopped.exit_status, stopped.finished) == ("stopped", 2, 1)
    assert stopped.manifest["status"]["state"] == "incomplete"
    events = []
    resumed = tervano.ensemble(olinda, "demand.in1", "region.fil", out, 3, jobs=1, resume=True,
                               on_event=events.append)
    assert (resumed.status, resumed.finished) == ("finished", 3)
    kept = [e.member.index for e in events if isinstance(e, tervano.MemberEnded) and e.kept]
    assert kept == [0]
    assert [e.index for e in events if isinstance(e, tervano.MemberStarted)] == [1, 2]


class Refused(Exception):
    pass


def test_an_exception_of_on_event_stops_the_ensemble_and_is_raised_after_it(olinda: Path,
                                                                          tmp_path: Path):
    def refuse(event):
        raise Refused("enough")

    with pytest.raises(Refused, match="enough"):
        tervano.ensemble(olinda, "demand.in1", "region.fil", tmp_path / "out", 3, jobs=1,
                         on_event=refuse)
    manifest = json.loads((tmp_path / "out" / "manifest.json").read_text())
    assert manifest["status"]["state"] == "incomplete"


def test_ctrl_c_stops_the_ensemble_and_is_raised_after_it(olinda: Path, tmp_path: Path):
    out = tmp_path / "out"

    def interrupt_once_a_map_is_written():
        while not (out / "member-0" / "cov_all.1").exists():
            time.sleep(0.001)
        signal.pthread_kill(threading.main_thread().ident, signal.SIGINT)

    watcher = threading.Thread(target=interrupt_once_a_map_is_written)
    watcher.start()
    with pytest.raises(KeyboardInterrupt):
        tervano.ensemble(olinda, "demand.in1", "region.fil", out, 2, jobs=1)
    watcher.join()
    manifest = json.loads((out / "manifest.json").read_text())
    assert manifest["status"]["state"] == "incomplete"
    assert not (out / "member-1").exists()


@pytest.mark.parametrize("arguments, error, reason", [
    ({"out": "."}, tervano.Error, "study"),
    ({"vary": ["seed", "weather"]}, ValueError, "weather"),
    ({"n": 0}, ValueError, "n must"),
    ({"demand_range": (1.2, 0.8)}, ValueError, "high"),
    ({"demand_range": (0.8, 1.2), "demand_spread": 0.1}, ValueError, "exclude"),
], ids=["into the study folder", "unknown variation", "no members", "range upside down",
        "range and spread"])
def test_an_ensemble_that_cannot_run_raises_the_reason(olinda: Path, arguments, error, reason):
    call = {"study": olinda, "demand": "demand.in1", "region": "region.fil", "out": "../out",
            "n": 2, **arguments}
    with pytest.raises(error, match=reason):
        tervano.ensemble(**call)
    assert not (olinda / "manifest.json").exists()


def test_an_ensemble_refuses_a_folder_that_holds_files(olinda: Path, tmp_path: Path):
    (tmp_path / "out").mkdir()
    (tmp_path / "out" / "notes.txt").write_text("mine")
    with pytest.raises(tervano.Error) as raised:
        tervano.ensemble(olinda, "demand.in1", "region.fil", tmp_path / "out", 2)
    program = run_program("TERVANO_ENSEMBLE", "-C", str(olinda), "-n", "2", "-o",
                          str(tmp_path / "out"), "demand.in1", "region.fil")
    assert program.returncode == 1
    assert f"tervano-ensemble: {raised.value}\n" in program.stderr
    assert (tmp_path / "out" / "notes.txt").read_text() == "mine"
