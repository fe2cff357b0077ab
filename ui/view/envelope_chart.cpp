/*
 * Draws the ensemble of one type as two bands and two lines. Each call of Show builds the whole
 * picture anew: it drops the old series and axes, fills the new series point by point while
 * tracking the lowest and highest figure, then sets the axes from those. Pointers taken from the
 * accessors therefore hold only until the next Show.
 */
#include "envelope_chart.h"

#include <QChart>
#include <QLegend>
#include <QPen>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace tervano {

namespace {

QAreaSeries* Band(const QString& name, const QColor& colour, int alpha) {
  auto* band = new QAreaSeries;
  band->setUpperSeries(new QLineSeries(band));
  band->setLowerSeries(new QLineSeries(band));
  band->setName(name);
  QColor fill = colour;
  fill.setAlpha(alpha);
  band->setBrush(fill);
  band->setPen(Qt::NoPen);
  return band;
}

QPen Pen(const QColor& colour, Qt::PenStyle style, qreal width) {
  QPen pen(colour, width, style);
  // A cosmetic pen keeps its width in pixels under any scaling of the view.
  pen.setCosmetic(true);
  return pen;
}

}  // namespace

Envelope_chart::Envelope_chart(QWidget* parent) : QChartView(new QChart, parent) {
  setRenderHint(QPainter::Antialiasing);
  chart()->setAnimationOptions(QChart::NoAnimation);
  chart()->legend()->setAlignment(Qt::AlignBottom);
}

void Envelope_chart::Show(const Cover_class& type, int region, bool several_regions,
                          const std::vector<Envelope_point>& points, const QString& unit,
                          bool minus_demand) {
  chart()->removeAllSeries();
  // removeAxis hands the ownership back, so the axis has to be deleted here; removeAllSeries
  // deletes its series itself.
  for (QAbstractAxis* axis : chart()->axes()) {
    chart()->removeAxis(axis);
    delete axis;
  }
  QString title = type.name.toHtmlEscaped();
  if (several_regions) title += QStringLiteral(", region %1").arg(region);
  if (minus_demand) title += " minus its demand";
  chart()->setTitle(title);

  full_range_ = Band("smallest to largest member", type.colour, 70);
  quartile_range_ = Band("lower to upper quartile", type.colour, 150);
  median_ = new QLineSeries;
  median_->setName("median");
  median_->setPen(Pen(type.colour.darker(150), Qt::SolidLine, 2));
  demand_ = new QLineSeries;
  demand_->setName("demand");
  demand_->setPen(Pen(Qt::black, Qt::DashLine, 1.5));

  double low = INFINITY, high = -INFINITY;
  const int first = points.empty() ? 0 : points.front().year;
  const int last = points.empty() ? 0 : points.back().year;
  for (const Envelope_point& p : points) {
    // A year without demand has no base to subtract and is left out. Otherwise a demand of 40
    // turns a median of 42 into 2 and the demand itself into 0.
    if (minus_demand && !p.demand) continue;
    const double base = minus_demand ? *p.demand : 0;
    full_range_->lowerSeries()->append(p.year, p.five[0] - base);
    full_range_->upperSeries()->append(p.year, p.five[4] - base);
    quartile_range_->lowerSeries()->append(p.year, p.five[1] - base);
    quartile_range_->upperSeries()->append(p.year, p.five[3] - base);
    median_->append(p.year, p.five[2] - base);
    low = std::min(low, p.five[0] - base);
    high = std::max(high, p.five[4] - base);
    if (p.demand) {
      demand_->append(p.year, *p.demand - base);
      low = std::min(low, *p.demand - base);
      high = std::max(high, *p.demand - base);
    }
  }
  for (QAbstractSeries* series :
       std::initializer_list<QAbstractSeries*>{full_range_, quartile_range_, median_, demand_})
    chart()->addSeries(series);

  auto* x = new QValueAxis;
  x->setLabelFormat("%d");
  x->setTitleText("year");
  x->setRange(first, std::max(last, first + 1));
  x->setTickType(QValueAxis::TicksDynamic);
  x->setTickAnchor(first);
  // Steps are whole years: 1990 to 2020 gives ceil(30 / 8) = 4, and a short span falls back to 1.
  x->setTickInterval(std::max(1.0, std::ceil((last - first) / 8.0)));
  auto* y = new QValueAxis;
  y->setTitleText((minus_demand ? "area minus demand (" : "area (") + unit + ")");
  // With no point drawn, low is still infinity and high minus infinity.
  if (low > high) low = high = 0;
  // The lower bounds keep the range from collapsing when the figures are equal: at 500 throughout,
  // the pad is 0.5.
  const double pad = std::max((high - low) * 0.08, std::max(std::abs(high) * 0.001, 1e-9));
  y->setRange(low - pad, high + pad);
  y->applyNiceNumbers();
  chart()->addAxis(x, Qt::AlignBottom);
  chart()->addAxis(y, Qt::AlignLeft);
  for (QAbstractSeries* series : chart()->series()) {
    series->attachAxis(x);
    series->attachAxis(y);
  }
}

}  // namespace tervano
