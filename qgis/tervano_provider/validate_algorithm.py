"""Processing's validation of a simulated land-cover map against an observed one."""
import json

from qgis.core import (QgsProcessingException, QgsProcessingOutputNumber,
                       QgsProcessingParameterFileDestination, QgsProcessingParameterRasterLayer)

from .algorithm import TervanoAlgorithm


class ValidateAlgorithm(TervanoAlgorithm):
    SIMULATED, OBSERVED, INITIAL, REPORT = "SIMULATED", "OBSERVED", "INITIAL", "REPORT"

    def name(self):
        return "validate"

    def displayName(self):  # noqa: N802 (QGIS's names)
        return "Validate a simulated map"

    def shortHelpString(self):  # noqa: N802
        return ("Compares a simulated land-cover map with an observed one of the same grid, and "
                "with the initial map the simulated change with the observed change, as "
                "tervano-validate does: quantity and allocation disagreement, Kappa, the figure "
                "of merit and the other measures. REPORT receives tervano-validate's JSON.")

    def createInstance(self):  # noqa: N802
        return ValidateAlgorithm()

    def initAlgorithm(self, config=None):  # noqa: N802
        self.addParameter(QgsProcessingParameterRasterLayer(self.SIMULATED, "Simulated map"))
        self.addParameter(QgsProcessingParameterRasterLayer(self.OBSERVED, "Observed map"))
        self.addParameter(QgsProcessingParameterRasterLayer(self.INITIAL, "Initial map",
                                                            optional=True))
        self.addParameter(QgsProcessingParameterFileDestination(
            self.REPORT, "Report", fileFilter="JSON (*.json)"))
        for name, label in (("KAPPA", "Kappa"), ("FIGURE_OF_MERIT", "Figure of merit"),
                            ("QUANTITY_DISAGREEMENT", "Quantity disagreement"),
                            ("ALLOCATION_DISAGREEMENT", "Allocation disagreement")):
            self.addOutput(QgsProcessingOutputNumber(name, label))

    def processAlgorithm(self, parameters, context, feedback):  # noqa: N802
        import tervano

        def source(name):
            layer = self.parameterAsRasterLayer(parameters, name, context)
            return None if layer is None else layer.source()

        try:
            figures = tervano.validate(source(self.SIMULATED), source(self.OBSERVED),
                                       initial=source(self.INITIAL))
        except tervano.Error as error:
            raise QgsProcessingException(str(error)) from error
        report = self.parameterAsFileOutput(parameters, self.REPORT, context)
        with open(report, "w") as out:
            json.dump(figures, out, indent=2)
        measures = figures["measures"]
        results = {self.REPORT: report}
        for name in ("kappa", "figure_of_merit", "quantity_disagreement",
                     "allocation_disagreement"):
            if measures.get(name) is not None:
                results[name.upper()] = measures[name]
                feedback.pushInfo(f"{name}: {measures[name]}")
        return results
