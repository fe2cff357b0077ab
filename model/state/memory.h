// An allocation that failed, told with what it was for and the bytes it
// needed: a std::bad_alloc, so every handler of one takes it, whose what()
// is the sentence a user reads.
#pragma once

#include <cstddef>
#include <new>
#include <string>

namespace tervano {

class MemoryShortage : public std::bad_alloc {
 public:
  // "not enough memory to read <file> (<bytes> bytes)"
  MemoryShortage(const std::string& purpose, std::size_t bytes)
      : message_("not enough memory to " + purpose + " (" + std::to_string(bytes) + " bytes)") {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

}  // namespace tervano
