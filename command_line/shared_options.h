// The options that several programs share, spelled alike in all of them:
// -C/--dir, -o/--output, -q/--quiet, --large, --threads, --out, --seed,
// --solver.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "option_table.h"

namespace tervano::command_line {

// An option that sets a text, and one that sets a flag.
Option Text_option(std::string name, std::string value, std::string help, std::string& text);
Option Flag_option(std::string name, std::string help, bool& flag);

// -C DIR, --dir DIR: the directories to change into, in their order.
Option Directory_option(std::vector<std::string>& directories,
                        std::string help = "change into DIR first");

// -o, --output VALUE: where the program writes.
Option Output_option(std::string& output, std::string value, std::string help);

// -q, --quiet.
Option Quiet_option(bool& quiet, std::string help = "no progress");

// --large: the capacities of large study areas.
Option Large_option(bool& large, std::string help);

// --threads N: N of 1 or more.
Option Threads_option(int& threads, std::string help);

// --out DIR: the folder of a run's outputs, apart from its study area; a
// relative DIR is taken from the study area's folder.
Option Out_option(std::string& out, std::string help);

// --seed S: the seed of the run's random generator, 0 to 4294967295.
Option Seed_option(std::optional<std::uint32_t>& seed, std::string help);

// --solver classic|fast: how a run finds its iteration variables; fast is
// set for "fast".
Option Solver_option(bool& fast, std::string help);

// Changes into each directory in turn (each relative to the one before);
// false, with the reason on standard error, when one cannot be entered.
bool Change_directories(const std::string& program, const std::vector<std::string>& directories);

}  // namespace tervano::command_line
