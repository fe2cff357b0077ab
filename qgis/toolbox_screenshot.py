"""The QGIS desktop after a run through the provider, saved as a picture of
its window: run by scripts/qgis-screenshot as QGIS's startup code.

It imports the NLCD sample of the provider's test, lets developed land grow
ten cells a year, runs it with the provider's algorithms (the last year's map
joins the project in the class colours), filters the Processing toolbox to
the Tervano algorithms and saves the window to TERVANO_SCREENSHOT."""
import os
import shutil
from pathlib import Path

import processing
import qgis.utils
from qgis.core import QgsApplication, QgsProject
from qgis.PyQt.QtCore import QTimer

WORK = Path(os.environ["TERVANO_SCREENSHOT_WORK"])
# A copy: QGIS writes its statistics of a layer beside the file.
DATA = Path(shutil.copytree(os.environ["TERVANO_QGIS_DATA"], WORK / "data"))
PICTURE = os.environ["TERVANO_SCREENSHOT"]
YEARS, CELL_HA, DEVELOPED, NATURAL = 10, 900, 1, 2


def grow_developed(study: Path):
    """Ten cells a year from natural to developed land, near the developed land."""
    demand = study / "demand.in1"
    rows = [[float(area) for area in row.split()] for row in demand.read_text().splitlines()[1:]]
    for year, row in enumerate(rows):
        row[DEVELOPED] += 10 * CELL_HA * year
        row[NATURAL] -= 10 * CELL_HA * year
    demand.write_text(f"{YEARS}\n" + "".join(" ".join(f"{a:f}" for a in row) + "\n"
                                            for row in rows))
    regression = study / "alloc1.reg"
    lines = regression.read_text().splitlines()
    at = next(i for i, line in enumerate(lines) if line.split()[0] == str(DEVELOPED))
    number, constant, _ = lines[at].split()
    lines[at:at + 1] = [f"{number} {constant} 1", "  -0.0001 0"]
    regression.write_text("\n".join(lines) + "\n")


def run_the_sample():
    study = WORK / "nlcd"
    processing.run("tervano:import", {
        "LAND_COVER": str(DATA / "nlcd.tif"), "CLASSES": str(DATA / "nlcd_classes.csv"),
        "FACTORS": [str(DATA / "nlcd_dist_dev.tif")], "START_YEAR": 2000,
        "END_YEAR": 2000 + YEARS, "STUDY": str(study)})
    grow_developed(study)
    processing.runAndLoadResults("tervano:run", {"STUDY": str(study), "SEED": 2,
                                                 "OUT": str(WORK / "run")})
    QTimer.singleShot(500, show_the_results)


def show_the_results():
    iface = qgis.utils.iface
    iface.mainWindow().resize(1280, 800)
    toolbox = qgis.utils.plugins["processing"].toolbox
    toolbox.setUserVisible(True)
    toolbox.searchBox.setText("tervano")
    QTimer.singleShot(1500, frame_the_map)


def frame_the_map():
    """The run's map over the canvas, once the window has its size."""
    layer = next(iter(QgsProject.instance().mapLayers().values()))
    QgsProject.instance().setCrs(layer.crs())
    qgis.utils.iface.setActiveLayer(layer)
    extent = layer.extent()
    extent.scale(1.05)
    qgis.utils.iface.mapCanvas().setExtent(extent)
    qgis.utils.iface.mapCanvas().refresh()
    QTimer.singleShot(2000, save_the_window)


def save_the_window():
    qgis.utils.iface.mainWindow().grab().save(PICTURE)
    QgsApplication.exit(0)


QTimer.singleShot(1000, run_the_sample)
