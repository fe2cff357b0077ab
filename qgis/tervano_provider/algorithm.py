"""What the Tervano algorithms share: the manual's chapter on QGIS as their help, and the
parameters that name a study area."""
from pathlib import Path

from qgis.core import (QgsProcessingAlgorithm, QgsProcessingParameterFile,
                       QgsProcessingParameterString)
from qgis.PyQt.QtCore import QUrl

# The manual that the install puts beside the provider:
# <prefix>/share/doc/tervano/manual.html, the provider in <prefix>/share/tervano/qgis.
MANUAL = Path(__file__).resolve().parents[3] / "doc" / "tervano" / "manual.html"


class TervanoAlgorithm(QgsProcessingAlgorithm):
    STUDY, DEMAND, REGION = "STUDY", "DEMAND", "REGION"

    def add_study_parameters(self):
        """The study folder and the demand scenario and region file in it."""
        self.addParameter(QgsProcessingParameterFile(
            self.STUDY, "Study folder", behavior=QgsProcessingParameterFile.Folder))
        self.addParameter(QgsProcessingParameterString(self.DEMAND, "Demand scenario",
                                                       defaultValue="demand.in1"))
        self.addParameter(QgsProcessingParameterString(self.REGION, "Region file",
                                                       defaultValue="region.fil"))

    def helpUrl(self):  # noqa: N802 (QGIS's name)
        if not MANUAL.is_file():
            return ""
        return QUrl.fromLocalFile(str(MANUAL)).toString() + "#qgis"
