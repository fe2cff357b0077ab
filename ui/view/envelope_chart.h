// The allocated area of one type over the years as an ensemble spreads it:
// the band from the smallest to the largest member, the band between the
// quartiles, the median, and the demand.
#pragma once

#include <QAreaSeries>
#include <QChartView>
#include <QLineSeries>
#include <vector>

#include "classes.h"
#include "ensemble_folder.h"

namespace tervano {

class Envelope_chart : public QChartView {
  Q_OBJECT
 public:
  explicit Envelope_chart(QWidget* parent = nullptr);
  // Shows the points of one type and region (in year order); `unit` names
  // the area unit on the axis. With `minus_demand` every figure is drawn as
  // its difference from the year's demand (the demand the zero line), so
  // that a narrow spread shows.
  void Show(const Cover_class& type, int region, bool several_regions,
            const std::vector<Envelope_point>& points, const QString& unit,
            bool minus_demand = false);

  QLineSeries* Median() const { return median_; }
  QLineSeries* Demand() const { return demand_; }
  QAreaSeries* Full_range() const { return full_range_; }
  QAreaSeries* Quartile_range() const { return quartile_range_; }

 private:
  QLineSeries* median_ = nullptr;
  QLineSeries* demand_ = nullptr;
  QAreaSeries* full_range_ = nullptr;
  QAreaSeries* quartile_range_ = nullptr;
};

}  // namespace tervano
