/*
 * Spreads an ensemble's members over the MPI ranks and closes the ensemble on rank 0. Rank 0
 * checks the folder and broadcasts the verdict, the ranks run their shares, and three gathers
 * bring records, packed summaries and errors to rank 0, which merges them and broadcasts the end.
 * These exchanges are collective, so every rank must reach them in the same order; a rank's
 * failure is therefore kept as text and carried along instead of being thrown past them.
 */
#include "ensemble/mpi/mpi_ensemble.h"

#include <mpi.h>

#include <stdexcept>
#include <system_error>
#include <vector>

namespace tervano::ensemble {

namespace {

// The length goes first, for the other ranks must size their buffers before the second broadcast;
// whatever text they passed in is replaced.
std::string Broadcast_text(std::string text, int root) {
  long long size = static_cast<long long>(text.size());
  MPI_Bcast(&size, 1, MPI_LONG_LONG, root, MPI_COMM_WORLD);
  text.resize(static_cast<std::size_t>(size));
  MPI_Bcast(text.data(), static_cast<int>(size), MPI_CHAR, root, MPI_COMM_WORLD);
  return text;
}

// Every rank's text on rank 0, in rank order (empty elsewhere).
std::vector<std::string> Gather_texts(const std::string& text, const MpiSession& mpi) {
  const int size = static_cast<int>(text.size());
  std::vector<int> sizes(mpi.Rank() == 0 ? mpi.Size() : 0);
  // Ranks other than 0 pass empty vectors: MPI looks at the receive arguments at the root alone.
  MPI_Gather(&size, 1, MPI_INT, sizes.data(), 1, MPI_INT, 0, MPI_COMM_WORLD);
  std::vector<int> offsets(sizes.size());
  int total = 0;
  for (std::size_t rank = 0; rank < sizes.size(); ++rank) {
    // Sizes 5, 0 and 3 give offsets 0, 5 and 5 and a total of 8; the rank without text comes back
    // as an empty string.
    offsets[rank] = total;
    total += sizes[rank];
  }
  std::string all(static_cast<std::size_t>(total), '\0');
  MPI_Gatherv(text.data(), size, MPI_CHAR, all.data(), sizes.data(), offsets.data(), MPI_CHAR, 0,
              MPI_COMM_WORLD);
  std::vector<std::string> texts;
  for (std::size_t rank = 0; rank < sizes.size(); ++rank)
    texts.push_back(all.substr(offsets[rank], sizes[rank]));
  return texts;
}

RanksEnd Broadcast_end(RanksEnd end) {
  // The order is that of EnsembleEnd's members, since the figures are put back by aggregate
  // initialisation.
  int figures[4] = {end.end.status, end.end.finished, end.end.failed, end.end.stopped};
  MPI_Bcast(figures, 4, MPI_INT, 0, MPI_COMM_WORLD);
  end.end = {figures[0], figures[1], figures[2], figures[3]};
  end.error = Broadcast_text(end.error, 0);
  return end;
}

RanksEnd Fatal(std::string error) { return {{ENSEMBLE_FATAL, 0, 0, 0}, std::move(error)}; }

// Rank 0: the other ranks' records and summaries merged, the ensemble
// written.
RanksEnd Write_ensemble(const EnsembleConfig& config, Manifest manifest, SummarySink& summary,
                        const std::vector<std::string>& records,
                        const std::vector<std::string>& packs,
                        const std::vector<std::string>& errors) {
  // One rank's error makes the whole ensemble fatal before any merge; the reasons are joined as
  // "rank 1: ...; rank 3: ...".
  std::string error;
  for (std::size_t rank = 0; rank < errors.size(); ++rank)
    if (!errors[rank].empty())
      error += (error.empty() ? "" : "; ") + ("rank " + std::to_string(rank) + ": ") + errors[rank];
  if (!error.empty()) return Fatal(error);
  try {
    std::vector<MemberRecord> members;
    for (std::size_t rank = 0; rank < records.size(); ++rank) {
      if (records[rank].empty()) continue;  // a rank without members
      // Rank 0's runner was given this same summary, so only the other ranks' packs are merged
      // into it.
      if (rank > 0) summary.Merge(packs[rank]);
      for (auto& member : Parse_manifest(records[rank], "rank " + std::to_string(rank)).members)
        members.push_back(std::move(member));
    }
    // Rank 0's own members come back through records[0], so the list starts empty and
    // Finish_ensemble fills it from the merged records.
    manifest.members.clear();
    return {Finish_ensemble(config.out, std::move(manifest), members, summary), ""};
  } catch (const std::exception& failure) {
    return Fatal(failure.what());
  }
}

}  // namespace

MpiSession::MpiSession(int& argc, char**& argv) {
  MPI_Init(&argc, &argv);
  MPI_Comm_rank(MPI_COMM_WORLD, &rank_);
  MPI_Comm_size(MPI_COMM_WORLD, &size_);
}

MpiSession::~MpiSession() { MPI_Finalize(); }

RanksEnd Run_ensemble_over_ranks(EnsembleConfig config, SummarySink& summary,
                                 const MemberVariation& variation, EnsembleEvents& events,
                                 const MpiSession& mpi) {
  std::string error;
  if (mpi.Rank() == 0) {
    try {
      Check_out_folder(config.out, config.study_folder, config.resume);
      std::filesystem::create_directories(config.out);
    } catch (const std::exception& failure) {
      error = failure.what();
    }
  }
  // All ranks leave here or none does: one returning alone would leave the others waiting in the
  // gathers.
  if (const std::string refused = Broadcast_text(error, 0); !refused.empty()) return Fatal(refused);

  config.share.clear();
  // With 3 ranks and 8 members, rank 0 takes 0, 3 and 6, rank 1 takes 1, 4 and 7, and rank 2 takes
  // 2 and 5. A rank numbered past the last member gets an empty share, skips the runner and sends
  // empty records.
  for (int index = mpi.Rank(); index < config.options.members; index += mpi.Size())
    config.share.push_back(index);
  if (mpi.Size() > 1)
    config.progress_file = Part_file(config.out, "rank-" + std::to_string(mpi.Rank()));
  Manifest manifest;
  std::string records;
  if (!config.share.empty()) {
    try {
      EnsembleRunner runner(config, summary, variation, events);
      runner.Execute();
      manifest = runner.Manifest_so_far();
      records = Manifest_text(manifest, false);
    } catch (const std::exception& failure) {
      error = failure.what();
    }
  }
  const auto all_records = Gather_texts(records, mpi);
  std::string pack;
  try {
    if (mpi.Rank() > 0) pack = summary.Pack();
  } catch (const std::exception& failure) {
    error = failure.what();
  }
  const auto packs = Gather_texts(pack, mpi);
  const auto errors = Gather_texts(error, mpi);
  RanksEnd end;
  if (mpi.Rank() == 0) end = Write_ensemble(config, manifest, summary, all_records, packs, errors);
  return Broadcast_end(end);
}

}  // namespace tervano::ensemble
