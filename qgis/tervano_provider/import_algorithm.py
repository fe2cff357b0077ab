"""Processing's import of a study area from layers: tervano-import."""
import shutil
from pathlib import Path

from qgis.core import (QgsCoordinateReferenceSystem, QgsProcessing, QgsProcessingOutputRasterLayer,
                       QgsProcessingParameterBoolean, QgsProcessingParameterCrs,
                       QgsProcessingParameterEnum, QgsProcessingParameterFile,
                       QgsProcessingParameterFolderDestination, QgsProcessingParameterMapLayer,
                       QgsProcessingParameterMultipleLayers, QgsProcessingParameterNumber,
                       QgsProcessingParameterRasterLayer, QgsProcessingParameterString)

from .algorithm import TervanoAlgorithm
from .cover_style import add_cover_map
from .layer_files import layer_file, raster_file
from .programs import Cancelled, run_program

AREA_LAYERS = [QgsProcessing.TypeRaster, QgsProcessing.TypeVectorPolygon]
OUTSIDE_REGIONS = ["nodata", "refuse"]
STAGING_PATTERN = ".tervano-staging-*"


class ImportAlgorithm(TervanoAlgorithm):
    LAND_COVER, CLASSES, FACTORS, CATEGORICAL_FACTORS = ("LAND_COVER", "CLASSES", "FACTORS",
                                                         "CATEGORICAL_FACTORS")
    REGIONS, REGION_FIELD, OUTSIDE, PROTECTED, MASK = ("REGIONS", "REGION_FIELD",
                                                       "OUTSIDE_REGIONS", "PROTECTED", "MASK")
    CRS, START_YEAR, END_YEAR, OVERWRITE, STUDY = ("CRS", "START_YEAR", "END_YEAR",
                                                   "OVERWRITE", "STUDY")

    def name(self):
        return "import"

    def displayName(self):  # noqa: N802 (QGIS's names)
        return "Import a study area"

    def shortHelpString(self):  # noqa: N802
        return (
            "Makes a Tervano study area in the study folder from a land-cover raster layer, as "
            "tervano-import does: the initial maps, the location factors sc1gr*.fil, the region "
            "map, main.1 (explained line by line in main.1.txt), a demand that asks every year "
            "for the first year's areas, one constant per type in alloc1.reg and classes.csv. "
            "Every other layer is aligned to the land cover's grid.\n\n"
            "Class table: a CSV file value,type,name,colour giving the source values (one or "
            "more, separated by blanks or ';') of each type 0, 1, ...; the type \"nodata\" "
            "puts cells outside the study area.\n"
            "Location factors: continuous rasters (resampled bilinearly), then categorical "
            "ones (nearest neighbour), numbered in that order.\n"
            "Regions: a raster of region numbers 0, 1, ..., or polygons with the attribute "
            "that holds them (without it, the polygons make region 0). Cells that no region "
            "covers are left out of the study area, or refused.\n"
            "Protected areas and study area mask: rasters (non-zero cells) or polygons.\n"
            "CRS: the land cover's coordinate system when its file has none.\n"
            "Overwrite replaces a study area already in the folder, but never one that holds "
            "results of its runs.\n\n"
            "The initial land-cover map is added to the project in the class colours. Cancel "
            "ends the import and leaves the folder as it was.")

    def createInstance(self):  # noqa: N802
        return ImportAlgorithm()

    def initAlgorithm(self, config=None):  # noqa: N802
        self.addParameter(QgsProcessingParameterRasterLayer(self.LAND_COVER, "Land cover"))
        self.addParameter(QgsProcessingParameterFile(self.CLASSES, "Class table",
                                                     extension="csv"))
        self.addParameter(QgsProcessingParameterMultipleLayers(
            self.FACTORS, "Location factors (continuous)", QgsProcessing.TypeRaster,
            optional=True))
        self.addParameter(QgsProcessingParameterMultipleLayers(
            self.CATEGORICAL_FACTORS, "Location factors (categorical)",
            QgsProcessing.TypeRaster, optional=True))
        self.addParameter(QgsProcessingParameterMapLayer(self.REGIONS, "Regions", optional=True,
                                                         types=AREA_LAYERS))
        self.addParameter(QgsProcessingParameterString(
            self.REGION_FIELD, "Attribute of the region numbers (polygons)", optional=True))
        self.addParameter(QgsProcessingParameterEnum(
            self.OUTSIDE, "Cells outside every region",
            options=["left out of the study area", "refused"], defaultValue=0))
        self.addParameter(QgsProcessingParameterMapLayer(self.PROTECTED, "Protected areas",
                                                         optional=True, types=AREA_LAYERS))
        self.addParameter(QgsProcessingParameterMapLayer(self.MASK, "Study area mask",
                                                         optional=True, types=AREA_LAYERS))
        self.addParameter(QgsProcessingParameterCrs(
            self.CRS, "CRS of a land cover without one", optional=True))
        for name, label, default in ((self.START_YEAR, "First year", 0),
                                     (self.END_YEAR, "Last year", 10)):
            self.addParameter(QgsProcessingParameterNumber(
                name, label, type=QgsProcessingParameterNumber.Integer, defaultValue=default,
                minValue=-100000, maxValue=100000))
        self.addParameter(QgsProcessingParameterBoolean(
            self.OVERWRITE, "Replace a study area in the folder", defaultValue=False))
        self.addParameter(QgsProcessingParameterFolderDestination(self.STUDY, "Study folder"))
        self.addOutput(QgsProcessingOutputRasterLayer("MAP", "Initial land cover"))

    def processAlgorithm(self, parameters, context, feedback):  # noqa: N802
        study = Path(self.parameterAsString(parameters, self.STUDY, context))
        staging_before = set(study.glob(STAGING_PATTERN))
        try:
            run_program("tervano-import", self.arguments(parameters, context, study), feedback)
        except Cancelled:
            # The program was ended before it moved its files into the folder.
            for staging in set(study.glob(STAGING_PATTERN)) - staging_before:
                shutil.rmtree(staging, ignore_errors=True)
            raise
        start = self.parameterAsInt(parameters, self.START_YEAR, context)
        return {self.STUDY: str(study),
                "MAP": add_cover_map(study / "cov_all.0", study / "classes.csv",
                                     f"Land cover {start}", context, "MAP")}

    def arguments(self, parameters, context, study: Path) -> list:
        arguments = ["-classes", self.parameterAsFile(parameters, self.CLASSES, context)]
        for option, name in (("-factor", self.FACTORS), ("-cfactor", self.CATEGORICAL_FACTORS)):
            for layer in self.parameterAsLayerList(parameters, name, context):
                arguments += [option, raster_file(layer)]
        for option, name in (("-regions", self.REGIONS), ("-protected", self.PROTECTED),
                             ("-mask", self.MASK)):
            layer = self.parameterAsLayer(parameters, name, context)
            if layer is not None:
                arguments += [option, layer_file(layer, context)]
        field = self.parameterAsString(parameters, self.REGION_FIELD, context)
        if field:
            arguments += ["-region_field", field]
        outside = self.parameterAsEnum(parameters, self.OUTSIDE, context)
        arguments += ["-outside_regions", OUTSIDE_REGIONS[outside]]
        crs = self.parameterAsCrs(parameters, self.CRS, context)
        if crs.isValid():
            arguments += ["-a_srs", crs.authid() or crs.toWkt(
                QgsCoordinateReferenceSystem.WKT_PREFERRED_GDAL)]
        arguments += ["-years", str(self.parameterAsInt(parameters, self.START_YEAR, context)),
                      str(self.parameterAsInt(parameters, self.END_YEAR, context))]
        if self.parameterAsBool(parameters, self.OVERWRITE, context):
            arguments.append("-overwrite")
        land_cover = self.parameterAsRasterLayer(parameters, self.LAND_COVER, context)
        return arguments + [raster_file(land_cover), str(study)]
