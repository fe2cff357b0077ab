// The tone of a beep, played into a sound device that writes to a file.
#include "beep.h"

#include <cstdlib>
#include <filesystem>

#include "window_fixture.h"

namespace tervano::testing {
namespace {

using BeepTest = WindowTest;

// Sign changes of 16-bit mono samples: two per period of the tone.
int Sign_changes(const std::string& raw) {
  const auto* samples = reinterpret_cast<const short*>(raw.data());
  const size_t count = raw.size() / sizeof(short);
  int changes = 0;
  for (size_t i = 1; i < count; ++i)
    if ((samples[i - 1] < 0) != (samples[i] < 0)) ++changes;
  return changes;
}

TEST_F(BeepTest, ToneOfTheGivenFrequencyAndDurationReachesTheSoundDevice) {
  // An ALSA configuration whose default device writes what it plays to a file.
  Write_file("asound.conf",
             "pcm.!default { type file slave.pcm \"null\" file \"tone.raw\" format \"raw\" }\n"
             "pcm.null { type null }\n");
  const std::string config = (std::filesystem::current_path() / "asound.conf").string();
  Share_directory_with_child();
  EXPECT_EXIT(
      {
        setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
        Beep_tone(1000, 250);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  const std::string raw = Read_file("tone.raw");
  EXPECT_EQ(raw.size(), 44100u / 4 * sizeof(short));  // 250 ms at 44.1 kHz
  EXPECT_NEAR(Sign_changes(raw), 2 * 250, 2);         // 250 periods of 1000 Hz
}

}  // namespace
}  // namespace tervano::testing
