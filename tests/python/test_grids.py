"""Grids as NumPy arrays: read as a run reads them, written as it writes them."""
from pathlib import Path

import numpy as np
import pytest
import tervano

from conftest import files_of


def test_a_land_cover_map_reads_with_its_header_and_crs(olinda: Path):
    cover, header = tervano.read_grid(olinda / "cov_all.0")
    assert cover.dtype == np.int32 and cover.shape == (header.nrows, header.ncols)
    text = (olinda / "cov_all.0").read_text().split()
    assert header.ncols == int(text[text.index("ncols") + 1])
    assert header.cellsize == float(text[text.index("cellsize") + 1])
    assert header.nodata == -9999
    # The values in the file's order, rows first.
    body = text[12:]
    assert cover.ravel().tolist() == [int(v) for v in body]
    assert header.crs is None


def test_the_crs_is_the_text_of_the_prj_beside_the_grid(olinda: Path):
    wkt = 'PROJCS["WGS 84 / UTM zone 25S"]'
    (olinda / "cov_all.prj").write_text(wkt)
    assert tervano.read_grid(olinda / "cov_all.0")[1].crs == wkt


@pytest.mark.parametrize("array", [
    np.array([[0, 1, 2], [-9999, 4, 3]], dtype=np.int32),
    np.array([[0.1, 1e-7, -9999.0], [0.5, 1.0 / 3.0, 2.5]], dtype=np.float32),
], ids=["integers", "reals"])
def test_a_written_grid_reads_back_the_same(tmp_path: Path, array: np.ndarray):
    like = tervano.GridHeader(ncols=0, nrows=0, xll=100.5, yll=-20.0, cellsize=30.0)
    tervano.write_grid(tmp_path / "grid.asc", array, like=like)
    values, header = tervano.read_grid(tmp_path / "grid.asc")
    assert values.dtype == array.dtype
    assert np.array_equal(values, array)  # bit for bit: reals are written exactly
    assert (header.ncols, header.nrows, header.xll, header.yll, header.cellsize) == (
        3, 2, 100.5, -20.0, 30.0)


def test_a_map_written_like_the_initial_one_runs_as_the_original(olinda: Path, tmp_path: Path):
    cover, _ = tervano.read_grid(olinda / "cov_all.0")
    original = tervano.run(olinda, "demand.in1", "region.fil", out=tmp_path / "original")
    tervano.write_grid(olinda / "cov_all.0", cover, like=olinda / "cov_all.0")
    rewritten = tervano.run(olinda, "demand.in1", "region.fil", out=tmp_path / "rewritten")
    assert original.ok and rewritten.ok
    assert files_of(tmp_path / "rewritten") == files_of(tmp_path / "original")


def test_a_grid_without_header_is_written_without_one(tmp_path: Path):
    tervano.write_grid(tmp_path / "bare", np.array([[1, 2]], dtype=np.int64))
    assert (tmp_path / "bare").read_text() == "1\n 2\n "


@pytest.mark.parametrize("array, error", [
    (np.zeros(3, dtype=np.int32), ValueError),
    (np.array([[2**40]], dtype=np.int64), ValueError),
    (np.array([["a"]]), TypeError),
], ids=["one dimension", "beyond int32", "text"])
def test_arrays_a_grid_cannot_hold_are_refused(tmp_path: Path, array, error):
    with pytest.raises(error):
        tervano.write_grid(tmp_path / "grid", array)
    assert not (tmp_path / "grid").exists()


def test_a_malformed_grid_raises_the_readers_reason(tmp_path: Path):
    (tmp_path / "bad").write_text("ncols 2\nnrows 1\n1 x\n")
    with pytest.raises(tervano.Error, match="bad"):
        tervano.read_grid(tmp_path / "bad")
