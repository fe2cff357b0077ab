"""Processing's check of a study area's inputs: tervano-batch --check."""
from qgis.core import (QgsProcessingException, QgsProcessingOutputNumber,
                       QgsProcessingParameterBoolean)

from .algorithm import TervanoAlgorithm
from .programs import run_program

PROBLEMS_FOUND = 1  # tervano-batch --check's status when it lists problems
NOTE = "note: "


class CheckAlgorithm(TervanoAlgorithm):
    STUDY, DEMAND, REGION, LARGE = "STUDY", "DEMAND", "REGION", "LARGE"

    def name(self):
        return "check"

    def displayName(self):  # noqa: N802 (QGIS's names)
        return "Check a study area"

    def shortHelpString(self):  # noqa: N802
        return ("Reads every input of every year of the study area in the study folder, with "
                "the demand scenario and region file of that folder, as tervano-batch --check "
                "does, and writes nothing. Every problem is listed in the log with its file, "
                "row and column; PROBLEMS counts them (0: the study area is ready to run) and "
                "NOTES counts the remarks that need no change.")

    def createInstance(self):  # noqa: N802
        return CheckAlgorithm()

    def initAlgorithm(self, config=None):  # noqa: N802
        self.add_study_parameters()
        self.addParameter(QgsProcessingParameterBoolean(self.LARGE, "Large study area",
                                                        defaultValue=False))
        self.addOutput(QgsProcessingOutputNumber("PROBLEMS", "Problems found"))
        self.addOutput(QgsProcessingOutputNumber("NOTES", "Notes"))

    def processAlgorithm(self, parameters, context, feedback):  # noqa: N802
        arguments = ["--check", "-C", self.parameterAsFile(parameters, self.STUDY, context)]
        if self.parameterAsBool(parameters, self.LARGE, context):
            arguments.append("--large")
        arguments += [self.parameterAsString(parameters, self.DEMAND, context),
                      self.parameterAsString(parameters, self.REGION, context)]
        finished = run_program("tervano-batch", arguments, feedback,
                               accepted=(0, PROBLEMS_FOUND), log_lines=False)
        notes = [line for line in finished.lines if line.startswith(NOTE)]
        problems = [line for line in finished.lines if line and not line.startswith(NOTE)]
        if finished.status == PROBLEMS_FOUND and not problems:
            # The check itself could not start (no such folder): not a study area
            # without problems.
            raise QgsProcessingException("\n".join(finished.errors) or "the check failed")
        for problem in problems + finished.errors:
            feedback.reportError(problem)
        for note in notes:
            feedback.pushInfo(note)
        return {"PROBLEMS": len(problems), "NOTES": len(notes)}
