"""The Tervano provider in QGIS's qgis_process: listed from the source and
from the zip, Olinda run and validated, failures with the programs' reasons,
a map's class colours, and Cancel ending a program."""
import csv
import json
import os
import shutil
import subprocess
import sys
from pathlib import Path

import pytest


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
    for algorithm in ("tervano:import\tImport a study area", "tervano:check\tCheck a study area",
                      "tervano:run\tRun a study area", "tervano:ensemble\tRun an ensemble",
                      "tervano:export\tExport a run's maps",
                      "tervano:validate\tValidate a simulated map",
                      "tervano:report\tReport a run"):
        assert algorithm in listing


def test_olinda_runs_and_validates_through_qgis_process(run_algorithm, olinda_copy: Path,
                                                        tmp_path: Path):
    out = tmp_path / "out"  # given as "out": from qgis_process's folder, as Processing takes paths
    results = run_algorithm("run", STUDY=olinda_copy, DEMAND="demand.in1", REGION="region.fil",
                            OUT="out", THREADS=2)
    assert results == {"OUT": str(out), "REASON": "", "STATUS": "finished", "YEARS": "15",
                       "MAP": str(out / "cov_all.15")}
    assert (out / "cov_all.15").is_file()

    report = tmp_path / "validate.json"
    results = run_algorithm("validate", SIMULATED=out / "cov_all.15",
                            OBSERVED=out / "cov_all.14", INITIAL=olinda_copy / "cov_all.0",
                            REPORT=report)
    measures = json.loads(report.read_text())["measures"]
    assert float(results["KAPPA"]) == measures["kappa"]
    assert float(results["FIGURE_OF_MERIT"]) == measures["figure_of_merit"]
    assert 0.9 < measures["kappa"] < 1


def broken_olinda(study: Path) -> Path:
    (study / "demand.in1").unlink()
    return study


@pytest.mark.parametrize("algorithm, parameters, reason", [
    ("run", lambda study, tmp: {"STUDY": broken_olinda(study), "OUT": tmp / "out"},
     "demand file demand.in1 not found"),
    ("run", lambda study, tmp: {"STUDY": tmp / "no-such-folder", "OUT": tmp / "out"},
     "ERROR:\tno study area folder"),
    ("check", lambda study, tmp: {"STUDY": tmp / "no-such-folder"},
     "cannot change into directory"),
    ("import", lambda study, tmp: {"LAND_COVER": study / "cov_all.0",
                                   "CLASSES": study / "classes.csv", "STUDY": tmp / "new"},
     "the first line must be \"value,type,name,colour\""),
    ("export", lambda study, tmp: {"STUDY": study, "MAPS": "cov_all.99"},
     "cov_all.99"),
], ids=["run", "run-without-study", "check", "import", "export"])
def test_a_failure_fails_the_algorithm_with_its_reason(run_algorithm, olinda_copy: Path,
                                                       tmp_path: Path, algorithm, parameters,
                                                       reason):
    with pytest.raises(AssertionError, match=reason):
        run_algorithm(algorithm, **parameters(olinda_copy, tmp_path))


def test_check_lists_every_problem(run_algorithm, olinda_copy: Path):
    (olinda_copy / "sc1gr0.fil").unlink()
    (olinda_copy / "region.fil").write_text("0\n")
    assert run_algorithm("check", STUDY=olinda_copy) == {"PROBLEMS": "2", "NOTES": "0"}


def run_python(script: str, *arguments: str, **environment) -> str:
    """The last line that a Python script with QGIS and the provider printed."""
    environment = {**os.environ, "QT_QPA_PLATFORM": "offscreen",
                   "PYTHONPATH": os.environ["TERVANO_QGIS_PLUGINS"] + os.pathsep +
                   os.environ["PYTHONPATH"], **environment}
    done = subprocess.run([sys.executable, "-c", script, *arguments], capture_output=True,
                          text=True, check=False, env=environment, timeout=120)
    assert done.returncode == 0, done.stderr
    return done.stdout.splitlines()[-1]


STYLES_OF_THE_MAPS = """
import json, sys
from pathlib import Path
from qgis.core import QgsApplication
application = QgsApplication([], False)
application.initQgis()
from tervano_provider.cover_style import ramp_layer, styled_cover_layer
study = Path(sys.argv[1])
cover = styled_cover_layer(study / "cov_all.0", study / "classes.csv", "2000")
entropy = ramp_layer(study / "cov_all.0", "entropy", 2.0)
shader = entropy.renderer().shader().rasterShaderFunction()
print(json.dumps({"classes": [[c.value, c.color.name(), c.label]
                              for c in cover.renderer().classes()],
                  "ramp": [[item.value, item.color.name()] for item in shader.colorRampItemList()],
                  "range": [shader.minimumValue(), shader.maximumValue()]}))
del cover, entropy  # before QGIS ends: a layer outliving it crashes the interpreter's exit
application.exitQgis()
"""


def test_a_cover_map_takes_the_class_colours_and_a_summary_the_viridis_ramp(olinda_copy: Path):
    styles = json.loads(run_python(STYLES_OF_THE_MAPS, str(olinda_copy)))
    with open(olinda_copy / "classes.csv", newline="") as table:
        expected = [[int(r["type"]), r["colour"], r["name"]] for r in csv.DictReader(table)]
    assert styles["classes"] == expected
    assert styles["range"] == [0, 2.0]
    assert [value for value, _ in styles["ramp"]] == [0, 0.5, 1.0, 1.5, 2.0]
    # Viridis from its dark violet to its yellow.
    assert (styles["ramp"][0][1], styles["ramp"][-1][1]) == ("#440154", "#fde725")


CANCELLED_RUN = """
import json, sys
from qgis.core import QgsApplication, QgsProcessingContext, QgsProcessingFeedback
application = QgsApplication([], False)
application.initQgis()
from tervano_provider.run_algorithm import RunAlgorithm
feedback = QgsProcessingFeedback()
feedback.progressChanged.connect(lambda progress: progress > 0 and feedback.cancel())
results, ok = RunAlgorithm().create().run({"STUDY": sys.argv[1], "OUT": sys.argv[2]},
                                          QgsProcessingContext(), feedback)
print(json.dumps({name: results[name] for name in ("STATUS", "YEARS")}))
"""


def test_cancel_stops_a_run_at_the_next_year(olinda_copy: Path, tmp_path: Path):
    ended = json.loads(run_python(CANCELLED_RUN, str(olinda_copy), str(tmp_path / "out")))
    assert ended == {"STATUS": "stopped", "YEARS": 1}
    assert (tmp_path / "out" / "cov_all.1").is_file()
    assert not (tmp_path / "out" / "cov_all.2").exists()


# A stand-in for tervano-import that makes its hidden staging folder in the
# target, as the program does, and then takes its time.
SLOW_IMPORT = """#!/bin/sh
for target; do :; done
mkdir -p "$target/.tervano-staging-test"
echo $$ > "$target/../import.pid"
printf "0...10...20"
exec sleep 60
"""

CANCELLED_IMPORT = """
import json, sys, threading
from qgis.core import QgsApplication, QgsProcessingContext, QgsProcessingFeedback
application = QgsApplication([], False)
application.initQgis()
from tervano_provider.import_algorithm import ImportAlgorithm
feedback = QgsProcessingFeedback()
progress = []
feedback.progressChanged.connect(progress.append)
feedback.progressChanged.connect(lambda _: feedback.cancel())
algorithm = ImportAlgorithm().create()
results, ok = algorithm.run({"LAND_COVER": sys.argv[1], "CLASSES": sys.argv[2],
                             "STUDY": sys.argv[3]}, QgsProcessingContext(), feedback)
print(json.dumps({"ok": ok, "progress": progress}))
"""


def test_cancel_ends_the_program_and_leaves_the_folder_as_it_was(olinda_copy: Path,
                                                                 tmp_path: Path):
    programs = tmp_path / "programs"
    programs.mkdir()
    (programs / "tervano-import").write_text(SLOW_IMPORT)
    (programs / "tervano-import").chmod(0o755)
    study = tmp_path / "study"
    study.mkdir()
    ended = json.loads(run_python(CANCELLED_IMPORT, str(olinda_copy / "cov_all.0"),
                                  str(olinda_copy / "classes.csv"), str(study),
                                  TERVANO_PROGRAMS=str(programs)))
    assert ended == {"ok": False, "progress": [20.0]}
    assert list(study.iterdir()) == []
    pid = int((tmp_path / "import.pid").read_text())
    with pytest.raises(ProcessLookupError):
        os.kill(pid, 0)


INSTALLED_PROVIDER = """
import sys
from qgis.core import QgsApplication
application = QgsApplication([], False)
application.initQgis()
sys.path.insert(0, sys.argv[1])
from tervano_provider.import_algorithm import ImportAlgorithm
from tervano_provider.programs import program_path
print(program_path("tervano-import"), ImportAlgorithm().helpUrl())
"""


def test_the_installed_provider_finds_the_programs_and_the_manual_of_its_prefix(tmp_path: Path):
    prefix = tmp_path / "prefix"
    installed = subprocess.run([os.environ["TERVANO_CMAKE"], "--install",
                                os.environ["TERVANO_BUILD_DIR"], "--prefix", prefix],
                               capture_output=True, text=True, check=False)
    assert installed.returncode == 0, installed.stderr
    program, manual = run_python(INSTALLED_PROVIDER, str(prefix / "share/tervano/qgis"),
                                 PATH="/usr/bin:/bin", TERVANO_PROGRAMS="").split()
    assert program == str(prefix / "bin/tervano-import")
    assert manual == (prefix / "share/doc/tervano/manual.html").as_uri() + "#qgis"
