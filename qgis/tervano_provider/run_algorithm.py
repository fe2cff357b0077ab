"""Processing's run of a study area: tervano.run with the feedback's progress,
log and cancel."""
from pathlib import Path

from qgis.core import (QgsProcessingException, QgsProcessingOutputNumber,
                       QgsProcessingOutputRasterLayer, QgsProcessingOutputString,
                       QgsProcessingParameterBoolean, QgsProcessingParameterEnum,
                       QgsProcessingParameterFolderDestination, QgsProcessingParameterNumber)

from .algorithm import TervanoAlgorithm
from .cover_style import add_cover_map
from .run_outputs import from_here

MAX_SEED = 4294967295


def solvers() -> list:
    """The allocation's solvers of the module (the provider lists its algorithms
    without it)."""
    try:
        import tervano
    except ImportError:
        return ["classic"]
    return list(tervano.SOLVERS)


class RunAlgorithm(TervanoAlgorithm):
    STUDY, DEMAND, REGION, OUT, LARGE, THREADS = ("STUDY", "DEMAND", "REGION", "OUT", "LARGE",
                                                   "THREADS")
    SEED, SOLVER = "SEED", "SOLVER"

    def name(self):
        return "run"

    def displayName(self):  # noqa: N802 (QGIS's names)
        return "Run a study area"

    def shortHelpString(self):  # noqa: N802
        return ("Runs the Tervano study area in the study folder (main.1 and its inputs) with "
                "a demand scenario and a region file of that folder, and writes everything the "
                "run writes (log.fil, the yearly maps cov_all.N) into the output folder, the "
                "same files as tervano-batch --out. A seed (0 to 4294967295) starts the run's "
                "random generator (the random ages and the iteration step) as tervano-batch "
                "--seed does, so that a run repeats by its seed; without it the generator "
                "starts as it always does. The solver moves the iteration variables between "
                "passes as tervano-batch --solver does: classic (the damped random step) or "
                "fast (Newton steps on the allocated areas). Cancel stops the run as Stop "
                "does. The last year's map is added to the project in the class colours of "
                "classes.csv. "
                "STATUS is finished, failed or stopped; REASON says why a run failed or "
                "stopped.")

    def createInstance(self):  # noqa: N802
        return RunAlgorithm()

    def initAlgorithm(self, config=None):  # noqa: N802
        self.add_study_parameters()
        self.addParameter(QgsProcessingParameterBoolean(self.LARGE, "Large study area",
                                                        defaultValue=False))
        self.addParameter(QgsProcessingParameterNumber(
            self.THREADS, "Threads (0: one per core)", type=QgsProcessingParameterNumber.Integer,
            defaultValue=0, minValue=0, maxValue=1024))
        seed = QgsProcessingParameterNumber(
            self.SEED, "Seed of the random generator", type=QgsProcessingParameterNumber.Double,
            optional=True, minValue=0, maxValue=MAX_SEED)
        seed.setMetadata({"widget_wrapper": {"decimals": 0}})
        self.addParameter(seed)
        self.addParameter(QgsProcessingParameterEnum(
            self.SOLVER, "Solver of the allocation", options=solvers(), defaultValue=0))
        self.addParameter(QgsProcessingParameterFolderDestination(self.OUT, "Output folder"))
        self.addOutput(QgsProcessingOutputString("STATUS", "How the run ended"))
        self.addOutput(QgsProcessingOutputString("REASON", "Why it failed or stopped"))
        self.addOutput(QgsProcessingOutputNumber("YEARS", "Years solved"))
        self.addOutput(QgsProcessingOutputRasterLayer("MAP", "Land cover of the last year"))

    def processAlgorithm(self, parameters, context, feedback):  # noqa: N802
        import tervano

        study = self.parameterAsFile(parameters, self.STUDY, context)
        out = from_here(self.parameterAsString(parameters, self.OUT, context))
        threads = self.parameterAsInt(parameters, self.THREADS, context)
        options = self.seed_option(parameters, context)
        options["solver"] = solvers()[self.parameterAsEnum(parameters, self.SOLVER, context)]

        def follow(event):
            if isinstance(event, tervano.YearStarted):
                feedback.setProgress(100.0 * (event.year - 1) / event.years)
                feedback.pushInfo(f"year {event.year} of {event.years}")
            elif isinstance(event, tervano.YearSolved):
                feedback.pushInfo(f"year {event.year} solved in {event.passes} passes")
            return not feedback.isCanceled()

        try:
            result = tervano.run(study, self.parameterAsString(parameters, self.DEMAND, context),
                                 self.parameterAsString(parameters, self.REGION, context),
                                 out=out, threads=threads or None, on_event=follow,
                                 large=self.parameterAsBool(parameters, self.LARGE, context),
                                 **options)
        except (OSError, tervano.Error) as error:  # no study folder, an output folder refused
            raise QgsProcessingException(str(error)) from error
        if result.status == "failed":
            raise QgsProcessingException(result.reason)
        if result.status == "stopped":
            feedback.reportError(result.reason)
        feedback.setProgress(100)
        outputs = {self.OUT: str(result.out), "STATUS": result.status, "REASON": result.reason,
                   "YEARS": len(result.years)}
        if result.years:
            outputs["MAP"] = self.load_last_map(Path(study), result, context)
        return outputs

    def seed_option(self, parameters, context) -> dict:
        """tervano.run's seed when one is given: a whole number of 32 bits."""
        if parameters.get(self.SEED) is None:
            return {}
        seed = self.parameterAsDouble(parameters, self.SEED, context)
        if seed != int(seed):
            raise QgsProcessingException(f"the seed is a whole number, not {seed:g}")
        return {"seed": int(seed)}

    @staticmethod
    def load_last_map(study: Path, result, context) -> str:
        """Adds the last year's map to the project in the class colours and names."""
        last = result.out / f"cov_all.{len(result.years)}"
        name = f"Land cover {result.first_year + len(result.years)}"
        return add_cover_map(last, study / "classes.csv", name, context, "MAP")
