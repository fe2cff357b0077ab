#include "export.h"

#include <cpl_vsi.h>
#include <gdal_utils.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <regex>

#include "gdal_support.h"
#include "input/classes.h"
#include "input/main_parameters_reader.h"
#include "input/text_grid.h"
#include "input/tokens.h"
#include "output/file_replacement.h"
#include "run/directory_guards.h"
#include "run/run_record.h"
#include "state/state.h"

namespace tervano::gis {

namespace {

namespace fs = std::filesystem;

// The order here is the order in which Run_maps lists the kinds, since Kind_order casts them to
// int.
enum class MapKind { cover, age, probability, influence };

struct MapName {
  MapKind kind;
  std::string stem;  // "cov_all", "prob1_2"
};

// The initial maps are the study area's; every other map is the run's.
bool Initial_map(const std::string& name) { return name == "cov_all.0" || name == "age.0"; }

// Where a map of the run is: the study area's folder or that of the run's
// outputs.
struct RunFolders {
  RunFolders(const fs::path& study, const std::string& outputs)
      : study(study), outputs(outputs.empty() ? study : study / outputs) {}

  fs::path study;
  fs::path outputs;

  fs::path Of(const std::string& map) const { return Initial_map(map) ? study : outputs; }
};

// The whole name must match: "prob1_2.5" is a probability map with the stem "prob1_2", while
// "cov_all.0.tif" is no map. The pattern is static because it is costly to build and is used for
// each entry of a folder.
std::optional<MapName> Map_name(const std::string& name) {
  static const std::regex pattern(R"((cov_all|age|prob1_\d+|infl_\d+)\.\d+)");
  std::smatch match;
  if (!std::regex_match(name, match, pattern)) return std::nullopt;
  const std::string stem = match[1];
  if (stem == "cov_all") return MapName{MapKind::cover, stem};
  if (stem == "age") return MapName{MapKind::age, stem};
  if (stem.starts_with("prob1_")) return MapName{MapKind::probability, stem};
  return MapName{MapKind::influence, stem};
}

// The grid's shape, corner and cell side as main.1 gives them.
struct RunGrid {
  long long nrows = 0;
  long long ncols = 0;
  double xll = 0;
  double yll = 0;
  double side = 0;  // the side the run writes to its headers
};

// Through the model's reader with the largest capacities: a main.1 the run
// would refuse is refused with the run's words.
RunGrid Read_run_grid(const fs::path& dir) {
  const std::string name = (dir / "main.1").string();
  std::string text;
  if (!Read_whole_file(name, text)) throw GisError(name + ": cannot be opened or read");
  MainParameters main;
  if (const auto problem = First_main_problem(text, LARGE_CAPACITIES, main))
    throw GisError(
        name + ": " + problem->message +
        (problem->kind == MainProblemKind::capacity ? ": beyond the largest study area" : ""));
  return {main.nrows, main.ncols, main.xll, main.yll, main.gridsize};
}

// The outer lower left corner and the cell side, whichever form the header used for the corner.
struct Georeference {
  double xll = 0;
  double yll = 0;
  double side = 0;
};

// Gives nothing unless the header has all three figures. A centre is moved out by half a side:
// 1050 with a side of 100 becomes a corner at 1000. Each axis is moved by its own flag, as a
// header may mix the two forms.
std::optional<Georeference> From_header(const GridHeader& header) {
  if (!header.xll || !header.yll || !header.cellsize) return std::nullopt;
  Georeference reference{*header.xll, *header.yll, *header.cellsize};
  if (header.xll_is_centre) reference.xll -= reference.side / 2;
  if (header.yll_is_centre) reference.yll -= reference.side / 2;
  return reference;
}

// Floats near 431250 lie 0.03125 apart, so a corner that has been through the run rarely equals
// the double it came from; rounding both sides first lets them match.
bool Same_in_single_precision(const Georeference& a, const Georeference& b) {
  return float(a.xll) == float(b.xll) && float(a.yll) == float(b.yll) &&
         float(a.side) == float(b.side);
}

// The georeference of a map: its header's, in the exact figures of
// cov_all.0 (written by tervano-import in double precision) where the two
// agree in single precision, the precision of the run; without a header,
// main.1's.
Georeference Georeference_of(const GridHeader& header, const std::optional<Georeference>& exact,
                             const RunGrid& run) {
  const std::optional<Georeference> own = From_header(header);
  const Georeference reference = own ? *own : Georeference{run.xll, run.yll, run.side};
  if (exact && Same_in_single_precision(*exact, reference)) return *exact;
  return reference;
}

using Legend = std::vector<CoverClass>;

// Only a missing file is forgiven, with a note; one that is there but cannot be read as classes
// stops the export.
std::optional<Legend> Read_legend(const fs::path& dir, std::vector<std::string>& notes) {
  const std::string name = (dir / "classes.csv").string();
  if (!fs::exists(name)) {
    notes.push_back("no classes.csv: the land-cover maps have no colour table");
    return std::nullopt;
  }
  Legend classes;
  if (const auto problem = Read_classes(name, classes)) throw GisError(Describe(*problem));
  return classes;
}

// The colour table and class names of a map, indexed by the cell value:
// they reach to 255, or to the map's largest value, and never beyond the
// 65536 entries a GeoTIFF's colour table can hold; a large code in
// classes.csv that the map does not hold builds no huge table.
void Attach_legend(GDALRasterBand& band, const Legend& legend, int largest_value) {
  // A largest value of 12 gives 255, 300 gives 300 and 70000 gives 65535; a map of nothing but
  // -9999 also gives 255.
  const int reach = std::min(std::max(largest_value, 255), 65535);
  GDALColorTable colours;
  std::vector<std::string> names;
  for (const CoverClass& entry : legend) {
    if (entry.type < 0 || entry.type > reach) continue;
    const GDALColorEntry colour{entry.colour.red, entry.colour.green, entry.colour.blue, 255};
    colours.SetColorEntry(entry.type, &colour);
    // GDAL takes category names by position, so skipped type numbers get empty names. The list
    // only grows, so the legend may come in any order.
    if (names.size() <= static_cast<std::size_t>(entry.type)) names.resize(entry.type + 1);
    names[entry.type] = entry.name;
  }
  band.SetColorTable(&colours);
  CPLStringList list;
  for (const std::string& name : names) list.AddString(name.c_str());
  band.SetCategoryNames(list.List());
  band.SetColorInterpretation(GCI_PaletteIndex);
}

// The map's own sidecar beside it, or else the study area's cov_all.prj.
OGRSpatialReference Crs_of(const fs::path& dir, const std::string& stem, const fs::path& study) {
  const fs::path own = dir / (stem + ".prj");
  return Read_prj((fs::exists(own) ? own : study / "cov_all.prj").string());
}

// The narrowest type that holds both extremes: 0 to 4 fits Byte, the same with -9999 needs Int16,
// and 40000 needs Int32. The list must not be empty, as both iterators are dereferenced.
GDALDataType Cover_type(const std::vector<int>& values) {
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  if (*low >= 0 && *high <= 255) return GDT_Byte;
  if (*low >= -32768 && *high <= 32767) return GDT_Int16;
  return GDT_Int32;
}

// The map as an in-memory raster.
GDALDatasetUniquePtr Memory_map(const fs::path& path, const MapName& map, const RunGrid& run,
                                const fs::path& study, const std::optional<Georeference>& exact,
                                const std::optional<Legend>& legend) {
  const GridRequest request{run.nrows, run.ncols, HeaderRule::keywords};
  GridFrame frame{static_cast<int>(run.ncols), static_cast<int>(run.nrows), {}, {}};
  const auto frame_from = [&](const GridHeader& header) {
    if ((header.ncols && *header.ncols != run.ncols) ||
        (header.nrows && *header.nrows != run.nrows))
      throw GisError(path.string() + ": the header's grid differs from main.1's (" +
                     std::to_string(run.nrows) + " x " + std::to_string(run.ncols) + ")");
    const Georeference reference = Georeference_of(header, exact, run);
    const double top = reference.yll + run.nrows * reference.side;
    const double transform[6] = {reference.xll, reference.side, 0, top, 0, -reference.side};
    std::copy(transform, transform + 6, frame.geo_transform);
    const OGRSpatialReference crs = Crs_of(path.parent_path(), map.stem, study);
    if (!crs.IsEmpty()) {
      char* wkt = nullptr;
      crs.exportToWkt(&wkt);
      frame.crs_wkt = wkt;
      CPLFree(wkt);
    }
  };

  if (map.kind == MapKind::cover || map.kind == MapKind::age) {
    TextGrid<int> grid;
    if (const auto problem = Read_text_grid(path.string(), request, grid))
      throw GisError(Describe(*problem));
    frame_from(grid.header);
    const GDALDataType type = map.kind == MapKind::cover ? Cover_type(grid.values) : GDT_Int32;
    const bool has_nodata =
        std::find(grid.values.begin(), grid.values.end(), -9999) != grid.values.end();
    GDALDatasetUniquePtr raster = Create_memory_raster(frame, type, 0);
    GDALRasterBand* band = raster->GetRasterBand(1);
    if (type == GDT_Byte && !has_nodata) band->DeleteNoDataValue();
    if (type != GDT_Byte) band->SetNoDataValue(-9999);
    if (band->RasterIO(GF_Write, 0, 0, frame.ncols, frame.nrows, grid.values.data(), frame.ncols,
                       frame.nrows, GDT_Int32, 0, 0, nullptr) != CE_None)
      throw GisError(path.string() + ": " + Last_gdal_error());
    if (map.kind == MapKind::cover && legend)
      Attach_legend(*band, *legend, *std::max_element(grid.values.begin(), grid.values.end()));
    return raster;
  }
  TextGrid<float> grid;
  if (const auto problem = Read_text_grid(path.string(), request, grid))
    throw GisError(Describe(*problem));
  frame_from(grid.header);
  GDALDatasetUniquePtr raster = Create_memory_raster(frame, GDT_Float32, -9999);
  if (raster->GetRasterBand(1)->RasterIO(GF_Write, 0, 0, frame.ncols, frame.nrows,
                                         grid.values.data(), frame.ncols, frame.nrows, GDT_Float32,
                                         0, 0, nullptr) != CE_None)
    throw GisError(path.string() + ": " + Last_gdal_error());
  return raster;
}

// The folder in memory where GDAL makes a GeoTIFF and its sidecars.
const char* const MEMORY_FOLDER = "/vsimem/tervano-export";

// Writes every file GDAL made in memory beside the target, each whole by
// the one writer of files, the GeoTIFF itself last (after its ".aux.xml"
// sidecar, which holds what the format cannot).
void Write_from_memory(const std::string& target) {
  const fs::path folder = fs::path(target).parent_path();
  const std::string main_name = fs::path(target).filename().string();
  // CPLStringList takes over the list and frees it. If the folder does not exist the list is
  // empty, the main name is still tried below, and its missing buffer raises the error.
  CPLStringList names(VSIReadDir(MEMORY_FOLDER));
  std::vector<std::string> order;
  for (int i = 0; i < names.size(); ++i)
    if (names[i] != main_name) order.emplace_back(names[i]);
  // A GeoTIFF that has appeared under its final name thus has its sidecars beside it already.
  order.push_back(main_name);
  for (const std::string& name : order) {
    vsi_l_offset length = 0;
    const std::string memory_file = std::string(MEMORY_FOLDER) + "/" + name;
    // FALSE leaves the buffer with the memory file, so the bytes are good only until the folder is
    // cleared.
    const GByte* bytes = VSIGetMemFileBuffer(memory_file.c_str(), &length, FALSE);
    if (bytes == nullptr) throw GisError(target + ": cannot be written (GDAL made no file)");
    Replace_file((folder / name).string(),
                 std::string_view(reinterpret_cast<const char*>(bytes), length));
  }
}

// GDAL makes the GeoTIFF in memory; its files are then written whole by
// the one writer of files, so that a full disk is told with its reason, a
// kill leaves the old file or the new one, and a link or a FIFO at the
// name gives way to the file.
void Write_geotiff(GDALDataset& source, const std::string& target, const std::string& format,
                   GDALProgressFunc progress, void* progress_data) {
  const std::string memory_file =
      std::string(MEMORY_FOLDER) + "/" + fs::path(target).filename().string();
  // Clears the folder on return and on a throw alike. Files left there would be listed with the
  // next map's and written beside it again.
  struct Cleared {
    ~Cleared() { VSIRmdirRecursive(MEMORY_FOLDER); }
  } cleared;
  GdalArguments arguments;
  arguments.Add("-of").Add(format).Add("-co").Add("COMPRESS=DEFLATE");
  // The COG driver tiles by itself and has no such option.
  if (format == "GTiff") arguments.Add("-co").Add("TILED=YES");
  GDALTranslateOptions* options = GDALTranslateOptionsNew(arguments.argv(), nullptr);
  GDALTranslateOptionsSetProgress(options, progress, progress_data);
  int usage_error = 0;
  CPLErrorReset();
  GDALDatasetH result = GDALTranslate(memory_file.c_str(), &source, options, &usage_error);
  GDALTranslateOptionsFree(options);
  if (result == nullptr) throw GisError(target + ": cannot be written (" + Last_gdal_error() + ")");
  // Closing writes out what is still pending and can fail there. The failure is read from GDAL's
  // error state, so an older error must be cleared first.
  CPLErrorReset();
  GDALClose(result);  // completes the file
  if (CPLGetLastErrorType() >= CE_Failure)
    throw GisError(target + ": cannot be written (" + Last_gdal_error() + ")");
  // A failed write to disk leaves here as GisError too, with the writer's own text.
  try {
    Write_from_memory(target);
  } catch (const std::runtime_error& error) {
    throw GisError(error.what());
  }
}

// A map named on the command line that the folder's last run did not
// write is an earlier run's: it is exported as asked, with a note.
void Note_maps_of_other_runs(const fs::path& run_dir, const std::vector<std::string>& named,
                             std::vector<std::string>& notes) {
  std::string no_log;
  const std::optional<RunRecord> record = Read_run_record(run_dir.string(), no_log);
  // Without a record of the last run there is nothing to compare with, so no note is made.
  if (!record) return;
  for (const std::string& map : named)
    if (std::string note = Earlier_runs_map_note(*record, fs::path(map).filename().string());
        !note.empty())
      notes.push_back(note);
}

// Before anything is written: no GeoTIFF replaces an input of the study
// area (through a link, say), and none replaces one already there unless
// asked to.
void Refuse_targets(const std::vector<fs::path>& targets, const fs::path& run_dir, bool overwrite) {
  for (const fs::path& target : targets) {
    // Tested whether or not overwrite is set: that option does not extend to the study area's
    // inputs.
    if (const std::string refusal = Study_area_input_refusal(target.string(), run_dir.string());
        !refusal.empty())
      throw GisError(refusal);
    std::error_code error;
    // symlink_status looks at the link itself, so a dangling link also counts as existing.
    if (!overwrite && fs::exists(fs::symlink_status(target, error)))
      throw GisError(target.string() + ": exists; -overwrite replaces it");
  }
}

// Dereferences without a test, so it may be given only names that Map_name accepts, as Run_maps
// has made sure before it sorts.
int Kind_order(const std::string& name) { return static_cast<int>(Map_name(name)->kind); }

}  // namespace

std::vector<std::string> Run_maps(const std::string& run_dir, const std::string& run_outputs) {
  const RunFolders folders(run_dir, run_outputs);
  std::string no_log;
  const std::optional<RunRecord> record = Read_run_record(folders.outputs.string(), no_log);
  std::vector<std::string> names;
  for (const fs::path& folder : {folders.study, folders.outputs}) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (entry.is_regular_file() && Map_name(name) && folders.Of(name) == folder &&
          (!record || record->Holds_map(name)))
        names.push_back(name);
    }
    if (folders.outputs == folders.study) break;
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return std::pair(Kind_order(a), a) < std::pair(Kind_order(b), b);
  });
  return names;
}

ExportSummary Export_run(const ExportRequest& request) {
  Start_gdal();
  if (request.format != "COG" && request.format != "GTiff")
    throw GisError("-of " + request.format + ": the formats are COG and GTiff");
  const fs::path run_dir = request.run_dir;
  const RunFolders folders(run_dir, request.run_outputs);
  const fs::path output_dir =
      request.output_dir.empty() ? folders.outputs : fs::path(request.output_dir);
  std::error_code error;
  fs::create_directories(output_dir, error);
  if (error) throw GisError(output_dir.string() + ": cannot be created (" + error.message() + ")");

  ExportSummary summary;
  const RunGrid run = Read_run_grid(run_dir);
  std::optional<Georeference> exact;
  if (fs::exists(run_dir / "cov_all.0")) {
    std::string text;
    if (Read_whole_file((run_dir / "cov_all.0").string(), text))
      exact = From_header(Parse_grid_header(text));
  }
  const std::vector<std::string> maps =
      request.maps.empty() ? Run_maps(run_dir, request.run_outputs) : request.maps;
  Note_maps_of_other_runs(folders.outputs, request.maps, summary.notes);
  if (maps.empty())
    throw GisError(folders.outputs.string() + ": holds no map of a run (cov_all.N, ...)");
  std::vector<fs::path> targets;
  for (const std::string& map : maps)
    targets.push_back(output_dir / (fs::path(map).filename().string() + ".tif"));
  Refuse_targets(targets, run_dir, request.overwrite);
  std::optional<Legend> legend;
  bool legend_read = false;
  bool crs_missing = false;

  const bool quiet = request.quiet;
  if (!quiet) GDALTermProgress(0, nullptr, nullptr);
  for (std::size_t i = 0; i < maps.size(); ++i) {
    const std::optional<MapName> map = Map_name(fs::path(maps[i]).filename().string());
    if (!map)
      throw GisError(maps[i] + ": not a map of a run (cov_all.N, age.N, prob1_C.N, infl_C.N)");
    if (map->kind == MapKind::cover && !legend_read) {
      legend = Read_legend(run_dir, summary.notes);
      legend_read = true;
    }
    const std::string name = fs::path(maps[i]).filename().string();
    GDALDatasetUniquePtr raster =
        Memory_map(folders.Of(name) / name, *map, run, run_dir, exact, legend);
    crs_missing = crs_missing || raster->GetSpatialRef() == nullptr;
    const std::string target = targets[i].string();
    void* scaled =
        quiet ? nullptr
              : GDALCreateScaledProgress(double(i) / maps.size(), double(i + 1) / maps.size(),
                                         GDALTermProgress, nullptr);
    try {
      Write_geotiff(*raster, target, request.format, quiet ? GDALDummyProgress : GDALScaledProgress,
                    scaled);
    } catch (...) {
      if (scaled != nullptr) GDALDestroyScaledProgress(scaled);
      throw;
    }
    if (scaled != nullptr) GDALDestroyScaledProgress(scaled);
    summary.written.push_back(target);
  }
  if (!quiet) GDALTermProgress(1, nullptr, nullptr);
  if (crs_missing)
    summary.notes.push_back(
        "no .prj sidecar (cov_all.prj): the GeoTIFFs have no coordinate system");
  return summary;
}

}  // namespace tervano::gis
