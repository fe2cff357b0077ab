// The charts of the main window: area by type over the years and the
// convergence of one year, each with a PNG export; filled from a finished
// run's log, or live, year by year and pass by pass, during a run.
#pragma once

#include <QList>
#include <QPointF>
#include <QTimer>
#include <QWidget>
#include <optional>

#include "charts.h"
#include "run_results.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTabWidget;

namespace tervano {

class Charts_view : public QWidget {
  Q_OBJECT
 public:
  explicit Charts_view(QWidget* parent = nullptr);

  // The charts of a run directory's log: the areas of the initial map and
  // of every year the run finished, the convergence of every year it
  // logged, and how it ended where it did not complete. Without an
  // allocation to show (no log, a probability-maps-only run) a note says
  // why instead.
  void Show_run(const Run_results& run);

  // A run under way: the classes and units, the areas of the initial map
  // (empty when unknown) in the first year, then every year and pass.
  void Start_run(const std::vector<Cover_class>& classes, const QString& area_unit,
                 const QString& deviation_unit, double largest_allowed, double average_allowed,
                 int first_year, const std::vector<double>& initial_areas);
  void Start_year(int year);
  // Passes are drawn in batches (once a second), so that a pass costs the
  // run next to nothing.
  void Add_pass(int pass, double largest, double average);
  void Add_year(int year, const std::vector<double>& allocated, const std::vector<double>& demand);
  // Draws the figures not yet drawn.
  void Flush();
  void Set_flush_interval(int milliseconds) { flush_timer_.setInterval(milliseconds); }

  Area_chart* Areas() const { return areas_; }
  Convergence_chart* Convergence() const { return convergence_; }
  QComboBox* Convergence_year() const { return year_box_; }
  // Why there are no charts ("" when they show) and how the run ended.
  QLabel* Absence_note() const { return absence_; }
  QLabel* Outcome_note() const { return outcome_; }
  // Below this width the charts show one at a time, as tabs.
  static constexpr int NARROW_VIEW = 960;
  bool Tabbed() const;

  bool Save_png(QChartView* chart, const QString& file) const;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Show_convergence(int index);
  void Show_absence(const QString& why);
  void Arrange(int width);
  void Split_evenly();
  void Export(QChartView* chart, const QString& name);

  Area_chart* areas_;
  Convergence_chart* convergence_;
  QComboBox* year_box_;
  QLabel* absence_;
  QLabel* outcome_;
  QStackedWidget* pages_;
  QSplitter* side_by_side_;
  QTabWidget* tabs_;
  QWidget* area_box_;
  QWidget* convergence_box_;
  bool split_before_ = false;
  std::optional<Run_log> log_;
  QString deviation_unit_ = "%";
  struct Pending {
    bool restart = false;
    std::vector<Cover_class> classes;
    QString area_unit;
    int first_year = 0;
    std::vector<double> initial_areas;
    struct Year {
      int year;
      std::vector<double> allocated, demand;
    };
    std::vector<Year> years;
    std::optional<int> year;  // a year started
    QList<QPointF> largest, average;
  };
  Pending pending_;
  QTimer flush_timer_;
  QString directory_ = ".";
};

}  // namespace tervano
