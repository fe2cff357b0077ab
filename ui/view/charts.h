// The run's charts: the allocated area of every type against its demand
// over the years, and the convergence of one year (the largest and the
// average deviation of every pass, on a logarithmic axis).
#pragma once

#include <QChartView>
#include <QLineSeries>
#include <QList>
#include <QPointF>
#include <vector>

#include "classes.h"

namespace tervano {

// A chart on little room leaves out its title (its tab names it) and its
// margins, so that the plot and its texts keep the room.
void Set_compact(QChartView* view, bool compact);

class Area_chart : public QChartView {
  Q_OBJECT
 public:
  explicit Area_chart(QWidget* parent = nullptr);
  // Empties the chart and sets one pair of series (allocated, demand) per
  // class; `unit` names the area unit on the axis.
  void Start(const std::vector<Cover_class>& classes, const QString& unit);
  // Adds one year's figures, by class position.
  void Add_year(int year, const std::vector<double>& allocated, const std::vector<double>& demand);

  QLineSeries* Allocated(int k) const { return allocated_[k]; }
  QLineSeries* Demand(int k) const { return demand_[k]; }
  int Classes() const { return static_cast<int>(allocated_.size()); }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Fit_axes();
  std::vector<QLineSeries*> allocated_, demand_;
  double low_year_ = 0, high_year_ = 0, high_area_ = 0;
  bool empty_ = true;
};

class Convergence_chart : public QChartView {
  Q_OBJECT
 public:
  explicit Convergence_chart(QWidget* parent = nullptr);
  // Empties the chart for a new year; the tolerances are drawn as lines.
  void Start_year(int year, double largest_allowed, double average_allowed, const QString& unit);
  // Empties the chart: no year to show.
  void Clear();
  // Adds passes: x the pass number, y the deviation.
  void Add_passes(const QList<QPointF>& largest, const QList<QPointF>& average);

  QLineSeries* Largest() const { return largest_; }
  QLineSeries* Average() const { return average_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Fit_axes();
  QLineSeries* largest_;
  QLineSeries* average_;
  QLineSeries* largest_allowed_;
  QLineSeries* average_allowed_;
  double largest_tolerance_ = 0, average_tolerance_ = 0;
  double low_ = 1, high_ = 1;
  int passes_ = 0;
};

// Below this width a chart's legend takes a smaller font.
constexpr int NARROW_CHART = 560;

// The smallest deviation the logarithmic axis shows; smaller ones (0 when
// a pass meets the demand exactly) are drawn at it.
constexpr double SMALLEST_DEVIATION_SHOWN = 0.001;

}  // namespace tervano
