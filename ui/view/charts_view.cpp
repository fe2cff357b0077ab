/*
 * Fills the two charts by one of two routes. Show_run draws a run directory's log at once;
 * Start_run, Start_year, Add_pass and Add_year only store figures in `pending_`, which Flush later
 * moves into the charts. Flush is driven by the timer while the view is visible and by showEvent
 * when it appears. Both routes share `log_`, which holds the full log after Show_run but just the
 * tolerances during a live run. Switching route discards the pending figures, so two runs do not
 * mix.
 */
#include "charts_view.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "plain_message.h"
#include "whole_file.h"

namespace tervano {

namespace {
constexpr int FLUSH_INTERVAL_MS = 1000;

QLabel* Wrapped_label(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  return label;
}
}  // namespace

// The timer is set up here but not started: Start_run starts it and Show_run stops it.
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

  // Each chart gets a bar with its caption and export button above it, and the splitter lets the
  // user divide the width between the two halves.
  auto* area_bar = new QHBoxLayout;
  area_bar->addWidget(Wrapped_label("Allocated area (solid) and demand (dashed)", this), 1);
  area_bar->addWidget(export_areas);
  auto* convergence_bar = new QHBoxLayout;
  convergence_bar->addWidget(Wrapped_label("Convergence of the year", this));
  convergence_bar->addWidget(year_box_);
  convergence_bar->addStretch(1);
  convergence_bar->addWidget(export_convergence);

  auto* area_box = new QWidget(this);
  auto* area_layout = new QVBoxLayout(area_box);
  area_layout->setContentsMargins(0, 0, 0, 0);
  area_layout->addLayout(area_bar);
  area_layout->addWidget(areas_, 1);
  auto* convergence_box = new QWidget(this);
  auto* convergence_layout = new QVBoxLayout(convergence_box);
  convergence_layout->setContentsMargins(0, 0, 0, 0);
  convergence_layout->addLayout(convergence_bar);
  convergence_layout->addWidget(convergence_, 1);

  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->addWidget(area_box);
  splitter->addWidget(convergence_box);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(splitter);

  // A change of the year box redraws the convergence chart. Code that refills the box therefore
  // blocks its signals, or each added item could trigger a redraw.
  connect(year_box_, &QComboBox::currentIndexChanged, this, &Charts_view::Show_convergence);
  connect(export_areas, &QPushButton::clicked, this, [this] { Export(areas_, "areas.png"); });
  connect(export_convergence, &QPushButton::clicked, this,
          [this] { Export(convergence_, "convergence.png"); });
  flush_timer_.setInterval(FLUSH_INTERVAL_MS);
  connect(&flush_timer_, &QTimer::timeout, this, [this] {
    // While the view is hidden the figures keep gathering in `pending_`; showEvent draws them when
    // it comes into view.
    if (isVisible()) Flush();
  });
}

void Charts_view::Show_run(const Run_directory& run) {
  // A live run may still have figures waiting. Stopping the timer and dropping them keeps a later
  // flush from adding them to this run's charts.
  flush_timer_.stop();
  pending_ = Pending{};
  directory_ = run.Path();
  log_ = run.Log();
  deviation_unit_ = run.Deviation_unit();
  areas_->Start(run.Classes(), run.Area_unit());
  // Adding the first item to an empty box selects it and would signal. With signals blocked, the
  // convergence chart is drawn once, by the explicit call at the end.
  year_box_->blockSignals(true);
  year_box_->clear();
  if (log_) {
    for (const Year_record& year : log_->years) {
      const Year_totals totals = Totals_of(year, static_cast<int>(run.Classes().size()));
      if (totals.has_passes)
        areas_->Add_year(log_->Calendar_year(year.index), totals.allocated, totals.demand);
      // A year without passes is left out of the area chart but still listed here, because
      // Show_convergence uses the box position as the position in `log_->years`. Skipping an item
      // would shift all later years.
      year_box_->addItem(QString::number(log_->Calendar_year(year.index)), year.index);
    }
  }
  // Selects the last year. An empty box gives index -1, which Show_convergence answers by clearing
  // the chart.
  year_box_->setCurrentIndex(year_box_->count() - 1);
  year_box_->blockSignals(false);
  Show_convergence(year_box_->currentIndex());
}

// Redraws the whole convergence of the year at this position of the log. Without a log, or with an
// index outside it, the chart is emptied; this also covers a live run, whose log holds no years.
void Charts_view::Show_convergence(int index) {
  if (!log_ || index < 0 || index >= static_cast<int>(log_->years.size())) {
    convergence_->Start_year(0, 0, 0, deviation_unit_);
    return;
  }
  const Year_record& year = log_->years[index];
  convergence_->Start_year(log_->Calendar_year(year.index), log_->largest_allowed,
                           log_->average_allowed, deviation_unit_);
  QList<QPointF> largest, average;
  for (const Pass_record& pass : year.passes) {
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
                            double average_allowed) {
  // A fresh log without years replaces the one shown before; it carries the tolerances to Flush.
  // The charts keep their old content until a flush sees `restart`.
  log_.reset();
  log_.emplace();
  log_->largest_allowed = largest_allowed;
  log_->average_allowed = average_allowed;
  deviation_unit_ = deviation_unit;
  pending_ = Pending{};
  pending_.restart = true;
  pending_.classes = classes;
  pending_.area_unit = area_unit;
  // Starting a timer that is already running restarts its interval, so a second run in a row needs
  // no stop first.
  flush_timer_.start();
}

void Charts_view::Start_year(int year) {
  // The passes of a year not yet drawn are of no more use.
  pending_.year = year;
  pending_.largest.clear();
  pending_.average.clear();
}

// Both lists grow together, which lets Flush test just one of them for emptiness.
void Charts_view::Add_pass(int pass, double largest, double average) {
  pending_.largest.append(QPointF(pass, largest));
  pending_.average.append(QPointF(pass, average));
}

void Charts_view::Add_year(int year, const std::vector<double>& allocated,
                           const std::vector<double>& demand) {
  pending_.years.push_back({year, allocated, demand});
}

// The order matters: a restart empties the charts before new figures go in, and a started year
// clears the convergence chart before its passes are added. Each part is reset once drawn, so a
// second call with nothing new changes nothing. After Show_run there is nothing pending, and
// showEvent can call this freely.
void Charts_view::Flush() {
  if (pending_.restart) {
    areas_->Start(pending_.classes, pending_.area_unit);
    year_box_->blockSignals(true);
    year_box_->clear();
    year_box_->blockSignals(false);
    pending_.restart = false;
  }
  for (const Pending::Year& year : pending_.years)
    areas_->Add_year(year.year, year.allocated, year.demand);
  pending_.years.clear();
  if (pending_.year) {
    // Blocked for the same reason as in Show_run: a signal would reach Show_convergence, which
    // finds no years in a live log and would empty the chart.
    year_box_->blockSignals(true);
    year_box_->addItem(QString::number(*pending_.year), -1);
    year_box_->setCurrentIndex(year_box_->count() - 1);
    year_box_->blockSignals(false);
    convergence_->Start_year(*pending_.year, log_ ? log_->largest_allowed : 0,
                             log_ ? log_->average_allowed : 0, deviation_unit_);
    pending_.year.reset();
  }
  // If no year has started since the last flush, these passes continue the lines already drawn.
  if (!pending_.largest.isEmpty()) convergence_->Add_passes(pending_.largest, pending_.average);
  pending_.largest.clear();
  pending_.average.clear();
}

void Charts_view::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Flush();
}

// The picture is the widget as it stands on screen, so its size follows the window. The qualified
// name is needed because this member hides the namespace's function, whose empty result counts as
// success.
bool Charts_view::Save_png(QChartView* chart, const QString& file) const {
  return tervano::Save_png(chart->grab().toImage(), file).isEmpty();
}

void Charts_view::Export(QChartView* chart, const QString& name) {
  // The dialog proposes the file name in the directory of the run last given to Show_run, or in
  // the current directory before that.
  const QString file = QFileDialog::getSaveFileName(this, "Export chart",
                                                    QDir(directory_).filePath(name), "PNG (*.png)");
  // An empty name means that the dialog was cancelled.
  if (file.isEmpty()) return;
  if (!Save_png(chart, file))
    Show_plain_message(this, QMessageBox::Warning, "Export chart", "Cannot write " + file);
}

}  // namespace tervano
