/*
 * Turns the results of a run into a folder with two CSV tables, chart and map pictures, and an
 * HTML page that shows them. Write_report reads the run into one Run_results and passes it to
 * helpers that build a CSV text, draw a picture or append markup to a shared Page. Each output is
 * checked, saved and then reported to the progress callback, and the first one that fails ends the
 * report with false and a message in `error`. The page is saved last, after the files it refers
 * to. Year_written and Is_runs_map decide which years and maps count as this run's results.
 */
#include "report.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QTextStream>
#include <algorithm>

#include "charts.h"
#include "input/csv.h"
#include "run/directory_guards.h"
#include "validation.h"
#include "whole_file.h"

namespace tervano {

namespace {

// The charts are drawn without a window around them, so nothing else gives them a size.
constexpr QSize CHART_SIZE(960, 540);

// Fixed notation with a decimal point whatever the user's locale, so a number never adds a comma
// to a CSV row: 12.34 with one decimal gives "12.3".
QString Number(double value, int decimals) { return QString::number(value, 'f', decimals); }

// Also escapes double quotes, so the result can stand inside a double-quoted attribute such as
// `alt` as well as between tags.
QString Html(const QString& text) { return text.toHtmlEscaped(); }

// A year in a picture's file name: "2015", or "year_10" where the years are
// no calendar years (no blank in a file name).
QString File_year(const Run_results& run, int year) {
  return run.Year_label(year).replace(' ', '_');
}

// The area of each class in a land-cover map (cells times cell area), for
// logs without iteration lines.
std::vector<double> Areas_from_map(const Run_results& run, int year) {
  const Run_log& log = *run.Log();
  // Starts at zero for each class, so a class without cells reports 0. A map that cannot be loaded
  // returns an empty vector instead, which callers must tell apart from real zeros before indexing
  // it.
  std::vector<double> areas(run.Classes().size(), 0.0);
  QString error;
  const std::optional<Map_grid> grid = run.Load(run.File_name(Map_kind::land_cover, year), error);
  if (!grid) return {};
  // Each cell is compared with every class type, and a cell whose value matches none adds to no
  // area. With a cellsize of 100, three cells of type 1 give class type 1 an area of 300.
  for (double value : grid->values)
    for (size_t k = 0; k < run.Classes().size(); ++k)
      if (value == run.Classes()[k].type) areas[k] += log.cellsize;
  return areas;
}

// A year whose allocation the run finished and wrote: a year of the log
// that the run did not finish has no result to show.
bool Year_written(const Run_results& run, int year) {
  // Without a record of the run there is nothing to judge by, so every logged year counts as
  // written.
  if (!run.Record()) return true;
  const std::vector<int>& written = run.Record()->years_written;
  return std::find(written.begin(), written.end(), year) != written.end();
}

// The years of the land-cover maps that are the run's own (0, the initial
// map, among them), not those an earlier run in the folder left.
std::vector<int> Land_cover_years(const Run_results& run) {
  // Keeps the order in which Run_results lists the years; Write_report takes the first and last
  // entries as the two ends of the change map.
  std::vector<int> years;
  for (int year : run.Years(Map_kind::land_cover))
    if (run.Is_runs_map(run.File_name(Map_kind::land_cover, year))) years.push_back(year);
  return years;
}

bool Save_text(const QString& file, const QString& text, QString& error) {
  // Save_whole_file hands back a message, empty on success. Assigning it straight to `error` also
  // clears whatever an earlier step left there.
  error = Save_whole_file(file, text.toUtf8());
  return error.isEmpty();
}

bool Save_picture(const QImage& image, const QString& file, QString& error) {
  error = Save_png(image, file);
  return error.isEmpty();
}

// How the run ended and which years it wrote, in words.
QString Outcome_text(const Run_results& run) {
  const RunRecord& record = *run.Record();
  QString text = QString::fromStdString(Describe_outcome(record));
  // A completed run, or one that allocates nothing, needs no list of years. For the others the
  // text names the first and last written year, so a run stopped early still tells how far it got.
  if (record.outcome == RunOutcome::completed || !record.Allocated()) return text;
  if (record.years_written.empty()) return text + "; it finished no year";
  return text + QStringLiteral("; it finished the years %1 to %2")
                    .arg(run.Year_label(record.years_written.front()),
                         run.Year_label(record.years_written.back()));
}

QImage Area_chart_picture(const Run_results& run) {
  Area_chart chart;
  chart.resize(CHART_SIZE);
  chart.Start(run.Classes(), run.Area_unit());
  const Run_log& log = *run.Log();
  const std::vector<double> initial = run.Initial_areas(run.Classes(), run.Cell_area());
  // The starting areas are entered as year 0 with no demand, since demand belongs to the simulated
  // years. They are left out when they cannot be determined.
  if (!initial.empty()) chart.Add_year(log.Calendar_year(0), initial, {});
  for (const Year_record& year : log.years) {
    if (!Year_written(run, year.index)) continue;
    Year_totals totals = Totals_of(year, static_cast<int>(run.Classes().size()));
    // A year logged without passes has no allocated figures, so they are counted from its
    // land-cover map.
    if (!totals.has_passes) totals.allocated = Areas_from_map(run, year.index);
    chart.Add_year(log.Calendar_year(year.index), totals.allocated, totals.demand);
  }
  // grab() renders the widget into a pixmap without showing it on screen, which is why the size
  // had to be set before.
  return chart.grab().toImage();
}

QImage Convergence_picture(const Run_results& run, const Year_record& year) {
  const Run_log& log = *run.Log();
  Convergence_chart chart;
  chart.resize(CHART_SIZE);
  chart.Start_year(log.Calendar_year(year.index), log.largest_allowed, log.average_allowed,
                   run.Deviation_unit());
  // One point per pass for each curve: the pass number across, the deviation up.
  QList<QPointF> largest, average;
  for (const Pass_record& pass : year.passes) {
    largest.append(QPointF(pass.pass, pass.largest_deviation));
    average.append(QPointF(pass.pass, pass.average_deviation));
  }
  chart.Add_passes(largest, average);
  return chart.grab().toImage();
}

}  // namespace

QString Csv_field(const QString& text) {
  return QString::fromStdString(Csv_text_cell(text.toStdString()));
}

// One row per written year, region and class. The allocated area and deviations come from the
// year's last pass; where the log has no passes, the pass count and deviations stay blank and the
// area may come from the map. An unknown figure is left blank, so that it cannot be mistaken for
// 0.
QString Areas_csv(const Run_results& run) {
  const Run_log& log = *run.Log();
  const std::vector<Cover_class>& classes = run.Classes();
  QString csv =
      "year,region,type,class,demand,allocated,passes,largest_deviation,average_deviation\n";
  for (const Year_record& year : log.years) {
    if (!Year_written(run, year.index)) continue;
    const Pass_record* last = year.passes.empty() ? nullptr : &year.passes.back();
    // The map is loaded only when the year has no passes, once per year and before the loops over
    // regions and classes.
    const std::vector<double> from_map =
        last ? std::vector<double>{} : Areas_from_map(run, year.index);
    for (size_t region = 0; region < year.demand.size(); ++region)
      for (size_t k = 0; k < classes.size(); ++k) {
        QString allocated;
        // The last pass may list fewer regions than the demand does, hence the bound. Areas
        // counted from the map cover the whole map and cannot be split, so they are used only when
        // there is a single region. The check on `k` covers a map that failed to load, whose
        // vector is empty.
        if (last && region < last->allocated.size())
          allocated = Number(last->allocated[region][k], 1);
        else if (!last && year.demand.size() == 1 && k < from_map.size())
          allocated = Number(from_map[k], 1);
        // The three numbers are filled in one by one, the six texts in a single arg() call. That
        // call replaces its markers all at once, so a class name containing "%5" stays as it is
        // instead of swallowing the next value.
        csv += QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8,%9\n")
                   .arg(log.Calendar_year(year.index))
                   .arg(region)
                   .arg(classes[k].type)
                   .arg(Csv_field(classes[k].name), Number(year.demand[region][k], 1), allocated,
                        last ? QString::number(last->pass) : QString(),
                        last ? Number(last->largest_deviation, 2) : QString(),
                        last ? Number(last->average_deviation, 2) : QString());
      }
  }
  return csv;
}

// Takes a log rather than the run so that the caller can pass one with its years removed, which
// leaves just the heading line. Years are not filtered by Year_written: the passes of an
// unfinished year are listed too.
QString Convergence_csv(const Run_log& log) {
  QString csv = "year,pass,largest_deviation,average_deviation\n";
  for (const Year_record& year : log.years)
    for (const Pass_record& pass : year.passes)
      csv += QStringLiteral("%1,%2,%3,%4\n")
                 .arg(log.Calendar_year(year.index))
                 .arg(pass.pass)
                 .arg(Number(pass.largest_deviation, 2), Number(pass.average_deviation, 2));
  return csv;
}

namespace {

// Collects the page body piece by piece. Add takes finished markup and escapes nothing, so text
// from the run, its files or its classes must go through Html first.
struct Page {
  QString body;
  void Add(const QString& html) { body += html + "\n"; }
};

void Add_parameters(Page& page, const Run_results& run) {
  page.Add("<h2>Parameters</h2>\n<table class=\"parameters\">");
  for (const auto& [name, value] : run.Log()->parameters) {
    QString shown_name = QString::fromStdString(name), shown_value = QString::fromStdString(value);
    // The log's line holds both years, so the name is "start" and the value "2000 end: 2015"; the
    // row then reads "years" and "2000 to 2015".
    if (shown_name == "start") {  // "start: 2000 end: 2015"
      shown_name = "years";
      shown_value.replace(" end:", " to");
    }
    page.Add(
        QStringLiteral("<tr><th>%1</th><td>%2</td></tr>").arg(Html(shown_name), Html(shown_value)));
  }
  page.Add(QStringLiteral("<tr><th>area unit</th><td>%1</td></tr>").arg(Html(run.Area_unit())));
  page.Add("</table>");
  page.Add(
      "<h2>Classes</h2>\n<table class=\"classes\"><tr><th>type</th><th>class</th><th>colour</th>"
      "</tr>");
  for (const Cover_class& c : run.Classes())
    page.Add(QStringLiteral("<tr><td>%1</td><td>%2</td><td><span class=\"swatch\" "
                            "style=\"background:%3\"></span> %3</td></tr>")
                 .arg(c.type)
                 .arg(Html(c.name), c.colour.name()));
  page.Add("</table>");
  // Tells the reader why the names and colours above are not those of the user's file.
  if (!run.Classes_problem().isEmpty())
    page.Add("<p class=\"note\">classes.csv was not used: " + Html(run.Classes_problem()) + "</p>");
}

// The table is opened here and closed after the last year, across several Add calls. Years that
// were not written are skipped, as in areas.csv.
void Add_year_table(Page& page, const Run_results& run) {
  const Run_log& log = *run.Log();
  page.Add(
      "<h2>Years</h2>\n<table><tr><th>year</th><th>passes</th><th>largest deviation</th>"
      "<th>average deviation</th>");
  for (const Cover_class& c : run.Classes())
    page.Add("<th>" + Html(c.name) + "<br><small>allocated / demand</small></th>");
  page.Add("</tr>");
  for (const Year_record& year : log.years) {
    if (!Year_written(run, year.index)) continue;
    const Year_totals totals = Totals_of(year, static_cast<int>(run.Classes().size()));
    QString row = QStringLiteral("<tr><td>%1</td>").arg(log.Calendar_year(year.index));
    // The three blank cells keep the later columns under their headings when a year has no passes.
    row += totals.has_passes
               ? QStringLiteral("<td>%1</td><td>%2</td><td>%3</td>")
                     .arg(totals.passes)
                     .arg(Number(totals.largest_deviation, 2), Number(totals.average_deviation, 2))
               : "<td></td><td></td><td></td>";
    // The cells follow the order of the classes in the heading. Without passes the allocated part
    // is blank and just the demand is given; unlike areas.csv and the area chart, this table does
    // not fall back on the map.
    for (size_t k = 0; k < totals.demand.size(); ++k)
      row += QStringLiteral("<td>%1 / %2</td>")
                 .arg(totals.has_passes ? Number(totals.allocated[k], 1) : "",
                      Number(totals.demand[k], 1));
    page.Add(row + "</tr>");
  }
  page.Add("</table>");
}

// Writes the overall measures first, then a second table with figures per type if there are any.
// The headings of that table carry the unit in brackets, so its cells hold bare values.
void Add_validation(Page& page, const Validation_figures& figures) {
  page.Add("<h2>Validation</h2>\n<p>From " + Html(figures.file) + ".</p>");
  if (!figures.maps.isEmpty())
    page.Add("<p>It compares " + Html(figures.maps.join(", ")) +
             (figures.run.isEmpty()
                  ? QString()
                  : "; the years of the run that log.fil records (" + Html(figures.run) + ")") +
             ".</p>");
  page.Add("<table><tr><th>measure</th><th>value</th><th>unit</th><th>what it says</th></tr>");
  for (const Shown_figure& figure : figures.measures)
    page.Add("<tr><th>" + Html(figure.name) + "</th><td>" + Html(figure.value) + "</td><td>" +
             Html(figure.unit) + "</td><td class=\"meaning\">" + Html(figure.meaning) +
             "</td></tr>");
  page.Add("</table>");
  if (figures.per_type_rows.empty()) return;
  QString head = "<table><tr>";
  for (const Shown_figure& column : figures.per_type_columns)
    head += "<th>" +
            Html(column.unit.isEmpty() ? column.name : column.name + " (" + column.unit + ")") +
            "</th>";
  page.Add(head + "</tr>");
  for (const std::vector<Shown_figure>& row : figures.per_type_rows) {
    QString cells = "<tr>";
    for (const Shown_figure& cell : row) cells += "<td>" + Html(cell.value) + "</td>";
    page.Add(cells + "</tr>");
  }
  page.Add("</table>");
}

// The probability maps of a probability-maps-only run, which allocates
// nothing: they are its one result.
template <class Picture>
bool Add_probability_maps(Page& page, const Run_results& run, int pixels_per_cell,
                          Picture& picture) {
  // Any other outcome has no such section, and that is no failure: true lets the report go on.
  // False is returned only when a picture could not be written.
  if (run.Record()->outcome != RunOutcome::probability_maps) return true;
  page.Add(
      "<h2>Probability maps</h2>\n<p>The run made the probability maps of the first year only: "
      "it allocated no land cover.</p>\n<div class=\"maps\">");
  for (int type : run.Types(Map_kind::probability)) {
    // Leaves out probability maps that are in the folder but are not this run's.
    if (!run.Is_runs_map(run.File_name(Map_kind::probability, 1, type))) continue;
    QString problem;
    const Rendered_map map = run.Render(Map_kind::probability, 1, type, 0, problem);
    // A map that cannot be drawn becomes a note on the page, and the remaining types are still
    // shown.
    if (map.image.isNull()) {
      page.Add("<p class=\"note\">" + Html(problem) + "</p>");
      continue;
    }
    // The type keeps the names apart, since all the maps are of year 1. Type 2 with the year label
    // "2015" gives probability_2_2015.png.
    const QString name = QStringLiteral("probability_%1_%2.png").arg(type).arg(File_year(run, 1));
    if (!picture(name, Compose_map_picture(map, pixels_per_cell))) return false;
    page.Add("<figure><img src=\"" + name + "\" alt=\"" + Html(map.title) + "\"><figcaption>" +
             Html(run.File_name(Map_kind::probability, 1, type)) + "</figcaption></figure>");
  }
  page.Add("</div>");
  return true;
}

}  // namespace

// The style sheet is embedded in the page, so index.html needs no separate file for it. Cells are
// right-aligned for figures; the more specific class rules turn text columns back to the left.
const char* Report_style() {
  return R"(body { font-family: "DejaVu Sans", sans-serif; margin: 2em; color: #222; }
h1 { font-size: 1.6em; } h2 { font-size: 1.25em; margin-top: 1.6em; }
table { border-collapse: collapse; margin: 0.5em 0; font-size: 0.9em; }
th, td { border: 1px solid #ccc; padding: 0.25em 0.6em; text-align: left; }
td { text-align: right; } .parameters td, .classes td, td.meaning { text-align: left; }
.swatch { display: inline-block; width: 1em; height: 1em; border: 1px solid #444;
  vertical-align: middle; }
.maps { display: flex; flex-wrap: wrap; gap: 1em; }
.maps figure { margin: 0; } figcaption { font-size: 0.85em; color: #555; }
img { max-width: 100%; border: 1px solid #ddd; } .note { color: #a33; })";
}

// Returns true once every file is written. On failure `error` holds the reason, and files written
// before that point stay in the folder. `progress` may be empty.
bool Write_report(const Report_options& options, QString& error,
                  const std::function<void(const QString&)>& progress) {
  const Run_results run(options.run_directory, options.run_outputs);
  // Everything below reads the log through this pointer, so a run without one ends here, before
  // any folder is made.
  if (!run.Log()) {
    error = QDir(run.Outputs()).filePath("log.fil") + ": cannot read the run's log";
    return false;
  }
  const Run_log& log = *run.Log();
  // A run that allocates nothing has no passes to show: its one logged
  // pass made the probability maps.
  Run_log allocation = log;
  // Only the copy loses its years. The convergence table and charts use the copy and come out
  // empty for such a run, while the page's other sections go on reading the full log.
  if (!run.Record()->Allocated()) allocation.years.clear();
  const QString out_path = options.output_directory.isEmpty()
                               ? QDir(run.Outputs()).filePath("report")
                               : options.output_directory;
  // mkpath also succeeds when the folder is already there, so a report can be written again into
  // the same place.
  if (!QDir().mkpath(out_path)) {
    error = out_path + ": cannot create the directory";
    return false;
  }
  const QDir out(out_path);
  // Returns true so that it can close the && chains below.
  auto wrote = [&](const QString& name) {
    if (progress) progress(out.filePath(name));
    return true;
  };
  // No file of the report replaces an input of the study area (through a
  // link, say).
  auto allowed = [&](const QString& name) {
    // An empty refusal means the file may be written. `error` is overwritten either way, so it is
    // empty again after each permitted name.
    const std::string refusal =
        Study_area_input_refusal(QFile::encodeName(out.filePath(name)).toStdString(),
                                 QFile::encodeName(options.run_directory).toStdString());
    error = QString::fromStdString(refusal);
    return refusal.empty();
  };
  // The order matters: && stops at the first false, so a refused name is never opened for writing,
  // and progress hears of a file only after it was saved.
  auto text_file = [&](const QString& name, const QString& text) {
    return allowed(name) && Save_text(out.filePath(name), text, error) && wrote(name);
  };
  auto picture = [&](const QString& name, const QImage& image) {
    return allowed(name) && Save_picture(image, out.filePath(name), error) && wrote(name);
  };

  if (!text_file("areas.csv", Areas_csv(run)) ||
      !text_file("convergence.csv", Convergence_csv(allocation)))
    return false;

  Page page;
  page.Add("<h1>Tervano run " + Html(QFileInfo(run.Outputs()).absoluteFilePath()) + "</h1>");
  page.Add(QStringLiteral("<p>Demand scenario <b>%1</b>, region file <b>%2</b>, %3 to %4; %5.</p>")
               .arg(Html(QString::fromStdString(log.demand_file)),
                    Html(QString::fromStdString(log.region_file)), QString::number(log.start_year),
                    QString::number(log.end_year), Html(Outcome_text(run))));
  page.Add(
      "<p>Figures: <a href=\"areas.csv\">areas.csv</a>, "
      "<a href=\"convergence.csv\">convergence.csv</a>.</p>");
  Add_parameters(page, run);
  Add_year_table(page, run);

  // False for a log without years as well. The area chart is then left out, as it could show no
  // more than the initial areas.
  const bool any_year_written =
      std::any_of(log.years.begin(), log.years.end(),
                  [&](const Year_record& year) { return Year_written(run, year.index); });
  if (any_year_written) {
    if (!picture("areas.png", Area_chart_picture(run))) return false;
    page.Add(
        "<h2>Area by type</h2>\n<p>Allocated area (solid) against demand (dashed).</p>"
        "\n<img src=\"areas.png\" alt=\"Area by type\">");
  }

  const std::vector<int> years = Land_cover_years(run);
  // A change needs two maps. The later year goes first to Render and the earlier one last, as the
  // year to compare with; the file name has them in time order, such as change_2000_2015.png.
  if (years.size() >= 2) {
    QString problem;
    const Rendered_map change =
        run.Render(Map_kind::change, years.back(), 0, years.front(), problem);
    const QString name = QStringLiteral("change_%1_%2.png")
                             .arg(File_year(run, years.front()), File_year(run, years.back()));
    // A change map that cannot be drawn leaves the section out without a note, but one that cannot
    // be saved ends the report.
    if (!change.image.isNull() &&
        !picture(name, Compose_map_picture(change, options.pixels_per_cell)))
      return false;
    if (!change.image.isNull())
      page.Add("<h2>Change</h2>\n<img src=\"" + name + "\" alt=\"" + Html(change.title) + "\">");
  }

  if (!years.empty()) {
    page.Add("<h2>Land cover</h2>\n<div class=\"maps\">");
    for (int year : years) {
      QString problem;
      const Rendered_map map = run.Render(Map_kind::land_cover, year, 0, 0, problem);
      // A land-cover map that cannot be drawn is replaced by its reason, and the loop goes on with
      // the next year.
      if (map.image.isNull()) {
        page.Add("<p class=\"note\">" + Html(problem) + "</p>");
        continue;
      }
      const QString name = QStringLiteral("landcover_%1.png").arg(File_year(run, year));
      if (!picture(name, Compose_map_picture(map, options.pixels_per_cell))) return false;
      page.Add("<figure><img src=\"" + name + "\" alt=\"" + Html(map.title) + "\"><figcaption>" +
               Html(run.File_name(Map_kind::land_cover, year)) + "</figcaption></figure>");
    }
    page.Add("</div>");
  }

  if (!Add_probability_maps(page, run, options.pixels_per_cell, picture)) return false;

  // The heading waits for the first year that has passes, so a run without any gets no empty
  // section. The same flag tells afterwards whether the surrounding div was opened and must be
  // closed.
  bool convergence_heading = false;
  for (const Year_record& year : allocation.years) {
    if (year.passes.empty()) continue;
    if (!convergence_heading)
      page.Add(
          "<h2>Convergence</h2>\n<p>Largest and average deviation of every pass.</p>\n"
          "<div class=\"maps\">");
    convergence_heading = true;
    const QString name = QStringLiteral("convergence_%1.png").arg(log.Calendar_year(year.index));
    if (!picture(name, Convergence_picture(run, year))) return false;
    // Years the run did not finish keep their chart here, unlike in the year table and the area
    // chart, and are marked by the caption.
    page.Add("<figure><img src=\"" + name + "\" alt=\"Convergence\" width=\"480\">" +
             (Year_written(run, year.index) ? QString() : "<figcaption>not finished</figcaption>") +
             "</figure>");
  }
  if (convergence_heading) page.Add("</div>");

  // Validation is optional: when no figures are found in the outputs folder, the page has no such
  // section.
  if (const auto figures = Find_validation(run.Outputs())) Add_validation(page, *figures);

  // Style, body and date go in through one arg() call, which does not search the inserted text for
  // markers. A "%3" in a file or class name within the body therefore stays as written; chained
  // calls would replace it.
  const QString html =
      QStringLiteral(
          "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
          "<title>Tervano run report</title>\n<style>\n%1\n</style>\n</head>\n"
          "<body>\n%2<p class=\"footer\"><small>Written %3 by tervano-report."
          "</small></p>\n</body>\n</html>\n")
          .arg(Report_style(), page.body, QDateTime::currentDateTime().toString(Qt::ISODate));
  return text_file("index.html", html);
}

}  // namespace tervano
