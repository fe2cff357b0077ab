// A tone through the sound system.
#pragma once

namespace tervano {

// Plays a sine tone of `frequency` hertz for `duration` milliseconds after
// the tones asked for before it, and returns at once; the program plays
// the tones still waiting before it ends. Without a sound device it rings
// the desktop's bell.
void Beep_tone(int frequency, int duration);

}  // namespace tervano
