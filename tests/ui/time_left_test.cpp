// The status bar's field of the time a run has left: empty until a year is
// completed, an estimate from then on, empty again once the run ends; the
// status texts stay the run's own.
#include <QPushButton>
#include <QTest>
#include <regex>
#include <string>
#include <vector>

#include "controls.h"
#include "time_left_field.h"
#include "window_fixture.h"

namespace tervano::testing {
namespace {

using TimeLeftTest = WindowTest;

TEST_F(TimeLeftTest, ShownFromTheSecondYearUntilTheRunEnds) {
  Write_study_area();  // two years
  Open_window();
  Select(form_->FileListBox1, "region.fil");
  Select(form_->FileListBox2, "demand.in1");
  // What the field shows at each of the run's pauses, with the status text.
  std::vector<std::pair<std::string, std::string>> seen;
  form_->at_messages = [&](int) {
    seen.emplace_back(form_->statuses.back(),
                      form_->TimeLeft->isVisible() ? form_->TimeLeft->text().toStdString() : "");
  };

  Run_with(form_->RunButton);

  const std::regex estimate("(less than|about|more than) [0-9]+ (s|min|h)( [0-9]+ min)? left");
  int loading = 0;
  for (const auto& [status, time_left] : seen) {
    SCOPED_TRACE(status);
    if (status == "Loading...") ++loading;
    // The entry's "Loading..." and then year 1's.
    if (loading <= 2)
      EXPECT_EQ(time_left, "");
    else
      EXPECT_TRUE(std::regex_match(time_left, estimate)) << time_left;
  }
  EXPECT_EQ(loading, 3);
  EXPECT_FALSE(form_->TimeLeft->isVisible());
  EXPECT_EQ(form_->TimeLeft->text(), "");
  EXPECT_EQ(form_->bbar->Simple_text().toStdString(), form_->statuses.back());
}

}  // namespace
}  // namespace tervano::testing
