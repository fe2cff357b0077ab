"""Processing's ensemble of a scenario: tervano-ensemble."""
import json
import math
import re
from pathlib import Path

from qgis.core import (QgsProcessingException, QgsProcessingOutputNumber,
                       QgsProcessingOutputRasterLayer, QgsProcessingParameterBoolean,
                       QgsProcessingParameterEnum, QgsProcessingParameterFolderDestination,
                       QgsProcessingParameterNumber)

from .algorithm import TervanoAlgorithm
from .cover_style import add_ramp_map
from .programs import run_program
from .run_outputs import from_here
from .run_algorithm import MAX_SEED

VARIED = ["seed", "coefficients", "demand"]
STOPPED, MEMBERS_FAILED = 2, 3  # tervano-ensemble's exit statuses beside 0
MEMBER_DONE = re.compile(r"member \d+ \(seed \d+\): ")


class EnsembleAlgorithm(TervanoAlgorithm):
    STUDY, DEMAND, REGION, MEMBERS, SEED, VARY = ("STUDY", "DEMAND", "REGION", "MEMBERS", "SEED",
                                                  "VARY")
    DEMAND_LOW, DEMAND_HIGH, DEMAND_SPREAD = "DEMAND_LOW", "DEMAND_HIGH", "DEMAND_SPREAD"
    EVERY_YEAR, JOBS, RESUME, LARGE, OUT = "EVERY_YEAR", "JOBS", "RESUME", "LARGE", "OUT"

    def name(self):
        return "ensemble"

    def displayName(self):  # noqa: N802 (QGIS's names)
        return "Run an ensemble"

    def shortHelpString(self):  # noqa: N802
        return ("Runs an ensemble of the scenario of the study folder, as tervano-ensemble "
                "does: N members, member k with the seed S + k, each into OUT/member-k as a run "
                "with that seed writes it; OUT/manifest.json records the inputs, the options "
                "and every member. What differs between members: their seed, the regression "
                "coefficients (drawn from the calibration's covariance) and the demand (drawn "
                "with the scenario's change from its first year times LOW to HIGH, or within a "
                "relative spread R: times 1 - R to 1 + R). The "
                "summaries of the finished members (the share of members holding each type, "
                "changing each cell and the entropy of their types, of the last year or of "
                "every year; the areas' quartiles; their pairwise agreement) are written into "
                "OUT, and the last year's change frequency and entropy join the project. "
                "Cancel stops the members under way; Resume goes on with the ensemble in OUT. "
                "The study folder is only read. FINISHED, FAILED and STOPPED count the members.")

    def createInstance(self):  # noqa: N802
        return EnsembleAlgorithm()

    def initAlgorithm(self, config=None):  # noqa: N802
        self.add_study_parameters()
        self.addParameter(QgsProcessingParameterNumber(
            self.MEMBERS, "Members", type=QgsProcessingParameterNumber.Integer, defaultValue=10,
            minValue=1, maxValue=1000000))
        seed = QgsProcessingParameterNumber(
            self.SEED, "Seed of the first member", type=QgsProcessingParameterNumber.Double,
            defaultValue=1, minValue=0, maxValue=MAX_SEED)
        seed.setMetadata({"widget_wrapper": {"decimals": 0}})
        self.addParameter(seed)
        self.addParameter(QgsProcessingParameterEnum(
            self.VARY, "What differs between members", options=VARIED, allowMultiple=True,
            defaultValue=[0]))
        for name, label in ((self.DEMAND_LOW, "Lowest demand (times the scenario's change)"),
                            (self.DEMAND_HIGH, "Highest demand (times the scenario's change)"),
                            (self.DEMAND_SPREAD, "Relative spread of the demand")):
            self.addParameter(QgsProcessingParameterNumber(
                name, label, type=QgsProcessingParameterNumber.Double, optional=True,
                minValue=0))
        self.addParameter(QgsProcessingParameterBoolean(
            self.EVERY_YEAR, "Summarise every year", defaultValue=False))
        self.addParameter(QgsProcessingParameterNumber(
            self.JOBS, "Members at once (0: one per core)",
            type=QgsProcessingParameterNumber.Integer, defaultValue=0, minValue=0,
            maxValue=1024))
        self.addParameter(QgsProcessingParameterBoolean(
            self.RESUME, "Resume the ensemble in the folder", defaultValue=False))
        self.addParameter(QgsProcessingParameterBoolean(self.LARGE, "Large study area",
                                                        defaultValue=False))
        self.addParameter(QgsProcessingParameterFolderDestination(self.OUT, "Ensemble folder"))
        for name, label in (("FINISHED", "Members finished"), ("FAILED", "Members failed"),
                            ("STOPPED", "Members stopped")):
            self.addOutput(QgsProcessingOutputNumber(name, label))
        self.addOutput(QgsProcessingOutputRasterLayer("CHANGE_FREQUENCY", "Change frequency"))
        self.addOutput(QgsProcessingOutputRasterLayer("ENTROPY", "Entropy of the members' types"))

    def processAlgorithm(self, parameters, context, feedback):  # noqa: N802
        out = Path(from_here(self.parameterAsString(parameters, self.OUT, context)))
        members = self.parameterAsInt(parameters, self.MEMBERS, context)
        done = []

        def follow(line: str):
            feedback.pushInfo(line)
            if MEMBER_DONE.match(line):
                done.append(line)
                feedback.setProgress(100.0 * len(done) / members)

        finished = run_program("tervano-ensemble", self.arguments(parameters, context, out),
                               feedback, accepted=(0, STOPPED, MEMBERS_FAILED),
                               follow_errors=follow)
        status = json.loads((out / "manifest.json").read_text())["status"]
        if finished.status != 0:
            feedback.reportError(finished.errors[-1] if finished.errors else "members failed")
        results = {self.OUT: str(out), "FINISHED": status["finished"],
                   "FAILED": status["failed"], "STOPPED": status["stopped"]}
        study = Path(self.parameterAsFile(parameters, self.STUDY, context))
        for name, stem, label, maximum in self.summary_maps(study):
            last = self.last_summary(out, stem)
            if last is not None:
                results[name] = add_ramp_map(last, label, maximum, context, name)
        return results

    @staticmethod
    def summary_maps(study: Path) -> list:
        """The summaries that join the project, with the top of their ramps: a share
        is 1 at most, the entropy in bits of k types log2(k) (k: main.1's first number)."""
        types = int((study / "main.1").read_text().split()[0])
        return [("CHANGE_FREQUENCY", "change_frequency", "Change frequency", 1.0),
                ("ENTROPY", "entropy", "Entropy of the members' types (bits)",
                 math.log2(max(types, 2)))]

    def arguments(self, parameters, context, out: Path) -> list:
        seed = self.parameterAsDouble(parameters, self.SEED, context)
        if seed != int(seed):
            raise QgsProcessingException(f"the seed is a whole number, not {seed:g}")
        varied = [VARIED[i] for i in self.parameterAsEnums(parameters, self.VARY, context)]
        arguments = ["-C", self.parameterAsFile(parameters, self.STUDY, context),
                     "-n", str(self.parameterAsInt(parameters, self.MEMBERS, context)),
                     "--seed", str(int(seed)), "--vary", ",".join(varied or ["seed"])]
        low, high, spread = (parameters.get(name) for name in (self.DEMAND_LOW, self.DEMAND_HIGH,
                                                                self.DEMAND_SPREAD))
        if (low is None) != (high is None):
            raise QgsProcessingException("a demand range takes both its lowest and its highest")
        if low is not None:
            arguments += ["--demand-range",
                          repr(self.parameterAsDouble(parameters, self.DEMAND_LOW, context)),
                          repr(self.parameterAsDouble(parameters, self.DEMAND_HIGH, context))]
        if spread is not None:
            arguments += ["--demand-spread",
                          repr(self.parameterAsDouble(parameters, self.DEMAND_SPREAD, context))]
        jobs = self.parameterAsInt(parameters, self.JOBS, context)
        if jobs:
            arguments += ["--jobs", str(jobs)]
        for option, name in (("--every-year", self.EVERY_YEAR), ("--resume", self.RESUME),
                             ("--large", self.LARGE)):
            if self.parameterAsBool(parameters, name, context):
                arguments.append(option)
        return arguments + ["-o", str(out),
                            self.parameterAsString(parameters, self.DEMAND, context),
                            self.parameterAsString(parameters, self.REGION, context)]

    @staticmethod
    def last_summary(out: Path, stem: str):
        """The summary map of the last year index in the folder, if there is one."""
        years = [int(path.suffix[1:]) for path in out.glob(f"{stem}.*")
                 if path.suffix[1:].isdigit()]
        return out / f"{stem}.{max(years)}" if years else None
