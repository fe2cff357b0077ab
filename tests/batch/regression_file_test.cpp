// tervano-batch --regression FILE: the location regression of another file
// than the run directory's alloc1.reg, as an ensemble member's drawn
// coefficients are rerun alone.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "child_process.h"
#include "log_text.h"
#include "test_dir.h"

namespace tervano::testing {
namespace {

namespace fs = std::filesystem;

// Every file of a run's output folder with its bytes, the log's clock
// readings masked.
std::map<std::string, std::string> Files_under(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), folder).string()] = Mask_times(Read_file(entry.path()));
  return files;
}

ProgramEnd Batch(const std::vector<std::string>& arguments) {
  return Run_program({TERVANO_BATCH_PROGRAM, arguments}, 300);
}

// The example's location regression with the constant of type 1 raised,
// which moves the built-up area.
std::string Varied_regression(const std::string& original) {
  const std::size_t block = original.find("\n1 ");
  const std::size_t constant = original.find(' ', block + 1) + 1;
  const std::size_t end = original.find(' ', constant);
  const double raised = std::stod(original.substr(constant, end - constant)) + 1.5;
  return original.substr(0, constant) + std::to_string(raised) + original.substr(end);
}

class RegressionFileTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    fs::copy(fs::path(TERVANO_EXAMPLES) / "olinda", "study", fs::copy_options::recursive);
    const std::string varied = Varied_regression(Read_file("study/alloc1.reg"));
    ASSERT_NE(varied, Read_file("study/alloc1.reg"));
    fs::create_directories("study/member/inputs");
    Write_file("study/member/inputs/alloc1.reg", varied);
    // The same study area with the varied file as its own alloc1.reg.
    fs::copy("study", "replaced", fs::copy_options::recursive);
    Write_file("replaced/alloc1.reg", varied);
  }
};

TEST_F(RegressionFileTest, RunsAsIfTheFileWereTheStudyAreasOwn) {
  ASSERT_EQ(Batch({"-C", "replaced", "--seed", "7", "--out", "../own", "demand.in1", "region.fil"})
                .status,
            0);
  const std::string absolute = (fs::current_path() / "study/member/inputs/alloc1.reg").string();
  for (const auto& [given, out] : {std::pair{std::string("member/inputs/alloc1.reg"), "relative"},
                                   std::pair{absolute, "absolute"}}) {
    const ProgramEnd run = Batch({"-C", "study", "--seed", "7", "--regression", given, "--out",
                                  std::string("../") + out, "demand.in1", "region.fil"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Files_under(out) == Files_under("own")) << out;
  }
  ASSERT_EQ(
      Batch({"-C", "study", "--seed", "7", "--out", "../plain", "demand.in1", "region.fil"}).status,
      0);
  EXPECT_NE(Read_file("plain/cov_all.15"), Read_file("own/cov_all.15"));
}

// A member's drawn demand file lies in its inputs folder too: a demand
// file with a directory part, relative or absolute, is read from there and
// named in the log as given.
TEST_F(RegressionFileTest, DemandFileWithADirectoryPart) {
  fs::copy_file("study/demand.in1", "study/member/inputs/demand.in1");
  ASSERT_EQ(Batch({"-C", "study", "--out", "../plain", "demand.in1", "region.fil"}).status, 0);
  const std::string absolute = (fs::current_path() / "study/member/inputs/demand.in1").string();
  for (const std::string& given : {std::string("member/inputs/demand.in1"), absolute}) {
    fs::remove_all("member_run");
    const ProgramEnd run = Batch({"-C", "study", "--out", "../member_run", given, "region.fil"});
    ASSERT_EQ(run.status, 0) << run.err;
    auto files = Files_under("member_run");
    std::string& log = files["log.fil"];
    const std::string named = " demand file used: " + given + "\n";
    ASSERT_NE(log.find(named), std::string::npos) << given;
    log.replace(log.find(named), named.size(), " demand file used: demand.in1\n");
    EXPECT_TRUE(files == Files_under("plain")) << given;
  }
}

TEST_F(RegressionFileTest, MissingFileEndsTheRunNamingIt) {
  const ProgramEnd run =
      Batch({"-C", "study", "--regression", "member/none.reg", "demand.in1", "region.fil"});
  EXPECT_EQ(run.status, 1);
  const std::string log = Read_file("study/log.fil");
  EXPECT_TRUE(log.ends_with("no file: member/none.reg")) << log.substr(log.size() - 200);
}

TEST_F(RegressionFileTest, CheckReadsTheGivenFile) {
  Write_file("study/member/inputs/alloc1.reg", "0 -1.5 1\n  0.5 77\n");
  const ProgramEnd check = Batch({"-C", "study", "--check", "--regression",
                                  "member/inputs/alloc1.reg", "demand.in1", "region.fil"});
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.out.rfind("member/inputs/alloc1.reg", 0), 0u) << check.out;
  EXPECT_EQ(Batch({"-C", "study", "--check", "demand.in1", "region.fil"}).status, 0);
}

}  // namespace
}  // namespace tervano::testing
