// Started under mpirun by pieces_in_flight_test.cpp:
//
//   tervano_pieces_in_flight MAX_TEXT_IN_FLIGHT
//
// Every rank but 0 sends rank 0 pieces of text of many lengths, most of
// them larger than what MPI sends at once and many larger than the bound
// on the text in flight, in two rounds as two maps; rank 0 takes them rank
// after rank, as the first part writes a map, so the later ranks send into
// the bound while it takes the earlier ones'. Rank 0 ends with status 1,
// and says which piece, when a piece does not arrive whole and in its
// place.
#include <mpi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "distributed/mpi_parts.h"

namespace {

constexpr int ROUNDS = 2;
constexpr int PIECES = 40;

// Piece i of round k of a rank: never empty, its bytes telling its rank,
// round and place apart from its neighbours'.
std::string Piece(int rank, int round, int i) {
  const std::size_t length = 1 + static_cast<std::size_t>(i * 7919 + rank * 131 + round) % 40000;
  std::string piece(length, ' ');
  for (std::size_t j = 0; j < length; ++j)
    piece[j] = static_cast<char>('a' + (rank * 7 + round * 3 + i + j) % 26);
  return piece;
}

void Send_round(tervano::CellParts& parts, int round) {
  for (int i = 0; i < PIECES; ++i) parts.Send_text(Piece(parts.Part(), round, i));
  parts.Send_text("");
  parts.Finish_sending();
}

// The pieces that did not arrive as sent, each told on stderr.
int Take_round(tervano::CellParts& parts, int round) {
  int wrong = 0;
  for (int from = 1; from < parts.Parts(); ++from) {
    std::string piece;
    int i = 0;
    for (parts.Receive_text(from, piece); !piece.empty(); parts.Receive_text(from, piece), ++i) {
      if (i < PIECES && piece == Piece(from, round, i)) continue;
      std::fprintf(stderr, "rank %d, round %d: piece %d (%zu bytes) is not the one sent\n", from,
                   round, i, piece.size());
      ++wrong;
    }
    if (i != PIECES) {
      std::fprintf(stderr, "rank %d, round %d: %d pieces before the end, not %d\n", from, round, i,
                   PIECES);
      ++wrong;
    }
  }
  return wrong;
}

}  // namespace

int main(int argc, char** argv) {
  MPI_Init(&argc, &argv);
  int wrong = 0;
  {
    tervano::distributed::MpiParts parts(MPI_COMM_WORLD, std::strtoull(argv[1], nullptr, 10));
    for (int round = 0; round < ROUNDS; ++round) {
      if (parts.Part() == 0) {
        // The other ranks send into the bound before rank 0 takes a piece.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        wrong += Take_round(parts, round);
      } else {
        Send_round(parts, round);
      }
      // The end of a map: every part meets the others.
      int ended = 0;
      parts.Sum_counts(&ended, 1);
    }
  }
  MPI_Finalize();
  return wrong == 0 ? 0 : 1;
}
