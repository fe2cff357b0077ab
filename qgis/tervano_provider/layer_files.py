"""Layers of the project as the files that the programs read."""
from qgis.core import (QgsProcessingException, QgsProcessingUtils, QgsRasterLayer,
                       QgsVectorFileWriter)


def raster_file(layer: QgsRasterLayer) -> str:
    """The file (or GDAL data set) of a raster layer."""
    if layer.providerType() != "gdal":
        raise QgsProcessingException(
            f"layer {layer.name()}: not a file GDAL reads (its data come from "
            f"{layer.providerType()})")
    return layer.source()


def vector_file(layer, context) -> str:
    """The layer's features written to a GeoPackage of their own: the programs read
    a file's first layer, which a project's layer (one of several in a file, a
    filtered one, one held in memory) need not be."""
    path = QgsProcessingUtils.generateTempFilename(f"{layer.name() or 'layer'}.gpkg")
    options = QgsVectorFileWriter.SaveVectorOptions()
    options.driverName = "GPKG"
    error, message, *_ = QgsVectorFileWriter.writeAsVectorFormatV3(
        layer, path, context.transformContext(), options)
    if error != QgsVectorFileWriter.NoError:
        raise QgsProcessingException(f"layer {layer.name()}: cannot be written to {path} "
                                     f"({message})")
    return path


def layer_file(layer, context) -> str:
    """A raster or vector layer as a file for the programs."""
    if isinstance(layer, QgsRasterLayer):
        return raster_file(layer)
    return vector_file(layer, context)
