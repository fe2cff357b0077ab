"""The maps of the results as layers of the project: a land-cover map in the
class names and colours of the study area's classes.csv (type,name,colour), an
ensemble's shares and entropies on a colour ramp."""
import csv
from contextlib import contextmanager
from pathlib import Path

from osgeo import gdal

from qgis.core import (QgsColorRampShader, QgsPalettedRasterRenderer, QgsProcessingContext,
                       QgsRasterLayer, QgsRasterShader, QgsSingleBandPseudoColorRenderer,
                       QgsStyle)
from qgis.PyQt.QtGui import QColor


def cover_classes(classes_csv: Path) -> list:
    """The paletted renderer's classes of a classes.csv, in the order of its types."""
    with open(classes_csv, newline="") as table:
        rows = sorted(csv.DictReader(table), key=lambda row: int(row["type"]))
    return [QgsPalettedRasterRenderer.Class(int(row["type"]), QColor(row["colour"]), row["name"])
            for row in rows]


@contextmanager
def no_statistics_files():
    """Opens rasters without GDAL's .aux.xml: the statistics that QGIS computes of a
    new layer would otherwise land beside the run's maps, a file no run writes."""
    before = gdal.GetConfigOption("GDAL_PAM_ENABLED")
    gdal.SetConfigOption("GDAL_PAM_ENABLED", "NO")
    try:
        yield
    finally:
        gdal.SetConfigOption("GDAL_PAM_ENABLED", before)


def styled_cover_layer(map_file: Path, classes_csv: Path, name: str) -> QgsRasterLayer:
    """The map as a layer; in the classes' colours when the study area has a classes.csv."""
    with no_statistics_files():
        layer = QgsRasterLayer(str(map_file), name, "gdal")
    if layer.isValid() and classes_csv.is_file():
        layer.setRenderer(QgsPalettedRasterRenderer(layer.dataProvider(), 1,
                                                    cover_classes(classes_csv)))
    return layer


def add_on_completion(layer: QgsRasterLayer, context, output: str) -> str:
    """Adds the layer to the project once the algorithm has finished; returns its
    file for the algorithm's output."""
    if layer.isValid():
        context.temporaryLayerStore().addMapLayer(layer)
        context.addLayerToLoadOnCompletion(
            layer.id(), QgsProcessingContext.LayerDetails(layer.name(), context.project(), output))
    return layer.source()


def add_cover_map(map_file: Path, classes_csv: Path, name: str, context, output: str) -> str:
    """Adds the land-cover map to the project in the class colours and names."""
    return add_on_completion(styled_cover_layer(map_file, classes_csv, name), context, output)


def ramp_layer(map_file: Path, name: str, maximum: float) -> QgsRasterLayer:
    """A map of shares or entropies, from 0 to maximum on the viridis ramp (dark
    where the members agree), with the same colours for every map of its kind."""
    with no_statistics_files():
        layer = QgsRasterLayer(str(map_file), name, "gdal")
    ramp = QgsStyle.defaultStyle().colorRamp("Viridis")
    if not layer.isValid() or ramp is None:
        return layer
    steps = 4
    shader = QgsColorRampShader(0, maximum, ramp, QgsColorRampShader.Interpolated)
    shader.setColorRampItemList([
        QgsColorRampShader.ColorRampItem(maximum * i / steps, ramp.color(i / steps),
                                         f"{maximum * i / steps:g}") for i in range(steps + 1)])
    function = QgsRasterShader()
    function.setRasterShaderFunction(shader)
    layer.setRenderer(QgsSingleBandPseudoColorRenderer(layer.dataProvider(), 1, function))
    return layer


def add_ramp_map(map_file: Path, name: str, maximum: float, context, output: str) -> str:
    """Adds a map of shares or entropies to the project on the viridis ramp."""
    return add_on_completion(ramp_layer(map_file, name, maximum), context, output)
