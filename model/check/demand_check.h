// The demand scenario against what the allocation can reach: the total
// demand of a region against its area, a rising type against the cells it
// may take, a falling type against the types that may take its cells.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "check/check.h"
#include "check/main_file.h"
#include "check/names.h"
#include "input/text_grid.h"

namespace tervano::check {

struct Term {
  float coefficient = 0;
  int grid = 0;
};

// One equation of a regression file.
struct Equation {
  int region_set = 0;
  int type = 0;
  double constant = 0;
  std::vector<Term> terms;
};

struct Scenario {
  std::string file;
  bool read = false;
  int last_year = 0;
  // Demanded area by region set, year and type.
  std::vector<std::vector<std::vector<float>>> demand;
};

// Whether a difference is beyond the tolerance of main.1: in percent of the
// reference, or in area units in absolute mode.
bool Beyond(double difference, double reference, float tolerance, const MainParameters& main);

// The demand of a region set in a year, all types together.
double Demand_total(const Scenario& scenario, int set, int year, int types);

Scenario Read_scenario(const std::string& demand_file, const MainParameters& main,
                       const TypeNames& names, CheckReport& report);

void Check_demand(const Scenario& scenario, const MainParameters& main, const TextGrid<int>& cover,
                  const TextGrid<int>& regions, const TextGrid<int>* ages,
                  const std::vector<std::vector<int>>& allow,
                  const std::vector<std::optional<TextGrid<float>>>& factors,
                  const TypeNames& names, CheckReport& report);

}  // namespace tervano::check
