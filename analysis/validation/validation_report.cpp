// The text, CSV and JSON forms of a validation.
#include <cmath>
#include <cstdio>

#include "json.h"
#include "state/formatted.h"
#include "validate.h"

namespace tervano::analysis {

namespace {

// One row of the overall measures, built once by Overall and read by all three output forms: the
// text table prints label, the CSV and JSON forms use key. Both pointers are not owned, so they
// must point to string literals or other text that outlives the row. Two leading blanks in a label
// indent a part under the measure before it.
struct Measure {
  const char* key;
  const char* label;
  double value;
  bool count = false;  // a number of cells
};

// The overall measures, in the order of the text table.
std::vector<Measure> Overall(const Validation& v) {
  const Agreement& a = v.agreement;
  std::vector<Measure> m = {
      {"cells", "cells compared", static_cast<double>(v.cells), true},
      {"agreement", "agreement", a.agreement},
      {"disagreement", "disagreement", a.disagreement},
      {"quantity_disagreement", "quantity disagreement", a.quantity},
      {"allocation_disagreement", "allocation disagreement", a.allocation},
      {"exchange", "  exchange", a.exchange},
      {"shift", "  shift", a.shift},
      {"kappa", "Cohen's Kappa", a.kappa},
  };
  // Without change data these rows are left out rather than written as NA, so the number and
  // position of the rows vary from one validation to another. Readers of the CSV and JSON forms
  // must look measures up by key.
  if (v.with_change) {
    const ChangeCounts& c = v.change;
    const KappaSimulation& k = v.kappa_simulation;
    // The counts are cast because a braced initializer accepts no narrowing conversion from an
    // integer to double. A double holds integers exactly up to 2^53, so the count still prints
    // without loss.
    const std::vector<Measure> change = {
        {"misses", "misses (cells)", static_cast<double>(c.misses), true},
        {"hits", "hits (cells)", static_cast<double>(c.hits), true},
        {"wrong_hits", "wrong hits (cells)", static_cast<double>(c.wrong_hits), true},
        {"false_alarms", "false alarms (cells)", static_cast<double>(c.false_alarms), true},
        {"null_successes", "null successes (cells)", static_cast<double>(c.null_successes), true},
        {"figure_of_merit", "figure of merit", c.figure_of_merit()},
        {"producers_accuracy", "producer's accuracy", c.producers_accuracy()},
        {"users_accuracy", "user's accuracy", c.users_accuracy()},
        {"observed_agreement", "P(o)", k.observed_agreement},
        {"expected_transition_agreement", "P(E) of the transitions", k.expected_transition},
        {"max_transition_agreement", "P(max) of the transitions", k.max_transition},
        {"kappa_simulation", "Kappa Simulation", k.kappa_simulation},
        {"k_transition", "KTransition", k.k_transition},
        {"k_transloc", "KTransloc", k.k_transloc},
    };
    m.insert(m.end(), change.begin(), change.end());
  }
  // The window measures follow the optional change rows and are present in every validation. k is
  // a parameter and not a cell count, so it keeps its decimals.
  m.push_back({"weighted_window_fit", "F_t, moving windows", v.weighted_fit});
  m.push_back({"window_k", "  k of F_t", v.k});
  if (v.with_probability) {
    m.push_back({"roc_auc", "ROC AUC of the probability map", v.curve.auc});
    m.push_back({"roc_presence", "  cells of observed change",
                 static_cast<double>(v.curve.presence), true});
    m.push_back({"roc_absence", "  cells without", static_cast<double>(v.curve.absence), true});
  }
  return m;
}

// The per-type counterpart of Measure. The heading must fit the 10 characters of its column in the
// text table; "allocation" fills them exactly, which is why others are shortened, such as "f.
// alarms".
struct TypeMeasure {
  const char* key;
  const char* heading;
  double value;
  bool count = false;  // a number of cells
};

// Builds the row of one type. j is a position in v.categories, not a type number, and the same
// position selects from per_category and change_per_category, so these must run parallel. Which
// measures come back, and in what order, depends on with_change alone and never on j; the text
// table relies on this for its headings.
std::vector<TypeMeasure> Per_type(const Validation& v, std::size_t j) {
  const CategoryAgreement& c = v.agreement.per_category[j];
  std::vector<TypeMeasure> m = {
      {"observed_share", "observed", c.observed},
      {"simulated_share", "simulated", c.simulated},
      {"agreement", "agree", c.agreement},
      {"quantity_disagreement", "quantity", c.quantity},
      {"allocation_disagreement", "allocation", c.allocation},
      {"exchange", "exchange", c.exchange},
      {"shift", "shift", c.shift},
      {"producers_accuracy", "producer's", c.producers_accuracy},
      {"users_accuracy", "user's", c.users_accuracy},
  };
  // The prefix gain_ marks in the CSV and JSON keys that these counts concern only the gains of
  // this type, unlike the overall misses and hits.
  if (v.with_change) {
    const ChangeCounts& g = v.change_per_category[j];
    const std::vector<TypeMeasure> change = {
        {"gain_misses", "misses", static_cast<double>(g.misses), true},
        {"gain_hits", "hits", static_cast<double>(g.hits), true},
        {"gain_wrong_hits", "wrong hits", static_cast<double>(g.wrong_hits), true},
        {"gain_false_alarms", "f. alarms", static_cast<double>(g.false_alarms), true},
        {"gain_figure_of_merit", "FoM", g.figure_of_merit()},
    };
    m.insert(m.end(), change.begin(), change.end());
  }
  return m;
}

// Gives an empty string for a type that has no name, so that a partly named set of types still
// prints.
std::string Name_of(const Validation& v, int type) {
  const auto name = v.names.find(type);
  return name == v.names.end() ? "" : name->second;
}

// Turns NaN and infinities into NA before a number format is chosen. Otherwise a count of 1234
// gives "1234" and a share of 0.25 gives "0.2500".
std::string Value_text(double value, bool count) {
  if (!std::isfinite(value)) return "NA";
  return count ? Formatted("%.0f", value) : Formatted("%.4f", value);
}

// Writes the table with a total at the end of each row and column and the grand total in the lower
// right corner. The first index of table.at is the simulated type, the second the observed one;
// swapping them would contradict the title line. A number longer than 10 digits widens its column
// and is not cut.
std::string Cross_tabulation_text(const Validation& v) {
  const int n = static_cast<int>(v.categories.size());
  std::string text = "Cross-tabulation in cells (rows: simulated, columns: observed)\n";
  // An empty string padded to 10 leaves the corner above the row labels blank, so the type numbers
  // line up with their columns.
  text += Formatted("%10s", "");
  for (int j = 0; j < n; ++j) text += Formatted(" %10d", v.categories[j]);
  text += Formatted(" %10s\n", "total");
  for (int i = 0; i < n; ++i) {
    text += Formatted("%10d", v.categories[i]);
    for (int j = 0; j < n; ++j)
      text += Formatted(" %10lld", static_cast<long long>(v.table.at(i, j)));
    text += Formatted(" %10lld\n", static_cast<long long>(v.table.simulated_total(i)));
  }
  text += Formatted("%10s", "total");
  for (int j = 0; j < n; ++j)
    text += Formatted(" %10lld", static_cast<long long>(v.table.observed_total(j)));
  return text + Formatted(" %10lld\n\n", static_cast<long long>(v.table.total));
}

// Returns JSON text for direct use as a member value: the year 2005 gives 2005, an absent value
// the bare word null.
std::string Json_optional(const std::optional<int>& value) {
  return value ? std::to_string(*value) : "null";
}

// Here null has no quotation marks, so a reader can tell a missing text from a text that reads
// "null".
std::string Json_text_or_null(const std::string& text) {
  return text.empty() ? "null" : Json_string(text);
}

// {"simulated": {"file": ..., "path": ..., "year": ..., ...}, ...}
std::string Maps_json(const Validation& v) {
  // A vector of pairs keeps the maps in the order of v.maps. Each role becomes a member name, so
  // the roles have to differ.
  std::vector<std::pair<std::string, std::string>> maps;
  for (const MapOrigin& m : v.maps)
    maps.push_back({m.role, Json_object({{"file", Json_string(m.file)},
                                         {"path", Json_string(m.path)},
                                         {"year", Json_optional(m.year)},
                                         {"year_index", Json_optional(m.year_index)},
                                         {"run", Json_text_or_null(m.run)},
                                         {"note", Json_text_or_null(m.note)}})});
  return Json_object(maps);
}

}  // namespace

std::string Validation_text(const Validation& v) {
  std::string text = Cross_tabulation_text(v);
  text += "Measures (shares of the cells compared unless in cells)\n";
  for (const Measure& m : Overall(v))
    text += Formatted("  %-34s %12s\n", m.label, Value_text(m.value, m.count).c_str());
  // The factor two arises because a cell in disagreement counts for two types: one simulated as
  // type 1 but observed as type 2 enters the figures of both.
  text += "\nPer type (shares; quantity to shift sum to twice the overall figures";
  text += v.with_change ? "; misses to FoM: the gains of the type)\n" : ")\n";
  text += Formatted("%6s", "type");
  if (!v.names.empty()) text += Formatted(" %-16s", "name");
  // The headings are taken from the first type, since all types have the same columns. This reads
  // position 0, so at least one category is required.
  for (const TypeMeasure& m : Per_type(v, 0)) text += Formatted(" %10s", m.heading);
  text += "\n";
  for (std::size_t j = 0; j < v.categories.size(); ++j) {
    text += Formatted("%6d", v.categories[j]);
    // The precision .16 cuts a longer name to the column width, which keeps the measures after it
    // aligned. The column exists only if the heading line has it too, hence the same test on
    // v.names.
    if (!v.names.empty()) text += Formatted(" %-16.16s", Name_of(v, v.categories[j]).c_str());
    for (const TypeMeasure& m : Per_type(v, j))
      text += Formatted(" %10s", Value_text(m.value, m.count).c_str());
    text += "\n";
  }
  text += "\nMoving windows (Costanza 1989)\n";
  text += Formatted("%8s %12s %10s\n", "width", "windows", "F_w");
  for (const WindowFit& w : v.windows)
    text += Formatted("%8d %12lld %10.4f\n", w.width, static_cast<long long>(w.windows), w.fit);
  text += Formatted("F_t with k = %g: %.4f\n", v.k, v.weighted_fit);
  text += "\nAggregation into blocks\n";
  text += Formatted("%8s %10s %10s %10s\n", "block", "agreement", "quantity", "allocation");
  for (const BlockAgreement& b : v.blocks)
    text += Formatted("%8d %10.4f %10.4f %10.4f\n", b.block, b.agreement, b.quantity, b.allocation);
  return text;
}

// Writes one value per line, so that groups with different measures share four columns. The key
// column is empty for overall measures and otherwise holds the type, the type pair, the window
// width or the block size.
std::string Validation_csv(const Validation& v) {
  std::string text = "group,key,measure,value\n";
  // The explicit std::string is needed because two character pointers cannot be joined with +.
  for (const Measure& m : Overall(v))
    text += std::string("overall,,") + m.key + "," + Csv_number(m.value) + "\n";
  for (std::size_t j = 0; j < v.categories.size(); ++j)
    for (const TypeMeasure& m : Per_type(v, j))
      text += "per_type," + std::to_string(v.categories[j]) + "," + m.key + "," +
              Csv_number(m.value) + "\n";
  // The key joins simulated and observed type in that order: 12 cells simulated as type 1 and
  // observed as type 3 give "cross_tabulation,1:3,cells,12".
  for (std::size_t i = 0; i < v.categories.size(); ++i)
    for (std::size_t j = 0; j < v.categories.size(); ++j)
      text += "cross_tabulation," + std::to_string(v.categories[i]) + ":" +
              std::to_string(v.categories[j]) + ",cells," +
              std::to_string(v.table.at(static_cast<int>(i), static_cast<int>(j))) + "\n";
  for (const WindowFit& w : v.windows)
    text += "window," + std::to_string(w.width) + ",fit," + Csv_number(w.fit) + "\n";
  // Blocks get two lines each here; their quantity disagreement appears in the text and JSON
  // forms.
  for (const BlockAgreement& b : v.blocks) {
    text += "block," + std::to_string(b.block) + ",agreement," + Csv_number(b.agreement) + "\n";
    text += "block," + std::to_string(b.block) + ",allocation_disagreement," +
            Csv_number(b.allocation) + "\n";
  }
  return text;
}

std::string Validation_json(const Validation& v) {
  std::vector<std::pair<std::string, std::string>> measures;
  for (const Measure& m : Overall(v)) measures.push_back({m.key, Json_number(m.value)});
  std::vector<std::string> per_type;
  for (std::size_t j = 0; j < v.categories.size(); ++j) {
    // The name is null when the validation has no names at all, but an empty string when only this
    // type lacks one. The measures are appended to the same object, so no measure key may be
    // "type" or "name".
    std::vector<std::pair<std::string, std::string>> members = {
        {"type", std::to_string(v.categories[j])},
        {"name", v.names.empty() ? "null" : Json_string(Name_of(v, v.categories[j]))}};
    for (const TypeMeasure& m : Per_type(v, j)) members.push_back({m.key, Json_number(m.value)});
    per_type.push_back(Json_object(members));
  }
  std::vector<std::string> types, rows, windows, blocks;
  // Row i and column j both follow the order of types, so the entry at [i][j] counts the cells
  // simulated as types[i] and observed as types[j].
  for (std::size_t i = 0; i < v.categories.size(); ++i) {
    types.push_back(std::to_string(v.categories[i]));
    std::vector<std::string> row;
    for (std::size_t j = 0; j < v.categories.size(); ++j)
      row.push_back(std::to_string(v.table.at(static_cast<int>(i), static_cast<int>(j))));
    rows.push_back(Json_array(row));
  }
  for (const WindowFit& w : v.windows)
    windows.push_back(Json_object({{"width", std::to_string(w.width)},
                                   {"windows", std::to_string(w.windows)},
                                   {"fit", Json_number(w.fit)}}));
  for (const BlockAgreement& b : v.blocks)
    blocks.push_back(Json_object({{"block", std::to_string(b.block)},
                                  {"agreement", Json_number(b.agreement)},
                                  {"quantity_disagreement", Json_number(b.quantity)},
                                  {"allocation_disagreement", Json_number(b.allocation)}}));
  return "{\"measures\": " + Json_object(measures) +
         ",\n\"per_type\": " + Json_array(per_type, true) + ",\n\"cross_tabulation\": " +
         Json_object({{"types", Json_array(types)}, {"simulated_by_observed", Json_array(rows)}}) +
         ",\n\"windows\": " + Json_array(windows, true) +
         ",\n\"blocks\": " + Json_array(blocks, true) + ",\n\"maps\": " + Maps_json(v) + "}\n";
}

// Writes the points of the probability map's curve. Without a probability map the result is the
// header alone, which is still a valid CSV file.
std::string Validation_toc_csv(const Validation& v) {
  std::string text =
      "threshold,diagnosed_presence,hits,false_alarms,presence,cells,hit_rate,false_alarm_rate\n";
  if (!v.with_probability) return text;
  const auto& c = v.curve;
  // An infinite threshold is written as "inf" and bypasses Csv_number. With 30 hits, 20 false
  // alarms, a presence of 40 and an absence of 160, a line has a diagnosed presence of 50, 200
  // cells, a hit rate of 0.75 and a false alarm rate of 0.125. The casts keep the divisions from
  // being done in integers.
  for (const OperatingPoint& p : Thin_points(c.points, 1000))
    text += (std::isinf(p.threshold) ? std::string("inf") : Csv_number(p.threshold)) + "," +
            std::to_string(p.hits + p.false_alarms) + "," + std::to_string(p.hits) + "," +
            std::to_string(p.false_alarms) + "," + std::to_string(c.presence) + "," +
            std::to_string(c.presence + c.absence) + "," +
            Csv_number(static_cast<double>(p.hits) / c.presence) + "," +
            Csv_number(static_cast<double>(p.false_alarms) / c.absence) + "\n";
  return text;
}

}  // namespace tervano::analysis
