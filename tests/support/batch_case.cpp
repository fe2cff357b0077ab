/*
 * Reads a case's case.txt into a BatchCase and turns that into what a run starts from: the
 * argument list of the batch program or a RunRequest. Both are built from the same options and
 * files.
 */
#include "batch_case.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace tervano::testing {

std::vector<std::string> BatchCase::Arguments() const {
  std::vector<std::string> arguments = options;
  arguments.insert(arguments.end(), files.begin(), files.end());
  return arguments;
}

BatchCase Read_case(const fs::path& case_txt) {
  BatchCase settings;
  std::ifstream in(case_txt);
  std::string line;
  // A line "args demand.in1 region.fil" gives files two entries. A blank line or an unknown key
  // matches no test below and is passed over; a repeated key replaces the earlier value.
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key, word;
    words >> key;
    std::vector<std::string> rest;
    while (words >> word) rest.push_back(word);
    // at() throws when the key stands without a value.
    if (key == "input") settings.input = rest.at(0);
    if (key == "args") settings.files = rest;
    if (key == "options") settings.options = rest;
    if (key == "status") settings.status = std::stoi(rest.at(0));
    if (key == "stop") settings.stop = rest;
  }
  return settings;
}

std::vector<std::string> Batch_case_names(const fs::path& cases) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(cases))
    if (fs::exists(entry.path() / "case.txt") && !Read_case(entry.path() / "case.txt").Stops())
      names.push_back(entry.path().filename().string());
  // directory_iterator promises no order, so the sort keeps the list the same everywhere.
  std::sort(names.begin(), names.end());
  return names;
}

RunRequest Request_of_case(const BatchCase& settings, const fs::path& study,
                           const fs::path& output) {
  RunRequest request;
  request.demand_file = settings.files.at(0);
  request.region_file = settings.files.at(1);
  request.study_folder = study.string();
  request.output_folder = output.string();
  request.unattended = true;
  request.threads = 1;
  // An unknown option throws, so a case cannot run with a setting silently dropped.
  for (const std::string& option : settings.options) {
    if (option == "--large")
      request.large = true;
    else if (option == "--prob-only")
      request.probability_maps_only = true;
    else
      throw std::invalid_argument("a case's option that the tests do not know: " + option);
  }
  return request;
}

}  // namespace tervano::testing
