// One member of an ensemble: its request, its run on one thread, and its
// record for the manifest.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "ensemble/run/manifest.h"
#include "ensemble/run/member_variation.h"

namespace tervano {
class Run;
}

namespace tervano::ensemble {

// OUT/member-<index>.
std::filesystem::path Member_folder(const std::filesystem::path& out, int index);

// The seed of member k's run: S + k when the ensemble varies the seed, S
// for every member when it varies only drawn inputs.
std::uint32_t Member_seed(const EnsembleOptions& options, int index);

// Every file of a folder (its subfolders too) with its SHA-256, sorted by
// name.
std::vector<FileHash> Folder_hashes(const std::filesystem::path& folder);

// The member's output files still hold the bytes the record names.
bool Member_files_intact(const std::filesystem::path& out, const MemberRecord& record);

// The flags that stop an ensemble: its own stop request and an interrupt.
struct StopFlags {
  const std::atomic<bool>* request = nullptr;
  const std::atomic<bool>* interrupt = nullptr;
  bool Raised() const { return (request && *request) || (interrupt && *interrupt); }
};

struct MemberCall {
  const EnsembleOptions& options;
  std::filesystem::path study_folder;
  std::filesystem::path out;
  const MemberVariation& variation;
  StopFlags stop;  // looked at by the member's run at each year and pass
};

// Runs member `index` into a fresh OUT/member-<index> (whatever an earlier
// try left there is removed first) and returns its record. `running` is
// called with the member's run before it executes and with nullptr after,
// so that a stop can reach it meanwhile.
MemberRecord Run_member(const MemberCall& call, int index,
                        const std::function<void(Run*)>& running);

}  // namespace tervano::ensemble
