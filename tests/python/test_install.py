"""The module after cmake --install: Debian's python3 imports it from the
install prefix as it is, with nothing of the build tree on its path."""
import os
import subprocess
import sys
from pathlib import Path

IMPORT_AND_USE = """
import sys, tervano
print(tervano.__file__)
values, header = tervano.read_grid(sys.argv[1])
print(values.shape, header.cellsize)
"""


def test_the_installed_module_imports_from_the_users_prefix(olinda: Path, tmp_path: Path):
    home = tmp_path / "home"
    home.mkdir()
    # ~/.local is where the user's site-packages are: no PYTHONPATH needed.
    environment = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    environment["HOME"] = str(home)
    installed = subprocess.run(
        [os.environ["CMAKE_COMMAND"], "--install", os.environ["TERVANO_BUILD"], "--prefix",
         str(home / ".local")], capture_output=True, text=True, check=False, env=environment)
    assert installed.returncode == 0, installed.stderr
    done = subprocess.run([sys.executable, "-c", IMPORT_AND_USE, str(olinda / "cov_all.0")],
                          capture_output=True, text=True, check=False, env=environment,
                          cwd=tmp_path)
    assert done.returncode == 0, done.stderr
    module, figures = done.stdout.splitlines()
    assert Path(module).is_relative_to(home / ".local")
    assert figures == "(108, 110) 90.0"
