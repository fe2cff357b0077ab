// The manifest reads back as it was written, to the byte, whatever its
// texts and numbers hold; the hashes are SHA-256's.
#include "ensemble/run/manifest.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "ensemble/run/sha256.h"
#include "test_dir.h"

namespace tervano::testing {
namespace {

using namespace ensemble;

// Three members are asked for but only 0 and 2 have records, so the counts in the status line (0
// finished, 1 failed, 1 stopped) add up to 2, not 3.
Manifest Awkward_manifest() {
  Manifest manifest;
  manifest.program = "tervano-ensemble";
  manifest.version = "2.3.0.0";
  manifest.inputs = {{"demand \"low\".in1", "00ff"}, {"back\\slash", "ab"}};
  manifest.options.demand_file = "dir/demand.in1";
  manifest.options.region_file = "región.fil";  // UTF-8 passes as it is
  manifest.options.members = 3;
  manifest.options.seed = 4294967295u;
  manifest.options.vary = {"seed", "demand"};
  // The test compares the options with ==, so 0.1, 1e-300 and 2.0 / 3.0 have to be written with
  // enough digits to give the same doubles again.
  manifest.options.demand_range = {{0.1, 1e-300}};
  manifest.options.demand_spread = 2.0 / 3.0;
  manifest.options.every_year = true;
  MemberRecord failed;
  failed.index = 2;
  failed.seed = 1;  // wrapped past 4294967295
  // The blanks and the order of the keys do not survive writing, so the test looks for the written
  // form of this text and does not compare the field itself.
  failed.draws = "{ \"z\": [0.1, 2], \"a\": {\"b\": null} }";
  failed.status = MemberStatus::failed;
  failed.reason = "line\nbreak\ttab\x01 control";
  failed.exit_status = 2;
  failed.passes = {12, 0, 20000};
  // Written with three decimals this reads back as 1.234, which prints as 1.234 again: the text is
  // stable although the field is not.
  failed.seconds = 1.2345;
  failed.files = {{"inputs/alloc1.reg", "cd"}, {"log.fil", "ef"}};
  // With only the index set, the record's default status is counted as stopped.
  MemberRecord stopped;
  stopped.index = 0;
  manifest.members = {stopped, failed};
  return manifest;
}

TEST(ManifestTest, ReadsBackToTheSameText) {
  const Manifest manifest = Awkward_manifest();
  for (const bool complete : {false, true}) {
    const std::string text = Manifest_text(manifest, complete);
    const Manifest read = Parse_manifest(text, "test");
    // Writing what was read covers the fields not compared one by one below, such as the draws and
    // the seconds.
    EXPECT_EQ(Manifest_text(read, complete), text);
    EXPECT_EQ(read.options, manifest.options);
    EXPECT_EQ(read.inputs, manifest.inputs);
    ASSERT_EQ(read.members.size(), 2u);
    EXPECT_EQ(read.members[1].reason, manifest.members[1].reason);
    EXPECT_EQ(read.members[1].files, manifest.members[1].files);
  }
  const std::string text = Manifest_text(manifest, false);
  // The draws in one form, keys sorted; the status counts every member.
  EXPECT_NE(text.find("\"draws\": {\"a\":{\"b\":null},\"z\":[0.1,2]}"), std::string::npos) << text;
  EXPECT_NE(text.find("\"reason\": \"line\\nbreak\\ttab\\u0001 control\""), std::string::npos);
  EXPECT_NE(text.find("\"seconds\": 1.234,"), std::string::npos);
  EXPECT_NE(text.find("{\"state\": \"incomplete\", \"members\": 3, \"finished\": 0, \"failed\": 1, "
                      "\"stopped\": 1}"),
            std::string::npos);
  EXPECT_NE(Manifest_text(manifest, true).find("\"state\": \"failed members\""), std::string::npos);
}

TEST(ManifestTest, RefusesWhatIsNoManifestNamingItsOrigin) {
  const std::string whole = Manifest_text(Awkward_manifest(), true);
  // In turn: JSON cut in half, valid JSON that is no object, no text, and a closed object that
  // lacks the options.
  for (const std::string& text :
       {whole.substr(0, whole.size() / 2), std::string("[]"), std::string(""),
        whole.substr(0, whole.find("\"options\"")) + "\"members\": []}"}) {
    try {
      Parse_manifest(text, "OUT/manifest.json");
      ADD_FAILURE() << text;
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find("OUT/manifest.json is not a manifest"),
                std::string::npos);
    }
  }
}

class Sha256Test : public TempDirTest {};

// The test vectors of FIPS 180-2 and the empty message.
TEST_F(Sha256Test, GivesTheStandardDigests) {
  // The empty message is padding alone. The million bytes fill exactly 15625 blocks of 64, so
  // their padding needs a block of its own.
  const std::pair<std::string, std::string> vectors[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& [content, digest] : vectors) {
    Write_file("file", content);
    EXPECT_EQ(File_sha256("file"), digest) << content.size();
  }
  // An unreadable file has to throw; otherwise it could pass for an empty one, which has a valid
  // digest.
  EXPECT_THROW(File_sha256("missing"), std::runtime_error);
}

}  // namespace
}  // namespace tervano::testing
