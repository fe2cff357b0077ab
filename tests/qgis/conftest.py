"""qgis_process with the provider enabled, for the tests of the provider."""
import os
import shutil
import subprocess
from pathlib import Path

import pytest


@pytest.fixture
def qgis_process(tmp_path: Path):
    """qgis_process with a profile of its own in which the provider is enabled;
    a call that fails fails the test with qgis_process's output."""
    config = tmp_path / "qgis-config"
    ini = config / "profiles" / "default" / "QGIS" / "QGIS3.ini"
    ini.parent.mkdir(parents=True)
    ini.write_text("[PythonPlugins]\ntervano_provider=true\n")

    def call(*arguments: str, plugins: str = "") -> subprocess.CompletedProcess:
        environment = {**os.environ, "QT_QPA_PLATFORM": "offscreen",
                       "QGIS_CUSTOM_CONFIG_PATH": str(config),
                       "QGIS_PLUGINPATH": plugins or os.environ["TERVANO_QGIS_PLUGINS"]}
        done = subprocess.run([os.environ["TERVANO_QGIS_PROCESS"], *arguments],
                              capture_output=True, text=True, check=False, env=environment,
                              cwd=tmp_path, timeout=120)
        assert done.returncode == 0, done.stdout + done.stderr
        return done

    return call


def results_of(output: str) -> dict[str, str]:
    """The lines NAME:<tab>VALUE of qgis_process run's results."""
    lines = output.split("Results", 1)[1].splitlines()
    return dict(line.split(":\t", 1) for line in lines if ":\t" in line)


@pytest.fixture
def run_algorithm(qgis_process):
    """qgis_process run of a Tervano algorithm with NAME=value parameters; gives
    the algorithm's results."""
    def run(algorithm: str, **parameters) -> dict[str, str]:
        arguments = [f"--{name}={value}" for name, value in parameters.items()]
        return results_of(qgis_process("run", f"tervano:{algorithm}", *arguments).stdout)

    return run


@pytest.fixture
def olinda_copy(tmp_path: Path) -> Path:
    study = tmp_path / "olinda"
    shutil.copytree(Path(os.environ["TERVANO_EXAMPLES"]) / "olinda", study)
    return study


def program(name: str) -> str:
    """A program of this build, from the folders the provider is given."""
    found = shutil.which(name, path=os.environ["TERVANO_PROGRAMS"])
    if found is None:
        pytest.skip(f"{name} is not built here")
    return found
