/*
 * Computes a whole tone as 16-bit mono samples, writes it to the default ALSA device and waits for
 * it to drain. If opening or playing fails, the desktop bell rings instead. A failed opening is
 * remembered, so later calls go straight to the bell.
 */
#include "beep.h"

#include <alsa/asoundlib.h>

#include <QApplication>
#include <algorithm>
#include <cmath>
#include <numbers>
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
  // Multiplied before dividing, so short tones keep their samples: 200 ms gives 44100 * 200 / 1000
  // = 8820.
  const int count = static_cast<int>(static_cast<long>(SAMPLE_RATE) * duration / 1000);
  std::vector<short> samples(count);
  const double step = 2 * std::numbers::pi * frequency / SAMPLE_RATE;
  for (int i = 0; i < count; ++i) {
    // Distance to the nearer end: with 220 fade samples, sample 110 is played at half amplitude.
    const int edge = std::min(i, count - 1 - i);
    const double fade = edge < FADE_SAMPLES ? static_cast<double>(edge) / FADE_SAMPLES : 1.0;
    samples[i] = static_cast<short>(AMPLITUDE * fade * std::sin(step * i));
  }
  return samples;
}

snd_pcm_t* Open_device() {
  static bool no_device = false;
  if (no_device) return nullptr;
  snd_lib_error_set_handler(Ignore_alsa_error);
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0 ||
      snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, SAMPLE_RATE, 1,
                         LATENCY_US) < 0) {
    // The handle is set when opening worked but the parameters were refused; it must still be
    // closed.
    if (pcm != nullptr) snd_pcm_close(pcm);
    no_device = true;  // looked for once per process
    return nullptr;
  }
  return pcm;
}

bool Play(snd_pcm_t* pcm, const std::vector<short>& samples) {
  snd_pcm_uframes_t done = 0;
  while (done < samples.size()) {
    snd_pcm_sframes_t written = snd_pcm_writei(pcm, samples.data() + done, samples.size() - done);
    // A successful recovery returns 0, so done stays put and the same samples are written again.
    if (written < 0) written = snd_pcm_recover(pcm, static_cast<int>(written), 1);
    if (written < 0) return false;
    done += static_cast<snd_pcm_uframes_t>(written);
  }
  // Closing the device without draining would cut off samples still queued.
  return snd_pcm_drain(pcm) >= 0;
}

}  // namespace

void Beep_tone(int frequency, int duration) {
  if (frequency <= 0 || duration <= 0) return;
  snd_pcm_t* pcm = Open_device();
  if (pcm == nullptr) {
    QApplication::beep();
    return;
  }
  const bool played = Play(pcm, Sine_samples(frequency, duration));
  snd_pcm_close(pcm);
  if (!played) QApplication::beep();
}

}  // namespace tervano
