"""The example script runs Olinda, draws its pictures and validates."""
import os
import subprocess
import sys
from pathlib import Path

import pytest


def test_the_olinda_example_draws_its_pictures(tmp_path: Path):
    pytest.importorskip("matplotlib")
    script = Path(os.environ["TERVANO_EXAMPLES"]) / "python" / "olinda.py"
    done = subprocess.run([sys.executable, str(script), str(tmp_path)], capture_output=True,
                          text=True, check=False, cwd=tmp_path)
    assert done.returncode == 0, done.stderr
    assert "2015: " in done.stdout and "kappa: 0.9" in done.stdout
    for picture in ("olinda_map.png", "olinda_areas.png"):
        assert (tmp_path / picture).read_bytes().startswith(b"\x89PNG")
