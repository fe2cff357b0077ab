"""The Tervano provider: its algorithms in the Processing toolbox."""
from qgis.core import QgsProcessingProvider

from .check_algorithm import CheckAlgorithm
from .ensemble_algorithm import EnsembleAlgorithm
from .export_algorithm import ExportAlgorithm
from .import_algorithm import ImportAlgorithm
from .report_algorithm import ReportAlgorithm
from .run_algorithm import RunAlgorithm
from .validate_algorithm import ValidateAlgorithm

ALGORITHMS = [ImportAlgorithm, CheckAlgorithm, RunAlgorithm, EnsembleAlgorithm, ExportAlgorithm,
              ValidateAlgorithm, ReportAlgorithm]


class TervanoProvider(QgsProcessingProvider):
    def loadAlgorithms(self):  # noqa: N802 (QGIS's name)
        for algorithm in ALGORITHMS:
            self.addAlgorithm(algorithm())

    def id(self):
        return "tervano"

    def name(self):
        return "Tervano"

    def longName(self):  # noqa: N802
        return "Tervano land-use change model"
