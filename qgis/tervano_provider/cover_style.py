"""A land-cover map as a raster layer in the class names and colours of the
study area's classes.csv (type,name,colour)."""
import csv
from pathlib import Path

from qgis.core import QgsPalettedRasterRenderer, QgsRasterLayer
from qgis.PyQt.QtGui import QColor


def cover_classes(classes_csv: Path) -> list:
    """The paletted renderer's classes of a classes.csv, in the order of its types."""
    with open(classes_csv, newline="") as table:
        rows = sorted(csv.DictReader(table), key=lambda row: int(row["type"]))
    return [QgsPalettedRasterRenderer.Class(int(row["type"]), QColor(row["colour"]), row["name"])
            for row in rows]


def styled_cover_layer(map_file: Path, classes_csv: Path, name: str) -> QgsRasterLayer:
    """The map as a layer; in the classes' colours when the study area has a classes.csv."""
    layer = QgsRasterLayer(str(map_file), name, "gdal")
    if layer.isValid() and classes_csv.is_file():
        layer.setRenderer(QgsPalettedRasterRenderer(layer.dataProvider(), 1,
                                                    cover_classes(classes_csv)))
    return layer
