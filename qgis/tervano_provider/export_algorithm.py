"""Processing's export of a run's maps as GeoTIFFs: tervano-export."""
import re
from pathlib import Path

from qgis.core import (QgsProcessingOutputRasterLayer, QgsProcessingParameterBoolean,
                       QgsProcessingParameterEnum, QgsProcessingParameterFolderDestination,
                       QgsProcessingParameterString)

from .algorithm import TervanoAlgorithm
from .cover_style import add_cover_map
from .programs import run_program
from .run_outputs import add_run_parameters, run_arguments, run_folders

FORMATS = ["COG", "GTiff"]
COVER_MAP = re.compile(r"cov_all\.(\d+)\.tif")


def cover_geotiffs(folder: Path) -> dict:
    """The land-cover GeoTIFFs of the folder with their modification times."""
    return {path: path.stat().st_mtime_ns for path in folder.glob("cov_all.*.tif")
            if COVER_MAP.fullmatch(path.name)}


def written_since(folder: Path, before: dict) -> list:
    """The land-cover GeoTIFFs of the folder new or changed since before, by year index
    (the program names only how many it wrote)."""
    written = [path for path, time in cover_geotiffs(folder).items() if before.get(path) != time]
    return sorted(written, key=lambda path: int(COVER_MAP.fullmatch(path.name)[1]))


class ExportAlgorithm(TervanoAlgorithm):
    MAPS, FORMAT, OVERWRITE, OUTPUT = "MAPS", "FORMAT", "OVERWRITE", "OUTPUT"

    def name(self):
        return "export"

    def displayName(self):  # noqa: N802 (QGIS's names)
        return "Export a run's maps"

    def shortHelpString(self):  # noqa: N802
        return ("Writes the maps of a run (cov_all.N, age.N, prob1_C.N, infl_C.N) as GeoTIFFs "
                "MAP.tif, as tervano-export does: the maps named (separated by blanks), or "
                "else the initial map and every map that the run recorded in its log.fil wrote. "
                "The land-cover maps carry the colour table and class names of classes.csv, "
                "every map the coordinate system of its .prj and the georeference of its "
                "header. The output folder of the run is needed for a run written elsewhere "
                "(tervano-batch --out); the GeoTIFFs go to the folder given, or else beside "
                "the run's maps. The last land-cover map written is added to the project in "
                "the class colours.")

    def createInstance(self):  # noqa: N802
        return ExportAlgorithm()

    def initAlgorithm(self, config=None):  # noqa: N802
        add_run_parameters(self)
        self.addParameter(QgsProcessingParameterString(
            self.MAPS, "Maps (all the run wrote when empty)", optional=True))
        self.addParameter(QgsProcessingParameterEnum(
            self.FORMAT, "Format", options=["Cloud Optimized GeoTIFF", "GeoTIFF (tiled)"],
            defaultValue=0))
        self.addParameter(QgsProcessingParameterBoolean(
            self.OVERWRITE, "Replace GeoTIFFs already there", defaultValue=False))
        self.addParameter(QgsProcessingParameterFolderDestination(
            self.OUTPUT, "GeoTIFF folder", optional=True, createByDefault=False))
        self.addOutput(QgsProcessingOutputRasterLayer("MAP", "Last land-cover map written"))

    def processAlgorithm(self, parameters, context, feedback):  # noqa: N802
        study, outputs = run_folders(self, parameters, context)
        target = self.parameterAsString(parameters, self.OUTPUT, context)
        folder = Path(target) if target else outputs
        arguments = ["-of", FORMATS[self.parameterAsEnum(parameters, self.FORMAT, context)]]
        if target:
            arguments += ["-o", target]
        if self.parameterAsBool(parameters, self.OVERWRITE, context):
            arguments.append("-overwrite")
        maps = self.parameterAsString(parameters, self.MAPS, context).split()
        before = cover_geotiffs(folder)
        run_program("tervano-export", arguments + run_arguments(self, parameters, context) + maps,
                    feedback)
        results = {self.OUTPUT: str(folder)}
        written = written_since(folder, before)
        if written:
            last = written[-1]  # named by its year index, not its calendar year
            results["MAP"] = add_cover_map(last, study / "classes.csv", f"Land cover {last.name}",
                                           context, "MAP")
        return results
