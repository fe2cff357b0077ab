// The measures of a validation as a reader meets them: the name, the unit
// and a short explanation of each figure, by its key in validate.json.
#pragma once

#include <string_view>

namespace tervano::analysis {

enum class MeasureUnit {
  share,      // of the cells compared (of a type's cells for its accuracies), 0 to 1
  cells,      // a number of cells
  index,      // a coefficient such as Kappa: 1 is full agreement
  parameter,  // a setting of the validation
};

struct MeasureDescription {
  std::string_view key;
  std::string_view name;
  MeasureUnit unit;
  std::string_view meaning;
};

// The description of an overall figure (the "measures" of validate.json)
// or of a figure per type ("per_type"); nullptr for a key it does not know.
const MeasureDescription* Describe_measure(std::string_view key);
const MeasureDescription* Describe_type_measure(std::string_view key);

}  // namespace tervano::analysis
