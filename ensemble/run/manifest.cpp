/*
 * Turns a manifest into JSON text and back, and writes and reads it as a file. The text is put
 * together by hand in a fixed order of keys, so equal manifests give equal bytes; reading goes
 * through nlohmann::json and finds the keys by name. Both sides must change together: a key that
 * Options_of or Member_of demands has to be written by Options_text or Member_text, or the program
 * cannot read its own manifests.
 */
#include "ensemble/run/manifest.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "state/formatted.h"

namespace tervano::ensemble {

namespace {

// Escapes what JSON does not allow raw inside a string: the quote, the backslash and the control
// characters below 0x20. Other bytes, those of UTF-8 sequences included, pass through unchanged.
std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass for a control
    // character in the comparison with 0x20.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (c == '\n') {
      quoted += "\\n";
    } else if (c == '\t') {
      quoted += "\\t";
    } else if (byte < 0x20) {
      quoted += Formatted("\\u%04x", byte);
    } else {
      quoted += c;
    }
  }
  return quoted + '"';
}

const char* Boolean(bool value) { return value ? "true" : "false"; }

// Doubles as strtod reads them back to the bit.
std::string Real(double value) { return Formatted("%.17g", value); }

// indent is that of the line the list begins on: the entries go two spaces deeper and the closing
// bracket lines up with it.
std::string File_list(const std::vector<FileHash>& files, const std::string& indent) {
  if (files.empty()) return "[]";
  std::string text = "[\n";
  for (std::size_t i = 0; i < files.size(); ++i) {
    text += indent + "  {\"file\": " + Quoted(files[i].file) +
            ", \"sha256\": " + Quoted(files[i].sha256) + "}";
    text += i + 1 < files.size() ? ",\n" : "\n";
  }
  return text + indent + "]";
}

// Options that are not set are written as null, not left out, because Options_of demands the keys
// demand_range and demand_spread even then.
std::string Options_text(const EnsembleOptions& options) {
  std::string vary;
  for (const auto& name : options.vary) vary += (vary.empty() ? "" : ", ") + Quoted(name);
  std::string range = "null";
  // Seventeen significant digits, as in Real, bring both bounds back to the same doubles: 0.1 is
  // written as 0.10000000000000001.
  if (options.demand_range)
    range = Formatted("[%.17g, %.17g]", options.demand_range->first, options.demand_range->second);
  std::string scenarios = "null";
  if (options.demand_scenarios) {
    scenarios = "[";
    scenarios += Quoted(options.demand_scenarios->first);
    scenarios += ", ";
    scenarios += Quoted(options.demand_scenarios->second);
    scenarios += "]";
  }
  std::string text = "{\n";
  text += "    \"demand_file\": " + Quoted(options.demand_file) + ",\n";
  text += "    \"region_file\": " + Quoted(options.region_file) + ",\n";
  text += "    \"members\": " + std::to_string(options.members) + ",\n";
  text += "    \"seed\": " + std::to_string(options.seed) + ",\n";
  text += "    \"vary\": [" + vary + "],\n";
  text += "    \"demand_range\": " + range + ",\n";
  text += "    \"demand_scenarios\": " + scenarios + ",\n";
  text += "    \"demand_spread\": " +
          (options.demand_spread ? Real(*options.demand_spread) : std::string("null")) + ",\n";
  text += std::string("    \"every_year\": ") + Boolean(options.every_year) + ",\n";
  text += std::string("    \"large\": ") + Boolean(options.large) + "\n  }";
  return text;
}

// The draws in one form whatever form they came in: compact, keys sorted.
std::string Normal_draws(const std::string& draws) {
  // Empty draws become an empty object, since parsing an empty text throws; draws that are not
  // valid JSON throw here too.
  return nlohmann::json::parse(draws.empty() ? "{}" : draws).dump();
}

// The draws go in as a JSON object, not as a quoted string, so {"b":2,"a":1} appears as
// {"a":1,"b":2}. The seconds are rounded to three decimals and, unlike the doubles of the options,
// do not read back exactly.
std::string Member_text(const MemberRecord& member) {
  std::string passes;
  for (const int count : member.passes)
    passes += (passes.empty() ? "" : ", ") + std::to_string(count);
  return "    {\n      \"index\": " + std::to_string(member.index) +
         ",\n      \"seed\": " + std::to_string(member.seed) +
         ",\n      \"draws\": " + Normal_draws(member.draws) +
         ",\n      \"status\": " + Quoted(Status_name(member.status)) +
         ",\n      \"reason\": " + Quoted(member.reason) +
         ",\n      \"exit_status\": " + std::to_string(member.exit_status) +
         ",\n      \"passes\": [" + passes +
         "],\n      \"seconds\": " + Formatted("%.3f", member.seconds) +
         ",\n      \"files\": " + File_list(member.files, "      ") + "\n    }";
}

int Count(const Manifest& manifest, MemberStatus status) {
  return static_cast<int>(std::count_if(manifest.members.begin(), manifest.members.end(),
                                        [status](const auto& m) { return m.status == status; }));
}

// Inverts Status_name by trying its names, so the spellings live in one place; a further status
// would have to join this list to be readable.
MemberStatus Status_of(const std::string& name) {
  for (const auto status : {MemberStatus::finished, MemberStatus::failed, MemberStatus::stopped})
    if (name == Status_name(status)) return status;
  throw std::runtime_error("unknown member status \"" + name + "\"");
}

std::vector<FileHash> Files_of(const nlohmann::json& list) {
  std::vector<FileHash> files;
  for (const auto& entry : list)
    files.push_back({entry.at("file").get<std::string>(), entry.at("sha256").get<std::string>()});
  return files;
}

EnsembleOptions Options_of(const nlohmann::json& json) {
  EnsembleOptions options;
  options.demand_file = json.at("demand_file").get<std::string>();
  options.region_file = json.at("region_file").get<std::string>();
  options.members = json.at("members").get<int>();
  options.seed = json.at("seed").get<std::uint32_t>();
  options.vary = json.at("vary").get<std::vector<std::string>>();
  // at() has thrown already if the key is missing, which matters because operator[] on a const
  // object is undefined for an absent key.
  if (!json.at("demand_range").is_null())
    options.demand_range = {json["demand_range"].at(0).get<double>(),
                            json["demand_range"].at(1).get<double>()};
  // This key may be absent as well as null; either way the option stays unset.
  if (json.contains("demand_scenarios") && !json["demand_scenarios"].is_null())
    options.demand_scenarios = {json["demand_scenarios"].at(0).get<std::string>(),
                                json["demand_scenarios"].at(1).get<std::string>()};
  if (!json.at("demand_spread").is_null())
    options.demand_spread = json["demand_spread"].get<double>();
  options.every_year = json.at("every_year").get<bool>();
  options.large = json.at("large").get<bool>();
  return options;
}

MemberRecord Member_of(const nlohmann::json& json) {
  MemberRecord member;
  member.index = json.at("index").get<int>();
  member.seed = json.at("seed").get<std::uint32_t>();
  // dump() gives the same compact, sorted form as Normal_draws, so draws that are read and written
  // again keep their text.
  member.draws = json.at("draws").dump();
  member.status = Status_of(json.at("status").get<std::string>());
  member.reason = json.at("reason").get<std::string>();
  member.exit_status = json.at("exit_status").get<int>();
  member.passes = json.at("passes").get<std::vector<int>>();
  member.seconds = json.at("seconds").get<double>();
  member.files = Files_of(json.at("files"));
  return member;
}

}  // namespace

bool EnsembleOptions::Varies(const std::string& what) const {
  return std::find(vary.begin(), vary.end(), what) != vary.end();
}

const char* Status_name(MemberStatus status) {
  switch (status) {
    case MemberStatus::finished:
      return "finished";
    case MemberStatus::failed:
      return "failed";
    case MemberStatus::stopped:
      return "stopped";
  }
  // Reached only by a value that no case names.
  return "stopped";
}

std::string Manifest_text(const Manifest& manifest, bool complete) {
  std::string members;
  for (std::size_t i = 0; i < manifest.members.size(); ++i)
    members += Member_text(manifest.members[i]) + (i + 1 < manifest.members.size() ? ",\n" : "\n");
  const int finished = Count(manifest, MemberStatus::finished);
  const int failed = Count(manifest, MemberStatus::failed);
  // Incompleteness outranks failure: an unfinished ensemble with two failed members is
  // "incomplete", not "failed members".
  const char* state = !complete ? "incomplete" : failed > 0 ? "failed members" : "finished";
  // In the status block "members" is the planned number, while the other figures count records.
  // With 10 planned, 6 finished and 1 failed, "stopped" is 0 if the last 3 have no record.
  // Parse_manifest does not read this block; the figures can be counted again from the members.
  return "{\n  \"program\": " + Quoted(manifest.program) +
         ",\n  \"version\": " + Quoted(manifest.version) +
         ",\n  \"inputs\": " + File_list(manifest.inputs, "  ") +
         ",\n  \"options\": " + Options_text(manifest.options) + ",\n  \"members\": [" +
         (members.empty() ? "" : "\n" + members + "  ") +
         "],\n  \"status\": {\"state\": " + Quoted(state) +
         ", \"members\": " + std::to_string(manifest.options.members) +
         ", \"finished\": " + std::to_string(finished) + ", \"failed\": " + std::to_string(failed) +
         ", \"stopped\": " + std::to_string(Count(manifest, MemberStatus::stopped)) + "}\n}\n";
}

// The text goes to a temporary file beside the target and is renamed over it only when fully
// written, so a process killed while writing leaves the former manifest whole. The temporary
// shares the folder because a rename cannot cross file systems.
void Write_manifest(const std::filesystem::path& file, const Manifest& manifest, bool complete) {
  const std::string text = Manifest_text(manifest, complete);
  std::filesystem::path temporary = file;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushed before the test, for a write error such as a full disk may not show while the text
    // is still in the stream's buffer.
    out.flush();
    if (!out) throw std::runtime_error(temporary.string() + " cannot be written");
  }
  // The stream was closed at the end of the block above, so the file is no longer open here when
  // it is renamed.
  std::error_code error;
  std::filesystem::rename(temporary, file, error);
  if (error) throw std::runtime_error(file.string() + " cannot be written: " + error.message());
}

Manifest Read_manifest(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // A file that could not be opened is caught here as well, since a failed open sets the stream's
  // fail state.
  if (!in) throw std::runtime_error(file.string() + " cannot be read");
  return Parse_manifest(text.str(), file.string());
}

// origin names the source in the message: a path, or "rank 2" for text gathered over MPI. Broken
// JSON, a missing key, a value of the wrong type and an unknown status all come out as one
// std::runtime_error, so callers need not know the JSON library's exceptions.
Manifest Parse_manifest(const std::string& text, const std::string& origin) {
  try {
    const nlohmann::json json = nlohmann::json::parse(text);
    Manifest manifest;
    manifest.program = json.at("program").get<std::string>();
    manifest.version = json.at("version").get<std::string>();
    manifest.inputs = Files_of(json.at("inputs"));
    manifest.options = Options_of(json.at("options"));
    for (const auto& member : json.at("members")) manifest.members.push_back(Member_of(member));
    return manifest;
  } catch (const std::exception& error) {
    throw std::runtime_error(origin + " is not a manifest of an ensemble: " + error.what());
  }
}

}  // namespace tervano::ensemble
