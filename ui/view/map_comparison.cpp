/*
 * Compares two land-cover maps as pictures and as agreement figures. A change of either side, or a
 * new run, marks the comparison stale; Compare then reads both maps, checks their sizes, draws
 * them, validates the pair and fills the tables, at once when the widget is visible and otherwise
 * when it is next shown. A map that cannot be read, or sizes that differ, lead to Clear, which
 * empties the view and gives the reason. The codes, classes and titles of the drawn pair are kept
 * for the line under the pointer, and the four canvases share one view through Follow.
 */
#include "map_comparison.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScopeGuard>
#include <QSlider>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <limits>
#include <set>
#include <stdexcept>

#include "validation.h"

namespace tervano {

namespace {

// The slider holds whole numbers, so the swipe position is given in thousandths: 250 becomes 0.25.
constexpr int SWIPE_STEPS = 1000;

QLabel* Plain_label(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  // Class and file names are the user's text, never markup.
  label->setTextFormat(Qt::PlainText);
  return label;
}

QTableWidget* Figures_table(QWidget* parent, const char* name) {
  auto* table = new QTableWidget(parent);
  table->setObjectName(name);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->verticalHeader()->hide();
  table->horizontalHeader()->setStretchLastSection(true);
  table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
  return table;
}

// A figure as the Validation tab shows it, with its unit unless the column
// heading gives it; the figure as the report writes it stays with the item.
QTableWidgetItem* Figure_item(const Shown_figure& figure, const QJsonValue& written,
                              bool with_unit = true) {
  auto* item = new QTableWidgetItem(
      with_unit && !figure.unit.isEmpty() ? figure.value + " " + figure.unit : figure.value);
  // The unrounded value stays available to code that reads the item, whatever text is shown.
  item->setData(Qt::UserRole, written.toVariant());
  // Only JSON numbers are aligned right; texts and nulls keep the default alignment.
  if (written.isDouble()) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  if (!figure.meaning.isEmpty()) item->setToolTip(figure.name + ": " + figure.meaning);
  return item;
}

// The classes present in either map, as a line of coloured squares.
QString Class_key(const std::vector<Cover_class>& classes, const Compared_map& left,
                  const Compared_map& right) {
  // The set holds each code once, however many cells have it. The entries below follow the order
  // of the class list, not of the codes, and a code without a class gets no entry.
  std::set<int> present;
  for (const Compared_map* map : {&left, &right})
    for (const std::int32_t value : map->codes.cells)
      if (value != analysis::NO_DATA) present.insert(value);
  QStringList entries;
  for (const Cover_class& c : classes)
    if (present.count(c.type))
      entries << QStringLiteral("<span style=\"color:%1\">&#9632;</span>&nbsp;%2")
                     .arg(c.colour.name(), c.name.toHtmlEscaped());
  return entries.join("&nbsp;&nbsp; ");
}

// Writes a file as an argument for the command line in the caption: relative to the working
// directory, and in quotes when it holds a blank, so that it stays one argument.
QString Quoted(const QString& file) {
  const QString relative = QDir::current().relativeFilePath(file);
  return relative.contains(' ') ? '"' + relative + '"' : relative;
}

}  // namespace

Map_comparison::Map_comparison(QWidget* parent) : QWidget(parent) { Build(); }

void Map_comparison::Build() {
  left_ = new Comparison_side("Left", this);
  left_->setObjectName("comparisonLeft");
  right_ = new Comparison_side("Right", this);
  right_->setObjectName("comparisonRight");
  mode_box_ = new QComboBox(this);
  mode_box_->setObjectName("comparisonMode");
  // The items are added before the box is connected below, because adding the first one already
  // changes the current index and Set_mode needs the pages.
  mode_box_->addItem("Side by side", static_cast<int>(Mode::side_by_side));
  mode_box_->addItem("Swipe", static_cast<int>(Mode::swipe));
  mode_box_->addItem("Change", static_cast<int>(Mode::change));
  key_ = new QLabel(this);
  key_->setObjectName("comparisonKey");
  key_->setTextFormat(Qt::RichText);
  key_->setWordWrap(true);
  key_->setTextInteractionFlags(Qt::NoTextInteraction);
  key_->setOpenExternalLinks(false);
  problem_ = Plain_label(this, "comparisonProblem");
  problem_->setStyleSheet("color: #a33");
  problem_->setWordWrap(true);
  problem_->hide();
  pointer_ = Plain_label(this, "comparisonPointer");
  pointer_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* mode_row = new QHBoxLayout;
  mode_row->addWidget(new QLabel("Show", this));
  mode_row->addWidget(mode_box_);
  mode_row->addWidget(key_, 1);

  auto* body = new QSplitter(Qt::Horizontal, this);
  body->setChildrenCollapsible(false);
  // Build_maps creates the slider and the canvases that the connections below use, so it has to
  // run before them.
  body->addWidget(Build_maps());
  body->addWidget(Build_figures());
  body->setStretchFactor(0, 1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(left_);
  layout->addWidget(right_);
  layout->addLayout(mode_row);
  layout->addWidget(problem_);
  layout->addWidget(body, 1);
  layout->addWidget(pointer_);

  for (Comparison_side* side : {left_, right_})
    connect(side, &Comparison_side::Changed, this, [this] {
      // A hidden widget only notes the change and leaves the reading to showEvent. While Show_run
      // moves the sides it also only notes it, as Show_run compares once at its end.
      stale_ = true;
      if (isVisible() && !showing_run_) Compare();
    });
  connect(mode_box_, &QComboBox::currentIndexChanged, this,
          [this] { Set_mode(static_cast<Mode>(mode_box_->currentData().toInt())); });
  connect(swipe_slider_, &QSlider::valueChanged, this,
          [this](int value) { swipe_->Set_swipe(static_cast<double>(value) / SWIPE_STEPS); });
  // Every view shows the cells that the one the user moves shows.
  const std::vector<Map_canvas*> canvases = Canvases();
  // Each canvas can lead. The lambdas copy the list of pointers, since the local one is gone once
  // Build returns.
  for (Map_canvas* leader : canvases) {
    connect(leader, &Map_canvas::View_changed, this, [leader, canvases] {
      for (Map_canvas* follower : canvases)
        if (follower != leader) Follow(*leader, *follower);
    });
    connect(leader, &Map_canvas::Pointer_at_cell, this, &Map_comparison::Describe_cell);
    connect(leader, &Map_canvas::Pointer_left, pointer_, &QLabel::clear);
  }
}

QWidget* Map_comparison::Build_maps() {
  // The pages are added in the order of the Mode values, because Set_mode uses the mode's number
  // as the page index. A new mode needs its page at the matching place, and an entry in the list
  // of canvases there.
  pages_ = new QStackedWidget(this);
  pages_->setObjectName("comparisonPages");

  auto* side_by_side = new QWidget(pages_);
  auto* columns = new QHBoxLayout(side_by_side);
  columns->setContentsMargins(0, 0, 0, 0);
  left_title_ = Plain_label(side_by_side, "comparisonLeftTitle");
  right_title_ = Plain_label(side_by_side, "comparisonRightTitle");
  left_canvas_ = new Map_canvas(side_by_side);
  left_canvas_->setObjectName("comparisonLeftMap");
  right_canvas_ = new Map_canvas(side_by_side);
  right_canvas_->setObjectName("comparisonRightMap");
  for (auto [title, canvas] :
       {std::pair{left_title_, left_canvas_}, {right_title_, right_canvas_}}) {
    auto* column = new QVBoxLayout;
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    column->addWidget(canvas, 1);
    columns->addLayout(column, 1);
  }
  pages_->addWidget(side_by_side);

  auto* swipe_page = new QWidget(pages_);
  auto* swipe_column = new QVBoxLayout(swipe_page);
  swipe_column->setContentsMargins(0, 0, 0, 0);
  swipe_ = new Swipe_canvas(swipe_page);
  swipe_->setObjectName("comparisonSwipe");
  swipe_slider_ = new QSlider(Qt::Horizontal, swipe_page);
  swipe_slider_->setObjectName("comparisonSwipeSlider");
  swipe_slider_->setRange(0, SWIPE_STEPS);
  swipe_slider_->setValue(SWIPE_STEPS / 2);
  // Which map lies on which side of the line.
  swipe_left_title_ = Plain_label(swipe_page, "comparisonSwipeLeftTitle");
  swipe_right_title_ = Plain_label(swipe_page, "comparisonSwipeRightTitle");
  swipe_right_title_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* swipe_titles = new QHBoxLayout;
  swipe_titles->addWidget(swipe_left_title_);
  swipe_titles->addWidget(swipe_right_title_);
  swipe_column->addWidget(swipe_, 1);
  swipe_column->addWidget(swipe_slider_);
  swipe_column->addLayout(swipe_titles);
  pages_->addWidget(swipe_page);

  auto* change_page = new QWidget(pages_);
  auto* change_row = new QHBoxLayout(change_page);
  change_row->setContentsMargins(0, 0, 0, 0);
  change_canvas_ = new Map_canvas(change_page);
  change_canvas_->setObjectName("comparisonChange");
  change_legend_ = new Map_legend(change_page);
  change_row->addWidget(change_canvas_, 1);
  change_row->addWidget(change_legend_);
  pages_->addWidget(change_page);
  return pages_;
}

QWidget* Map_comparison::Build_figures() {
  auto* panel = new QWidget(this);
  figures_caption_ = Plain_label(panel, "comparisonFiguresCaption");
  figures_caption_->setWordWrap(true);
  figures_caption_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  measures_ = Figures_table(panel, "comparisonMeasures");
  measures_->setColumnCount(2);
  measures_->setHorizontalHeaderLabels({"measure", "value"});
  // Undoes the stretched last column of Figures_table: here the measure's name takes the spare
  // width and the value only what it needs.
  measures_->horizontalHeader()->setStretchLastSection(false);
  measures_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  measures_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  per_type_ = Figures_table(panel, "comparisonPerType");
  auto* tabs = new QTabWidget(panel);
  tabs->addTab(measures_, "Overall");
  tabs->addTab(per_type_, "Per type");
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(figures_caption_);
  column->addWidget(tabs, 1);
  // The width is measured on a sample row in the current font, so a long name and its figure fit
  // at any font size.
  panel->setMinimumWidth(fontMetrics().horizontalAdvance("allocation disagreement  0.0000  "));
  return panel;
}

void Map_comparison::Show_run(const QString& directory, const QString& outputs) {
  const QString here = QDir(directory).absolutePath();
  // A side on the run shown before (or not yet chosen) moves to this one.
  auto follows_the_run = [&](const Comparison_side* side) {
    // A side moves if nothing is chosen on it, or if it shows this run or the one the window
    // showed before. A side set to some other run, or to a map without a run, stays as the user
    // left it.
    if (side->Is_unset()) return true;
    if (!side->Run()) return false;
    const QString study = side->Run()->Path();
    return study == here || study == window_run_;
  };
  // Both answers are needed before window_run_ changes, since they compare with the run shown
  // until now.
  const bool left_follows = follows_the_run(left_), right_follows = follows_the_run(right_);
  window_run_ = here;
  // The flag spans both calls, so that the sides' change signals do not each start a comparison
  // with only one side moved.
  showing_run_ = true;
  if (left_follows) left_->Show_run(directory, std::numeric_limits<int>::min(), outputs);
  if (right_follows) right_->Show_run(directory, std::numeric_limits<int>::max(), outputs);
  showing_run_ = false;
  // Set even if neither side moved, so that the maps are read again.
  stale_ = true;
  if (isVisible()) Compare();
}

void Map_comparison::Set_mode(Mode mode) {
  Map_canvas* const shown[] = {left_canvas_, swipe_, change_canvas_};
  // The canvas in view before the switch leads, so its zoom and position carry over to the new
  // page. It has to be picked before the page changes; the side-by-side page is represented by its
  // left map.
  Map_canvas* leader = shown[pages_->currentIndex()];
  const int at = mode_box_->findData(static_cast<int>(mode));
  // Changing the box calls this method again through its signal. That inner call finds the index
  // already right and goes no further round, and the outer one continues with the leader it
  // picked. The test also lets a call from code bring the box in line.
  if (mode_box_->currentIndex() != at) mode_box_->setCurrentIndex(at);
  pages_->setCurrentIndex(static_cast<int>(mode));
  for (Map_canvas* follower : Canvases())
    if (follower != leader) Follow(*leader, *follower);
}

std::vector<Map_canvas*> Map_comparison::Canvases() const {
  return {left_canvas_, right_canvas_, swipe_, change_canvas_};
}

void Map_comparison::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Catches up on changes made while the widget was hidden.
  if (stale_) Compare();
}

// Gives the follower the leader's zoom and keeps the origin equally far from the centre of each
// widget, so that canvases of different size show the same middle. With widths 400 and 600 and a
// leader origin at x = 10, the shift is 300 - 200 = 100 and the follower's origin 110: both lie
// 190 left of the centre.
void Map_comparison::Follow(const Map_canvas& leader, Map_canvas& follower) {
  const QPointF leader_centre(leader.width() / 2.0, leader.height() / 2.0);
  const QPointF follower_centre(follower.width() / 2.0, follower.height() / 2.0);
  follower.Set_view(leader.Zoom(), leader.Origin() + (follower_centre - leader_centre));
}

void Map_comparison::Clear(const QString& reason) {
  figures_.reset();
  // The codes go together with the images, so that Describe_cell has no cells of the earlier pair
  // to report.
  left_codes_ = {};
  right_codes_ = {};
  pointer_->clear();
  for (Map_canvas* canvas : Canvases()) canvas->Set_image(QImage(), false);
  swipe_->Set_second_image(QImage());
  change_legend_->Set_map(Rendered_map{});
  for (QLabel* title : {left_title_, right_title_, swipe_left_title_, swipe_right_title_})
    title->clear();
  key_->clear();
  figures_caption_->clear();
  measures_->setRowCount(0);
  per_type_->setRowCount(0);
  per_type_->setColumnCount(0);
  problem_->setText(reason);
  // An empty reason clears the view without showing a message.
  problem_->setVisible(!reason.isEmpty());
}

void Map_comparison::Compare() {
  // Cleared first, so a comparison that fails is not repeated each time the widget is shown, but
  // only after the next change.
  stale_ = false;
  // Large maps take a moment to read and compare.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The guard restores the cursor on the early returns below as well.
  const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
  QString error;
  std::optional<Compared_map> left = left_->Read(error);
  if (!left) return Clear("Left: " + error);
  std::optional<Compared_map> right = right_->Read(error);
  if (!right) return Clear("Right: " + error);
  // Must come before the drawing and the figures: Describe_cell later checks a position against
  // the left map only and uses it for both.
  if (const QString mismatch = Size_mismatch(*left, *right); !mismatch.isEmpty())
    return Clear(mismatch);
  // The same year of two runs: the titles name their folders.
  if (left_->Run() && right_->Run() &&
      QDir(left_->Run()->Outputs()) != QDir(right_->Run()->Outputs())) {
    // The folder is added to the local maps before they are drawn, so the titles, the legend and
    // the pointer line all get it.
    left->title += " (" + QDir(left_->Run()->Outputs()).dirName() + ")";
    right->title += " (" + QDir(right_->Run()->Outputs()).dirName() + ")";
  }
  // The left run's classes come first, then the right's; with no run on either side the list
  // starts empty and Comparison_classes has only the two maps to go by.
  const Run_results* run = left_->Run() ? left_->Run() : right_->Run();
  const std::vector<Cover_class> classes =
      Comparison_classes(run ? run->Classes() : std::vector<Cover_class>{}, *left, *right);

  Draw_pair(*left, *right, classes);
  problem_->hide();
  try {
    // A pair that cannot be validated keeps its pictures. The figures stay empty, the message is
    // shown, and Show_figures then leaves the tables blank.
    figures_ = Validate_pair(*left, *right, classes);
  } catch (const std::exception& e) {
    figures_.reset();
    problem_->setText(QString::fromStdString(e.what()));
    problem_->show();
  }
  Show_figures(*left, *right);
  // Moved last, because the steps above still read the maps; large grids are not copied this way.
  left_codes_ = std::move(left->codes);
  right_codes_ = std::move(right->codes);
}

void Map_comparison::Draw_pair(const Compared_map& left, const Compared_map& right,
                               const std::vector<Cover_class>& classes) {
  // The left picture is rendered once and used twice, on its own canvas and as the first image of
  // the swipe, with the right one as the second.
  const Rendered_map left_map = Render_land_cover(left.grid, classes, left.title);
  const Rendered_map right_map = Render_land_cover(right.grid, classes, right.title);
  const Rendered_map change = Render_comparison_change(left, right, classes);
  left_canvas_->Set_image(left_map.image, true);
  right_canvas_->Set_image(right_map.image, true);
  swipe_->Set_image(left_map.image, true);
  swipe_->Set_second_image(right_map.image);
  change_canvas_->Set_image(change.image, true);
  change_legend_->Set_map(change);
  left_title_->setText(left.title);
  right_title_->setText(right.title);
  swipe_left_title_->setText(QString::fromUtf8("\u2190 ") + left.title);
  swipe_right_title_->setText(right.title + QString::fromUtf8(" \u2192"));
  key_->setText(Class_key(classes, left, right));
  pointer_->clear();
  // Kept for Describe_cell, which runs on later pointer moves, when the maps read by Compare are
  // gone.
  classes_ = classes;
  left_title_text_ = left.title;
  right_title_text_ = right.title;
}

void Map_comparison::Describe_cell(int row, int col) {
  // A pointer beyond the map leaves the line as it was.
  if (row < 0 || row >= left_codes_.rows || col < 0 || col >= left_codes_.cols) return;
  const auto type_at = [&](const analysis::CodeMap& map) {
    // Cells are stored row by row: row 2, column 3 of a map 10 wide is cell 2 * 10 + 3 = 23. The
    // cast makes the product in size_t, so that a large map does not overflow an int.
    const std::int32_t code = map.cells[static_cast<std::size_t>(row) * map.cols + col];
    if (code == analysis::NO_DATA) return QStringLiteral("no data");
    const Cover_class* c = Find_class(classes_, code);
    // A code without a class is shown as the number alone.
    return QStringLiteral("%1 %2").arg(code).arg(c ? c->name : QString());
  };
  pointer_->setText(
      QStringLiteral("%1: %2    %3: %4    row %5, column %6")
          .arg(left_title_text_, type_at(left_codes_), right_title_text_, type_at(right_codes_))
          .arg(row)
          .arg(col));
}

void Map_comparison::Show_figures(const Compared_map& left, const Compared_map& right) {
  measures_->setRowCount(0);
  per_type_->setRowCount(0);
  per_type_->setColumnCount(0);
  figures_caption_->clear();
  // The tables are emptied first, so without figures nothing of the earlier pair remains.
  if (!figures_) return;
  figures_caption_->setText(QStringLiteral("Agreement, the left map as simulated and the right "
                                           "as observed, as from tervano-validate %1 %2")
                                .arg(Quoted(left.file), Quoted(right.file)));
  // tervano-validate's report of the pair, shown as the Validation tab
  // shows a report.
  const QJsonObject report =
      QJsonDocument::fromJson(QByteArray::fromStdString(analysis::Validation_json(*figures_)))
          .object();
  // Two forms of the report are used side by side: the shown figures give names, units and rounded
  // texts, and the JSON gives the written value, looked up by the figure's key.
  const Validation_figures shown = Figures_of_validation(report);
  const QJsonObject measures = report.value("measures").toObject();
  measures_->setRowCount(static_cast<int>(shown.measures.size()));
  for (int row = 0; row < measures_->rowCount(); ++row) {
    const Shown_figure& figure = shown.measures[row];
    auto* name = new QTableWidgetItem(figure.name);
    name->setData(Qt::UserRole, figure.key);
    if (!figure.meaning.isEmpty()) name->setToolTip(figure.meaning);
    measures_->setItem(row, 0, name);
    measures_->setItem(row, 1, Figure_item(figure, measures.value(figure.key)));
  }
  const QJsonArray per_type = report.value("per_type").toArray();
  per_type_->setColumnCount(static_cast<int>(shown.per_type_columns.size()));
  for (int col = 0; col < per_type_->columnCount(); ++col) {
    const Shown_figure& column = shown.per_type_columns[col];
    auto* heading = new QTableWidgetItem(
        column.unit.isEmpty() ? column.name : column.name + " (" + column.unit + ")");
    // The heading carries the key, so a column can be found whatever its shown name is.
    heading->setData(Qt::UserRole, column.key);
    if (!column.meaning.isEmpty()) heading->setToolTip(column.meaning);
    per_type_->setHorizontalHeaderItem(col, heading);
  }
  per_type_->setRowCount(static_cast<int>(shown.per_type_rows.size()));
  for (int row = 0; row < per_type_->rowCount(); ++row)
    for (int col = 0; col < per_type_->columnCount(); ++col) {
      // Rows are matched by position with the report's per_type array, so both must keep the same
      // order, and a row needs a figure for each column.
      const Shown_figure& figure = shown.per_type_rows[row][col];
      per_type_->setItem(row, col,
                         Figure_item(figure, per_type[row].toObject().value(figure.key), false));
    }
  // Done after filling, so that the widths take in the cells as well as the headings.
  per_type_->resizeColumnsToContents();
}

}  // namespace tervano
