/*
 * Draws two charts of a run as it goes: the allocated and demanded area of each class by year, and
 * the deviations of a year's passes on a logarithmic scale. New data is added to the line series
 * and widens the stored extremes, from which Fit_axes sets the axis ranges anew. Area_chart needs
 * Start before Add_year, since Start makes the series that the years are appended to;
 * Convergence_chart makes its series once and empties them for each year.
 */
#include "charts.h"

#include <QChart>
#include <QGraphicsLayout>
#include <QLegend>
#include <QLegendMarker>
#include <QLogValueAxis>
#include <QPen>
#include <QResizeEvent>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace tervano {

namespace {

QChart* New_chart() {
  auto* chart = new QChart;
  chart->legend()->setAlignment(Qt::AlignRight);
  chart->setAnimationOptions(QChart::NoAnimation);
  chart->setMargins(QMargins(4, 4, 4, 4));
  return chart;
}

QPen Line_pen(const QColor& colour, Qt::PenStyle style, qreal width = 2) {
  QPen pen(colour, width, style);
  // A cosmetic pen keeps its width in pixels whatever transformation the painter applies.
  pen.setCosmetic(true);
  return pen;
}

// A year label takes about this many pixels with the room beside it.
constexpr int YEAR_LABEL_WIDTH = 48;

// A narrow chart's legend takes a smaller font, so that the names stay whole
// beside the plot.
void Fit_legend(QChart* chart, int width) {
  QFont font = chart->legend()->font();
  font.setPixelSize(width < NARROW_CHART ? 10 : 12);
  chart->legend()->setFont(font);
}
// Zero has no logarithm, so deviations and tolerances are raised to this floor before they are
// placed on the logarithmic axis.
double Shown_deviation(double deviation) { return std::max(deviation, SMALLEST_DEVIATION_SHOWN); }

}  // namespace

namespace {

// A chart's title, kept while a compact chart shows none.
constexpr const char* FULL_TITLE = "fullTitle";
constexpr const char* COMPACT = "compact";

// The full title is stored even while the chart is compact, so a title set in that state appears
// once Set_compact turns compact off. A chart on which COMPACT was never set counts as not
// compact, because a missing property converts to false.
void Show_title(QChart* chart, const QString& title) {
  chart->setProperty(FULL_TITLE, title);
  chart->setTitle(chart->property(COMPACT).toBool() ? QString() : title);
}

}  // namespace

void Set_compact(QChartView* view, bool compact) {
  QChart* chart = view->chart();
  chart->setProperty(COMPACT, compact);
  chart->setTitle(compact ? QString() : chart->property(FULL_TITLE).toString());
  const int margin = compact ? 0 : 9;
  chart->layout()->setContentsMargins(margin, margin, margin, margin);
  chart->setBackgroundRoundness(compact ? 0 : 5);
}

// ---- Area_chart -------------------------------------------------------------

Area_chart::Area_chart(QWidget* parent) : QChartView(New_chart(), parent) {
  Show_title(chart(), "Area by type");
  setRenderHint(QPainter::Antialiasing);
  auto* x = new QValueAxis;
  x->setLabelFormat("%d");
  x->setTitleText("year");
  auto* y = new QValueAxis;
  y->setLabelFormat("%.0f");
  chart()->addAxis(x, Qt::AlignBottom);
  chart()->addAxis(y, Qt::AlignLeft);
}

void Area_chart::Start(const std::vector<Cover_class>& classes, const QString& unit) {
  // The chart deletes its series here, so the two lists of pointers to them must be emptied as
  // well.
  chart()->removeAllSeries();
  allocated_.clear();
  demand_.clear();
  empty_ = true;
  high_area_ = 0;
  chart()->axes(Qt::Vertical).first()->setTitleText("area (" + unit + ")");
  for (const Cover_class& c : classes) {
    auto* allocated = new QLineSeries;
    // The legend draws a series' name as markup: a class name is shown as
    // it is written.
    allocated->setName(c.name.toHtmlEscaped());
    allocated->setPen(Line_pen(c.colour, Qt::SolidLine));
    allocated->setPointsVisible(true);
    auto* demand = new QLineSeries;
    demand->setName(c.name + " demand");
    demand->setPen(Line_pen(c.colour.darker(130), Qt::DashLine, 1.5));
    // A series has to belong to the chart before an axis can be attached to it, hence addSeries
    // first.
    for (QLineSeries* series : {allocated, demand}) {
      chart()->addSeries(series);
      for (QAbstractAxis* axis : chart()->axes()) series->attachAxis(axis);
    }
    // The legend names the allocated line; its dashed demand needs no entry.
    chart()->legend()->markers(demand).first()->setVisible(false);
    allocated_.push_back(allocated);
    demand_.push_back(demand);
  }
  Fit_axes();
}

void Area_chart::Add_year(int year, const std::vector<double>& allocated,
                          const std::vector<double>& demand) {
  // Value k belongs to the k-th class given to Start. A list shorter than the classes leaves the
  // remaining ones without a point for this year.
  for (int k = 0; k < Classes(); ++k) {
    if (k < static_cast<int>(allocated.size())) {
      allocated_[k]->append(year, allocated[k]);
      high_area_ = std::max(high_area_, allocated[k]);
    }
    if (k < static_cast<int>(demand.size())) {
      demand_[k]->append(year, demand[k]);
      high_area_ = std::max(high_area_, demand[k]);
    }
  }
  // The first year after Start sets both ends, so that years left from an earlier run do not
  // stretch the range.
  if (empty_) low_year_ = high_year_ = year;
  low_year_ = std::min<double>(low_year_, year);
  high_year_ = std::max<double>(high_year_, year);
  empty_ = false;
  Fit_axes();
}

void Area_chart::Fit_axes() {
  auto* x = static_cast<QValueAxis*>(chart()->axes(Qt::Horizontal).first());
  auto* y = static_cast<QValueAxis*>(chart()->axes(Qt::Vertical).first());
  // A tick on every year, or every few years on a long run or a narrow
  // chart: never more labels than the axis has room for.
  const double span = std::max(high_year_ - low_year_, 1.0);
  // Half the chart's width counts as room for labels. At 600 pixels, 600 / 2 / 48 gives 6, and a
  // span of 20 years then gets a tick every ceil(20 / 6) = 4 years. The lower bound of 1 keeps a
  // very narrow chart from dividing by zero below.
  const int room = std::clamp(width() / 2 / YEAR_LABEL_WIDTH, 1, 10);
  x->setRange(low_year_, low_year_ + span);
  x->setTickType(QValueAxis::TicksDynamic);
  x->setTickAnchor(low_year_);
  x->setTickInterval(std::ceil(span / room));
  // Leaves 8 % of headroom above the highest area; without any area yet, 0 to 1 keeps the range
  // from being empty.
  y->setRange(0, high_area_ > 0 ? high_area_ * 1.08 : 1);
  y->applyNiceNumbers();
  // Small areas take the decimals that tell their ticks apart.
  const double tick = (y->max() - y->min()) / std::max(y->tickCount() - 1, 1);
  // A tick of 0.05 has a negated logarithm of about 1.3 and so takes 2 decimals. The 1e-9 keeps a
  // tick of 0.01 at 2 decimals when rounding puts its value slightly above 2.
  const int decimals = tick >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(tick) - 1e-9));
  // Only %1 is replaced, so 2 decimals make "%.2f", the printf format that the axis takes.
  y->setLabelFormat(QStringLiteral("%.%1f").arg(std::clamp(decimals, 0, 6)));
}

// The number of year ticks depends on the width, so the axes are fitted again along with the
// legend.
void Area_chart::resizeEvent(QResizeEvent* event) {
  Fit_legend(chart(), event->size().width());
  Fit_axes();
  QChartView::resizeEvent(event);
}

// ---- Convergence_chart ------------------------------------------------------

void Convergence_chart::resizeEvent(QResizeEvent* event) {
  Fit_legend(chart(), event->size().width());
  QChartView::resizeEvent(event);
}

Convergence_chart::Convergence_chart(QWidget* parent) : QChartView(New_chart(), parent) {
  Show_title(chart(), "Convergence");
  setRenderHint(QPainter::Antialiasing);
  auto* x = new QValueAxis;
  x->setLabelFormat("%d");
  x->setTitleText("pass");
  auto* y = new QLogValueAxis;
  y->setBase(10);
  y->setLabelFormat("%g");
  y->setMinorTickCount(8);
  chart()->addAxis(x, Qt::AlignBottom);
  chart()->addAxis(y, Qt::AlignLeft);
  largest_ = new QLineSeries;
  largest_->setName("largest deviation");
  largest_->setPen(Line_pen(QColor(0xD5, 0x5E, 0x00), Qt::SolidLine, 1.5));
  average_ = new QLineSeries;
  average_->setName("average deviation");
  average_->setPen(Line_pen(QColor(0x00, 0x72, 0xB2), Qt::SolidLine, 1.5));
  largest_allowed_ = new QLineSeries;
  largest_allowed_->setName("largest allowed");
  largest_allowed_->setPen(Line_pen(QColor(0xD5, 0x5E, 0x00), Qt::DotLine, 1));
  average_allowed_ = new QLineSeries;
  average_allowed_->setName("average allowed");
  average_allowed_->setPen(Line_pen(QColor(0x00, 0x72, 0xB2), Qt::DotLine, 1));
  for (QLineSeries* series : {largest_, average_, largest_allowed_, average_allowed_}) {
    chart()->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
  }
  Fit_axes();
}

void Convergence_chart::Start_year(int year, double largest_allowed, double average_allowed,
                                   const QString& unit) {
  Show_title(chart(), QStringLiteral("Convergence of %1").arg(year));
  chart()->axes(Qt::Vertical).first()->setTitleText("deviation (" + unit + ")");
  for (QLineSeries* series : {largest_, average_, largest_allowed_, average_allowed_})
    series->clear();
  largest_tolerance_ = largest_allowed;
  average_tolerance_ = average_allowed;
  // The range starts from the two tolerances, so that both of their lines lie inside the plot
  // before a pass arrives; the passes can only widen it until the next year or Clear.
  low_ = high_ = Shown_deviation(std::max(largest_allowed, average_allowed));
  low_ = std::min(low_, Shown_deviation(std::min(largest_allowed, average_allowed)));
  passes_ = 0;
  Fit_axes();
}

void Convergence_chart::Clear() {
  Show_title(chart(), "Convergence");
  for (QLineSeries* series : {largest_, average_, largest_allowed_, average_allowed_})
    series->clear();
  largest_tolerance_ = average_tolerance_ = 0;
  low_ = high_ = 1;
  passes_ = 0;
  Fit_axes();
  // Fit_axes has just drawn the tolerance lines again, at the floor because the tolerances are 0.
  // They are cleared after it, since clearing them earlier would leave two lines on the empty
  // chart.
  largest_allowed_->clear();
  average_allowed_->clear();
}

void Convergence_chart::Add_passes(const QList<QPointF>& largest, const QList<QPointF>& average) {
  // Besides returning the points with their deviations raised to the floor, this widens low_,
  // high_ and passes_, so Fit_axes has to run after both series have gone through it.
  auto shown = [this](const QList<QPointF>& points) {
    QList<QPointF> clamped;
    clamped.reserve(points.size());
    for (const QPointF& p : points) {
      const double y = Shown_deviation(p.y());
      low_ = std::min(low_, y);
      high_ = std::max(high_, y);
      passes_ = std::max(passes_, static_cast<int>(p.x()));
      clamped.append(QPointF(p.x(), y));
    }
    return clamped;
  };
  // One replacement redraws a series once; appending a list redraws it at
  // every point, which takes seconds for the thousands of a long year.
  largest_->replace(largest_->points() + shown(largest));
  average_->replace(average_->points() + shown(average));
  Fit_axes();
}

void Convergence_chart::Fit_axes() {
  auto* x = static_cast<QValueAxis*>(chart()->axes(Qt::Horizontal).first());
  auto* y = static_cast<QLogValueAxis*>(chart()->axes(Qt::Vertical).first());
  const int last = std::max(passes_, 1);
  x->setRange(0, last);
  // Rounding can move the maximum beyond the last pass, which is why the tolerance lines below run
  // to x->max() and not to last.
  x->applyNiceNumbers();
  // The axis covers whole decades: with low_ at 5 and high_ at 50 it runs from 1 to 100.
  const double top = std::pow(10.0, std::ceil(std::log10(high_)));
  const double bottom = std::pow(10.0, std::floor(std::log10(low_)));
  // When both extremes are the same power of ten, say 100, top and bottom are equal; the range
  // then becomes 100 to 1000 so that it has some height.
  y->setRange(bottom, top > bottom ? top : bottom * 10);
  // The tolerances span the whole axis.
  largest_allowed_->replace({QPointF(0, Shown_deviation(largest_tolerance_)),
                             QPointF(x->max(), Shown_deviation(largest_tolerance_))});
  average_allowed_->replace({QPointF(0, Shown_deviation(average_tolerance_)),
                             QPointF(x->max(), Shown_deviation(average_tolerance_))});
}

}  // namespace tervano
