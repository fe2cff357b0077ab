// Every figure that validate.json holds has a name, a unit and a sentence
// for the window and the report.
#include "measures.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "validate.h"

namespace tervano::analysis {
namespace {

// The keys of the JSON object that begins at `from` in `json` (one level).
std::vector<std::string> Keys_of_object(const std::string& json, std::size_t from) {
  std::vector<std::string> keys;
  const std::size_t end = json.find('}', from);
  const std::regex key(R"re("([a-z_]+)": )re");
  const std::string object = json.substr(from, end - from);
  for (auto at = std::sregex_iterator(object.begin(), object.end(), key);
       at != std::sregex_iterator(); ++at)
    keys.push_back((*at)[1]);
  return keys;
}

TEST(MeasuresTest, EveryFigureOfTheReportIsDescribed) {
  // Two types on a 2 x 3 grid with an initial map and a probability map,
  // so that every group of figures is written.
  ValidationMaps maps;
  maps.simulated = {2, 3, {1, 1, 2, 1, 2, 2}};
  maps.observed = {2, 3, {1, 2, 1, 1, 2, 2}};
  maps.initial = CodeMap{2, 3, {1, 1, 1, 1, 2, 2}};
  maps.probability = std::vector<float>{0.1f, 0.9f, 0.8f, 0.2f, 0.3f, 0.4f};
  maps.simulated_name = "s";
  maps.observed_name = "o";
  maps.initial_name = "i";
  maps.probability_name = "p";
  const std::string json = Validation_json(Validate(maps, {}));
  const std::vector<std::string> overall = Keys_of_object(json, json.find("\"measures\": {") + 13);
  ASSERT_GT(overall.size(), 25u);
  for (const std::string& key : overall) {
    const MeasureDescription* described = Describe_measure(key);
    ASSERT_NE(described, nullptr) << key;
    EXPECT_FALSE(described->name.empty()) << key;
    EXPECT_FALSE(described->meaning.empty()) << key;
  }
  const std::vector<std::string> per_type = Keys_of_object(json, json.find("\"per_type\": [") + 13);
  ASSERT_GT(per_type.size(), 10u);
  for (const std::string& key : per_type) EXPECT_NE(Describe_type_measure(key), nullptr) << key;
  EXPECT_EQ(Describe_measure("no_such_figure"), nullptr);
}

}  // namespace
}  // namespace tervano::analysis
