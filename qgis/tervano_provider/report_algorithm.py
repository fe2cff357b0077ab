"""Processing's report of a finished run: tervano-report."""
from pathlib import Path

from qgis.core import (QgsProcessingOutputHtml, QgsProcessingParameterFolderDestination,
                       QgsProcessingParameterNumber)

from .algorithm import TervanoAlgorithm
from .programs import run_program
from .run_outputs import add_run_parameters, run_arguments, run_folders


class ReportAlgorithm(TervanoAlgorithm):
    CELL_PIXELS, OUTPUT = "CELL_PIXELS", "OUTPUT"

    def name(self):
        return "report"

    def displayName(self):  # noqa: N802 (QGIS's names)
        return "Report a run"

    def shortHelpString(self):  # noqa: N802
        return ("Writes the report of a finished run, as tervano-report does: areas.csv "
                "(year, region, type, class, demand, allocated area, passes, deviations), "
                "convergence.csv, a picture of every year's land-cover map with its legend, "
                "the change map from the first to the last year, the charts, and index.html "
                "that shows them all with the run's parameters (opened in the results "
                "viewer). The output folder of the run is needed for a run written elsewhere "
                "(tervano-batch --out); the report goes to the folder given, or else to the "
                "folder report beside the run's maps.")

    def createInstance(self):  # noqa: N802
        return ReportAlgorithm()

    def initAlgorithm(self, config=None):  # noqa: N802
        add_run_parameters(self)
        self.addParameter(QgsProcessingParameterNumber(
            self.CELL_PIXELS, "Pixels per cell side in the map pictures",
            type=QgsProcessingParameterNumber.Integer, defaultValue=4, minValue=1,
            maxValue=64))
        self.addParameter(QgsProcessingParameterFolderDestination(
            self.OUTPUT, "Report folder", optional=True, createByDefault=False))
        self.addOutput(QgsProcessingOutputHtml("INDEX", "Report"))

    def processAlgorithm(self, parameters, context, feedback):  # noqa: N802
        _, outputs = run_folders(self, parameters, context)
        target = self.parameterAsString(parameters, self.OUTPUT, context)
        arguments = ["--cell-pixels",
                     str(self.parameterAsInt(parameters, self.CELL_PIXELS, context))]
        if target:
            arguments += ["-o", target]
        run_program("tervano-report", arguments + run_arguments(self, parameters, context),
                    feedback)
        folder = Path(target) if target else outputs / "report"
        return {self.OUTPUT: str(folder), "INDEX": str(folder / "index.html")}
