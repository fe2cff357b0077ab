"""The Tervano provider: its algorithms in the Processing toolbox."""
from qgis.core import QgsProcessingProvider

from .run_algorithm import RunAlgorithm
from .validate_algorithm import ValidateAlgorithm


class TervanoProvider(QgsProcessingProvider):
    def loadAlgorithms(self):  # noqa: N802 (QGIS's name)
        self.addAlgorithm(RunAlgorithm())
        self.addAlgorithm(ValidateAlgorithm())

    def id(self):
        return "tervano"

    def name(self):
        return "Tervano"

    def longName(self):  # noqa: N802
        return "Tervano land-use change model"
