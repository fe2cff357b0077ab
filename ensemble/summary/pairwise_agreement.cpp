/*
 * Compares the members' last maps two by two and sets out the figures as CSV text. The initial map
 * is read once, the map of member a once for its whole run of pairs, and the map of member b anew
 * for each pair, which accepts repeated reading to hold few maps at a time. Each pair's maps are
 * indexed together with the initial map before they are tabulated.
 */
#include "ensemble/summary/pairwise_agreement.h"

#include <cmath>

#include "agreement.h"
#include "category_maps.h"
#include "change.h"
#include "state/formatted.h"

namespace tervano::ensemble {

namespace {

using analysis::CodeMap;

CodeMap Code_map(const std::filesystem::path& file, const StudyFrame& frame) {
  CodeMap map;
  map.rows = frame.main.nrows;
  map.cols = frame.main.ncols;
  const std::vector<int> values = Read_run_map(file, frame);
  map.cells.assign(values.begin(), values.end());
  return map;
}

std::string Figure(double value) { return std::isnan(value) ? "" : Formatted("%.6f", value); }

std::string Pair_line(const CodeMap& initial, const MemberFolder& a, const CodeMap& map_a,
                      const MemberFolder& b, const CodeMap& map_b) {
  // The order here fixes the positions used below: 0 is the initial map, 1 is member a and 2 is
  // member b.
  const analysis::IndexedMaps indexed =
      analysis::Index_maps({&initial, &map_a, &map_b}, {"cov_all.0", "member a", "member b"});
  const int size = static_cast<int>(indexed.categories.size());
  const analysis::Agreement agreement = analysis::Compare_categories(
      analysis::Cross_tabulate(indexed.maps[1], indexed.maps[2], size));
  // Member b stands for the observed change and a for the simulated one;
  // the figure of merit is the same the other way round.
  const analysis::ChangeCounts change = analysis::Count_change(
      analysis::Tabulate_change(indexed.maps[0], indexed.maps[2], indexed.maps[1], size));
  // Without a cell with data there is nothing to compare, so agreement and Kappa become NaN, which
  // Figure turns into empty fields.
  const bool any = indexed.cells_with_data > 0;
  return Formatted("%d,%d,", a.index, b.index) + Figure(any ? agreement.agreement : NAN) + "," +
         Figure(any ? agreement.kappa : NAN) + "," + Figure(change.figure_of_merit()) + "\n";
}

}  // namespace

std::string Agreement_csv(const StudyFrame& frame, const std::filesystem::path& study_folder,
                          const std::vector<MemberFolder>& members) {
  std::string csv = "member_a,member_b,agreement,kappa,figure_of_merit\n";
  if (members.size() < 2) return csv;
  const CodeMap initial = Code_map(study_folder / "cov_all.0", frame);
  const std::string last = "cov_all." + std::to_string(frame.Last_year());
  for (std::size_t i = 0; i + 1 < members.size(); ++i) {
    const CodeMap map_a = Code_map(members[i].folder / last, frame);
    for (std::size_t j = i + 1; j < members.size(); ++j)
      csv += Pair_line(initial, members[i], map_a, members[j],
                       Code_map(members[j].folder / last, frame));
  }
  return csv;
}

}  // namespace tervano::ensemble
