// The ensemble's manifest (OUT/manifest.json): the program, the inputs
// with their SHA-256, the options, every member's seed, draws, status,
// passes, time and output files. Written by our own code in a fixed key
// order, so that two runs of one ensemble differ only in the timing
// fields; read back for --resume and --gather.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tervano::ensemble {

struct FileHash {
  std::string file;  // relative to its folder, '/' between folders
  std::string sha256;
  bool operator==(const FileHash&) const = default;
};

// The options that make an ensemble what it is (not --jobs, the ranks or
// the folders, which change nothing in its files).
struct EnsembleOptions {
  std::string demand_file;
  std::string region_file;
  int members = 0;
  std::uint32_t seed = 1;
  std::vector<std::string> vary = {"seed"};  // in the order of the known names
  // --demand-range LOW HIGH: factors of the scenario's change, or two
  // scenario files (demand_scenarios) to draw between.
  std::optional<std::pair<double, double>> demand_range;
  std::optional<std::pair<std::string, std::string>> demand_scenarios;
  std::optional<double> demand_spread;
  bool every_year = false;
  bool large = false;
  bool operator==(const EnsembleOptions&) const = default;

  bool Varies(const std::string& what) const;
};

enum class MemberStatus { finished, failed, stopped };
const char* Status_name(MemberStatus status);

struct MemberRecord {
  int index = 0;
  std::uint32_t seed = 0;
  std::string draws = "{}";  // a JSON object
  MemberStatus status = MemberStatus::stopped;
  std::string reason;           // why it failed or stopped; "" when it finished
  int exit_status = 0;          // its run's status, as tervano-batch would end with
  std::vector<int> passes;      // the passes of each year solved
  double seconds = 0;           // the run's wall-clock time
  std::vector<FileHash> files;  // every file of OUT/member-<index>, by name
};

struct Manifest {
  std::string program;
  std::string version;
  std::vector<FileHash> inputs;  // the study folder's files
  EnsembleOptions options;
  std::vector<MemberRecord> members;  // by index
};

// The manifest as JSON text. `complete` says whether every member of the
// ensemble has had its run (an interrupted ensemble's manifest says
// "incomplete" and lists the members run so far).
std::string Manifest_text(const Manifest& manifest, bool complete);

// Writes the text through a temporary file renamed into place, so that a
// kill never leaves half a manifest. Throws std::runtime_error.
void Write_manifest(const std::filesystem::path& file, const Manifest& manifest, bool complete);

// Reads a manifest written by Manifest_text; throws std::runtime_error
// naming the file (or the text's origin) and what is wrong.
Manifest Read_manifest(const std::filesystem::path& file);
Manifest Parse_manifest(const std::string& text, const std::string& origin);

}  // namespace tervano::ensemble
