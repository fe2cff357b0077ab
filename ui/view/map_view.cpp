/*
 * Shows a run's maps in a window: a canvas that zooms and pans an image, a legend beside it, and a
 * view that picks the map by kind, type and year. A choice made by the user refills the dependent
 * boxes, restores the year and ends in Draw, which gets the picture from Run_results and hands it
 * to canvas and legend. Draw also keeps the grid behind the picture, from which the pointer line
 * reads its values. The slider holds a position in the list of years, not a year, so that list
 * must be current whenever the position is read. While filling_ is set, changes made by code to
 * the boxes and the slider draw nothing.
 */
#include "map_view.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "plain_message.h"
#include "whole_file.h"

namespace tervano {

// ---- Map_canvas -------------------------------------------------------------

namespace {
// In screen pixels per cell. The wheel may go beyond it when 16 times the fitted zoom is more.
constexpr double LARGEST_ZOOM = 64;
constexpr int SWATCH = 12;
}  // namespace

Map_canvas::Map_canvas(QWidget* parent) : QWidget(parent) {
  // Without tracking, Qt reports moves only while a button is down, and the cell under a hovering
  // pointer would go unreported.
  setMouseTracking(true);
  setMinimumSize(160, 120);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void Map_canvas::Set_cell_side(double cell_side) {
  cell_side_ = cell_side;
  update();
}

// The present zoom and origin make sense only for an image of the same size, so another size is
// fitted even when the view was to be kept.
void Map_canvas::Set_image(const QImage& image, bool keep_view) {
  const bool same_size = image.size() == image_.size();
  image_ = image;
  if (!keep_view || !same_size || !fitted_) Fit();
  update();
}

// Takes the tighter of the two directions and centres the rest: a 200 by 100 image in an 800 by
// 300 widget gets zoom 3 and origin (100, 0). Without an image or room it changes nothing, and
// fitted_ is set only once a fit has worked.
void Map_canvas::Fit() {
  if (image_.isNull() || width() < 1 || height() < 1) return;
  zoom_ = std::max(0.05, std::min(static_cast<double>(width()) / image_.width(),
                                  static_cast<double>(height()) / image_.height()));
  origin_ =
      QPointF((width() - image_.width() * zoom_) / 2, (height() - image_.height() * zoom_) / 2);
  // Reference for the wheel's limits; zooming and Set_view leave it alone.
  fitted_zoom_ = zoom_;
  fitted_ = true;
  update();
}

// Emits no View_changed, so a canvas set from another one's view does not answer back. The zoom is
// taken unchecked and must be above 0, since Cell_at divides by it.
void Map_canvas::Set_view(double zoom, QPointF origin) {
  zoom_ = zoom;
  origin_ = origin;
  update();
}

// With an image, row and col are written even when the point lies outside it, so they count only
// when the result is true.
bool Map_canvas::Cell_at(QPointF point, int& row, int& col) const {
  if (image_.isNull()) return false;
  const QPointF at = (point - origin_) / zoom_;
  // floor and not a plain cast: -0.3 must become -1, outside the map, where a cast would give cell
  // 0.
  col = static_cast<int>(std::floor(at.x()));
  row = static_cast<int>(std::floor(at.y()));
  return row >= 0 && row < image_.height() && col >= 0 && col < image_.width();
}

// The inverse of Cell_at: the widget point at the middle of a cell, which may lie outside the
// visible part.
QPointF Map_canvas::Centre_of(int row, int col) const {
  return origin_ + QPointF((col + 0.5) * zoom_, (row + 0.5) * zoom_);
}

void Map_canvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0xF4, 0xF4, 0xF4));
  if (image_.isNull()) return;
  const QRectF target(origin_, QSizeF(image_.width() * zoom_, image_.height() * zoom_));
  // Cells without data are transparent and show this white, which sets them apart from the grey
  // around the map.
  painter.fillRect(target, Qt::white);
  painter.drawImage(target, image_);
  painter.setPen(QColor(0x90, 0x90, 0x90));
  painter.drawRect(target.adjusted(-0.5, -0.5, 0.5, 0.5));
  Draw_scale_bar_box(painter);
}

// The scale bar at the bottom left, on a pale box so that it reads over
// any map, for the zoom of the moment.
void Map_canvas::Draw_scale_bar_box(QPainter& painter) const {
  if (!(cell_side_ > 0) || !(zoom_ > 0)) return;
  // A cell of 100 units drawn 4 pixels wide makes 25 units a pixel. The limit of a third applies
  // to the widget's width, not the map's, so the bar still fits when zoomed in.
  const Scale_bar bar = Scale_bar_for(cell_side_ / zoom_, width());
  const int drawn = bar.pixels + 6 + painter.fontMetrics().horizontalAdvance(bar.label);
  const QRect box(6, height() - 30, std::min(width() - 12, drawn + 12), 24);
  painter.fillRect(box, QColor(255, 255, 255, 200));
  Draw_scale_bar(painter, bar, box.topLeft() + QPoint(6, 8));
}

// Resizing fits the map anew, which drops the user's zoom and pan, and emits no View_changed.
void Map_canvas::resizeEvent(QResizeEvent*) { Fit(); }

void Map_canvas::wheelEvent(QWheelEvent* event) {
  if (image_.isNull()) return;
  // A usual wheel notch is 120 units, about 1.2 times larger or smaller. The exponential makes
  // equal turns back and forth cancel out, as long as no limit is met.
  const double factor = std::pow(1.0015, event->angleDelta().y());
  // From a quarter of the fitted size to a few cells across the view.
  const double zoom =
      std::clamp(zoom_ * factor, fitted_zoom_ / 4, std::max(LARGEST_ZOOM, fitted_zoom_ * 16));
  // The point under the pointer stays where it is.
  const QPointF pointer = event->position();
  // Must come before zoom_ changes, as it needs the old value. With the pointer at 100, the origin
  // at 40 and zoom 2 going to 3, the origin becomes 100 - 60 * 1.5 = 10, and the pointer stays 30
  // cells into the map.
  origin_ = pointer - (pointer - origin_) * (zoom / zoom_);
  zoom_ = zoom;
  update();
  emit View_changed();
}

void Map_canvas::mousePressEvent(QMouseEvent* event) { drag_from_ = event->position(); }

void Map_canvas::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) {
    origin_ += event->position() - drag_from_;
    // Moves along with each event, so that the next one adds only its own step and not the whole
    // way since the press.
    drag_from_ = event->position();
    update();
    emit View_changed();
  }
  // Runs during a drag as well. Leaving the map for the margin around it counts as the pointer
  // leaving, even though it is still within the widget.
  int row = 0, col = 0;
  if (Cell_at(event->position(), row, col))
    emit Pointer_at_cell(row, col);
  else
    emit Pointer_left();
}

void Map_canvas::mouseDoubleClickEvent(QMouseEvent*) {
  Fit();
  emit View_changed();
}

void Map_canvas::leaveEvent(QEvent*) { emit Pointer_left(); }

// ---- Map_legend -------------------------------------------------------------

Map_legend::Map_legend(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

// Copies only what the legend draws and leaves the image out. The width wanted depends on the
// entries, so the layout has to be told of the change.
void Map_legend::Set_map(const Rendered_map& map) {
  map_.legend = map.legend;
  map_.ramp = map.ramp;
  map_.cell_area = map.cell_area;
  map_.area_unit = map.area_unit;
  updateGeometry();
  update();
}

// The horizontal policy is fixed, so the layout takes this width: from 150 to 320 pixels, beyond
// which a long entry is cut off rather than narrowing the map further.
QSize Map_legend::sizeHint() const {
  int width = 150;
  for (const Legend_entry& entry : map_.legend)
    width =
        std::max(width, SWATCH + 12 + fontMetrics().horizontalAdvance(Legend_text(map_, entry)));
  return QSize(std::min(width, 320), 200);
}

void Map_legend::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int line = std::max(SWATCH + 6, fontMetrics().height() + 2);
  int y = 4;
  for (const Legend_entry& entry : map_.legend) {
    painter.fillRect(4, y, SWATCH, SWATCH, entry.colour);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawRect(4, y, SWATCH, SWATCH);
    painter.drawText(QRect(SWATCH + 10, y - 2, width() - SWATCH - 12, line),
                     Qt::AlignLeft | Qt::AlignTop, Legend_text(map_, entry));
    y += line;
  }
  if (!map_.ramp) return;
  // The ramp takes the height left below the entries, but at least 80 pixels.
  const QRect bar(4, y + 4, 20, std::max(80, height() - y - 16));
  QLinearGradient gradient(bar.bottomLeft(), bar.topLeft());
  for (int i = 0; i <= 8; ++i) gradient.setColorAt(i / 8.0, Ramp_colour(i / 8.0));
  painter.fillRect(bar, gradient);
  painter.drawRect(bar);
  painter.drawText(bar.right() + 6, bar.top() + fontMetrics().ascent(),
                   QString::number(map_.ramp->high, 'g', 4));
  painter.drawText(bar.right() + 6, bar.bottom(), QString::number(map_.ramp->low, 'g', 4));
}

// ---- Map_view ---------------------------------------------------------------

Map_view::Map_view(QLabel* empty_state, QWidget* parent)
    : QWidget(parent), run_(std::make_unique<Run_results>(".")), empty_state_(empty_state) {
  // Build creates the widgets that Show_run fills, so it has to come first.
  Build();
  Show_run(".");
}

void Map_view::Build() {
  kind_box_ = new QComboBox(this);
  kind_box_->setObjectName("mapKind");
  for (Map_kind kind : {Map_kind::land_cover, Map_kind::change, Map_kind::age,
                        Map_kind::probability, Map_kind::influence})
    kind_box_->addItem(Kind_name(kind), static_cast<int>(kind));
  type_label_ = new QLabel("Type", this);
  type_box_ = new QComboBox(this);
  type_box_->setObjectName("mapType");
  from_label_ = new QLabel("From", this);
  from_box_ = new QComboBox(this);
  from_box_->setObjectName("mapChangeFrom");
  year_slider_ = new QSlider(Qt::Horizontal, this);
  year_slider_->setObjectName("mapYear");
  year_slider_->setPageStep(1);
  year_slider_->setTickPosition(QSlider::TicksBelow);
  year_label_ = new QLabel(this);
  year_label_->setTextFormat(Qt::PlainText);
  // Room for the longest usual text, so that the slider does not change its length as the year
  // changes.
  year_label_->setMinimumWidth(fontMetrics().horizontalAdvance("to 00000"));
  export_button_ = new QPushButton("Export PNG...", this);
  export_button_->setObjectName("mapExport");

  auto* bar = new QHBoxLayout;
  bar->addWidget(kind_box_);
  bar->addWidget(type_label_);
  bar->addWidget(type_box_);
  bar->addWidget(from_label_);
  bar->addWidget(from_box_);
  bar->addWidget(new QLabel("Year", this));
  bar->addWidget(year_slider_, 1);
  bar->addWidget(year_label_);
  bar->addWidget(export_button_);

  canvas_ = new Map_canvas(this);
  legend_ = new Map_legend(this);
  auto* map_page = new QWidget(this);
  auto* map_row = new QHBoxLayout(map_page);
  map_row->setContentsMargins(0, 0, 0, 0);
  map_row->addWidget(canvas_, 1);
  map_row->addWidget(legend_);
  pages_ = new QStackedWidget(this);
  pages_->setObjectName("mapPages");
  // The label comes from the caller; as a child of the pages it is deleted along with them.
  empty_state_->setParent(pages_);
  empty_state_->setAlignment(Qt::AlignCenter);
  // Draw picks the pages by number: 0 is the empty state, 1 the map.
  pages_->addWidget(empty_state_);
  pages_->addWidget(map_page);

  // Class and file names are the user's text, never markup.
  pointer_ = new QLabel(this);
  pointer_->setObjectName("mapPointer");
  pointer_->setTextFormat(Qt::PlainText);
  pointer_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  problem_ = new QLabel(this);
  problem_->setObjectName("mapProblem");
  problem_->setTextFormat(Qt::PlainText);
  problem_->setStyleSheet("color: #a33");
  problem_->setWordWrap(true);
  problem_->hide();
  outcome_ = new QLabel(this);
  outcome_->setObjectName("mapOutcome");
  outcome_->setTextFormat(Qt::PlainText);
  outcome_->setWordWrap(true);
  outcome_->hide();
  crs_ = new QLabel(this);
  crs_->setObjectName("mapCrs");
  crs_->setTextFormat(Qt::PlainText);
  crs_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* foot = new QHBoxLayout;
  foot->addWidget(pointer_, 1);
  foot->addWidget(crs_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addLayout(bar);
  layout->addWidget(outcome_);
  layout->addWidget(problem_);
  layout->addWidget(pages_, 1);
  layout->addLayout(foot);

  auto redraw = [this] {
    if (!filling_) Draw(true);
  };
  // Another kind or type keeps the year where it has a map of that year.
  auto choose = [this](bool keep_view) {
    if (filling_) return;
    // Year() would be wrong here: the box has already changed, and the slider's old position would
    // be read against the new choice's years. shown_year_ is the year last drawn.
    const int year = shown_year_;
    Fill_choices();
    Keep_year(year);
    Draw(keep_view);
  };
  connect(kind_box_, &QComboBox::currentIndexChanged, this, [choose] { choose(false); });
  connect(type_box_, &QComboBox::currentIndexChanged, this, [choose] { choose(true); });
  connect(from_box_, &QComboBox::currentIndexChanged, this, redraw);
  connect(year_slider_, &QSlider::valueChanged, this, redraw);
  connect(export_button_, &QPushButton::clicked, this, &Map_view::Export_png);
  connect(canvas_, &Map_canvas::Pointer_at_cell, this, &Map_view::Describe_cell);
  connect(canvas_, &Map_canvas::Pointer_left, pointer_, [this] { pointer_->clear(); });
}

Map_kind Map_view::Kind() const { return static_cast<Map_kind>(kind_box_->currentData().toInt()); }

// A change needs an earlier map, so the first year is dropped: with maps of 2000, 2005 and 2010
// the slider offers 2005 and 2010.
std::vector<int> Map_view::Years_of_choice() const {
  std::vector<int> years = run_->Years(Kind(), type_box_->currentData().toInt());
  if (Kind() == Map_kind::change && !years.empty()) years.erase(years.begin());
  return years;
}

// Gives -1 when the choice has no maps, which Draw takes as nothing to show.
int Map_view::Year() const {
  const std::vector<int> years = Years_of_choice();
  const int at = year_slider_->value();
  return at >= 0 && at < static_cast<int>(years.size()) ? years[at] : -1;
}

void Map_view::Show_run(const QString& directory, const QString& outputs) {
  run_ = std::make_unique<Run_results>(directory, outputs);
  // Keeps the kind box from redrawing while the other boxes still hold the previous run's choices.
  filling_ = true;
  // A probability-maps-only run's one result is its probability maps.
  const bool probability_only =
      run_->Record() && run_->Record()->outcome == RunOutcome::probability_maps;
  kind_box_->setCurrentIndex(kind_box_->findData(
      static_cast<int>(probability_only ? Map_kind::probability : Map_kind::land_cover)));
  filling_ = false;
  Show_run_texts();
  Fill_choices();
  // Fill_choices has set the range, so the maximum is the new run's last year. The Draw below is
  // still needed, since a slider already at that value sends no signal, and the view has to be
  // fitted.
  year_slider_->setValue(year_slider_->maximum());
  Draw(false);
}

void Map_view::Begin_run(int first_year) {
  run_->Begin_run(first_year);
  outcome_->hide();
  Follow_new_maps();
}

// Only passes the names on; the picture and the slider stay as they are until Follow_new_maps.
void Map_view::Add_run_maps(const std::vector<std::string>& names) { run_->Add_run_maps(names); }

void Map_view::Follow_new_maps() {
  Fill_choices();
  filling_ = true;
  // Moved with signals ignored, so that the last map is drawn once, by the call below, with the
  // user's zoom kept.
  year_slider_->setValue(year_slider_->maximum());
  filling_ = false;
  Draw(true);
}

void Map_view::Show_run_texts() {
  outcome_->setText(run_->Outcome_text());
  outcome_->setVisible(!outcome_->text().isEmpty());
  crs_->setText(run_->Crs().Text("cov_all.prj"));
}

void Map_view::Refresh(bool follow) {
  // Read before the rescan, as the position means a year only in the old list. With 2000 and 2010,
  // position 1 is 2010; once 2005 appears, 2010 is at position 2.
  const int year = Year();
  run_->Rescan();
  Show_run_texts();
  Fill_choices();
  const std::vector<int> years = Years_of_choice();
  const auto at = std::find(years.begin(), years.end(), year);
  filling_ = true;
  if (follow || at == years.end())
    year_slider_->setValue(year_slider_->maximum());
  else
    year_slider_->setValue(static_cast<int>(at - years.begin()));
  filling_ = false;
  Draw(true);
}

// Refills the boxes for the present kind and run, and restores each choice by its value, since its
// index may have moved. It clears filling_ at the end rather than restoring it, so callers that
// need silence must set the flag after this call, not before.
void Map_view::Fill_choices() {
  filling_ = true;
  const Map_kind kind = Kind();
  const bool typed = kind == Map_kind::probability || kind == Map_kind::influence;
  const int type = type_box_->currentData().toInt();
  type_box_->clear();
  if (typed)
    for (int t : run_->Types(kind)) {
      const Cover_class* c = Find_class(run_->Classes(), t);
      type_box_->addItem(c ? c->name : QStringLiteral("type %1").arg(t), t);
    }
  const int type_at = type_box_->findData(type);
  type_box_->setCurrentIndex(type_at >= 0 ? type_at : 0);
  type_box_->setVisible(typed);
  type_label_->setVisible(typed);

  const bool change = kind == Map_kind::change;
  // The box is empty after another kind was shown; -1 then matches no entry and the first year is
  // chosen.
  const int from = from_box_->currentData().isValid() ? from_box_->currentData().toInt() : -1;
  from_box_->clear();
  if (change)
    for (int year : run_->Years(Map_kind::land_cover))
      from_box_->addItem(run_->Year_label(year), year);
  const int from_at = from_box_->findData(from);
  from_box_->setCurrentIndex(from_at >= 0 ? from_at : 0);
  from_box_->setVisible(change);
  from_label_->setVisible(change);

  // Has to follow the type box, since the years depend on the type selected there.
  const int years = static_cast<int>(Years_of_choice().size());
  year_slider_->setRange(0, std::max(0, years - 1));
  year_slider_->setEnabled(years > 1);
  filling_ = false;
}

void Map_view::Draw(bool keep_view) {
  const int year = Year();
  shown_year_ = year;
  QString error;
  // Cleared first, so that a failed or missing map leaves neither the old picture nor old values
  // under the pointer.
  shown_ = {};
  shown_grid_.reset();
  if (year >= 0) {
    const int type = type_box_->currentData().toInt();
    const int from = from_box_->currentData().toInt();
    shown_ = run_->Render(Kind(), year, type, from, error);
    if (!shown_.image.isNull())
      shown_grid_ = run_->Load(run_->File_name(Kind(), year, type), error);
  }
  problem_->setText(error);
  problem_->setVisible(!error.isEmpty());
  year_label_->setText(year >= 0 ? run_->Year_label(year) : QString());
  // The image alone decides between map and empty state; an error text can appear with either.
  const bool has_map = !shown_.image.isNull();
  pages_->setCurrentIndex(has_map ? 1 : 0);
  export_button_->setEnabled(has_map);
  canvas_->Set_cell_side(shown_.cell_side);
  canvas_->Set_image(shown_.image, keep_view);
  legend_->Set_map(shown_);
  pointer_->clear();
  emit Shown_changed();
}

void Map_view::Describe_cell(int row, int col) {
  if (!shown_grid_ || !shown_grid_->Contains(row, col)) return;
  const double value = shown_grid_->At(row, col);
  QString what;
  if (Map_grid::Is_no_data(value)) {
    what = "no data";
  } else if (Kind() == Map_kind::land_cover || Kind() == Map_kind::change) {
    // Rounded as the renderer does it, so that the line names the class whose colour is on the
    // screen.
    const int type = static_cast<int>(std::lround(value));
    const Cover_class* c = Find_class(run_->Classes(), type);
    what = QStringLiteral("%1 %2").arg(type).arg(c ? c->name : QString());
    if (Kind() == Map_kind::change) {
      QString error;
      // If the earlier map cannot be read or has no data here, its error is dropped and the line
      // gives the later class alone.
      const auto from = run_->Load(
          run_->File_name(Map_kind::land_cover, from_box_->currentData().toInt()), error);
      if (from && from->Contains(row, col) && !Map_grid::Is_no_data(from->At(row, col))) {
        const int before = static_cast<int>(std::lround(from->At(row, col)));
        const Cover_class* b = Find_class(run_->Classes(), before);
        // The text so far becomes the right-hand side, as in "1 Forest → 2 Crop". Name and text go
        // in with one call, so a percent sign in either is not taken for a placeholder.
        what = QString::fromUtf8("%1 %2 \u2192 %3").arg(before).arg(b ? b->name : QString(), what);
      }
    }
  } else {
    what = QString::number(value, 'g', 6);
  }
  QString place = QStringLiteral("row %1, column %2").arg(row).arg(col);
  // Coordinates are those of the cell's centre: with the left edge at 1000 and cells of 100,
  // column 2 gives x 1250.
  if (shown_grid_->cell_side > 0)
    place += QStringLiteral(", x %1, y %2")
                 .arg(shown_grid_->X_of(col), 0, 'f', 1)
                 .arg(shown_grid_->Y_of(row), 0, 'f', 1);
  pointer_->setText(what + "    " + place);
}

// The order matters: a change of kind refills the type box through its signal, and only then can
// the type be found there. A type without maps leaves the selection as it is.
void Map_view::Select(Map_kind kind, int type) {
  kind_box_->setCurrentIndex(kind_box_->findData(static_cast<int>(kind)));
  const int at = type_box_->findData(type);
  if (at >= 0) type_box_->setCurrentIndex(at);
}

// Moves the slider without drawing, which is left to the caller; a year the choice lacks becomes
// its last one.
void Map_view::Keep_year(int year) {
  const std::vector<int> years = Years_of_choice();
  const auto at = std::find(years.begin(), years.end(), year);
  filling_ = true;
  year_slider_->setValue(at != years.end() ? static_cast<int>(at - years.begin())
                                           : year_slider_->maximum());
  filling_ = false;
}

// Unlike Keep_year it lets the slider's signal draw the map, and a year without a map changes
// nothing.
void Map_view::Set_year(int year) {
  const std::vector<int> years = Years_of_choice();
  const auto at = std::find(years.begin(), years.end(), year);
  if (at != years.end()) year_slider_->setValue(static_cast<int>(at - years.begin()));
}

// The box holds years only while the kind is change, so with another kind this has no effect.
void Map_view::Set_change_from(int year) {
  const int at = from_box_->findData(year);
  if (at >= 0) from_box_->setCurrentIndex(at);
}

QImage Map_view::Export_picture() const {
  if (shown_.image.isNull()) return {};
  const int longest = std::max(shown_.image.width(), shown_.image.height());
  // Enlarges small maps to about 640 pixels on the longer side: 200 cells get 3 pixels each, and
  // more than 640 get one. The zoom on the screen plays no part.
  return Compose_map_picture(shown_, std::max(1, 640 / std::max(longest, 1)));
}

bool Map_view::Save_png(const QString& file) const {
  // The qualifier reaches the free function, which the member of the same name hides; an empty
  // text from it means success.
  return tervano::Save_png(Export_picture(), file).isEmpty();
}

void Map_view::Export_png() {
  const QString suggested =
      QDir(run_->Path()).filePath(shown_.title.simplified().replace(' ', '_') + ".png");
  const QString file = QFileDialog::getSaveFileName(this, "Export map", suggested, "PNG (*.png)");
  if (file.isEmpty()) return;
  if (!Save_png(file))
    Show_plain_message(this, QMessageBox::Warning, "Export map", "Cannot write " + file);
}

}  // namespace tervano
