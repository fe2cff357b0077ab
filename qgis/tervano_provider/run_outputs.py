"""The parameters that name a finished run: the study folder and the folder of
its outputs when the run wrote them elsewhere (tervano-batch --out)."""
import os
from pathlib import Path

from qgis.core import QgsProcessingParameterFile

STUDY, OUTPUTS = "STUDY", "OUTPUTS"


def add_run_parameters(algorithm):
    algorithm.addParameter(QgsProcessingParameterFile(
        STUDY, "Study folder", behavior=QgsProcessingParameterFile.Folder))
    algorithm.addParameter(QgsProcessingParameterFile(
        OUTPUTS, "Output folder of the run (when not the study folder)",
        behavior=QgsProcessingParameterFile.Folder, optional=True))


def from_here(folder: str) -> str:
    """A folder as Processing takes every path, a relative one from the current
    folder (the programs and the module take it from the study folder)."""
    return os.path.abspath(folder) if folder else folder


def run_arguments(algorithm, parameters, context) -> list:
    """The programs' --out DIR (when given) and RUN_DIR."""
    outputs = from_here(algorithm.parameterAsFile(parameters, OUTPUTS, context))
    return (["--out", outputs] if outputs else []) + [
        algorithm.parameterAsFile(parameters, STUDY, context)]


def run_folders(algorithm, parameters, context) -> tuple:
    """The study folder and the folder of the run's outputs."""
    study = Path(algorithm.parameterAsFile(parameters, STUDY, context))
    outputs = from_here(algorithm.parameterAsFile(parameters, OUTPUTS, context))
    return study, Path(outputs) if outputs else study
