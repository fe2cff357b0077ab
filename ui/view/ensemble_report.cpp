/*
 * Writes an ensemble folder out as an HTML page with PNG pictures. Write_ensemble_report() checks
 * the folder, creates the output directory and passes one Report_writer through the sections,
 * which save their pictures at once and append HTML to a page held in memory. index.html is
 * written last, so a run that fails earlier writes no new page. A failed write returns false up
 * the chain, with the reason already in the caller's `error`; a map that cannot be read only
 * leaves a note on the page.
 */
#include "ensemble_report.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "envelope_chart.h"
#include "report.h"
#include "whole_file.h"

namespace tervano {

namespace {

constexpr QSize ENVELOPE_SIZE(640, 400);

// Folder names, class names and messages can hold < or &, so they pass through here before
// entering the page.
QString Html(const QString& text) { return text.toHtmlEscaped(); }

std::vector<Envelope_point> Points_of(const Ensemble_folder& ensemble, int region, int type) {
  std::vector<Envelope_point> points;
  for (const Envelope_point& p : ensemble.Envelopes())
    if (p.region == region && p.type == type) points.push_back(p);
  return points;
}

// An empty spread gives an empty string, so its row simply drops out of the table.
QString Spread_text(const char* name, const std::optional<Pair_spread>& spread) {
  if (!spread) return {};
  return QStringLiteral("<tr><th>%1</th><td>%2</td><td>%3</td><td>%4</td></tr>")
      .arg(name, QString::number(spread->low, 'f', 3), QString::number(spread->median, 'f', 3),
           QString::number(spread->high, 'f', 3));
}

// The page as it grows, and the files written into the report's folder.
class Report_writer {
 public:
  // Keeps references to `error` and `progress`, not copies, so both must outlive the writer.
  Report_writer(const QString& folder, QString& error,
                const std::function<void(const QString&)>& progress)
      : out_(folder), error_(error), progress_(progress) {}

  bool Picture(const QString& name, const QImage& image) {
    // Save_png() returns its problem as text, empty on success; the assignment therefore also
    // clears an earlier message.
    error_ = Save_png(image, out_.filePath(name));
    return Wrote(name);
  }
  bool Text(const QString& name, const QString& text) {
    error_ = Save_whole_file(out_.filePath(name), text.toUtf8());
    return Wrote(name);
  }
  void Add(const QString& html) { page_ += html + "\n"; }
  const QString& Page() const { return page_; }

 private:
  // Progress is reported only after a successful save, and an empty callback is passed over.
  bool Wrote(const QString& name) {
    if (!error_.isEmpty()) return false;
    if (progress_) progress_(out_.filePath(name));
    return true;
  }
  QDir out_;
  QString& error_;
  const std::function<void(const QString&)>& progress_;
  QString page_;
};

void Add_members(Report_writer& report, const Ensemble_folder& ensemble) {
  report.Add(QStringLiteral("<p>%1 members: %2 finished, %3 failed. The summaries are of the "
                            "finished members.</p>")
                 .arg(ensemble.Members())
                 .arg(ensemble.Finished())
                 .arg(ensemble.Failed()));
  if (!ensemble.Kappa() && !ensemble.Figure_of_merit()) return;
  report.Add(QStringLiteral(
                 "<h2>Agreement of the members</h2>\n<p>Over the %1 pairs of members in the last "
                 "year (<a href=\"../agreement.csv\">agreement.csv</a>): Kappa of one map against "
                 "the other, and the figure of merit of their changes from the initial map.</p>")
                 .arg(ensemble.Kappa() ? ensemble.Kappa()->pairs : 0));
  report.Add("<table><tr><th></th><th>lowest</th><th>median</th><th>highest</th></tr>" +
             Spread_text("Kappa", ensemble.Kappa()) +
             Spread_text("figure of merit", ensemble.Figure_of_merit()) + "</table>");
}

// The maps of one year: the frequency of each type, the change frequency
// and the entropy.
bool Add_maps(Report_writer& report, const Ensemble_folder& ensemble, int year,
              int pixels_per_cell) {
  struct Shown {
    Summary_kind kind;
    int type;
    QString file;
  };
  std::vector<Shown> shown;
  for (int type : ensemble.Frequency_types())
    if (!ensemble.Years(Summary_kind::frequency, type).empty())
      shown.push_back({Summary_kind::frequency, type, QStringLiteral("frequency_%1").arg(type)});
  // These two are listed even where no such map exists; the year check in the loop below then
  // skips them.
  shown.push_back({Summary_kind::change_frequency, 0, "change_frequency"});
  shown.push_back({Summary_kind::entropy, 0, "entropy"});
  report.Add("<div class=\"maps\">");
  for (const Shown& s : shown) {
    const std::vector<int> years = ensemble.Years(s.kind, s.type);
    if (std::find(years.begin(), years.end(), year) == years.end()) continue;
    // A local message rather than the writer's error: an unreadable map becomes a note and the
    // report goes on, whereas a picture that cannot be saved ends it.
    QString problem;
    const Rendered_map map = ensemble.Render(s.kind, year, s.type, problem);
    if (map.image.isNull()) {
      report.Add("<p class=\"note\">" + Html(problem) + "</p>");
      continue;
    }
    // "year 10" where the area has no calendar years: no blank in a file name.
    const QString when = ensemble.Year_label(year).replace(' ', '_');
    // The label "year 10" gives entropy_year_10.png; for a frequency the type is part of the stem,
    // as in frequency_3_2030.png.
    const QString name = QStringLiteral("%1_%2.png").arg(s.file, when);
    if (!report.Picture(name, Compose_map_picture(map, pixels_per_cell))) return false;
    report.Add("<figure><img src=\"" + name + "\" alt=\"" + Html(map.title) + "\"><figcaption>" +
               Html(ensemble.File_name(s.kind, year, s.type)) + "</figcaption></figure>");
  }
  report.Add("</div>");
  return true;
}

bool Add_envelopes(Report_writer& report, const Ensemble_folder& ensemble) {
  if (ensemble.Envelopes().empty()) return true;
  report.Add(
      "<h2>Area envelopes</h2>\n<p>The allocated area of each type over the members: the light "
      "band from the smallest to the largest member, the dark band between the quartiles, the "
      "median (solid) and the demand (dashed), and beside it the same minus the demand, where "
      "a narrow spread shows; the figures are in <a "
      "href=\"../areas.csv\">areas.csv</a>.</p>\n<div class=\"maps\">");
  const std::vector<int> regions = ensemble.Regions();
  for (int region : regions)
    for (const Cover_class& type : ensemble.Classes()) {
      // Pairs of region and type without a usable line in areas.csv get no figure.
      if (Points_of(ensemble, region, type.type).empty()) continue;
      // The region enters the name only when there are several: region 2, type 5 gives
      // envelope_2_5.png, and with a single region envelope_5.png. Without it, regions would
      // overwrite each other's pictures.
      const QString stem = regions.size() > 1
                               ? QStringLiteral("envelope_%1_%2").arg(region).arg(type.type)
                               : QStringLiteral("envelope_%1").arg(type.type);
      for (const bool minus_demand : {false, true}) {
        const QString name = stem + (minus_demand ? "_minus_demand.png" : ".png");
        if (!report.Picture(name,
                            Envelope_picture(ensemble, region, type, ENVELOPE_SIZE, minus_demand)))
          return false;
        report.Add("<figure><img src=\"" + name + "\" alt=\"Area of " + Html(type.name) +
                   (minus_demand ? " minus its demand" : "") + "\"></figure>");
      }
    }
  report.Add("</div>");
  return true;
}

}  // namespace

QImage Envelope_picture(const Ensemble_folder& ensemble, int region, const Cover_class& type,
                        QSize size, bool minus_demand) {
  // The chart is a widget that never appears on screen: it is given its size first, then its data,
  // and grab() paints it into a pixmap at that size.
  Envelope_chart chart;
  chart.resize(size);
  chart.Show(type, region, ensemble.Regions().size() > 1, Points_of(ensemble, region, type.type),
             ensemble.Member_run().Area_unit(), minus_demand);
  return chart.grab().toImage();
}

bool Write_ensemble_report(const Ensemble_report_options& options, QString& error,
                           const std::function<void(const QString&)>& progress) {
  if (!Is_ensemble_folder(options.ensemble_directory)) {
    error = options.ensemble_directory + ": no manifest.json, so no ensemble folder";
    return false;
  }
  const Ensemble_folder ensemble(options.ensemble_directory, options.study_directory);
  std::vector<int> years = ensemble.Years(Summary_kind::change_frequency);
  // This check comes before mkpath(), so a folder with nothing to report gets no output directory.
  // The change-frequency maps decide which years appear below; a year with only entropy or
  // frequency maps is not listed.
  if (years.empty() && ensemble.Envelopes().empty()) {
    error = options.ensemble_directory + ": no summaries (no member finished?)";
    return false;
  }
  const QString out_path = options.output_directory.isEmpty()
                               ? QDir(options.ensemble_directory).filePath("report")
                               : options.output_directory;
  if (!QDir().mkpath(out_path)) {
    error = out_path + ": cannot create the directory";
    return false;
  }
  Report_writer report(out_path, error, progress);
  report.Add("<h1>Tervano ensemble " +
             Html(QFileInfo(options.ensemble_directory).absoluteFilePath()) + "</h1>");
  Add_members(report, ensemble);
  if (!years.empty()) {
    // Years are ascending, so the last is the latest; it comes first, with the explanation, and
    // the loop below goes back from the one before it. For 0, 5 and 10 the order is 10, 5, 0.
    const int last = years.back();
    report.Add("<h2>Maps of " + Html(ensemble.Year_label(last)) +
               "</h2>\n<p>Per type the share of members holding it in each cell, the share of "
               "members in which the cell changed from the initial map, and the Shannon "
               "entropy of the members' types (0 where all agree).</p>");
    if (!Add_maps(report, ensemble, last, options.pixels_per_cell)) return false;
    for (auto year = years.rbegin() + 1; year != years.rend(); ++year) {
      report.Add("<h2>Maps of " + Html(ensemble.Year_label(*year)) + "</h2>");
      if (!Add_maps(report, ensemble, *year, options.pixels_per_cell)) return false;
    }
  }
  if (!Add_envelopes(report, ensemble)) return false;
  // One arg() call fills the three places together. Chained calls would search the inserted page
  // again and replace a "%3" that came from a folder or class name.
  const QString html =
      QStringLiteral(
          "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
          "<title>Tervano ensemble report</title>\n<style>\n%1\n</style>\n</head>\n"
          "<body>\n%2<p class=\"footer\"><small>Written %3 by tervano-report."
          "</small></p>\n</body>\n</html>\n")
          .arg(Report_style(), report.Page(), QDateTime::currentDateTime().toString(Qt::ISODate));
  return report.Text("index.html", html);
}

}  // namespace tervano
