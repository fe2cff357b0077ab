// A tone through the sound system.
#pragma once

namespace tervano {

// Plays a sine tone of `frequency` hertz for `duration` milliseconds and
// returns when it has ended. Without a sound device it rings the desktop's
// bell and returns at once.
void Beep_tone(int frequency, int duration);

}  // namespace tervano
