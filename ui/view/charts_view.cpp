/*
 * Shows a run's areas and the convergence of one year by two routes that end in the same two
 * charts. Show_run draws a finished run at once from its log. For a run under way, Start_run must
 * come first; it, Start_year, Add_pass and Add_year fill pending_, which Flush later moves into
 * the charts, by timer or when the view is shown. log_ serves both routes: the whole log of a
 * finished run, or just the tolerances of a live one. Separately, Arrange moves the two chart
 * boxes between a splitter and tabs as the width changes.
 */
#include "charts_view.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include "plain_message.h"
#include "whole_file.h"

namespace tervano {

namespace {
constexpr int FLUSH_INTERVAL_MS = 1000;

// Word wrap lets the text break over several lines, so that it does not set a minimum width for
// the whole view.
QLabel* Wrapped_label(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  return label;
}
}  // namespace

Charts_view::Charts_view(QWidget* parent) : QWidget(parent) {
  areas_ = new Area_chart(this);
  areas_->setObjectName("areaChart");
  convergence_ = new Convergence_chart(this);
  convergence_->setObjectName("convergenceChart");
  year_box_ = new QComboBox(this);
  year_box_->setObjectName("convergenceYear");

  auto* export_areas = new QPushButton("Export PNG...", this);
  export_areas->setObjectName("areaChartExport");
  auto* export_convergence = new QPushButton("Export PNG...", this);
  export_convergence->setObjectName("convergenceChartExport");

  auto* area_bar = new QHBoxLayout;
  area_bar->addWidget(Wrapped_label("Allocated area (solid) and demand (dashed)", this), 1);
  area_bar->addWidget(export_areas);
  auto* convergence_bar = new QHBoxLayout;
  convergence_bar->addWidget(Wrapped_label("Convergence of the year", this));
  convergence_bar->addWidget(year_box_);
  convergence_bar->addStretch(1);
  convergence_bar->addWidget(export_convergence);

  // Each chart shares a box with its caption and button, so that Arrange can move them between
  // splitter and tabs as one widget.
  area_box_ = new QWidget(this);
  auto* area_layout = new QVBoxLayout(area_box_);
  area_layout->setContentsMargins(0, 0, 0, 0);
  area_layout->addLayout(area_bar);
  area_layout->addWidget(areas_, 1);
  convergence_box_ = new QWidget(this);
  auto* convergence_layout = new QVBoxLayout(convergence_box_);
  convergence_layout->setContentsMargins(0, 0, 0, 0);
  convergence_layout->addLayout(convergence_bar);
  convergence_layout->addWidget(convergence_, 1);

  // Side by side where there is room, else one at a time as tabs.
  side_by_side_ = new QSplitter(Qt::Horizontal, this);
  side_by_side_->setObjectName("chartsSideBySide");
  side_by_side_->addWidget(area_box_);
  side_by_side_->addWidget(convergence_box_);
  side_by_side_->setStretchFactor(0, 1);
  side_by_side_->setStretchFactor(1, 1);
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName("chartsTabs");
  auto* both = new QWidget(this);
  auto* both_layout = new QVBoxLayout(both);
  both_layout->setContentsMargins(0, 0, 0, 0);
  both_layout->addWidget(side_by_side_, 1);
  both_layout->addWidget(tabs_, 1);
  // Agrees with the still empty tabs_: Tabbed() goes by the number of tabs, so the view starts
  // side by side.
  tabs_->hide();

  absence_ = new QLabel(this);
  absence_->setObjectName("chartsAbsent");
  absence_->setTextFormat(Qt::PlainText);
  absence_->setWordWrap(true);
  absence_->setAlignment(Qt::AlignCenter);
  absence_->setMargin(12);
  pages_ = new QStackedWidget(this);
  // The order matters: Show_absence picks page 0 for the charts and page 1 for the note.
  pages_->addWidget(both);
  pages_->addWidget(absence_);
  outcome_ = new QLabel(this);
  outcome_->setObjectName("chartsOutcome");
  outcome_->setTextFormat(Qt::PlainText);
  outcome_->setWordWrap(true);
  outcome_->hide();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(outcome_);
  layout->addWidget(pages_, 1);

  // This signal also comes when code changes the index, so the places that refill year_box_ block
  // its signals meanwhile.
  connect(year_box_, &QComboBox::currentIndexChanged, this, &Charts_view::Show_convergence);
  connect(export_areas, &QPushButton::clicked, this, [this] { Export(areas_, "areas.png"); });
  connect(export_convergence, &QPushButton::clicked, this,
          [this] { Export(convergence_, "convergence.png"); });
  // Sets the interval without starting the timer: Start_run starts it and Show_run stops it.
  flush_timer_.setInterval(FLUSH_INTERVAL_MS);
  connect(&flush_timer_, &QTimer::timeout, this, [this] {
    // While the view is hidden the figures stay in pending_; showEvent draws them.
    if (isVisible()) Flush();
  });
}

namespace {

// Why a run directory has no charts to show; "" when it has.
QString Why_no_charts(const Run_results& run) {
  // This test has to come first, since the ones below dereference both the record and the log.
  if (!run.Log() || !run.Record())
    return "No charts: this folder holds no log.fil of a run. They show a run's areas and "
           "convergence once it has run.";
  const RunRecord& record = *run.Record();
  if (record.outcome == RunOutcome::probability_maps)
    return "No charts: the last run in this folder made probability maps only and allocated "
           "nothing (its log.fil replaced that of any earlier run). The Map tab shows its "
           "probability maps.";
  if (record.outcome == RunOutcome::influence_maps)
    return "No charts: the last run in this folder made neighbourhood influence maps only and "
           "allocated nothing.";
  if (run.Log()->years.empty())
    return "No charts: " + QString::fromStdString(Describe_outcome(record)) +
           ", before its first year.";
  return {};
}

// `index` is the year's index within the run, not its calendar year.
bool Written(const RunRecord& record, int index) {
  return std::find(record.years_written.begin(), record.years_written.end(), index) !=
         record.years_written.end();
}

}  // namespace

void Charts_view::Show_run(const Run_results& run) {
  // Figures still waiting from a run that was being followed must not be drawn into the charts of
  // this one.
  flush_timer_.stop();
  pending_ = Pending{};
  directory_ = run.Path();
  deviation_unit_ = run.Deviation_unit();
  areas_->Start(run.Classes(), run.Area_unit());
  year_box_->blockSignals(true);
  year_box_->clear();
  year_box_->blockSignals(false);
  outcome_->setText(run.Outcome_text());
  outcome_->setVisible(!outcome_->text().isEmpty());
  if (const QString why = Why_no_charts(run); !why.isEmpty()) {
    // The note tells the run's end already.
    outcome_->hide();
    // Without a log Show_convergence finds no year and leaves the chart empty.
    log_.reset();
    convergence_->Clear();
    Show_absence(why);
    return;
  }
  Show_absence({});
  log_ = run.Log();
  const std::vector<double> initial = run.Initial_areas(run.Classes(), run.Cell_area());
  // Index 0 stands for the initial map, which has no demand, hence the empty list.
  if (!initial.empty()) areas_->Add_year(log_->Calendar_year(0), initial, {});
  // The first item added becomes the current one and setCurrentIndex then moves to the last; with
  // signals blocked, the convergence is drawn once, by the call at the end.
  year_box_->blockSignals(true);
  for (const Year_record& year : log_->years) {
    const Year_totals totals = Totals_of(year, static_cast<int>(run.Classes().size()));
    // A year that was logged but whose index is not among the written ones stays out of the area
    // chart, while its passes can still be chosen below.
    if (totals.has_passes && Written(*run.Record(), year.index))
      areas_->Add_year(log_->Calendar_year(year.index), totals.allocated, totals.demand);
    // The item carries the year's index because its position can differ: if years 1, 2 and 3 are
    // logged and 2 has no passes, positions 0 and 1 hold 1 and 3.
    if (!year.passes.empty())
      year_box_->addItem(QString::number(log_->Calendar_year(year.index)), year.index);
  }
  // With no items this sets -1, for which Show_convergence clears the chart.
  year_box_->setCurrentIndex(year_box_->count() - 1);
  year_box_->blockSignals(false);
  Show_convergence(year_box_->currentIndex());
}

void Charts_view::Show_absence(const QString& why) {
  absence_->setText(why);
  pages_->setCurrentIndex(why.isEmpty() ? 0 : 1);
}

// The tabs themselves are the state: Arrange either puts both boxes into tabs_ or empties it, so
// no separate flag can disagree with it.
bool Charts_view::Tabbed() const { return tabs_->count() > 0; }

// Side by side, each chart gets half the width: too little below
// NARROW_VIEW for the legends and the year labels to read whole. In tabs
// the tab names the chart, which leaves out its title.
void Charts_view::Arrange(int width) {
  // A width of 959 gives tabs; 960 gives two charts of about 480 each.
  const bool tabbed = width < NARROW_VIEW;
  // Widgets are moved just when the width crosses the limit, not at every resize, so sizes set by
  // dragging the splitter survive smaller changes.
  if (tabbed == Tabbed()) return;
  const int current = tabs_->currentIndex();
  if (tabbed) {
    // Adding a box to the tabs gives it a new parent and so takes it out of the splitter; the way
    // back works alike.
    tabs_->addTab(area_box_, "Area by type");
    tabs_->addTab(convergence_box_, "Convergence");
  } else {
    // clear() removes the pages without deleting them, so both boxes can go back to the splitter.
    tabs_->clear();
    side_by_side_->addWidget(area_box_);
    side_by_side_->addWidget(convergence_box_);
    // The tab widget hides the page that is not current; without these calls that chart would stay
    // hidden in the splitter.
    area_box_->show();
    convergence_box_->show();
  }
  for (QChartView* chart : std::initializer_list<QChartView*>{areas_, convergence_})
    Set_compact(chart, tabbed);
  // On the way into tabs the old index is -1, as tabs_ was empty, so the first tab opens. On the
  // way out there are no tabs left and the call changes nothing.
  tabs_->setCurrentIndex(std::max(current, 0));
  tabs_->setVisible(tabbed);
  side_by_side_->setVisible(!tabbed);
  if (!tabbed) Split_evenly();
}

void Charts_view::Split_evenly() {
  // A splitter collapses a child of size 0, so a view that has no width yet still asks for 1 each.
  const int half = std::max(side_by_side_->width() / 2, 1);
  side_by_side_->setSizes({half, half});
}

void Charts_view::resizeEvent(QResizeEvent* event) {
  Arrange(event->size().width());
  QWidget::resizeEvent(event);
}

// Looks the year up by the index stored in the item, not by position. Index -1 (an empty box), no
// log or no matching record clears the chart.
void Charts_view::Show_convergence(int index) {
  const Year_record* year = nullptr;
  if (log_ && index >= 0) {
    const int at = year_box_->itemData(index).toInt();
    // The loop runs on after a match, so of two records with one index the later is shown.
    for (const Year_record& logged : log_->years)
      if (logged.index == at) year = &logged;
  }
  if (year == nullptr) {
    convergence_->Clear();
    return;
  }
  convergence_->Start_year(log_->Calendar_year(year->index), log_->largest_allowed,
                           log_->average_allowed, deviation_unit_);
  QList<QPointF> largest, average;
  for (const Pass_record& pass : year->passes) {
    largest.append(QPointF(pass.pass, pass.largest_deviation));
    average.append(QPointF(pass.pass, pass.average_deviation));
  }
  convergence_->Add_passes(largest, average);
}

// During a run nothing is drawn at once: the figures wait in `pending_`
// and go into the charts once a second while they are shown (and when they
// come into view), so that following a run costs it next to nothing.
void Charts_view::Start_run(const std::vector<Cover_class>& classes, const QString& area_unit,
                            const QString& deviation_unit, double largest_allowed,
                            double average_allowed, int first_year,
                            const std::vector<double>& initial_areas) {
  log_.reset();
  // A fresh log that receives just the tolerances: Flush needs them for the lines of each new
  // year.
  log_.emplace();
  log_->largest_allowed = largest_allowed;
  log_->average_allowed = average_allowed;
  deviation_unit_ = deviation_unit;
  pending_ = Pending{};
  // The charts keep showing the previous run until Flush sees this flag.
  pending_.restart = true;
  pending_.classes = classes;
  pending_.area_unit = area_unit;
  pending_.first_year = first_year;
  pending_.initial_areas = initial_areas;
  flush_timer_.start();
}

void Charts_view::Start_year(int year) {
  // The passes of a year not yet drawn are of no more use.
  pending_.year = year;
  // If two years start between two flushes, the later one alone reaches year_box_ and the
  // convergence chart.
  pending_.largest.clear();
  pending_.average.clear();
}

void Charts_view::Add_pass(int pass, double largest, double average) {
  pending_.largest.append(QPointF(pass, largest));
  pending_.average.append(QPointF(pass, average));
}

void Charts_view::Add_year(int year, const std::vector<double>& allocated,
                           const std::vector<double>& demand) {
  // Unlike passes, finished years pile up until the next Flush, so the area chart misses none
  // however long the view was hidden.
  pending_.years.push_back({year, allocated, demand});
}

// The order is fixed: a restart empties both charts, so it precedes the years, and Start_year
// empties the convergence chart, so it precedes the passes. Each part is cleared once drawn, so a
// second call in a row adds nothing.
void Charts_view::Flush() {
  if (pending_.restart) {
    areas_->Start(pending_.classes, pending_.area_unit);
    if (!pending_.initial_areas.empty())
      areas_->Add_year(pending_.first_year, pending_.initial_areas, {});
    year_box_->blockSignals(true);
    year_box_->clear();
    year_box_->blockSignals(false);
    convergence_->Clear();
    outcome_->hide();
    Show_absence({});
    pending_.restart = false;
  }
  for (const Pending::Year& year : pending_.years)
    areas_->Add_year(year.year, year.allocated, year.demand);
  pending_.years.clear();
  if (pending_.year) {
    // Unblocked, the new index would call Show_convergence, which finds no record for -1 in a live
    // run's log_ and would clear the chart.
    year_box_->blockSignals(true);
    year_box_->addItem(QString::number(*pending_.year), -1);
    year_box_->setCurrentIndex(year_box_->count() - 1);
    year_box_->blockSignals(false);
    convergence_->Start_year(*pending_.year, log_ ? log_->largest_allowed : 0,
                             log_ ? log_->average_allowed : 0, deviation_unit_);
    pending_.year.reset();
  }
  // Without a newly started year these points extend the curves already drawn: passes 1 to 40 at
  // one flush, 41 to 75 at the next.
  if (!pending_.largest.isEmpty()) convergence_->Add_passes(pending_.largest, pending_.average);
  pending_.largest.clear();
  pending_.average.clear();
}

void Charts_view::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The splitter takes its first sizes from its charts' hints: half each.
  if (!split_before_) Split_evenly();
  // Later showings keep the sizes the user may have dragged.
  split_before_ = true;
  Flush();
}

bool Charts_view::Save_png(QChartView* chart, const QString& file) const {
  // The prefix is needed, as the plain name would find this member. The free function's empty
  // result counts as success. The image is grabbed from the widget, so it has the chart's current
  // size on screen.
  return tervano::Save_png(chart->grab().toImage(), file).isEmpty();
}

void Charts_view::Export(QChartView* chart, const QString& name) {
  const QString file = QFileDialog::getSaveFileName(this, "Export chart",
                                                    QDir(directory_).filePath(name), "PNG (*.png)");
  // An empty name means the dialog was cancelled.
  if (file.isEmpty()) return;
  if (!Save_png(chart, file))
    Show_plain_message(this, QMessageBox::Warning, "Export chart", "Cannot write " + file);
}

}  // namespace tervano
