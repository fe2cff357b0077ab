/*
 * Turns a study area's folder and a run's output folder into lists of maps, classes, units and
 * drawn pictures. Rescan reads the log and the parameters before the classes, which depend on
 * both. Map names are parsed into files_, and File_name builds the same names back, so the two
 * must agree. Render gets its grids through Load, which keeps them in loaded_ until a rescan, a
 * new run or a rewritten file drops them. For a run under way, Start_run and Begin_run replace
 * what the old log and record told, and Add_run_maps lists the files as they appear.
 */
#include "run_results.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <set>

#include "input/classes.h"
#include "input/text_grid.h"
#include "main_parameters.h"

namespace tervano {

namespace {

// The log of a run under way as far as its start tells it: the main
// parameters it read, no year yet.
Run_log Log_of_start(const RunStart& start) {
  const MainParameters& m = start.main;
  Run_log log;
  log.demand_file = start.demand_file;
  log.region_file = start.region_file;
  log.n_cover = m.n_cover;
  log.n_regions = m.n_regions;
  log.nrows = m.nrows;
  log.ncols = m.ncols;
  log.start_year = m.start_year;
  log.end_year = m.end_year;
  log.output_switch = m.output_switch;
  log.region_switch = m.region_switch;
  // Mode 0 measures deviations in percent, any other mode in areas; Deviation_unit makes the same
  // choice.
  log.percentage_deviations = m.iteration_mode == 0;
  log.average_allowed = m.max_avg_diff;
  log.largest_allowed = m.max_ind_diff;
  log.cellsize = m.cellsize;
  log.xll = m.xll;
  log.yll = m.yll;
  log.gridsize = m.gridsize;
  log.cover_codes = m.Cover_types();
  return log;
}

}  // namespace

QString Kind_name(Map_kind kind) {
  switch (kind) {
    case Map_kind::land_cover:
      return "Land cover";
    case Map_kind::change:
      return "Change";
    case Map_kind::age:
      return "Age";
    case Map_kind::probability:
      return "Probability";
    case Map_kind::influence:
      return "Neighbourhood influence";
  }
  return {};
}

QString Area_unit_of(double cell_area) { return cell_area > 0 ? "ha" : "cell areas"; }

// QDir::filePath joins a relative `outputs` to `path` and returns an absolute one unchanged:
// "study" with "out" gives "study/out".
Run_results::Run_results(const QString& path, const QString& outputs)
    : path_(path), outputs_(outputs.isEmpty() ? path : QDir(path).filePath(outputs)) {
  Rescan();
}

// Only these two names belong to the study area; a probability or influence map of year 0 is still
// looked for among the outputs.
QString Run_results::File_path(const QString& name) const {
  const bool initial = name == "cov_all.0" || name == "age.0";
  return QDir(initial ? path_ : outputs_).filePath(name);
}

void Run_results::Rescan() {
  // Year_label prefers this year to the log's, so it has to go before the finished run's log can
  // date the maps.
  running_first_year_.reset();
  std::string error;
  log_ = Read_run_log(QFile::encodeName(QDir(outputs_).filePath("log.fil")).toStdString(), error);
  record_ = Read_run_record(QFile::encodeName(outputs_).toStdString(), error);
  main_ = Read_main_parameters(path_);
  crs_ = Read_crs_beside(QDir(path_).filePath("cov_all"));
  Rescan_maps();
  Read_class_file();
}

void Run_results::Start_run(const RunStart& start) {
  main_ = start.main;
  log_ = Log_of_start(start);
  // The classes held so far serve as the list of names and colours, so classes.csv is not read
  // again here.
  classes_ = Classes_for(start.main.Cover_types(), classes_);
}

// With separate folders, a "cov_all.0" or "age.0" among the outputs is passed over in the first
// loop, since File_path points to the study area's copy; the second loop then lists that one.
void Run_results::Rescan_maps() {
  files_.clear();
  loaded_.clear();
  // The run's maps in the folder of its outputs, the initial maps in the
  // study area's.
  for (const QString& name : QDir(outputs_).entryList(QDir::Files))
    if (File_path(name) == QDir(outputs_).filePath(name)) Add_map_file(name);
  if (QDir(path_) != QDir(outputs_))
    for (const QString& name : QDir(path_).entryList({"cov_all.0", "age.0"}, QDir::Files))
      Add_map_file(name);
}

// The patterns are anchored at both ends, so "cov_all.3.bak" is no map. "prob1_2.5" is listed as a
// probability map of type 2, year 5.
void Run_results::Add_map_file(const QString& name) {
  static const QRegularExpression COVER("^cov_all\\.(\\d+)$"), AGE("^age\\.(\\d+)$"),
      PROBABILITY("^prob1_(\\d+)\\.(\\d+)$"), INFLUENCE("^infl_(\\d+)\\.(\\d+)$");
  std::vector<int>* years = nullptr;
  int year = 0;
  if (const auto m = COVER.match(name); m.hasMatch()) {
    years = &files_[{Map_kind::land_cover, 0}];
    year = m.captured(1).toInt();
  } else if (const auto m = AGE.match(name); m.hasMatch()) {
    years = &files_[{Map_kind::age, 0}];
    year = m.captured(1).toInt();
  } else if (const auto m = PROBABILITY.match(name); m.hasMatch()) {
    years = &files_[{Map_kind::probability, m.captured(1).toInt()}];
    year = m.captured(2).toInt();
  } else if (const auto m = INFLUENCE.match(name); m.hasMatch()) {
    years = &files_[{Map_kind::influence, m.captured(1).toInt()}];
    year = m.captured(2).toInt();
  }
  if (years == nullptr) return;
  // Keeps the years ascending and without duplicates: 2 goes before the 3 in {0, 1, 3}, while a
  // second 3 finds itself and is not inserted. A map that is rewritten or listed twice therefore
  // stays one entry.
  const auto at = std::lower_bound(years->begin(), years->end(), year);
  if (at == years->end() || *at != year) years->insert(at, year);
}

void Run_results::Begin_run(int first_year) {
  // Without a record Is_runs_map accepts every listed map, which is right for this run only
  // because the loop below removes the later years of earlier ones.
  record_.reset();
  running_first_year_ = first_year;
  loaded_.clear();
  // The initial maps are the study area's; every later one is a run's.
  for (auto at = files_.begin(); at != files_.end();) {
    std::vector<int>& years = at->second;
    std::erase_if(years, [](int year) { return year != 0; });
    // An entry without years is removed, as Has_maps takes any entry for a map. The iterator comes
    // from erase, since the erased one is no longer valid.
    at = years.empty() ? files_.erase(at) : std::next(at);
  }
}

void Run_results::Add_run_maps(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    const QString file = QFileInfo(QFile::decodeName(name.c_str())).fileName();
    Add_map_file(file);
    // A grid loaded under this name may predate the rewritten file, so the next Load has to read
    // it anew.
    loaded_.erase(file);
  }
}

void Run_results::Read_class_file() {
  classes_problem_.clear();
  std::vector<Cover_class> listed;
  const QString file = QDir(path_).filePath("classes.csv");
  if (QFile::exists(file)) {
    std::vector<CoverClass> read;
    if (const auto problem = ::tervano::Read_classes(QFile::encodeName(file).toStdString(), read)) {
      // A file with a problem leaves `listed` empty, so none of its classes are used, and the
      // reason is kept for Classes_problem.
      classes_problem_ = QString::fromStdString(Describe(*problem));
    } else {
      for (const CoverClass& c : read)
        listed.push_back({c.type, QString::fromStdString(c.name),
                          QColor(c.colour.red, c.colour.green, c.colour.blue)});
    }
  }
  // The types come from the first source that has any: the log, then classes.csv, then the main
  // parameters. With types 0 and 1 in the log, a type 2 found only in classes.csv is not asked
  // for.
  std::vector<int> types;
  if (log_ && !log_->cover_codes.empty())
    types = log_->cover_codes;
  else if (!listed.empty())
    for (const Cover_class& c : listed) types.push_back(c.type);
  else  // a study area not yet run: its maps still take the palette
    types = main_ ? main_->Cover_types() : std::vector<int>{};
  classes_ = Classes_for(types, listed);
}

bool Run_results::Is_runs_map(const QString& name) const {
  return !record_ || record_->Holds_map(QFile::encodeName(name).toStdString());
}

QString Run_results::Outcome_text() const {
  // A run under way has no record either, so it gives no text until the folder is read again.
  if (!record_ || record_->outcome == RunOutcome::completed) return {};
  QString text = QString::fromStdString(Describe_outcome(*record_));
  if (!record_->Allocated()) return text;
  if (record_->years_written.empty()) return text + "; it finished no year";
  return text + QStringLiteral("; it finished the years %1 to %2")
                    .arg(Year_label(record_->years_written.front()),
                         Year_label(record_->years_written.back()));
}

// Change maps have no files of their own and are found under land cover. Land cover and age are
// listed under type 0, so whatever type the caller passes is ignored for them.
std::vector<int> Run_results::Years(Map_kind kind, int type) const {
  if (kind == Map_kind::change) kind = Map_kind::land_cover;
  if (kind == Map_kind::land_cover || kind == Map_kind::age) type = 0;
  const auto found = files_.find({kind, type});
  std::vector<int> years;
  if (found == files_.end()) return years;
  for (int year : found->second)
    if (Is_runs_map(File_name(kind, year, type))) years.push_back(year);
  return years;
}

std::vector<int> Run_results::Types(Map_kind kind) const {
  std::vector<int> types;
  // files_ is ordered by kind and then type, so the types come out ascending. A type whose maps
  // are all from an earlier run is left out.
  for (const auto& [key, years] : files_)
    if (key.kind == kind && !Years(kind, key.type).empty()) types.push_back(key.type);
  return types;
}

QString Run_results::File_name(Map_kind kind, int year, int type) const {
  switch (kind) {
    case Map_kind::land_cover:
    case Map_kind::change:
      return QStringLiteral("cov_all.%1").arg(year);
    case Map_kind::age:
      return QStringLiteral("age.%1").arg(year);
    case Map_kind::probability:
      return QStringLiteral("prob1_%1.%2").arg(type).arg(year);
    case Map_kind::influence:
      return QStringLiteral("infl_%1.%2").arg(type).arg(year);
  }
  return {};
}

// Index 0 is the initial map: with a start year of 2000, index 3 reads "2003". A start year of 0
// in the log counts as unknown and gives "year 3".
QString Run_results::Year_label(int year) const {
  if (running_first_year_) return QString::number(*running_first_year_ + year);
  if (log_ && log_->start_year != 0) return QString::number(log_->Calendar_year(year));
  return QStringLiteral("year %1").arg(year);
}

double Run_results::Cell_area() const {
  if (main_ && main_->cellsize > 0) return main_->Cell_area();
  return log_ && log_->cellsize > 0 ? log_->cellsize : 0;
}

QString Run_results::Area_unit() const { return Area_unit_of(Cell_area()); }

// Counts the cells whose value equals a class's type; cells of no class are left out. 40 cells of
// area 25 give 1000, and without a cell area the factor 1 leaves the plain count of 40.
std::vector<double> Run_results::Initial_areas(const std::vector<Cover_class>& classes,
                                               double cell_area) const {
  QString error;
  const std::optional<Map_grid> grid = Load(File_name(Map_kind::land_cover, 0), error);
  if (!grid) return {};
  std::vector<long> cells(classes.size(), 0);
  for (double value : grid->values)
    for (size_t k = 0; k < classes.size(); ++k)
      if (value == classes[k].type) ++cells[k];
  std::vector<double> areas;
  for (long count : cells)
    areas.push_back(static_cast<double>(count) * (cell_area > 0 ? cell_area : 1));
  return areas;
}

QString Run_results::Deviation_unit() const {
  if (main_) return main_->iteration_mode == 0 ? QString("%") : Area_unit();
  return log_ && !log_->percentage_deviations ? Area_unit() : "%";
}

std::optional<Map_grid> Read_map_file(const QString& path, const std::optional<Run_log>& log,
                                      QString& error) {
  GridRequest request;
  request.header = HeaderRule::keywords;
  TextGrid<double> text;
  const std::string file = QFile::encodeName(path).toStdString();
  // A grid without a header takes its shape from the run's parameters.
  if (auto problem = Read_text_grid(file, request, text)) {
    // The second attempt needs a shape to go by; without rows from the log, the first problem is
    // the one reported.
    if (!log || log->nrows < 1) {
      error = QString::fromStdString(Describe(*problem));
      return std::nullopt;
    }
    request.nrows = log->nrows;
    request.ncols = log->ncols;
    if (problem = Read_text_grid(file, request, text); problem) {
      error = QString::fromStdString(Describe(*problem));
      return std::nullopt;
    }
  }
  Map_grid grid;
  grid.rows = static_cast<int>(text.nrows);
  grid.cols = static_cast<int>(text.ncols);
  grid.values = std::move(text.values);
  // The frame comes whole from one source: a header without a cell size has its corner ignored
  // too, in favour of the log's. A centre moves half a cell to become a corner: 1050 with cells of
  // 100 gives 1000.
  if (text.header.cellsize) {
    grid.cell_side = *text.header.cellsize;
    grid.xll = text.header.xll.value_or(0) - (text.header.xll_is_centre ? grid.cell_side / 2 : 0);
    grid.yll = text.header.yll.value_or(0) - (text.header.yll_is_centre ? grid.cell_side / 2 : 0);
  } else if (log) {
    grid.cell_side = log->gridsize;
    grid.xll = log->xll;
    grid.yll = log->yll;
  }
  // Later code then has a single no-data value to test for. NaN is skipped because it equals
  // nothing, itself included, so the loop would never match.
  if (text.header.nodata && !std::isnan(*text.header.nodata) && *text.header.nodata != NO_DATA)
    for (double& value : grid.values)
      if (value == *text.header.nodata) value = NO_DATA;
  return grid;
}

// Only successful reads are kept, so a map that could not be read is tried again on the next call.
std::optional<Map_grid> Run_results::Load(const QString& name, QString& error) const {
  if (const auto found = loaded_.find(name); found != loaded_.end()) return found->second;
  auto grid = Read_map_file(File_path(name), log_, error);
  if (grid) loaded_[name] = *grid;
  return grid;
}

Rendered_map Run_results::Render(Map_kind kind, int year, int type, int from,
                                 QString& error) const {
  Rendered_map map = Render_map(kind, year, type, from, error);
  // A scale bar in metres would mislead on a map in degrees.
  if (crs_.geographic) map.cell_side = 0;
  // Area and unit come from the run's parameters or log, not from the grid's header, so that they
  // agree with the charts.
  map.cell_area = Cell_area();
  map.area_unit = Area_unit();
  return map;
}

Rendered_map Run_results::Render_map(Map_kind kind, int year, int type, int from,
                                     QString& error) const {
  const QString name = File_name(kind, year, type);
  const std::optional<Map_grid> grid = Load(name, error);
  if (!grid) return {};
  switch (kind) {
    case Map_kind::land_cover:
      return Render_land_cover(*grid, classes_,
                               QStringLiteral("Land cover %1").arg(Year_label(year)));
    case Map_kind::change: {
      // `grid` holds the later year and this one the earlier: from 0 to 5 compares "cov_all.0"
      // with "cov_all.5". If either cannot be read there is no picture.
      const std::optional<Map_grid> first = Load(File_name(kind, from, type), error);
      if (!first) return {};
      return Render_change(
          *first, *grid, classes_,
          QString::fromUtf8("Change %1 \u2192 %2").arg(Year_label(from), Year_label(year)));
    }
    case Map_kind::age:
      return Render_continuous(*grid, QStringLiteral("Age %1").arg(Year_label(year)));
    case Map_kind::probability:
    case Map_kind::influence: {
      // A type without a class still gets a title, such as "type 7".
      const Cover_class* c = Find_class(classes_, type);
      const QString name_of_type = c ? c->name : QStringLiteral("type %1").arg(type);
      return Render_continuous(
          *grid,
          QStringLiteral("%1 of %2, %3").arg(Kind_name(kind), name_of_type, Year_label(year)));
    }
  }
  return {};
}

}  // namespace tervano
