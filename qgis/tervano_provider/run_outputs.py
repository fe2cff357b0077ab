"""The parameters that name a finished run: the study folder and the folder of
its outputs when the run wrote them elsewhere (tervano-batch --out)."""
from pathlib import Path

from qgis.core import QgsProcessingParameterFile

STUDY, OUTPUTS = "STUDY", "OUTPUTS"


def add_run_parameters(algorithm):
    algorithm.addParameter(QgsProcessingParameterFile(
        STUDY, "Study folder", behavior=QgsProcessingParameterFile.Folder))
    algorithm.addParameter(QgsProcessingParameterFile(
        OUTPUTS, "Output folder of the run (when not the study folder)",
        behavior=QgsProcessingParameterFile.Folder, optional=True))


def run_arguments(algorithm, parameters, context) -> list:
    """The programs' --out DIR (when given) and RUN_DIR."""
    outputs = algorithm.parameterAsFile(parameters, OUTPUTS, context)
    return (["--out", outputs] if outputs else []) + [
        algorithm.parameterAsFile(parameters, STUDY, context)]


def run_folders(algorithm, parameters, context) -> tuple:
    """The study folder and the folder of the run's outputs (a relative one taken
    from the study folder, as the programs take it)."""
    study = Path(algorithm.parameterAsFile(parameters, STUDY, context))
    outputs = algorithm.parameterAsFile(parameters, OUTPUTS, context)
    return study, study / outputs if outputs else study
