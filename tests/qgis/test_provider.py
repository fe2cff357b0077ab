"""The Tervano provider in QGIS's qgis_process: listed, and Olinda run then
validated through it."""
import csv
import json
import os
import shutil
import subprocess
import sys
from pathlib import Path

import pytest


@pytest.fixture
def qgis_process(tmp_path: Path):
    """qgis_process with a profile of its own in which the provider is enabled."""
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


@pytest.fixture
def olinda_copy(tmp_path: Path) -> Path:
    study = tmp_path / "olinda"
    shutil.copytree(Path(os.environ["TERVANO_EXAMPLES"]) / "olinda", study)
    return study


def results_of(output: str) -> dict[str, str]:
    """The lines NAME:<tab>VALUE of qgis_process run's results."""
    lines = output.split("Results", 1)[1].splitlines()
    return dict(line.split(":\t", 1) for line in lines if ":\t" in line)


@pytest.fixture(params=["source", "zip"])
def plugins(request, tmp_path: Path) -> str:
    """The provider's folder in the source tree, or unpacked from the plugin's zip."""
    if request.param == "source":
        return os.environ["TERVANO_QGIS_PLUGINS"]
    unpacked = tmp_path / "unpacked"
    shutil.unpack_archive(os.environ["TERVANO_QGIS_ZIP"], unpacked)
    return str(unpacked)


def test_the_algorithms_are_listed(qgis_process, plugins: str):
    listing = qgis_process("list", plugins=plugins).stdout
    assert "tervano:run\tRun a study area" in listing
    assert "tervano:validate\tValidate a simulated map" in listing


def test_olinda_runs_and_validates_through_qgis_process(qgis_process, tmp_path: Path):
    study = tmp_path / "olinda"
    shutil.copytree(Path(os.environ["TERVANO_EXAMPLES"]) / "olinda", study)
    run = qgis_process("run", "tervano:run", f"--STUDY={study}", "--DEMAND=demand.in1",
                       "--REGION=region.fil", f"--OUT={tmp_path / 'out'}", "--THREADS=2")
    assert results_of(run.stdout) == {"OUT": str(tmp_path / "out"), "REASON": "",
                                      "STATUS": "finished", "YEARS": "15",
                                      "MAP": str(tmp_path / "out" / "cov_all.15")}
    assert (tmp_path / "out" / "cov_all.15").is_file()

    report = tmp_path / "validate.json"
    validate = qgis_process("run", "tervano:validate", f"--SIMULATED={tmp_path / 'out/cov_all.15'}",
                            f"--OBSERVED={tmp_path / 'out/cov_all.14'}",
                            f"--INITIAL={study / 'cov_all.0'}", f"--REPORT={report}")
    measures = json.loads(report.read_text())["measures"]
    results = results_of(validate.stdout)
    assert float(results["KAPPA"]) == measures["kappa"]
    assert float(results["FIGURE_OF_MERIT"]) == measures["figure_of_merit"]
    assert 0.9 < measures["kappa"] < 1


def test_a_failed_run_fails_the_algorithm_with_its_reason(qgis_process, tmp_path: Path):
    study = tmp_path / "olinda"
    shutil.copytree(Path(os.environ["TERVANO_EXAMPLES"]) / "olinda", study)
    (study / "demand.in1").unlink()
    with pytest.raises(AssertionError, match="demand file demand.in1 not found"):
        qgis_process("run", "tervano:run", f"--STUDY={study}", f"--OUT={tmp_path / 'out'}")


STYLE_OF_A_MAP = """
import json, sys
from pathlib import Path
from qgis.core import QgsApplication
application = QgsApplication([], False)
application.initQgis()
from tervano_provider.cover_style import styled_cover_layer
study = Path(sys.argv[1])
layer = styled_cover_layer(study / "cov_all.0", study / "classes.csv", "2000")
print(json.dumps([[c.value, c.color.name(), c.label] for c in layer.renderer().classes()]))
del layer  # before QGIS ends: a layer outliving it crashes the interpreter's exit
application.exitQgis()
"""


def test_a_cover_map_takes_the_class_colours_and_names(olinda_copy: Path):
    environment = {**os.environ, "QT_QPA_PLATFORM": "offscreen",
                   "PYTHONPATH": os.environ["TERVANO_QGIS_PLUGINS"]}
    done = subprocess.run([sys.executable, "-c", STYLE_OF_A_MAP, str(olinda_copy)],
                          capture_output=True, text=True, check=True, env=environment,
                          timeout=120)
    with open(olinda_copy / "classes.csv", newline="") as table:
        expected = [[int(r["type"]), r["colour"], r["name"]] for r in csv.DictReader(table)]
    assert json.loads(done.stdout.splitlines()[-1]) == expected
