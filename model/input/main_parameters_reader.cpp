/*
 * Turns the text of main.1 into a MainParameters record in a single forward pass. ValueSource
 * hands out tokens with their lines, and Reader parses them step by step, because the counts and
 * switches already stored decide how many values the later steps take. Every accepted value leaves
 * its place behind, so the checks that run after the last value can point back to the one at
 * fault. Problems go to the caller's report and do not stop the code by themselves, except that a
 * missing or malformed value ends the pass. The free functions at the end wrap this for callers
 * that want only the first problem, or an exception.
 */
#include "input/main_parameters_reader.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <vector>

#include "input/tokens.h"
#include "state/formatted.h"

namespace tervano {

namespace {

constexpr std::string_view UTF8_BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// The values of a text one after the other, with their text lines.
class ValueSource {
 public:
  // Keeps a view, so the text must outlive the source. Skipping the mark leaves counted_ at 0,
  // which does no harm to the line count since its three bytes hold no newline.
  explicit ValueSource(std::string_view text) : text_(text) {
    if (text_.starts_with(UTF8_BYTE_ORDER_MARK)) pos_ = UTF8_BYTE_ORDER_MARK.size();
  }
  // The next token and its line; false at the end of the text.
  bool Next(std::string_view& token, long long& line) {
    if (!Next_token(text_, pos_, token)) return false;
    const std::size_t start = static_cast<std::size_t>(token.data() - text_.data());
    line_ += std::count(text_.begin() + counted_, text_.begin() + start, '\n');
    counted_ = start;
    line = line_;
    return true;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t counted_ = 0;  // the newlines before it are in line_
  long long line_ = 1;
};

// Reads the values in the file's order into the parameters, echoing each
// row group as the run logs it; every Read_ step returns false once a value
// was missing or malformed.
class Reader {
 public:
  Reader(std::string_view text, const Capacities& capacities, MainParameters& into,
         MainParametersReport& report)
      : values_(text), capacities_(capacities), p_(into), report_(report) {}

  bool Read() {
    // The steps run in the file's order and the chain stops at the first that fails. Reordering
    // them would assign values to the wrong fields, as a value is known only by its position.
    if (!Read_counts() || !Read_geometry() || !Read_cover_types() || !Read_iteration_settings() ||
        !Read_changing_drivers() || !Read_switches() || !Read_history() || !Read_neighbourhood() ||
        !Read_location_specific())
      return false;
    // Takes the square root of the cell's area and multiplies it by 100: a cellsize of 4 gives
    // 200. It is worked out before cellsize is checked, so a negative one gives NaN here, but
    // Check_values then refuses it and the gridsize is not echoed.
    p_.gridsize = static_cast<float>(std::sqrt(static_cast<double>(p_.cellsize)) * 100.0);
    bool valid = Check_capacities();
    // Joined with &= and not &&, so that the values are checked even after a capacity excess and a
    // listing report gets both kinds of problem.
    valid &= Check_values();
    if (valid) report_.Echo(Formatted("\n gridsize: %f \n\n", p_.gridsize));
    return valid;
  }

 private:
  // Every value passes through here. The number and the place are recorded only on success, so a
  // problem carries the number of the value that failed: after 6 good values it is 7. A single
  // field is already in the record when Value_read is called, which lets a report act on it at
  // once; a list entry is still in the caller's local variable.
  template <class Value, class Parse>
  bool Next(MainField field, int entry, Value& value, Parse parse, const char* kind) {
    MainPlace place{field, entry, number_ + 1, 0};
    std::string_view token;
    if (!values_.Next(token, place.line)) {
      report_.Problem({MainProblemKind::missing, place,
                       "value " + std::to_string(place.number) + " is missing"});
      return false;
    }
    if (!parse(token, value)) {
      // At most 40 characters of the token are quoted, so a long run without white space cannot
      // swell the message.
      report_.Problem({MainProblemKind::malformed, place,
                       "value " + std::to_string(place.number) + " \"" +
                           std::string(token.substr(0, 40)) + "\" is not " + kind});
      return false;
    }
    ++number_;
    places_.push_back(place);
    report_.Value_read(place, token);
    return true;
  }
  bool Int(MainField field, int& value, int entry = -1) {
    return Next(field, entry, value, TokenReader::Parse_int, "an integer");
  }
  bool Real(MainField field, float& value, int entry = -1) {
    return Next(field, entry, value, TokenReader::Parse_real, "a number");
  }
  void Echo(const std::string& text) { report_.Echo(text); }

  // The counts are stored unchecked, and the list loops of later steps run on them as they are. A
  // zero or negative count reads no entries and is refused only in Check_values.
  bool Read_counts() {
    if (!Int(MainField::n_cover, p_.n_cover) || !Int(MainField::n_regions, p_.n_regions) ||
        !Int(MainField::n_factors, p_.n_factors) ||
        !Int(MainField::n_total_factors, p_.n_total_factors))
      return false;
    Echo(
        Formatted(" number of cover types: %d\n number of regions: %d\n number of factors: %d\n"
                  " total number of factors: %d\n",
                  p_.n_cover, p_.n_regions, p_.n_factors, p_.n_total_factors));
    if (!Int(MainField::nrows, p_.nrows) || !Int(MainField::ncols, p_.ncols)) return false;
    Echo(Formatted(" grid specification (rows, columns): %d, %d\n", p_.nrows, p_.ncols));
    return true;
  }

  bool Read_geometry() {
    if (!Real(MainField::cellsize, p_.cellsize)) return false;
    Echo(Formatted(" cellsize: %f\n", p_.cellsize));
    if (!Real(MainField::xll, p_.xll) || !Real(MainField::yll, p_.yll)) return false;
    Echo(Formatted(" xll and yll coordinates: %f, %f\n list of cover types: ", p_.xll, p_.yll));
    return true;
  }

  // Codes and staticities past the table are read and echoed but not
  // stored, and a staticity is stored only under a code that names a table
  // entry.
  bool Read_cover_types() {
    // Runs to n_cover and not to the table size: stopping early would leave codes in the text to
    // be taken as staticities.
    for (int i = 0; i < p_.n_cover; ++i) {
      int code = 0;
      if (!Int(MainField::cover_codes, code, i)) return false;
      if (i < MAX_COVER) p_.cover_codes[i] = code;
      Echo(Formatted("%d ", code));
    }
    Echo("\n staticity of land use types: ");
    for (int i = 0; i < p_.n_cover; ++i) {
      float staticity = 0;
      if (!Real(MainField::staticity, staticity, i)) return false;
      if (i < MAX_COVER) {
        // The staticity goes under the code listed at the same position, not under the position:
        // with codes 2 0 1 the first staticity lands in entry 2. The range test is needed because
        // the codes are not checked until the whole file is read.
        const int code = p_.cover_codes[i];
        if (code >= 0 && code < MAX_COVER) p_.staticity[code] = staticity;
      }
      Echo(Formatted("%3.2f ", staticity));
    }
    return true;
  }

  bool Read_iteration_settings() {
    if (!Int(MainField::iteration_mode, p_.iteration_mode) ||
        !Real(MainField::max_avg_diff, p_.max_avg_diff) ||
        !Real(MainField::max_ind_diff, p_.max_ind_diff))
      return false;
    // Echoed before the mode is checked, so every value but 0 is logged as absolute, even one that
    // Check_values refuses later.
    Echo(Formatted("\n iteration mode: %s", p_.iteration_mode == 0 ? "percentage" : "absolute"));
    Echo(Formatted("\n maximum average difference in demand allowed: %f", p_.max_avg_diff));
    Echo(Formatted("\n maximum individual difference in demand allowed: %f", p_.max_ind_diff));
    if (!Int(MainField::start_year, p_.start_year) || !Int(MainField::end_year, p_.end_year))
      return false;
    Echo(Formatted("\n start: %d end: %d \n", p_.start_year, p_.end_year));
    return true;
  }

  bool Read_changing_drivers() {
    if (!Int(MainField::n_changing, p_.n_changing)) return false;
    Echo(" changing driver numbers: ");
    for (int i = 0; i < p_.n_changing; ++i) {
      int driver = 0;
      if (!Int(MainField::changing_drivers, driver, i)) return false;
      if (i < MAX_CHANGING) p_.changing_drivers[i] = driver;
      Echo(Formatted("%d ", driver));
    }
    return true;
  }

  bool Read_switches() {
    if (!Int(MainField::output_switch, p_.output_switch)) return false;
    Echo(Formatted("\n output switch: %d\n", p_.output_switch));
    if (!Int(MainField::region_switch, p_.region_switch)) return false;
    Echo(Formatted(" region specific regression switch: %d\n", p_.region_switch));
    return true;
  }

  bool Read_history() {
    if (!Int(MainField::history_mode, p_.history_mode)) return false;
    Echo(" random calculation of land use history: ");
    // With a mode below 1 the file holds no maximum age: the next value is already the
    // neighbourhood switch, and max_age keeps what the record held before.
    if (p_.history_mode < 1) {
      Echo("off\n");
      return true;
    }
    if (p_.history_mode == 2) Echo("randomizer ");
    if (!Int(MainField::max_age, p_.max_age)) return false;
    Echo(Formatted("on   - maximum age: %d\n", p_.max_age));
    return true;
  }

  bool Read_neighbourhood() {
    if (!Int(MainField::neigh_switch, p_.neigh_switch)) return false;
    Echo(Formatted(" neighborhood functions: %s\n", p_.neigh_switch < 1 ? "off" : "on"));
    return true;
  }

  bool Read_location_specific() {
    Echo(" location specific addition: ");
    if (!Int(MainField::locspec_switch, p_.locspec_switch)) return false;
    // The weights stand in the file only when the switch is 1 or more, one for each cover type;
    // otherwise the reading ends here.
    if (p_.locspec_switch < 1) {
      Echo("off");
      return true;
    }
    Echo("on, weights: ");
    for (int i = 0; i < p_.n_cover; ++i) {
      float weight = 0;
      if (!Real(MainField::locspec_weight, weight, i)) return false;
      if (i < MAX_COVER) p_.locspec_weight[i] = weight;
      Echo(Formatted("%3.2f ", weight));
    }
    return true;
  }

  // The place of a value read; an entry past the ones read gives the field's first.
  MainPlace Place(MainField field, int entry = -1) const {
    const auto found = std::find_if(places_.begin(), places_.end(), [&](const MainPlace& p) {
      return p.field == field && (entry < 0 || p.entry == entry);
    });
    return found == places_.end() ? MainPlace{field, entry, 0, 0} : *found;
  }

  bool Check_capacities() {
    // However many capacities are exceeded, one problem is told, with all of them in its message
    // and the place of the first.
    const std::string excess = Capacity_excess(p_, capacities_);
    if (excess.empty()) return true;
    report_.Problem({MainProblemKind::capacity, Place(First_exceeding_field()), excess});
    return false;
  }

  // The field that the words of Capacity_excess begin with.
  MainField First_exceeding_field() const {
    // The tests must keep the order in which Capacity_excess adds its words, or the place and the
    // message would speak of different values. With too many cover types and too large a grid,
    // both begin with the cover types.
    const Capacities& c = capacities_;
    if (p_.n_cover > c.cover) return MainField::n_cover;
    if (p_.n_regions > c.regions) return MainField::n_regions;
    if (p_.n_factors > c.factors) return MainField::n_factors;
    if (p_.n_total_factors > c.total_factors) return MainField::n_total_factors;
    if (c.Grid_exceeded(p_.nrows, p_.ncols)) return MainField::nrows;
    if (p_.n_changing > c.changing) return MainField::n_changing;
    // Reached when no single count is over and only the slot sum is, since this is called just for
    // a non-empty excess.
    return MainField::n_total_factors;  // the grids of factors and additions
  }

  void Invalid(MainPlace place, const std::string& message) {
    report_.Problem({MainProblemKind::invalid, place, message});
  }

  // The values that would make a later step address outside its table, in
  // the order the run refuses them; each is told. The lists are looked at
  // as far as the tables hold them.
  bool Check_values() {
    bool valid = true;
    const auto refuse = [&](MainPlace place, const std::string& message) {
      Invalid(place, message);
      valid = false;
    };
    // One message covers the four fields: the break leaves after the first that is below 1.
    for (const MainField f :
         {MainField::n_cover, MainField::n_regions, MainField::nrows, MainField::ncols})
      if (Count_of(f) < 1) {
        refuse(Place(f), "counts and grid dimensions must be at least 1");
        break;
      }
    if (p_.n_factors < 0 || p_.n_total_factors < 0)
      refuse(Place(p_.n_factors < 0 ? MainField::n_factors : MainField::n_total_factors),
             "numbers of factors must be 0 or more");
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused too.
    if (!(p_.cellsize > 0)) refuse(Place(MainField::cellsize), "cellsize must be greater than 0");
    // The bound is the smaller of count and table because this also runs after a capacity excess,
    // when n_cover may be larger than the table. One code out of order puts the following ones off
    // as well, so only the first is told.
    for (int i = 0; i < std::min(p_.n_cover, MAX_COVER); ++i)
      if (p_.cover_codes[i] != i) {
        refuse(Place(MainField::cover_codes, i),
               "cover types must be listed as 0, 1, 2, ... in order");
        break;
      }
    for (int i = 0; i < std::min(p_.n_changing, MAX_CHANGING); ++i) {
      const int driver = p_.changing_drivers[i];
      // Drivers are numbered from 0: with 5 factors in total, 0 to 4 pass and 5 is refused.
      if (driver < 0 || driver >= p_.n_total_factors) {
        refuse(Place(MainField::changing_drivers, i),
               "changing driver " + std::to_string(driver) + " is not a location factor number");
        break;
      }
    }
    if (p_.iteration_mode != 0 && p_.iteration_mode != 1)
      refuse(Place(MainField::iteration_mode), "iteration mode must be 0 or 1");
    // max_age is looked at only under the modes for which Read_history read it.
    if (p_.history_mode >= 1 && p_.max_age < 0)
      refuse(Place(MainField::max_age), "maximum age must be 0 or more");
    // Subtracted in 64 bits, because two extreme years can differ by more than an int holds. A
    // span of 0 passes, and so does one of exactly demand_years.
    const long long span = static_cast<long long>(p_.end_year) - p_.start_year;
    if (span < 0 || span > capacities_.demand_years)
      refuse(Place(MainField::end_year), "the end year must be 0 to " +
                                             std::to_string(capacities_.demand_years) +
                                             " years after the start year");
    return valid;
  }

  // Serves only the four fields listed in Check_values; the default stands for ncols, so a further
  // field needs its own case.
  int Count_of(MainField field) const {
    switch (field) {
      case MainField::n_cover:
        return p_.n_cover;
      case MainField::n_regions:
        return p_.n_regions;
      case MainField::nrows:
        return p_.nrows;
      default:
        return p_.ncols;
    }
  }

  ValueSource values_;
  const Capacities& capacities_;
  MainParameters& p_;
  MainParametersReport& report_;
  long number_ = 0;  // values read
  // In reading order, one for each value accepted; Place searches it once the text has been read.
  std::vector<MainPlace> places_;
};

// Tells the first problem only.
class FirstProblem : public MainParametersReport {
 public:
  // Does not throw, so after a capacity excess or an invalid value the checks go on, and later
  // problems are dropped.
  void Problem(const MainProblem& found) override {
    if (!problem) problem = found;
  }
  std::optional<MainProblem> problem;
};

}  // namespace

const char* Field_name(MainField field) {
  static constexpr const char* NAMES[] = {"n_cover",         "n_regions",     "n_factors",
                                          "n_total_factors", "nrows",         "ncols",
                                          "cellsize",        "xll",           "yll",
                                          "cover_codes",     "staticity",     "iteration_mode",
                                          "max_avg_diff",    "max_ind_diff",  "start_year",
                                          "end_year",        "n_changing",    "changing_drivers",
                                          "output_switch",   "region_switch", "history_mode",
                                          "max_age",         "neigh_switch",  "locspec_switch",
                                          "locspec_weight"};
  // Catches a name too few or too many, but not two names swapped: the table must follow the order
  // of the enum, and locspec_weight must stay its last member.
  static_assert(std::size(NAMES) == static_cast<std::size_t>(MainField::locspec_weight) + 1);
  return NAMES[static_cast<int>(field)];
}

bool Read_main_parameters(std::string_view text, const Capacities& capacities, MainParameters& into,
                          MainParametersReport& report) {
  return Reader(text, capacities, into, report).Read();
}

std::string Capacity_excess(const MainParameters& m, const Capacities& c) {
  std::string text;
  const auto add = [&](bool over, const std::string& what) {
    if (over) text += (text.empty() ? "" : ", ") + what;
  };
  add(m.n_cover > c.cover, std::to_string(m.n_cover) + " cover types");
  add(m.n_regions > c.regions, std::to_string(m.n_regions) + " regions");
  add(m.n_factors > c.factors || m.n_total_factors > c.total_factors,
      std::to_string(m.n_total_factors) + " factors");
  add(c.Grid_exceeded(m.nrows, m.ncols),
      std::to_string(m.nrows) + " x " + std::to_string(m.ncols) + " cells");
  add(m.n_changing > c.changing, std::to_string(m.n_changing) + " changing factors");
  // Slot sums in 64 bits: the counts are not yet refused when they are added.
  long long slots = m.n_total_factors;
  // Each function that is switched on takes one more grid per cover type: 5 factors and 3 cover
  // types with both on need 5 + 3 + 3 = 11 slots.
  if (m.neigh_switch >= 1) slots += m.n_cover;
  if (m.locspec_switch >= 1) slots += m.n_cover;
  // Told only when nothing else is over, since a count that is too large could by itself push the
  // sum over.
  add(text.empty() && c.Slots_exceeded(slots),
      std::to_string(slots) + " grids of factors and additions");
  return text;
}

std::string Run_message(const MainProblem& problem) {
  switch (problem.kind) {
    case MainProblemKind::missing:
    case MainProblemKind::malformed:
      return "ERROR in main.1: " + problem.message + " -- Exit";
    // The message of the problem is left out here, so the words saying what exceeds reach only
    // callers that read the problem itself.
    case MainProblemKind::capacity:
      return "MAXIMUM DIMENSIONS of attribute file EXCEEDED -- Exit";
    case MainProblemKind::invalid:
      break;
  }
  return "INVALID main.1: " + problem.message + " -- Exit";
}

std::optional<MainProblem> First_main_problem(std::string_view text, const Capacities& capacities,
                                              MainParameters& into) {
  FirstProblem report;
  // The returned bool can be ignored: it is false exactly when a problem was told, and the report
  // holds the first.
  Read_main_parameters(text, capacities, into, report);
  return report.problem;
}

MainParameters Main_parameters_of(std::string_view text, const Capacities& capacities) {
  MainParameters main;
  if (const auto problem = First_main_problem(text, capacities, main))
    throw std::runtime_error(Run_message(*problem));
  return main;
}

}  // namespace tervano
