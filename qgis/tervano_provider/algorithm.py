"""What the Tervano algorithms share: the manual's chapter on QGIS as their help."""
from pathlib import Path

from qgis.core import QgsProcessingAlgorithm
from qgis.PyQt.QtCore import QUrl

# The manual that the install puts beside the provider:
# <prefix>/share/doc/tervano/manual.html, the provider in <prefix>/share/tervano/qgis.
MANUAL = Path(__file__).resolve().parents[3] / "doc" / "tervano" / "manual.html"


class TervanoAlgorithm(QgsProcessingAlgorithm):
    def helpUrl(self):  # noqa: N802 (QGIS's name)
        if not MANUAL.is_file():
            return ""
        return QUrl.fromLocalFile(str(MANUAL)).toString() + "#qgis"
