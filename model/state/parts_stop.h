// A stop asked of a run in parts: any part may be asked, and every part
// must stop at the same point, so the parts add up their requests before
// they take one.
#pragma once

#include <atomic>

namespace tervano {

struct PartsStop {
  // This part's own request (the run's stop token); null: none can come.
  const std::atomic<bool>* asked = nullptr;
  // Whether any part was asked, as the parts added it up with the last
  // pass's counts; -1 while no pass has done so since the run last took it.
  int agreed = -1;

  bool Asked_here() const { return asked != nullptr && asked->load(std::memory_order_relaxed); }
};

}  // namespace tervano
