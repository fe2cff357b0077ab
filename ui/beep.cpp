/*
 * Turns a request for a tone into sound without holding up the caller. Beep_tone drops
 * non-positive values, rings the bell when no playback device was found, and otherwise queues the
 * tone in a single Tone_player. The player's thread takes the tones in order and opens, fills,
 * drains and closes the device for each one. The queue and the closing flag are shared between the
 * threads under one mutex, which is left free while a tone sounds.
 */
#include "beep.h"

#include <alsa/asoundlib.h>

#include <QApplication>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <numbers>
#include <thread>
#include <vector>

namespace tervano {

namespace {

constexpr unsigned SAMPLE_RATE = 44100;
constexpr unsigned LATENCY_US = 50000;
constexpr double AMPLITUDE = 0.3 * 32767;
// Short fades at both ends keep the tone from clicking.
constexpr int FADE_SAMPLES = SAMPLE_RATE / 200;

// ALSA reports a missing card on standard error; a missing device is an
// expected case here and falls back to the bell.
void Ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}

std::vector<short> Sine_samples(int frequency, int duration) {
  // The product is taken in long before the division: 200 ms gives 44100 * 200 / 1000 = 8820
  // samples.
  const int count = static_cast<int>(static_cast<long>(SAMPLE_RATE) * duration / 1000);
  std::vector<short> samples(count);
  const double step = 2 * std::numbers::pi * frequency / SAMPLE_RATE;
  for (int i = 0; i < count; ++i) {
    // The distance to the nearer end drives both fades: with 220 fade samples, sample 110 has half
    // the volume, and the first and last samples are 0.
    const int edge = std::min(i, count - 1 - i);
    const double fade = edge < FADE_SAMPLES ? static_cast<double>(edge) / FADE_SAMPLES : 1.0;
    samples[i] = static_cast<short>(AMPLITUDE * fade * std::sin(step * i));
  }
  return samples;
}

// The caller owns the handle and must close it; null means that the device could not be opened or
// set up.
snd_pcm_t* Open_device() {
  snd_lib_error_set_handler(Ignore_alsa_error);
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0 ||
      snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, SAMPLE_RATE, 1,
                         LATENCY_US) < 0) {
    if (pcm != nullptr) snd_pcm_close(pcm);
    return nullptr;
  }
  return pcm;
}

// Looked for once per process.
bool Has_sound_device() {
  // The static keeps the first answer, so a device that appears later is not noticed until the
  // program is restarted.
  static const bool found = [] {
    snd_pcm_t* pcm = Open_device();
    if (pcm != nullptr) snd_pcm_close(pcm);
    return pcm != nullptr;
  }();
  return found;
}

void Ring_the_bell() {
  // Called on the player's thread, this queues the bell for the application's own thread, where
  // the GUI call belongs.
  if (qApp != nullptr) QMetaObject::invokeMethod(qApp, [] { QApplication::beep(); });
}

bool Play(snd_pcm_t* pcm, const std::vector<short>& samples) {
  snd_pcm_uframes_t done = 0;
  while (done < samples.size()) {
    // A write may take fewer frames than offered, hence the loop. With one channel a frame is one
    // short, so the count of frames also indexes the samples.
    snd_pcm_sframes_t written = snd_pcm_writei(pcm, samples.data() + done, samples.size() - done);
    // A successful recovery returns 0, so the count stands still and the next turn writes the same
    // samples again.
    if (written < 0) written = snd_pcm_recover(pcm, static_cast<int>(written), 1);
    if (written < 0) return false;
    done += static_cast<snd_pcm_uframes_t>(written);
  }
  // Draining waits until the device has played what it holds; closing straight after the last
  // write could cut the tone off.
  return snd_pcm_drain(pcm) >= 0;
}

void Play_tone(int frequency, int duration) {
  snd_pcm_t* pcm = Open_device();
  const bool played = pcm != nullptr && Play(pcm, Sine_samples(frequency, duration));
  if (pcm != nullptr) snd_pcm_close(pcm);
  if (!played) Ring_the_bell();
}

// Tones play one after another on a thread of their own, so that a beep
// never holds up the window; those still waiting when the program ends
// are played out first.
class Tone_player {
 public:
  ~Tone_player() {
    {
      const std::lock_guard lock(mutex_);
      // Set under the mutex, so that the thread cannot check the flag, miss the change and then
      // sleep through the notification.
      closing_ = true;
    }
    tone_waiting_.notify_one();
    if (thread_.joinable()) thread_.join();
  }

  void Play(int frequency, int duration) {
    const std::lock_guard lock(mutex_);
    tones_.push_back({frequency, duration});
    // The thread starts with the first tone. It needs the mutex held here, so it sees the queue
    // only once this call is done.
    if (!thread_.joinable()) thread_ = std::thread([this] { Play_in_turn(); });
    tone_waiting_.notify_one();
  }

 private:
  struct Tone {
    int frequency;
    int duration;
  };

  void Play_in_turn() {
    std::unique_lock lock(mutex_);
    for (;;) {
      tone_waiting_.wait(lock, [this] { return closing_ || !tones_.empty(); });
      // An empty queue after the wait means closing; while tones are left, closing alone does not
      // end the loop.
      if (tones_.empty()) return;
      const Tone tone = tones_.front();
      tones_.pop_front();
      lock.unlock();
      Play_tone(tone.frequency, tone.duration);
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable tone_waiting_;
  std::deque<Tone> tones_;
  bool closing_ = false;
  std::thread thread_;
};

}  // namespace

void Beep_tone(int frequency, int duration) {
  if (frequency <= 0 || duration <= 0) return;
  if (!Has_sound_device()) {
    QApplication::beep();
    return;
  }
  static Tone_player player;
  player.Play(frequency, duration);
}

}  // namespace tervano
