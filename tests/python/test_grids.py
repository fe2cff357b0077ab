"""Grids as NumPy arrays: read as a run reads them, written as it writes them."""
import os
import subprocess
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


def test_a_grid_without_header_is_written_and_read_without_one(tmp_path: Path):
    tervano.write_grid(tmp_path / "bare", np.array([[1, 2], [3, -9999]], dtype=np.int64))
    assert (tmp_path / "bare").read_text() == "1\n 2\n 3\n -9999\n "
    values, header = tervano.read_grid(tmp_path / "bare", shape=(2, 2))
    assert values.tolist() == [[1, 2], [3, -9999]]
    assert (header.nrows, header.ncols, header.cellsize) == (2, 2, None)
    with pytest.raises(tervano.Error, match="bare"):
        tervano.read_grid(tmp_path / "bare", shape=(3, 2))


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


def gdal_translate(source: Path, target: Path, *options: str) -> None:
    done = subprocess.run(["gdal_translate", "-q", *options, str(source), str(target)],
                          capture_output=True, text=True, check=False)
    assert done.returncode == 0, done.stderr


PLACE = tervano.GridHeader(ncols=0, nrows=0, xll=285000.0, yll=9110000.0, cellsize=30.0)


@pytest.mark.parametrize("array, gdal_type", [
    (np.array([[1, 7, 2], [3, 4, 7]], dtype=np.int32), "UInt16"),
    (np.array([[0.25, 7.0, 2.5], [1e-7, -3.0, 7.0]], dtype=np.float32), "Float32"),
], ids=["codes", "reals"])
def test_a_geotiff_reads_through_gdal_and_writes_as_a_grid_the_run_reads(
        tmp_path: Path, array, gdal_type):
    tervano.write_grid(tmp_path / "source.asc", array, like=PLACE)
    gdal_translate(tmp_path / "source.asc", tmp_path / "map.tif", "-ot", gdal_type, "-a_nodata",
                   "7", "-a_srs", "EPSG:32725")
    values, header = tervano.read_grid(tmp_path / "map.tif")
    assert values.dtype == array.dtype and np.array_equal(values, array)
    assert (header.ncols, header.nrows, header.xll, header.yll, header.cellsize, header.nodata) == (
        3, 2, 285000.0, 9110000.0, 30.0, 7)
    assert "UTM_Zone_25S" in header.crs
    # Written like the GeoTIFF: its no-data cells become the run's -9999,
    # and its coordinate system goes into the .prj beside.
    tervano.write_grid(tmp_path / "cov_all.0", values, like=header)
    written, again = tervano.read_grid(tmp_path / "cov_all.0")
    assert np.array_equal(written, np.where(array == 7, -9999, array))
    assert again.crs == header.crs + "\n"


def test_nan_is_written_as_no_data(tmp_path: Path):
    tervano.write_grid(tmp_path / "grid", np.array([[0.5, np.nan]]), like=PLACE)
    assert tervano.read_grid(tmp_path / "grid")[0].tolist() == [[0.5, -9999.0]]


def test_crs_writes_the_prj_in_esri_wkt(tmp_path: Path):
    tervano.write_grid(tmp_path / "cov_all.0", [[1, 2]], like=PLACE, crs="EPSG:32725")
    prj = (tmp_path / "cov_all.prj").read_text()
    assert prj.startswith('PROJCS["WGS_1984_UTM_Zone_25S"') and prj.endswith("]\n")
    # What GDAL reads of the pair is the grid and that system.
    info = subprocess.run(["gdalsrsinfo", "-o", "epsg", str(tmp_path / "cov_all.0")],
                          capture_output=True, text=True, check=False)
    assert "32725" in info.stdout


def test_an_unknown_crs_writes_nothing(tmp_path: Path):
    with pytest.raises(tervano.Error, match="no such system"):
        tervano.write_grid(tmp_path / "cov_all.0", [[1, 2]], like=PLACE, crs="no such system")
    assert list(tmp_path.iterdir()) == []


def test_a_file_neither_reader_knows_raises_gdals_reason(tmp_path: Path):
    (tmp_path / "noise.tif").write_bytes(bytes(range(256)) * 4)
    with pytest.raises(tervano.Error, match="noise.tif"):
        tervano.read_grid(tmp_path / "noise.tif")


def test_a_raster_without_georeferencing_has_no_corner_to_write(tmp_path: Path):
    array = np.array([[1, 2, 3], [4, 5, 6]], dtype=np.int32)
    tervano.write_grid(tmp_path / "source.asc", array, like=PLACE)
    done = subprocess.run(["gdal_translate", "-q", "-of", "PNG", "-ot", "Byte",
                           str(tmp_path / "source.asc"), str(tmp_path / "picture.png")],
                          capture_output=True, text=True, check=False,
                          env={**os.environ, "GDAL_PAM_ENABLED": "NO"})
    assert done.returncode == 0, done.stderr
    values, header = tervano.read_grid(tmp_path / "picture.png")
    assert np.array_equal(values, array)
    assert (header.xll, header.yll, header.cellsize, header.crs) == (None, None, None, None)
    with pytest.raises(ValueError, match="corner"):
        tervano.write_grid(tmp_path / "grid", values, like=header)
