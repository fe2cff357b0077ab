// Two land-cover maps compared: side by side with linked zoom and pan, one
// over the other with a swipe, or the change from one to the other; with
// tervano-validate's agreement figures for the pair. Each side is a year
// of a run folder or a map file, so that two years of a run, the same
// year of two runs, or a run and an observed map can be compared.
#pragma once

#include <QWidget>
#include <optional>
#include <vector>

#include "comparison_maps.h"
#include "comparison_side.h"
#include "map_view.h"
#include "swipe_canvas.h"
#include "validate.h"

class QComboBox;
class QLabel;
class QSlider;
class QStackedWidget;
class QTableWidget;

namespace tervano {

class Map_comparison : public QWidget {
  Q_OBJECT
 public:
  enum class Mode { side_by_side, swipe, change };

  explicit Map_comparison(QWidget* parent = nullptr);

  // Both sides on the run of the study area folder (its outputs in
  // `outputs`, "": in that folder): its first year on the left, its last
  // on the right. A side on another folder or on a file keeps its choice.
  void Show_run(const QString& directory, const QString& outputs = {});
  void Set_mode(Mode mode);

  Comparison_side* Left() const { return left_; }
  Comparison_side* Right() const { return right_; }
  Map_canvas* Left_canvas() const { return left_canvas_; }
  Map_canvas* Right_canvas() const { return right_canvas_; }
  Swipe_canvas* Swipe() const { return swipe_; }
  QSlider* Swipe_slider() const { return swipe_slider_; }
  Map_canvas* Change_canvas() const { return change_canvas_; }
  Map_legend* Change_legend() const { return change_legend_; }
  QComboBox* Mode_box() const { return mode_box_; }
  // The cell under the pointer in both maps.
  QLabel* Pointer_label() const { return pointer_; }
  QLabel* Problem() const { return problem_; }
  QTableWidget* Measures() const { return measures_; }
  QTableWidget* Per_type() const { return per_type_; }
  // The figures of the pair shown; nothing when it cannot be compared.
  const std::optional<analysis::Validation>& Figures() const { return figures_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Build();
  QWidget* Build_maps();
  QWidget* Build_figures();
  // Reads both maps and shows them, their change and their figures.
  void Compare();
  void Clear(const QString& reason);
  void Draw_pair(const Compared_map& left, const Compared_map& right,
                 const std::vector<Cover_class>& classes);
  // The figures of the pair, or none when it could not be compared.
  void Show_figures(const Compared_map& left, const Compared_map& right);
  void Describe_cell(int row, int col);
  std::vector<Map_canvas*> Canvases() const;
  // The follower shows the same cells at the same zoom as the leader.
  static void Follow(const Map_canvas& leader, Map_canvas& follower);

  Comparison_side* left_;
  Comparison_side* right_;
  QComboBox* mode_box_;
  QLabel* key_;
  QLabel* problem_;
  QLabel* pointer_;
  QStackedWidget* pages_;
  QLabel* left_title_;
  QLabel* right_title_;
  Map_canvas* left_canvas_;
  Map_canvas* right_canvas_;
  Swipe_canvas* swipe_;
  QSlider* swipe_slider_;
  QLabel* swipe_left_title_;
  QLabel* swipe_right_title_;
  Map_canvas* change_canvas_;
  Map_legend* change_legend_;
  QLabel* figures_caption_;
  QTableWidget* measures_;
  QTableWidget* per_type_;
  std::optional<analysis::Validation> figures_;
  // The pair shown, for the pointer line.
  analysis::CodeMap left_codes_, right_codes_;
  QString left_title_text_, right_title_text_;
  std::vector<Cover_class> classes_;
  QString window_run_;        // the whole path of the study area folder last shown
  bool stale_ = true;         // the sides changed since the last comparison
  bool showing_run_ = false;  // both sides change: compare once, at the end
};

}  // namespace tervano
