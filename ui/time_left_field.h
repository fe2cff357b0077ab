// The status bar's field of the time a run has left ("about 3 min left"),
// beside the status text, which stays the run's own. Empty while there is
// no estimate: before the first year is completed and once the run ends.
#pragma once

#include <QElapsedTimer>
#include <QLabel>

#include "host/remaining_time.h"
#include "host/run_events.h"

namespace tervano {

class Time_left_field : public QLabel {
  Q_OBJECT
 public:
  explicit Time_left_field(QWidget* parent);

  void Run_started();
  void Year_started(const YearStart& year);
  void Pass_done(const PassReport& pass);
  void Year_solved(const YearReport& year);
  void Year_ended();
  void Run_ended();

 private:
  double Now() const;
  void Show_estimate();

  RemainingTime remaining_;
  QElapsedTimer clock_;
  // The text is worked out again at most this often during the passes.
  QElapsedTimer since_shown_;
};

}  // namespace tervano
