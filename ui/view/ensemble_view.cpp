/*
 * Shows an ensemble as a map beside an area chart, driven by combo boxes. Show_ensemble() loads
 * the folder, fills the boxes with their signals blocked and then draws each side once. Later, a
 * choice of map refills the years and draws, a choice of year only draws, and the type box or the
 * check box redraws the chart. The map and type boxes carry integer keys that pack two numbers
 * into one, which the drawing methods unpack. The coloured map stays in `shown_`, so a resize
 * scales it again without reading the file.
 */
#include "ensemble_view.h"

#include <QDir>
#include <QHBoxLayout>
#include <QPixmap>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <map>

namespace tervano {

namespace {

// A map choice's data: the kind and, for a frequency, the type.
QVariant Map_key(Summary_kind kind, int type) {
  // The kinds frequency, change_frequency and entropy are 0, 1 and 2, so a frequency of type 7 is
  // key 7, change is 1000 and entropy 2000. Types must stay from 0 to 999, or the key decodes to
  // another kind.
  return QVariant(static_cast<int>(kind) * 1000 + type);
}
Summary_kind Kind_of(int key) { return static_cast<Summary_kind>(key / 1000); }
int Type_of(int key) { return key % 1000; }

QString Spread_text(const char* name, const std::optional<Pair_spread>& spread) {
  if (!spread) return {};
  return QStringLiteral("; %1 %2 to %3 (median %4)")
      .arg(name, QString::number(spread->low, 'f', 3), QString::number(spread->high, 'f', 3),
           QString::number(spread->median, 'f', 3));
}

// The region and type whose median area moves most over the years, as the
// envelope shown first: the one a modeller looks at.
int Most_changed(const Ensemble_folder& e) {
  std::map<int, std::pair<double, double>> first_last;  // by region * 1000 + type
  for (const Envelope_point& p : e.Envelopes()) {
    // try_emplace() stores the first median as both ends; for a key already there it changes
    // nothing, and only the second end moves. First and last follow the line order of the
    // envelopes.
    auto [at, fresh] = first_last.try_emplace(p.region * 1000 + p.type, p.five[2], p.five[2]);
    if (!fresh) at->second.second = p.five[2];
  }
  int key = -1;
  // Starting below zero lets a pair whose area did not change still be chosen; a tie keeps the
  // lower key. Without envelopes the result is -1.
  double most = -1;
  for (const auto& [k, ends] : first_last)
    if (std::abs(ends.second - ends.first) > most) {
      most = std::abs(ends.second - ends.first);
      key = k;
    }
  return key;
}

}  // namespace

Ensemble_view::Ensemble_view(QWidget* parent) : QWidget(parent) {
  summary_ = new QLabel(this);
  summary_->setObjectName("ensembleSummary");
  summary_->setWordWrap(true);
  map_choice_ = new QComboBox(this);
  map_choice_->setObjectName("ensembleMap");
  year_choice_ = new QComboBox(this);
  year_choice_->setObjectName("ensembleYear");
  type_choice_ = new QComboBox(this);
  type_choice_->setObjectName("ensembleType");
  minus_demand_ = new QCheckBox("minus demand", this);
  minus_demand_->setObjectName("ensembleMinusDemand");
  minus_demand_->setToolTip("Each figure as its difference from the year's demand");
  picture_ = new QLabel;
  picture_->setObjectName("ensemblePicture");
  picture_->setAlignment(Qt::AlignCenter);
  auto* scroll = new QScrollArea;
  // The scroll area takes ownership of the label and makes its viewport the parent, which
  // Compose_picture() relies on to measure the room.
  scroll->setWidget(picture_);
  scroll->setWidgetResizable(true);
  chart_ = new Envelope_chart;
  chart_->setObjectName("ensembleEnvelope");

  auto* map_side = new QWidget;
  auto* map_bar = new QHBoxLayout;
  map_bar->addWidget(new QLabel("Map"));
  map_bar->addWidget(map_choice_, 1);
  map_bar->addWidget(new QLabel("Year"));
  map_bar->addWidget(year_choice_);
  auto* map_layout = new QVBoxLayout(map_side);
  map_layout->setContentsMargins(0, 0, 0, 0);
  map_layout->addLayout(map_bar);
  map_layout->addWidget(scroll, 1);

  auto* chart_side = new QWidget;
  auto* chart_bar = new QHBoxLayout;
  chart_bar->addWidget(new QLabel("Area of"));
  chart_bar->addWidget(type_choice_, 1);
  chart_bar->addWidget(minus_demand_);
  auto* chart_layout = new QVBoxLayout(chart_side);
  chart_layout->setContentsMargins(0, 0, 0, 0);
  chart_layout->addLayout(chart_bar);
  chart_layout->addWidget(chart_, 1);

  auto* splitter = new QSplitter(Qt::Horizontal);
  splitter->addWidget(map_side);
  splitter->addWidget(chart_side);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(summary_);
  layout->addWidget(splitter, 1);

  // Fill_years() blocks the year box's signals, so Show_map() runs once here rather than again for
  // the refilled box.
  connect(map_choice_, &QComboBox::currentIndexChanged, this, [this] {
    Fill_years();
    Show_map();
  });
  connect(year_choice_, &QComboBox::currentIndexChanged, this, [this] { Show_map(); });
  connect(type_choice_, &QComboBox::currentIndexChanged, this, [this] { Show_envelope(); });
  connect(minus_demand_, &QCheckBox::toggled, this, [this] { Show_envelope(); });
}

bool Ensemble_view::Show_ensemble(const QString& path, const QString& study) {
  if (!Is_ensemble_folder(path)) return false;
  // Destroys the folder shown before, so references obtained from it no longer hold.
  ensemble_.emplace(path, study);
  const Ensemble_folder& e = *ensemble_;
  summary_->setText(QStringLiteral("Ensemble %1: %2 members, %3 finished, %4 failed")
                        .arg(QDir::toNativeSeparators(QDir(path).absolutePath()))
                        .arg(e.Members())
                        .arg(e.Finished())
                        .arg(e.Failed()) +
                    Spread_text("Kappa", e.Kappa()) +
                    Spread_text("figure of merit", e.Figure_of_merit()));
  Fill_map_choice();
  // Without the blocker, clearing and refilling would set off Show_envelope() on a half-filled
  // box.
  const QSignalBlocker block(type_choice_);
  type_choice_->clear();
  const std::vector<int> regions = e.Regions();
  for (int region : regions)
    for (const Cover_class& c : e.Classes())
      type_choice_->addItem(
          regions.size() > 1 ? QStringLiteral("%1, region %2").arg(c.name).arg(region) : c.name,
          region * 1000 + c.type);
  // findData() gives -1 when there are no envelopes or the type is not among the classes; the
  // first entry is then chosen. The keys match those of Most_changed(): region 2, type 5 is 2005.
  type_choice_->setCurrentIndex(std::max(0, type_choice_->findData(Most_changed(e))));
  Show_envelope();
  return true;
}

void Ensemble_view::Fill_map_choice() {
  const Ensemble_folder& e = *ensemble_;
  {
    const QSignalBlocker block(map_choice_);
    map_choice_->clear();
    for (int type : e.Frequency_types()) {
      const Cover_class* c = Find_class(e.Classes(), type);
      map_choice_->addItem(
          QStringLiteral("Share holding %1").arg(c ? c->name : QStringLiteral("type %1").arg(type)),
          Map_key(Summary_kind::frequency, type));
    }
    map_choice_->addItem("Share changed from the initial map",
                         Map_key(Summary_kind::change_frequency, 0));
    map_choice_->addItem("Entropy of the members' types", Map_key(Summary_kind::entropy, 0));
    // Where the members changed the map comes first.
    map_choice_->setCurrentIndex(map_choice_->findData(Map_key(Summary_kind::change_frequency, 0)));
  }
  // The blocked box has sent no signal, so the two steps of its handler are run by hand.
  Fill_years();
  Show_map();
}

void Ensemble_view::Fill_years() {
  const QSignalBlocker block(year_choice_);
  const int key = map_choice_->currentData().toInt();
  year_choice_->clear();
  const std::vector<int> years = ensemble_->Years(Kind_of(key), Type_of(key));
  for (int year : years) year_choice_->addItem(ensemble_->Year_label(year), year);
  // With no years the index becomes -1, and Show_map() goes by the empty box.
  year_choice_->setCurrentIndex(year_choice_->count() - 1);  // the last year first
}

void Ensemble_view::Show_map() {
  // Cleared first, so that a resize after a failure below does not paint the previous map over the
  // message.
  shown_ = {};
  if (!ensemble_ || year_choice_->count() == 0) {
    picture_->setText("No map of this kind in the ensemble folder");
    return;
  }
  const int key = map_choice_->currentData().toInt();
  QString problem;
  shown_ =
      ensemble_->Render(Kind_of(key), year_choice_->currentData().toInt(), Type_of(key), problem);
  if (shown_.image.isNull()) {
    picture_->setText(problem);
    return;
  }
  Compose_picture();
}

// As many pixels a cell as fit the map's room (the legend and title
// beside), from one to eight.
void Ensemble_view::Compose_picture() {
  if (shown_.image.isNull()) return;
  // In a 1000 by 700 viewport a map image of 100 by 200 gets min(840 / 100, 610 / 200) = min(8, 3)
  // = 3 pixels a cell. A room smaller than the margins gives zero or less, which the clamp raises
  // to 1.
  const QSize room = picture_->parentWidget() ? picture_->parentWidget()->size() : size();
  const int fit = std::min((room.width() - 160) / std::max(1, shown_.image.width()),
                           (room.height() - 90) / std::max(1, shown_.image.height()));
  picture_->setPixmap(QPixmap::fromImage(Compose_map_picture(shown_, std::clamp(fit, 1, 8))));
}

void Ensemble_view::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Compose_picture();
}

void Ensemble_view::Show_envelope() {
  if (!ensemble_ || type_choice_->count() == 0) return;
  const int key = type_choice_->currentData().toInt();
  // Undoes the packing of Show_ensemble(): 2005 is region 2, type 5.
  const int region = key / 1000, type = key % 1000;
  const Cover_class* c = Find_class(ensemble_->Classes(), type);
  if (c == nullptr) return;
  std::vector<Envelope_point> points;
  const std::vector<int> regions = ensemble_->Regions();
  for (const Envelope_point& p : ensemble_->Envelopes())
    if (p.type == type && p.region == region) points.push_back(p);
  chart_->Show(*c, region, regions.size() > 1, points, ensemble_->Member_run().Area_unit(),
               minus_demand_->isChecked());
}

}  // namespace tervano
