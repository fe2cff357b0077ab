/*
 * Holds two fixed tables of texts that explain validation figures to a reader, and looks an entry
 * up by its key. One table serves the figures of the whole map and the other those of a single
 * type; each public function searches just its own table through the shared helper Find. The
 * entries are compile-time constants over string literals, so a returned pointer stays valid for
 * the whole run and nobody has to free it. A key missing from the table gives nullptr, which
 * callers must test before they read the entry.
 */
#include "measures.h"

#include <algorithm>
#include <iterator>

namespace tervano::analysis {

namespace {

using enum MeasureUnit;

// Pontius and Millones (2011) for quantity and allocation, Pontius and
// Santacruz (2014) for exchange and shift, Pontius et al. (2008) for the
// change components, van Vliet et al. (2011) for Kappa Simulation,
// Costanza (1989) for the moving windows.
constexpr MeasureDescription OVERALL[] = {
    {"cells", "Cells compared", cells, "Cells with data in every map compared."},
    {"agreement", "Agreement", share, "Cells whose simulated type is the observed one."},
    {"disagreement", "Disagreement", share,
     "Cells whose types differ: quantity plus allocation disagreement."},
    {"quantity_disagreement", "Quantity disagreement", share,
     "The part of the disagreement that the amounts of the types make."},
    {"allocation_disagreement", "Allocation disagreement", share,
     "The part that the places of the types make, where their amounts agree: exchange plus "
     "shift."},
    {"exchange", "Exchange", share,
     "Allocation disagreement of pairs of cells in which two types swap places."},
    {"shift", "Shift", share, "The rest of the allocation disagreement."},
    {"kappa", "Cohen's Kappa", index,
     "Agreement beyond what chance gives: 1 full agreement, 0 chance, below 0 worse."},
    {"misses", "Misses", cells, "Observed change that the simulation left unchanged."},
    {"hits", "Hits", cells, "Observed change simulated as change to the observed type."},
    {"wrong_hits", "Wrong hits", cells, "Observed change simulated as change to another type."},
    {"false_alarms", "False alarms", cells, "Observed persistence that the simulation changed."},
    {"null_successes", "Null successes", cells, "Observed persistence simulated as persistence."},
    {"figure_of_merit", "Figure of merit", share,
     "Hits over the cells that changed in either map: hits / (misses + hits + wrong hits + "
     "false alarms)."},
    {"producers_accuracy", "Producer's accuracy", share,
     "Hits over the observed change: hits / (misses + hits + wrong hits)."},
    {"users_accuracy", "User's accuracy", share,
     "Hits over the simulated change: hits / (hits + wrong hits + false alarms)."},
    {"observed_agreement", "P(o)", share,
     "Agreement of the two maps, the base of Kappa Simulation."},
    {"expected_transition_agreement", "P(E) of the transitions", share,
     "The agreement that the amounts of the transitions from the initial map give by chance."},
    {"max_transition_agreement", "P(max) of the transitions", share,
     "The largest agreement that the amounts of the transitions allow."},
    {"kappa_simulation", "Kappa Simulation", index,
     "Agreement of the simulated with the observed transitions beyond chance: 0 no better than "
     "a random allocation of the same transitions."},
    {"k_transition", "KTransition", index,
     "How well the amounts of the transitions agree (1: as observed)."},
    {"k_transloc", "KTransloc", index,
     "How well the transitions are placed, given their amounts (1: as observed)."},
    {"weighted_window_fit", "F_t, moving windows", index,
     "Agreement of the type shares in windows of every width, weighted e^(-k (w - 1)): 1 the "
     "same shares everywhere."},
    {"window_k", "k of F_t", parameter, "How fast the weight of wider windows falls."},
    {"roc_auc", "ROC AUC of the probability map", index,
     "How well the probability map ranks the cells of observed change above the others: 0.5 "
     "chance, 1 perfect."},
    {"roc_presence", "Cells of observed change", cells,
     "The cells that changed from the initial to the observed map."},
    {"roc_absence", "Cells without observed change", cells,
     "The cells that kept their initial type."},
};

// Several keys stand in both tables with different meanings, which is why the tables must stay
// apart. The overall producers_accuracy, for instance, divides hits by the observed change, while
// the one here divides by the type's observed cells. The sums of quantity and allocation over the
// types are twice the overall figure because a surplus of one type is a shortage of another: if
// type A loses 5 % of the map to type B, both show 0.05 and the sum is 0.10, against 0.05 overall.
// The gain figures follow the split that Count_change_into makes.
constexpr MeasureDescription PER_TYPE[] = {
    {"type", "Type", parameter, "The type's code."},
    {"name", "Class", parameter, "The type's name in classes.csv."},
    {"observed_share", "Observed", share, "The type's share of the observed map."},
    {"simulated_share", "Simulated", share, "The type's share of the simulated map."},
    {"agreement", "Agreement", share, "Cells of the type in both maps."},
    {"quantity_disagreement", "Quantity", share,
     "The type's quantity disagreement; the types' sum is twice the overall figure."},
    {"allocation_disagreement", "Allocation", share,
     "The type's allocation disagreement; the types' sum is twice the overall figure."},
    {"exchange", "Exchange", share, "The type's exchange with the other types."},
    {"shift", "Shift", share, "The type's shift."},
    {"producers_accuracy", "Producer's accuracy", share,
     "Of the type's observed cells, the share simulated as the type."},
    {"users_accuracy", "User's accuracy", share,
     "Of the type's simulated cells, the share observed as the type."},
    {"gain_misses", "Gain misses", cells, "Observed gain of the type that was not simulated."},
    {"gain_hits", "Gain hits", cells, "Observed gain of the type simulated as its gain."},
    {"gain_wrong_hits", "Gain wrong hits", cells,
     "Observed gain of the type simulated as change to another type."},
    {"gain_false_alarms", "Gain false alarms", cells,
     "Simulated gain of the type where the observed map kept its initial type."},
    {"gain_figure_of_merit", "Gain figure of merit", share,
     "The figure of merit of the type's gain."},
};

// Takes the table by reference to an array so that the compiler deduces its length N; an entry
// added to a table is then found without a count to update. The search is linear and returns the
// first match, so a second entry with the same key in one table would never be reached.
template <std::size_t N>
const MeasureDescription* Find(const MeasureDescription (&table)[N], std::string_view key) {
  // string_view compares the characters, not the addresses, and the match is exact: a different
  // case or a stray space finds nothing.
  const auto found = std::find_if(std::begin(table), std::end(table),
                                  [&](const MeasureDescription& m) { return m.key == key; });
  // The pointer leads into the static table itself, not to a copy.
  return found == std::end(table) ? nullptr : found;
}

}  // namespace

// A key that stands in the per-type table alone, such as gain_hits, gives nullptr here.
const MeasureDescription* Describe_measure(std::string_view key) { return Find(OVERALL, key); }

// The counterpart for a single type: gain_hits is found here, while an overall key such as kappa
// gives nullptr. For a key in both tables the caller chooses the meaning by choosing the function.
const MeasureDescription* Describe_type_measure(std::string_view key) {
  return Find(PER_TYPE, key);
}

}  // namespace tervano::analysis
