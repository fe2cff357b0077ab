#!/usr/bin/python3
"""Derive the Olinda example study area from the DEM and Landsat 7 scene
that Debian's r-cran-stars package ships, and write every input file of a
Tervano run as text.

Needs Debian's python3-gdal and python3-numpy only:

    apt-get install r-cran-stars python3-gdal python3-numpy
    /usr/bin/python3 tools/make_olinda.py            # writes examples/olinda/
    /usr/bin/python3 tools/make_olinda.py --large    # writes examples/olinda-large/

--large builds the large example at the Landsat scene's own 28.5 m (350 x
349 cells, six land-cover types, two planning regions each with its own
demand); it also needs python3-scipy (a dependency of python3-statsmodels).

The result is deterministic: on the same system the same inputs give
byte-identical files.
"""

import argparse
import collections
import math
import os

import numpy as np
from osgeo import gdal, osr

gdal.UseExceptions()

STARS_TIF = "/usr/lib/R/site-library/stars/tif"
DEM_FILE = "olinda_dem_utm25s.tif"
LANDSAT_FILE = "L7_ETMs.tif"

# The DEM's 111 x 111 grid of ~90 m cells; the Landsat scene (28.5 m, same
# origin) covers only 110 of its columns fully, and the model holds at most
# 108 rows.
NROWS, NCOLS = 108, 110
CELL_HA = 0.81            # one 90 m cell in hectares: the model's cellsize
CELL_KM = 0.09

WATER, BUILT, DENSE_VEG, OTHER_VEG, BARE = range(5)
TYPE_NAMES = ["water", "built-up", "dense vegetation", "other vegetation", "bare soil"]

# Classification thresholds on the raw digital numbers of the scene averaged
# to 90 m (no atmospheric correction, hence the low NDVI).
MNDWI_WATER = 0.0         # (green - SWIR) / (green + SWIR) above: water
NDVI_DENSE = 0.25         # NDVI above: dense vegetation
NDVI_OTHER = 0.05         # NDVI above (up to NDVI_DENSE): other vegetation
BRIGHT_BARE = 90.0        # mean of the six bands above, not vegetated: bare soil

# Olinda's historic centre (World Heritage site) on the hill of the Se,
# and the radius of the protected zone drawn around it.
HISTORIC_CENTRE_LAT, HISTORIC_CENTRE_LON = -8.0125, -34.8530
PROTECTED_RADIUS_M = 630.0

# Urban pressure: the share of built-up land within PRESSURE_HALF_WIDTH
# cells, raised along a new road corridor (grid row, column) that runs from
# the north-south arterial through Olinda into the wooded plateau to the
# west and is built CORRIDOR_CELLS_PER_YEAR a year.
PRESSURE_HALF_WIDTH = 5
CORRIDOR = [(41, 74), (28, 22)]
CORRIDOR_CELLS_PER_YEAR = 3.5
CORRIDOR_PRESSURE = 0.9
CORRIDOR_REACH_KM = 0.3

# The consolidated built-up area: cells whose (2 CORE_HALF_WIDTH + 1)^2
# window is at least CORE_SHARE built-up.
CORE_HALF_WIDTH = 2
CORE_SHARE = 0.6

MAX_SLOPE_BUILDABLE = 6.0  # degrees; the zoning mask allows building up to it

# Demand scenario.
START_YEAR, END_YEAR = 2000, 2015
BUILT_GROWTH = 0.015      # built-up area grows by this share a year
SUPPLY_SHARES = {BARE: 0.40, OTHER_VEG: 0.50, DENSE_VEG: 0.10}

STATICITY = [1.0, 1.0, 0.3, 0.2, 0.2]
NEIGH_WEIGHT = [0.0, 0.3, 0.3, 0.2, 0.2]
KERNEL_HALF_WIDTH = 2

# Conversion matrix: rows from, columns to. Dense vegetation becomes
# built-up only where the zoning mask is non-zero; other vegetation grows
# into dense vegetation only after MIN_YEARS_TO_DENSE years.
MASK_FACTOR = 5
MIN_YEARS_TO_DENSE = 5
ALLOW = [
    [1, 0, 0, 0, 0],
    [0, 1, 0, 0, 0],
    [0, MASK_FACTOR, 1, 1, 1],
    [0, 1, 101 + MIN_YEARS_TO_DENSE, 1, 1],
    [0, 1, 0, 1, 1],
]

NODATA = -9999
PROTECTED = -9998

FACTOR_NAMES = [
    "elevation (m)",
    "slope (degrees)",
    "distance to the coast (km)",
    "distance to the consolidated built-up area (km)",
    "urban pressure (0 to 1), changes every year with the new road corridor",
    "zoning mask: 1 where building is allowed (slope at most %g degrees)" % MAX_SLOPE_BUILDABLE,
]
REGRESSION_FACTORS = [0, 1, 2, 3, 4]
CHANGING_FACTOR = 4


# ---------------------------------------------------------------- inputs

def read_inputs(stars_tif):
    dem_ds = gdal.Open(os.path.join(stars_tif, DEM_FILE))
    gt = dem_ds.GetGeoTransform()
    dem = dem_ds.ReadAsArray().astype(np.float64)[:NROWS, :NCOLS]
    bounds = (gt[0], gt[3] + NROWS * gt[5], gt[0] + NCOLS * gt[1], gt[3])
    warped = gdal.Warp("", os.path.join(stars_tif, LANDSAT_FILE), format="MEM",
                       outputBounds=bounds, width=NCOLS, height=NROWS,
                       resampleAlg="average")
    bands = warped.ReadAsArray().astype(np.float64)
    return dem, bands, gt, dem_ds.GetProjection()


def classify(bands):
    b1, b2, b3, b4, b5, b7 = bands
    ndvi = (b4 - b3) / (b4 + b3)
    mndwi = (b2 - b5) / (b2 + b5)
    brightness = bands.mean(axis=0)
    cover = np.full(ndvi.shape, BUILT, dtype=np.int64)
    cover[ndvi > NDVI_OTHER] = OTHER_VEG
    cover[ndvi > NDVI_DENSE] = DENSE_VEG
    cover[(ndvi <= NDVI_OTHER) & (brightness > BRIGHT_BARE)] = BARE
    cover[mndwi > MNDWI_WATER] = WATER
    return cover


def sea_mask(dem):
    """Cells at or below sea level that are connected to the grid's edge."""
    low = dem <= 0
    sea = np.zeros_like(low)
    queue = collections.deque()
    for r in range(NROWS):
        for c in range(NCOLS):
            if low[r, c] and (r in (0, NROWS - 1) or c in (0, NCOLS - 1)):
                sea[r, c] = True
                queue.append((r, c))
    while queue:
        r, c = queue.popleft()
        for dr, dc in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            rr, cc = r + dr, c + dc
            if 0 <= rr < NROWS and 0 <= cc < NCOLS and low[rr, cc] and not sea[rr, cc]:
                sea[rr, cc] = True
                queue.append((rr, cc))
    return sea


# --------------------------------------------------------------- factors

def cell_centres():
    rows, cols = np.mgrid[0:NROWS, 0:NCOLS]
    return rows.astype(np.float64), cols.astype(np.float64)


def distance_to_points(points_rc):
    """Euclidean distance in km from every cell centre to the nearest point."""
    rows, cols = cell_centres()
    flat = np.stack([rows.ravel(), cols.ravel()], axis=1)
    pts = np.asarray(points_rc, dtype=np.float64)
    best = np.full(flat.shape[0], np.inf)
    for start in range(0, pts.shape[0], 512):
        chunk = pts[start:start + 512]
        d2 = ((flat[:, None, :] - chunk[None, :, :]) ** 2).sum(axis=2)
        best = np.minimum(best, d2.min(axis=1))
    return (np.sqrt(best) * CELL_KM).reshape(NROWS, NCOLS)


def distance_to_mask(mask):
    return distance_to_points(np.argwhere(mask))


def polyline_points(vertices, length_cells=None):
    """Points every 0.1 cell along a polyline, up to length_cells."""
    pts = []
    remaining = math.inf if length_cells is None else length_cells
    for (r0, c0), (r1, c1) in zip(vertices[:-1], vertices[1:]):
        seg = math.hypot(r1 - r0, c1 - c0)
        use = min(seg, remaining)
        steps = int(use * 10) + 1
        for i in range(steps + 1):
            f = (use / seg) * i / steps
            pts.append((r0 + f * (r1 - r0), c0 + f * (c1 - c0)))
        remaining -= use
        if remaining <= 0:
            break
    return pts


def slope_degrees(dem):
    z = np.pad(dem, 1, mode="edge")
    cell_m = CELL_KM * 1000.0
    dzdx = ((z[:-2, 2:] + 2 * z[1:-1, 2:] + z[2:, 2:]) -
            (z[:-2, :-2] + 2 * z[1:-1, :-2] + z[2:, :-2])) / (8 * cell_m)
    dzdy = ((z[2:, :-2] + 2 * z[2:, 1:-1] + z[2:, 2:]) -
            (z[:-2, :-2] + 2 * z[:-2, 1:-1] + z[:-2, 2:])) / (8 * cell_m)
    return np.degrees(np.arctan(np.hypot(dzdx, dzdy)))


def window_share(values, land, half):
    """Share of `values` (0/1) among the land cells of a square window."""
    v = np.pad(np.where(land, values, 0).astype(np.float64), half)
    n = np.pad(land.astype(np.float64), half)
    num = np.zeros((NROWS, NCOLS))
    den = np.zeros((NROWS, NCOLS))
    for dr in range(2 * half + 1):
        for dc in range(2 * half + 1):
            num += v[dr:dr + NROWS, dc:dc + NCOLS]
            den += n[dr:dr + NROWS, dc:dc + NCOLS]
    return num / np.maximum(den, 1)


def urban_pressure(density, year):
    """The built-up density, raised near the part of the corridor built by
    the given year."""
    built = min(CORRIDOR_CELLS_PER_YEAR * year,
                math.hypot(CORRIDOR[1][0] - CORRIDOR[0][0], CORRIDOR[1][1] - CORRIDOR[0][1]))
    if built <= 0:
        return density
    near = distance_to_points(polyline_points(CORRIDOR, built))
    return np.maximum(density, CORRIDOR_PRESSURE * np.exp(-near / CORRIDOR_REACH_KM))


# ------------------------------------------------------ the neighbourhood

def kernel():
    size = 2 * KERNEL_HALF_WIDTH + 1
    k = np.ones((size, size))
    k[KERNEL_HALF_WIDTH, KERNEL_HALF_WIDTH] = 0.0
    return k


def enrichment(cover, region, types=5):
    """The neighbourhood grids as the model computes them from a map."""
    has_data = region > NODATA
    typed = (cover >= 0) & (cover < types)
    fraction = np.array([(cover[typed] == t).sum() / typed.sum() for t in range(types)])
    fraction[fraction == 0] = 9.0
    k = kernel()
    s = KERNEL_HALF_WIDTH
    d = np.pad(has_data, s).astype(np.float64)
    total = np.zeros((NROWS, NCOLS))
    for a in range(2 * s + 1):
        for b in range(2 * s + 1):
            total += k[a, b] * d[a:a + NROWS, b:b + NCOLS]
    grids = []
    for t in range(types):
        m = np.pad(has_data & (cover == t), s).astype(np.float64)
        part = np.zeros((NROWS, NCOLS))
        for a in range(2 * s + 1):
            for b in range(2 * s + 1):
                part += k[a, b] * m[a:a + NROWS, b:b + NCOLS]
        grids.append(np.where(total > 0, part / np.where(total > 0, total, 1) / fraction[t], 0.0))
    return grids


# ------------------------------------------------------------ regression

def fit_logistic(x, y, ridge=1e-6, max_steps=100):
    """Newton-Raphson (IRLS) on standardised predictors; returns the
    constant and coefficients for the predictors in their own units."""
    mean = x.mean(axis=0)
    sd = x.std(axis=0)
    sd[sd == 0] = 1.0
    a = np.hstack([np.ones((x.shape[0], 1)), (x - mean) / sd])
    beta = np.zeros(a.shape[1])
    penalty = np.full(a.shape[1], ridge)
    penalty[0] = 0.0
    for _ in range(max_steps):
        p = 1.0 / (1.0 + np.exp(-(a @ beta)))
        w = p * (1.0 - p)
        hessian = a.T @ (a * w[:, None]) + np.diag(penalty)
        gradient = a.T @ (y - p) - penalty * beta
        step = np.linalg.solve(hessian, gradient)
        beta += step
        if np.max(np.abs(step)) < 1e-10:
            break
    coef = beta[1:] / sd
    const = beta[0] - np.sum(coef * mean)
    p = 1.0 / (1.0 + np.exp(-(a @ beta)))
    return const, coef, p


def auc(score, y):
    order = np.argsort(score, kind="mergesort")
    ranks = np.empty(len(score))
    ranks[order] = np.arange(1, len(score) + 1)
    pos = y == 1
    n1, n0 = pos.sum(), (~pos).sum()
    return (ranks[pos].sum() - n1 * (n1 + 1) / 2) / (n1 * n0)


# ------------------------------------------------------------ text files

def fmt_real(x, digits=8):
    text = np.format_float_positional(float(x), precision=digits, unique=False,
                                      fractional=False, trim="-")
    return "0" if text in ("-0", "0.") else text


def historic_centre_disc(gt, projection, land):
    """The land cells whose centres lie within PROTECTED_RADIUS_M of the
    historic centre."""
    wgs84 = osr.SpatialReference()
    wgs84.ImportFromEPSG(4326)
    wgs84.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)
    utm = osr.SpatialReference()
    utm.ImportFromWkt(projection)
    utm.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)
    east, north, _ = osr.CoordinateTransformation(wgs84, utm).TransformPoint(
        HISTORIC_CENTRE_LON, HISTORIC_CENTRE_LAT)
    rows, cols = cell_centres()
    x = gt[0] + (cols + 0.5) * gt[1]
    y = gt[3] + (rows + 0.5) * gt[5]
    return land & (np.hypot(x - east, y - north) <= PROTECTED_RADIUS_M)


class Writer:
    def __init__(self, out_dir, xll, yll, cellsize=90.0):
        self.out_dir = out_dir
        self.header = ("ncols    %d\nnrows    %d\nxllcorner  %f\nyllcorner  %f\n"
                       "cellsize   %f\nNODATA_value   -9999\n" % (NCOLS, NROWS, xll, yll, cellsize))

    def path(self, name):
        return os.path.join(self.out_dir, name)

    def text(self, name, content):
        with open(self.path(name), "w", newline="\n") as f:
            f.write(content)

    def int_grid(self, name, grid):
        rows = (" ".join("%d" % v for v in row) for row in grid)
        self.text(name, self.header + "\n".join(rows) + "\n")

    def real_grid(self, name, grid, decimals, nodata_mask):
        def cell(v, nodata):
            if nodata:
                return "-9999"
            text = "%.*f" % (decimals, v)
            return "0" if float(text) == 0 else text
        rows = (" ".join(cell(v, n) for v, n in zip(row, nrow))
                for row, nrow in zip(grid, nodata_mask))
        self.text(name, self.header + "\n".join(rows) + "\n")


# ------------------------------------------------------------------- main

def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--stars-tif", default=STARS_TIF,
                        help="folder with the two GeoTIFF files (default: %(default)s)")
    parser.add_argument("--out", default=os.path.join(here, "..", "examples", "olinda"),
                        help="output folder (default: examples/olinda)")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)

    dem, bands, gt, projection = read_inputs(args.stars_tif)
    sea = sea_mask(dem)
    land = ~sea

    # The model stores the corner coordinates in single precision.
    xll = float(np.float32(gt[0]))
    yll = float(np.float32(round(gt[3] + NROWS * gt[5])))
    out = Writer(args.out, xll, yll)

    cover = classify(bands)
    cover[sea] = NODATA

    region = np.where(land, 0, NODATA)
    protected = historic_centre_disc(gt, projection, land)
    region[protected] = PROTECTED

    # Location factors.
    elevation = np.maximum(dem, 0.0)
    slope = slope_degrees(dem)
    coast = distance_to_mask(sea)
    core = land & (window_share(cover == BUILT, land, CORE_HALF_WIDTH) >= CORE_SHARE)
    to_core = distance_to_mask(core)
    density = window_share(cover == BUILT, land, PRESSURE_HALF_WIDTH)
    pressure = [urban_pressure(density, year) for year in range(END_YEAR - START_YEAR + 1)]
    buildable = (slope <= MAX_SLOPE_BUILDABLE).astype(np.float64)
    factors = [elevation, slope, coast, to_core, pressure[0], buildable]
    decimals = [0, 2, 3, 3, 3, 0]
    for i, (grid, dec) in enumerate(zip(factors, decimals)):
        out.real_grid("sc1gr%d.fil" % i, grid, dec, sea)
    for year in range(1, END_YEAR - START_YEAR + 1):
        out.real_grid("sc1gr%d.%d" % (CHANGING_FACTOR, year), pressure[year], 3, sea)

    # What the model reads back (single precision, as printed).
    stored = [np.round(f, d).astype(np.float32).astype(np.float64)
              for f, d in zip(factors, decimals)]

    out.int_grid("cov_all.0", cover)
    out.int_grid("region.fil", region)

    # Initial ages: plausible, reproducible draws per cover type.
    rng = np.random.RandomState(2000)
    age_ranges = {WATER: (30, 60), BUILT: (3, 40), DENSE_VEG: (10, 40),
                  OTHER_VEG: (0, 12), BARE: (0, 6)}
    age = np.full((NROWS, NCOLS), NODATA, dtype=np.int64)
    draws = rng.random_sample((NROWS, NCOLS))
    for t, (lo, hi) in age_ranges.items():
        sel = cover == t
        age[sel] = lo + np.floor(draws[sel] * (hi - lo + 1)).astype(np.int64)
    out.int_grid("age.0", age)

    # Location regression per type on the initial map.
    cells = land
    xmat = np.stack([stored[i][cells] for i in REGRESSION_FACTORS], axis=1)
    loc_lines = []
    report = []
    for t in range(5):
        yv = (cover[cells] == t).astype(np.float64)
        const, coef, p = fit_logistic(xmat, yv)
        loc_lines.append("%d %s %d\n" % (t, fmt_real(const, 10), len(coef)))
        loc_lines += ["  %s %d\n" % (fmt_real(c), f) for c, f in zip(coef, REGRESSION_FACTORS)]
        report.append((TYPE_NAMES[t], const, coef, auc(p, yv)))
    out.text("alloc1.reg", "".join(loc_lines))

    # Neighbourhood regression: each type on its own enrichment grid.
    enrich = enrichment(cover, region)
    nbh_lines = []
    nbh_report = []
    for t in range(5):
        yv = (cover[cells] == t).astype(np.float64)
        g = enrich[t][cells].astype(np.float32).astype(np.float64)[:, None]
        const, coef, p = fit_logistic(g, yv)
        nbh_lines.append("%d %s 1\n  %s %d\n" % (t, fmt_real(const, 10), fmt_real(coef[0]), t))
        nbh_report.append((TYPE_NAMES[t], const, coef[0], auc(p, yv)))
    out.text("alloc2.reg", "".join(nbh_lines))

    k = kernel()
    neigh = [" ".join("%g" % w for w in NEIGH_WEIGHT) + "\n"]
    for t in range(5):
        neigh.append("%d\n" % KERNEL_HALF_WIDTH)
        neigh += [" ".join("%g" % w for w in row) + "\n" for row in k]
    out.text("neighmat.txt", "".join(neigh))

    out.text("allow.txt", "".join(" ".join("%d" % v for v in row) + "\n" for row in ALLOW))

    # Demand in hundredths of a hectare, so that every year sums exactly.
    n_land = int(land.sum())
    counts = [int((cover == t).sum()) for t in range(5)]
    total = n_land * 81
    years = END_YEAR - START_YEAR
    demand = []
    for year in range(years + 1):
        built_cells = counts[BUILT] * (1.0 + BUILT_GROWTH) ** year
        gain = built_cells - counts[BUILT]
        d = [0] * 5
        d[WATER] = counts[WATER] * 81
        d[BUILT] = int(round(built_cells * 81))
        for t in (BARE, OTHER_VEG):
            d[t] = int(round((counts[t] - gain * SUPPLY_SHARES[t]) * 81))
        d[DENSE_VEG] = total - d[WATER] - d[BUILT] - d[BARE] - d[OTHER_VEG]
        demand.append(d)
    lines = ["%d\n" % years]
    lines += [" ".join("%d.%02d" % (v // 100, v % 100) for v in d) + "\n" for d in demand]
    out.text("demand.in1", "".join(lines))

    main1 = [
        "5 1 %d %d\n" % (len(REGRESSION_FACTORS), len(factors)),
        "%d %d\n" % (NROWS, NCOLS),
        "%g\n" % CELL_HA,
        "%s %s\n" % (fmt_real(xll, 10), fmt_real(yll, 10)),
        "0 1 2 3 4\n",
        " ".join("%g" % s for s in STATICITY) + "\n",
        "0 0.5 1.0\n",
        "%d %d\n" % (START_YEAR, END_YEAR),
        "1\n%d\n" % CHANGING_FACTOR,
        "1\n",   # output switch: six-line headers on every grid
        "0\n",   # one region, no region-specific regression
        "0\n",   # history from age.0
        "1\n",   # neighbourhood functions on
        "0\n",   # no location-specific addition
    ]
    out.text("main.1", "".join(main1))

    # Names and colours of the types for the legends (Okabe and Ito's
    # colour-blind-safe colours).
    colours = ["#0072b2", "#d55e00", "#009e73", "#f0e442", "#cc79a7"]
    out.text("classes.csv", "type,name,colour\n" +
             "".join("%d,%s,%s\n" % (t, TYPE_NAMES[t], colours[t]) for t in range(5)))

    # Summary for the README and the log of the build.
    print("grid %d x %d, %d land cells (%d protected), sea %d" %
          (NROWS, NCOLS, n_land, int(protected.sum()), int(sea.sum())))
    for t in range(5):
        print("  %-17s %5d cells %6.1f %%" % (TYPE_NAMES[t], counts[t], 100.0 * counts[t] / n_land))
    print("factors:")
    for i, name in enumerate(FACTOR_NAMES):
        print("  %d %s" % (i, name))
    print("location regression (constant; elevation, slope, coast, built-up, pressure; AUC):")
    for name, const, coef, a in report:
        print("  %-17s %8.3f; %s; %.3f" % (name, const, ", ".join("%.4f" % c for c in coef), a))
    print("neighbourhood regression (constant; own enrichment; AUC):")
    for name, const, coef, a in nbh_report:
        print("  %-17s %8.3f; %.4f; %.3f" % (name, const, coef, a))
    print("demand (ha), year 0 and %d:" % years)
    for t in range(5):
        print("  %-17s %9.2f %9.2f" % (TYPE_NAMES[t], demand[0][t] / 100, demand[-1][t] / 100))


# ------------------------------------------------------- the large example

LARGE = dict(
    NROWS=350, NCOLS=349,      # the rows and columns the DEM and the scene both cover
    CELL_KM=0.0285,
    PRESSURE_HALF_WIDTH=16, CORE_HALF_WIDTH=6,
)
LARGE_CELL_HA = 0.081225       # one 28.5 m cell in hectares
NORTH_ROWS = 175               # rows 0 to 174 form the north region, the rest the south

MIXED_URBAN = 5                # built-up land with some vegetation (NDVI above MIXED_NDVI)
MIXED_NDVI = -0.05
LARGE_TYPE_NAMES = TYPE_NAMES + ["mixed urban"]
LARGE_STATICITY = [1.0, 1.0, 0.3, 0.2, 0.2, 0.4]
LARGE_NEIGH_WEIGHT = [0.0, 0.3, 0.3, 0.2, 0.2, 0.2]
LARGE_ALLOW = [
    [1, 0, 0, 0, 0, 0],
    [0, 1, 0, 0, 0, 0],
    [0, MASK_FACTOR, 1, 1, 1, MASK_FACTOR],
    [0, 1, 101 + MIN_YEARS_TO_DENSE, 1, 1, 1],
    [0, 1, 0, 1, 1, 1],
    [0, 1, 0, 0, 0, 1],
]
# Built-up land grows faster in the north (Olinda and Paulista) than in the
# denser south (Recife); mixed urban land grows at half that rate.
LARGE_BUILT_GROWTH = [0.02, 0.012]
LARGE_SUPPLY_SHARES = {BARE: 0.40, OTHER_VEG: 0.50, DENSE_VEG: 0.10}
LARGE_AGE_RANGES = {WATER: (30, 60), BUILT: (3, 40), DENSE_VEG: (10, 40),
                    OTHER_VEG: (0, 12), BARE: (0, 6), MIXED_URBAN: (2, 30)}


def read_large_inputs(stars_tif):
    scene = gdal.Open(os.path.join(stars_tif, LANDSAT_FILE))
    gt = scene.GetGeoTransform()
    bands = scene.ReadAsArray().astype(np.float64)[:, :NROWS, :NCOLS]
    bounds = (gt[0], gt[3] + NROWS * gt[5], gt[0] + NCOLS * gt[1], gt[3])
    dem = gdal.Warp("", os.path.join(stars_tif, DEM_FILE), format="MEM", outputBounds=bounds,
                    width=NCOLS, height=NROWS, resampleAlg="bilinear")
    return dem.ReadAsArray().astype(np.float64), bands, gt, scene.GetProjection()


def large_distance_to_mask(mask):
    from scipy import ndimage
    return ndimage.distance_transform_edt(~mask) * CELL_KM


def large_demand(cover, in_region, types, growth, years):
    """One region's demand by year in hectares: built-up land grows by
    `growth` a year, mixed urban land by half of it, taken from bare soil,
    other and dense vegetation; water stays."""
    counts = [int((cover[in_region] == t).sum()) for t in range(types)]
    total = sum(counts)
    rows = []
    for year in range(years + 1):
        cells = [float(n) for n in counts]
        cells[BUILT] = counts[BUILT] * (1.0 + growth) ** year
        cells[MIXED_URBAN] = counts[MIXED_URBAN] * (1.0 + growth / 2) ** year
        gain = cells[BUILT] - counts[BUILT] + cells[MIXED_URBAN] - counts[MIXED_URBAN]
        for t in (BARE, OTHER_VEG):
            cells[t] = counts[t] - gain * LARGE_SUPPLY_SHARES[t]
        cells[DENSE_VEG] = total - sum(cells[t] for t in range(types) if t != DENSE_VEG)
        rows.append(" ".join("%.4f" % (n * LARGE_CELL_HA) for n in cells) + "\n")
    return rows


def main_large(args):
    for name, value in LARGE.items():
        globals()[name] = value
    types = len(LARGE_TYPE_NAMES)
    os.makedirs(args.out, exist_ok=True)

    dem, bands, gt, projection = read_large_inputs(args.stars_tif)
    sea = sea_mask(dem)
    land = ~sea
    xll = float(np.float32(gt[0]))
    yll = float(np.float32(round(gt[3] + NROWS * gt[5], 2)))
    out = Writer(args.out, xll, yll, cellsize=28.5)

    cover = classify(bands)
    b3, b4 = bands[2], bands[3]
    ndvi = (b4 - b3) / (b4 + b3)
    cover[(cover == BUILT) & (ndvi > MIXED_NDVI)] = MIXED_URBAN
    cover[sea] = NODATA

    rows, cols = cell_centres()
    south = rows >= NORTH_ROWS
    region = np.where(land, np.where(south, 1, 0), NODATA)
    protected = historic_centre_disc(gt, projection, land)
    region[protected] = PROTECTED + np.where(south, 1, 0)[protected]

    elevation = np.maximum(dem, 0.0)
    slope = slope_degrees(dem)
    coast = large_distance_to_mask(sea)
    urban = (cover == BUILT) | (cover == MIXED_URBAN)
    core = land & (window_share(urban, land, CORE_HALF_WIDTH) >= CORE_SHARE)
    to_core = large_distance_to_mask(core)
    density = window_share(urban, land, PRESSURE_HALF_WIDTH)
    # The factors stay the same over the years (no yearly copies of a
    # changing factor, which would make the example several times larger).
    years = END_YEAR - START_YEAR
    buildable = (slope <= MAX_SLOPE_BUILDABLE).astype(np.float64)
    factors = [elevation, slope, coast, to_core, density, buildable]
    decimals = [0, 1, 2, 2, 2, 0]
    for i, (grid, dec) in enumerate(zip(factors, decimals)):
        out.real_grid("sc1gr%d.fil" % i, grid, dec, sea)
    stored = [np.round(f, d).astype(np.float32).astype(np.float64)
              for f, d in zip(factors, decimals)]

    out.int_grid("cov_all.0", cover)
    out.int_grid("region.fil", region)

    rng = np.random.RandomState(2000)
    age = np.full((NROWS, NCOLS), NODATA, dtype=np.int64)
    draws = rng.random_sample((NROWS, NCOLS))
    for t, (lo, hi) in LARGE_AGE_RANGES.items():
        sel = cover == t
        age[sel] = lo + np.floor(draws[sel] * (hi - lo + 1)).astype(np.int64)
    out.int_grid("age.0", age)

    # One location and one neighbourhood regression per region and type.
    enrich = enrichment(cover, region, types)
    loc_lines, nbh_lines, report = [], [], []
    for r in range(2):
        cells = land & (south if r == 1 else ~south)
        xmat = np.stack([stored[i][cells] for i in REGRESSION_FACTORS], axis=1)
        for t in range(types):
            yv = (cover[cells] == t).astype(np.float64)
            const, coef, p = fit_logistic(xmat, yv)
            loc_lines.append("%d %s %d\n" % (t, fmt_real(const, 10), len(coef)))
            loc_lines += ["  %s %d\n" % (fmt_real(c), f) for c, f in zip(coef, REGRESSION_FACTORS)]
            g = enrich[t][cells].astype(np.float32).astype(np.float64)[:, None]
            nconst, ncoef, np_ = fit_logistic(g, yv)
            nbh_lines.append("%d %s 1\n  %s %d\n" % (t, fmt_real(nconst, 10),
                                                      fmt_real(ncoef[0]), t))
            report.append((r, LARGE_TYPE_NAMES[t], auc(p, yv), auc(np_, yv)))
    out.text("alloc1.reg", "".join(loc_lines))
    out.text("alloc2.reg", "".join(nbh_lines))

    k = kernel()
    neigh = [" ".join("%g" % w for w in LARGE_NEIGH_WEIGHT) + "\n"]
    for t in range(types):
        neigh.append("%d\n" % KERNEL_HALF_WIDTH)
        neigh += [" ".join("%g" % w for w in row) + "\n" for row in k]
    out.text("neighmat.txt", "".join(neigh))
    out.text("allow.txt",
             "".join(" ".join("%d" % v for v in row) + "\n" for row in LARGE_ALLOW))

    lines = ["%d\n" % years]
    for r in range(2):
        in_region = land & (south if r == 1 else ~south)
        lines += large_demand(cover, in_region, types, LARGE_BUILT_GROWTH[r], years)
    out.text("demand.in1", "".join(lines))

    main1 = [
        "%d 2 %d %d\n" % (types, len(REGRESSION_FACTORS), len(factors)),
        "%d %d\n" % (NROWS, NCOLS),
        "%g\n" % LARGE_CELL_HA,
        "%s %s\n" % (fmt_real(xll, 10), fmt_real(yll, 10)),
        " ".join("%d" % t for t in range(types)) + "\n",
        " ".join("%g" % s for s in LARGE_STATICITY) + "\n",
        "0 0.5 1.0\n",
        "%d %d\n" % (START_YEAR, END_YEAR),
        "0\n",  # no changing factor
        "2\n",  # six-line headers, no iteration lines in the log
        "1\n",  # regression, demand and iteration per region
        "0\n",  # history from age.0
        "1\n",  # neighbourhood functions on
        "0\n",  # no location-specific addition
    ]
    out.text("main.1", "".join(main1))

    print("grid %d x %d, %d land cells (%d protected), sea %d" %
          (NROWS, NCOLS, int(land.sum()), int(protected.sum()), int(sea.sum())))
    for r, name in enumerate(("north", "south")):
        in_region = land & (south if r == 1 else ~south)
        print("%s region: %d cells" % (name, int(in_region.sum())))
        for t in range(types):
            print("  %-17s %6d cells" % (LARGE_TYPE_NAMES[t], int((cover[in_region] == t).sum())))
    print("AUC of the location and neighbourhood regressions (region, type):")
    for r, name, a, b in report:
        print("  %d %-17s %.3f %.3f" % (r, name, a, b))


if __name__ == "__main__":
    import sys
    if "--large" in sys.argv:
        sys.argv.remove("--large")
        here = os.path.dirname(os.path.abspath(__file__))
        parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
        parser.add_argument("--stars-tif", default=STARS_TIF)
        parser.add_argument("--out", default=os.path.join(here, "..", "examples", "olinda-large"))
        main_large(parser.parse_args())
    else:
        main()
