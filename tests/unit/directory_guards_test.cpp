// The guards a run takes before it writes anything: input names that its
// own files would overwrite, and the lock of the run directory.
#include "run/directory_guards.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "files.h"
#include "recording_events.h"
#include "run/run.h"
#include "test_dir.h"

namespace tervano::testing {
namespace {

TEST(RunFileNames, OnlyTheNamesTheRunWrites) {
  const struct {
    const char* name;
    bool written;
  } cases[] = {
      {"log.fil", true},
      {"cov_all.1", true},
      {"cov_all.0", true},
      {"age.12", true},
      {"prob1_3.1", true},
      {"prob1_0.10", true},
      {"infl_2.0", true},
      {"demand.1", true},
      {"demand.100", true},
      {"sc1gr0.fil", true},
      {"sc1gr12.fil", true},
      {"demand.01", false},
      {"demand.00", false},
      {"demand.in1", false},
      {"demand.", false},
      {"demand.1a", false},
      {"demand.-1", false},
      {"demand.+1", false},
      {"Demand.1", false},
      {"demand.1 ", false},
      {"cov_all.1.bak", false},
      {"prob1_3", false},
      {"prob1_.1", false},
      {"infl_02.1", false},
      {"sc1gr.fil", false},
      {"sc1gr01.fil", false},
      {"sc1gr1.1", false},
      {"log.fil.old", false},
      {"region.fil", false},
      {"age.0x", false},
      {"", false},
      {"log", false},
      {"age.", false},
  };
  for (const auto& c : cases) EXPECT_EQ(Written_by_the_run(c.name), c.written) << c.name;
}

class RunDirectoryTest : public TempDirTest {};

// A name with a directory part collides when that directory is the run's,
// however it is spelt.
TEST_F(RunDirectoryTest, ANameCollidesInTheRunDirectoryOnly) {
  std::filesystem::create_directory("area");
  std::filesystem::create_directory_symlink(dir_, "here");
  const std::string run_dir_name = dir_.filename().string();
  const struct {
    std::string name;
    bool collides;
  } cases[] = {
      {"demand.1", true},
      {"./demand.1", true},
      {(dir_ / "age.2").string(), true},
      {"area/../log.fil", true},
      {"../" + run_dir_name + "/cov_all.3", true},
      {"here/demand.2", true},
      {"area/demand.1", false},
      {"missing/demand.1", false},
      {"../demand.1", false},
      {"area/demand.in1", false},
      {"demand.in1", false},
      {"demand.1/", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Would_be_overwritten_by_the_run(c.name), c.collides) << c.name;
}

TEST(StudyAreaInputNames, TheInputsOfAStudyAreaByTheirNames) {
  const struct {
    const char* name;
    const char* kind;
  } cases[] = {
      {"main.1", "main parameter file"},
      {"cov_all.0", "initial land-cover map"},
      {"age.0", "initial age map"},
      {"sc1gr3.fil", "location factor"},
      {"sc1gr3.2005", "changing location factor of a year"},
      {"locspec1.fil", "location-specific addition"},
      {"alloc1.reg", "location regression file"},
      {"alloc2.reg", "neighbourhood regression file"},
      {"allow.txt", "conversion matrix"},
      {"neighmat.txt", "neighbourhood settings"},
      {"demand.in1", "demand scenario"},
      {"demand.inx", "demand scenario"},
      {"region.fil", "region map"},
      {"regions.asc", "region map"},
      {"classes.csv", "class table"},
      // Results, sidecars and other files are no inputs.
      {"cov_all.1", ""},
      {"age.3", ""},
      {"demand.1", ""},
      {"demand.in12", ""},
      {"log.fil", ""},
      {"region.fil.aux.xml", ""},
      {"region.prj", ""},
      {"region", ""},
      {"main.1.txt", ""},
      {"sc1gr01.fil", ""},
      {"calibrate.csv", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Study_area_input_kind(c.name), c.kind) << c.name;
}

// An output is an input when it is the same file, whatever its name: a
// link or a hard link to main.1 is main.1.
TEST_F(RunDirectoryTest, AnOutputIsAnInputWhenItIsTheSameFile) {
  Write_file("main.1", "3 1 3 3\n");
  Write_file("alloc1.reg", "0\n");
  Write_file("notes.txt", "mine\n");
  std::filesystem::create_directory("out");
  std::filesystem::create_symlink("../main.1", "out/link.csv");
  std::filesystem::create_hard_link("main.1", "out/hard.json");
  const struct {
    std::string output;
    std::string input;
  } cases[] = {
      {"main.1", "main.1"},
      {"./main.1", "main.1"},
      {"out/link.csv", "main.1"},
      {"out/hard.json", "main.1"},
      {"out/../alloc1.reg", "alloc1.reg"},
      {"notes.txt", ""},
      {"out/new.csv", ""},
      {"allow.txt", ""},  // not there: nothing to lose
  };
  for (const auto& c : cases) EXPECT_EQ(Study_area_input_at(c.output), c.input) << c.output;

  EXPECT_EQ(Study_area_input_refusal("out/link.csv"),
            "out/link.csv: is the study area's main parameter file main.1; a tool never "
            "overwrites it: name another file");
  EXPECT_EQ(Study_area_input_refusal("alloc1.reg", ".", {"location regression file"}), "");
  EXPECT_NE(Study_area_input_refusal("main.1", ".", {"location regression file"}), "");
}

// The lock is held by an open description of the directory: a second one
// is refused until the first is released.
TEST_F(RunDirectoryTest, OneLockAtATime) {
  auto first = std::make_unique<DirectoryLock>();
  ASSERT_TRUE(first->Take());
  DirectoryLock second;
  EXPECT_FALSE(second.Take());
  std::filesystem::create_directory("elsewhere");
  std::filesystem::current_path("elsewhere");
  DirectoryLock other_directory;
  EXPECT_TRUE(other_directory.Take());
  std::filesystem::current_path(dir_);
  first.reset();
  EXPECT_TRUE(second.Take());
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1)
      << "the lock leaves no file behind";
}

// A demand or region file that the run would overwrite ends the run before
// the log is opened; nothing is written or removed.
TEST_F(RunDirectoryTest, CollidingNameEndsTheRunBeforeTheLog) {
  for (const char* name : {"demand.1", "log.fil"}) Write_file(name, "kept");
  const struct {
    const char* demand;
    const char* region;
    const char* reason;
  } cases[] = {
      {"demand.1", "region.fil", "demand.1 would be overwritten by the run's own files; rename it"},
      {"demand.in1", "./log.fil",
       "./log.fil would be overwritten by the run's own files; rename it"},
  };
  for (const auto& c : cases) {
    RecordingEvents events;
    RunRequest request;
    request.demand_file = c.demand;
    request.region_file = c.region;
    const RunResult result = Execute_run(request, events);
    EXPECT_EQ(result.status, EXIT_FATAL) << c.reason;
    EXPECT_TRUE(result.ends_program);
    EXPECT_EQ(events.calls,
              std::vector<std::string>{std::string("run_failed fatal_error 1: ") + c.reason});
    EXPECT_EQ(Read_file("demand.1"), "kept");
    EXPECT_EQ(Read_file("log.fil"), "kept");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 2);
  }
}

}  // namespace
}  // namespace tervano::testing
