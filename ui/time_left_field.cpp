/*
 * Passes a run's year and pass events, stamped with seconds from one clock, to the remaining-time
 * estimate and shows the answer as the label's text, hidden while there is none. Run_started has
 * to come first, because it starts the clock that the other events read.
 */
#include "time_left_field.h"

namespace tervano {

namespace {
constexpr qint64 PASS_UPDATE_INTERVAL_MS = 250;
}

Time_left_field::Time_left_field(QWidget* parent) : QLabel(parent) {
  setObjectName("timeLeft");
  hide();
}

void Time_left_field::Run_started() {
  remaining_ = RemainingTime();
  clock_.start();
  Run_ended();
}

void Time_left_field::Year_started(const YearStart& year) {
  remaining_.Year_started(year.year, year.years, Now());
  Show_estimate();
}

void Time_left_field::Pass_done(const PassReport& pass) {
  remaining_.Pass_done(pass.pass, Now());
  if (!since_shown_.isValid() || since_shown_.elapsed() >= PASS_UPDATE_INTERVAL_MS) Show_estimate();
}

void Time_left_field::Year_solved(const YearReport& year) {
  remaining_.Year_solved(year.passes, Now());
}

void Time_left_field::Year_ended() {
  remaining_.Year_ended(Now());
  Show_estimate();
}

void Time_left_field::Run_ended() {
  clear();
  hide();
}

double Time_left_field::Now() const { return static_cast<double>(clock_.nsecsElapsed()) * 1e-9; }

void Time_left_field::Show_estimate() {
  // Restarted even when the text stays the same, so that the interval limits how often the
  // estimate is worked out during passes, not just how often it is redrawn.
  since_shown_.start();
  if (!clock_.isValid()) return;
  const std::optional<TimeLeft> left = remaining_.Left(Now());
  const QString text = left ? QString::fromStdString(Time_left_text(*left)) : QString();
  if (text == this->text()) return;
  setText(text);
  setVisible(!text.isEmpty());
}

}  // namespace tervano
