// A run directory as the views see it: its log, its classes and the maps
// it holds (land cover and age of every year, probability and influence
// maps of every type), loaded and drawn on request.
#pragma once

#include <QString>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "classes.h"
#include "crs_name.h"
#include "host/run_events.h"
#include "main_parameters.h"
#include "map_grid.h"
#include "map_render.h"
#include "run/run_record.h"
#include "run_log.h"

namespace tervano {

enum class Map_kind { land_cover, change, age, probability, influence };

// The name of a kind for menus and titles ("Land cover").
QString Kind_name(Map_kind kind);

// The unit of areas counted in cells of `cell_area`: the model writes 100
// times the root of the cell area as the cell side (metres) into the maps'
// headers, which makes the cell area, and so the demand, hectares; "cell
// areas" without a cell area.
QString Area_unit_of(double cell_area);

// A map file of a run or an ensemble: shape and frame from its header (a
// centre made a corner, its no-data value made NO_DATA), or, without a
// header, from the run's log; nothing when it cannot be read (why in error).
std::optional<Map_grid> Read_map_file(const QString& path, const std::optional<Run_log>& log,
                                      QString& error);

class Run_results {
 public:
  // The study area's folder (main.1, classes.csv, the initial maps), and
  // the folder of the run's outputs (log.fil and the maps it wrote; "": the
  // study area's folder; a relative path is taken from the study area's
  // folder).
  explicit Run_results(const QString& path = ".", const QString& outputs = {});

  // Reads the directory again: its map files, its log and its classes.
  void Rescan();
  // A run under way in the directory: its parameters stand for the log
  // until the run has ended and the directory is read again.
  void Start_run(const RunStart& start);
  // Lists the map files again and forgets the loaded maps (a run under way
  // writes them), without reading the log anew.
  void Rescan_maps();

  const QString& Path() const { return path_; }
  const QString& Outputs() const { return outputs_; }
  // Where a map of the run is: an initial map in the study area's folder,
  // every other in that of the run's outputs.
  QString File_path(const QString& name) const;
  const std::optional<Run_log>& Log() const { return log_; }
  // How the run of the log ended and which of the folder's maps are its
  // own (maps of later years may be left from an earlier run).
  const std::optional<RunRecord>& Record() const { return record_; }
  // True when the map file is the logged run's, or when there is no log.
  bool Is_runs_map(const QString& name) const;
  // How the logged run ended and which years it finished, for a run that
  // did not complete ("the run stopped in year 3 of 15; it finished the
  // years 2001 to 2002"); "" for a completed run or without a log.
  QString Outcome_text() const;
  // The classes of the run's types: from classes.csv where it names them.
  const std::vector<Cover_class>& Classes() const { return classes_; }
  // Why classes.csv was not used, "" when it was or is absent.
  const QString& Classes_problem() const { return classes_problem_; }
  bool Has_maps() const { return !files_.empty(); }

  // The years (indices) of the logged run's maps of this kind (and type)
  // that exist; for land cover including 0, the initial map. A map left
  // by an earlier run is none of them.
  std::vector<int> Years(Map_kind kind, int type = 0) const;
  // The types that have probability or influence maps of the run.
  std::vector<int> Types(Map_kind kind) const;
  QString File_name(Map_kind kind, int year, int type = 0) const;

  // The calendar year of a year index ("year 3" without a log).
  QString Year_label(int year) const;
  // The area of one cell and the unit of the demand and of the charts,
  // from "main.1" (from the log where main.1 cannot be read); 0 and
  // "cell areas" without either.
  double Cell_area() const;
  QString Area_unit() const;
  // The unit of the deviations: "%" or the area unit, by the iteration
  // mode of main.1 (of the log where main.1 cannot be read).
  QString Deviation_unit() const;
  // The area of each class in the initial map "cov_all.0" (its cells times
  // the cell area, by class position); empty when it cannot be read.
  std::vector<double> Initial_areas(const std::vector<Cover_class>& classes,
                                    double cell_area) const;
  // The coordinate system of the maps, from the ".prj" beside them.
  const Crs_description& Crs() const { return crs_; }

  // A map of the directory; nothing when it cannot be read (why in error).
  std::optional<Map_grid> Load(const QString& name, QString& error) const;
  // The picture of a map; an empty image (and why in error) when a file
  // cannot be read. `from` is the first year of a change map.
  Rendered_map Render(Map_kind kind, int year, int type, int from, QString& error) const;

  // A run has begun in the folder and rewrites its log: until it ends and
  // the folder is read again, its maps are the initial ones and those its
  // events name (Add_run_maps), never a map that an earlier run left; its
  // years are counted from its first calendar year.
  void Begin_run(int first_year);
  // Maps the run under way has written (their file names).
  void Add_run_maps(const std::vector<std::string>& names);

  // Forgets the loaded grids (their files may have been rewritten).
  void Forget_loaded() { loaded_.clear(); }

 private:
  struct Key {
    Map_kind kind;
    int type;
    bool operator<(const Key& other) const {
      return kind != other.kind ? kind < other.kind : type < other.type;
    }
  };
  void Read_class_file();
  // Lists a file among the maps when its name is one of a map.
  void Add_map_file(const QString& name);
  Rendered_map Render_map(Map_kind kind, int year, int type, int from, QString& error) const;
  QString path_;
  QString outputs_;
  std::optional<Run_log> log_;
  std::optional<RunRecord> record_;
  std::optional<int> running_first_year_;  // of the run under way
  std::optional<MainParameters> main_;     // none when main.1 does not read whole
  Crs_description crs_;
  std::vector<Cover_class> classes_;
  QString classes_problem_;
  std::map<Key, std::vector<int>> files_;  // years by kind and type
  mutable std::map<QString, Map_grid> loaded_;
};

}  // namespace tervano
