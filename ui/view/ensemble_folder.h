// An ensemble folder as the views see it (recognised by its manifest.json):
// its members as the manifest records them, the summary maps it holds
// (frequency of each type, change frequency, entropy, by year), the areas'
// envelopes of areas.csv and the pairwise agreement of agreement.csv. The
// classes, units and calendar years come from a finished member's run and,
// where it is known, the study folder the ensemble ran on.
#pragma once

#include <QString>
#include <array>
#include <map>
#include <optional>
#include <vector>

#include "map_grid.h"
#include "map_render.h"
#include "run_results.h"

namespace tervano {

// True when the folder holds an ensemble's manifest.json.
bool Is_ensemble_folder(const QString& path);

enum class Summary_kind { frequency, change_frequency, entropy };

// One line of areas.csv: a year's allocated area of one type in one region
// over the members.
struct Envelope_point {
  int year = 0;  // calendar year
  int index = 0;
  int region = 0;
  int type = 0;
  int members = 0;
  std::optional<double> demand;
  std::array<double, 5> five{};  // minimum, lower quartile, median, upper quartile, maximum
};

// Parses areas.csv; lines that do not read are passed over.
std::vector<Envelope_point> Parse_envelopes(const QString& csv);

// The spread of a figure over the pairs of agreement.csv.
struct Pair_spread {
  int pairs = 0;
  double low = 0, median = 0, high = 0;
};

class Ensemble_folder {
 public:
  // `study` is the study folder the ensemble ran on ("" when unknown: the
  // types are then numbered in the palette's colours).
  explicit Ensemble_folder(const QString& path, const QString& study = {});

  const QString& Path() const { return path_; }
  bool Has_manifest() const { return members_ >= 0; }
  // The ensemble's members (its options' N), the finished and the failed
  // as the manifest records them; -1 without a readable manifest.
  int Members() const { return members_; }
  int Finished() const { return finished_; }
  int Failed() const { return failed_; }

  // The run of the first finished member: its log, classes and units.
  const Run_results& Member_run() const { return *member_run_; }
  const std::vector<Cover_class>& Classes() const { return member_run_->Classes(); }
  QString Year_label(int index) const { return member_run_->Year_label(index); }

  // The year indices that have maps of this kind (and type).
  std::vector<int> Years(Summary_kind kind, int type = 0) const;
  // The types with frequency maps.
  std::vector<int> Frequency_types() const;
  QString File_name(Summary_kind kind, int year, int type = 0) const;
  // The picture of a summary map on its ramp: shares on 0 to 1, entropy
  // from 0 to its largest value; an empty image (why in `error`) when the
  // file cannot be read.
  Rendered_map Render(Summary_kind kind, int year, int type, QString& error) const;

  const std::vector<Envelope_point>& Envelopes() const { return envelopes_; }
  // The regions of areas.csv.
  std::vector<int> Regions() const;
  // Kappa and figure of merit over the pairs of agreement.csv.
  std::optional<Pair_spread> Kappa() const { return kappa_; }
  std::optional<Pair_spread> Figure_of_merit() const { return figure_of_merit_; }

  std::optional<Map_grid> Load(const QString& name, QString& error) const;

 private:
  void Read_manifest();
  void Read_tables();
  void Scan_maps();

  QString path_;
  int members_ = -1, finished_ = 0, failed_ = 0;
  int first_finished_ = 0;
  std::optional<Run_results> member_run_;
  std::map<std::pair<Summary_kind, int>, std::vector<int>> files_;  // years by kind, type
  std::vector<Envelope_point> envelopes_;
  std::optional<Pair_spread> kappa_, figure_of_merit_;
};

}  // namespace tervano
