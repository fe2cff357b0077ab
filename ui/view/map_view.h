// The map view of the main window: any map of the run directory, chosen
// by kind, type and year (a slider), with zoom (wheel), pan (drag), fit
// (double click), its legend or colour scale, and the value, class, row,
// column and coordinates of the cell under the pointer. Without maps it
// shows its empty-state picture.
#pragma once

#include <QImage>
#include <QLabel>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "run_results.h"

class QComboBox;
class QPushButton;
class QSlider;
class QStackedWidget;

namespace tervano {

// The drawn cells, zoomed and panned.
class Map_canvas : public QWidget {
  Q_OBJECT
 public:
  explicit Map_canvas(QWidget* parent = nullptr);
  void Set_image(const QImage& image, bool keep_view);
  // The side of a cell in metres, for the scale bar; 0 draws none.
  void Set_cell_side(double cell_side);
  void Fit();
  double Zoom() const { return zoom_; }
  QPointF Origin() const { return origin_; }
  // Shows the map at this zoom with its top-left corner there: a view that
  // follows another one.
  void Set_view(double zoom, QPointF origin);
  // The cell under a point of the widget; false outside the map.
  bool Cell_at(QPointF point, int& row, int& col) const;
  QPointF Centre_of(int row, int col) const;

 signals:
  void Pointer_at_cell(int row, int col);
  void Pointer_left();
  // The user zoomed, panned or fitted the map.
  void View_changed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void Draw_scale_bar_box(QPainter& painter) const;
  QImage image_;
  double cell_side_ = 0;
  double zoom_ = 1;  // pixels per cell
  double fitted_zoom_ = 1;
  QPointF origin_;  // where the map's top-left corner is drawn
  QPointF drag_from_;
  bool fitted_ = false;
};

// The legend of the shown map: class colours and names, or the colour
// ramp with its ends.
class Map_legend : public QWidget {
  Q_OBJECT
 public:
  explicit Map_legend(QWidget* parent = nullptr);
  void Set_map(const Rendered_map& map);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Rendered_map map_;
};

class Map_view : public QWidget {
  Q_OBJECT
 public:
  // `empty_state` is shown while the directory has no map to show.
  Map_view(QLabel* empty_state, QWidget* parent = nullptr);

  // Reads the directory afresh and shows its last land-cover map; the run's
  // outputs are in `outputs` when it names a folder of their own.
  void Show_run(const QString& directory, const QString& outputs = {});
  // Reads the directory afresh (its maps may have changed), keeping the
  // choice; `follow` moves to the last year.
  void Refresh(bool follow);
  // A run starts in the directory: its parameters (cell side, corner,
  // years, types) stand for those of the log.
  void Start_run(const RunStart& start) { run_->Start_run(start); }
  // A run has begun: until it ends the view offers the initial maps and
  // those the run names as written, never a map an earlier run left, and
  // shows the initial land cover; its years are counted from `first_year`.
  void Begin_run(int first_year);
  // Maps the run has written (their file names), offered from now on.
  void Add_run_maps(const std::vector<std::string>& names);
  // During a run: the last year of the maps offered.
  void Follow_new_maps();

  const Run_results& Run() const { return *run_; }
  const Rendered_map& Shown() const { return shown_; }
  Map_kind Kind() const;
  int Year() const;
  // The map as a picture with title, legend and scale bar.
  QImage Export_picture() const;
  // Asks for a file name and writes the picture there.
  void Export_png();
  bool Save_png(const QString& file) const;

  void Select(Map_kind kind, int type = 0);
  void Set_year(int year);
  void Set_change_from(int year);

  QComboBox* Kind_box() const { return kind_box_; }
  QComboBox* Type_box() const { return type_box_; }
  QSlider* Year_slider() const { return year_slider_; }
  QComboBox* From_box() const { return from_box_; }
  Map_canvas* Canvas() const { return canvas_; }
  Map_legend* Legend() const { return legend_; }
  QLabel* Pointer_label() const { return pointer_; }
  QLabel* Outcome_label() const { return outcome_; }
  QLabel* Crs_label() const { return crs_; }
  QPushButton* Export_button() const { return export_button_; }

 signals:
  void Shown_changed();

 private:
  void Build();
  void Fill_choices();
  // How the run ended and the maps' coordinate system.
  void Show_run_texts();
  void Draw(bool keep_view);
  // Puts the slider on a year, or on the last one where it has no map.
  void Keep_year(int year);
  void Describe_cell(int row, int col);
  std::vector<int> Years_of_choice() const;

  std::unique_ptr<Run_results> run_;
  Rendered_map shown_;
  std::optional<Map_grid> shown_grid_;
  QLabel* empty_state_;
  QStackedWidget* pages_;
  Map_canvas* canvas_;
  Map_legend* legend_;
  QComboBox* kind_box_;
  QComboBox* type_box_;
  QLabel* type_label_;
  QSlider* year_slider_;
  QLabel* year_label_;
  QComboBox* from_box_;
  QLabel* from_label_;
  QLabel* pointer_;
  QLabel* problem_;
  QLabel* outcome_;
  QLabel* crs_;
  QPushButton* export_button_;
  bool filling_ = false;
  int shown_year_ = -1;
};

}  // namespace tervano
