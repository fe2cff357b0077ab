/*
 * Reads an ensemble folder into memory and draws its summary maps. The constructor reads the
 * manifest first, because the first finished member decides which run supplies classes, year
 * labels and log; then come the two tables, then a listing of the map files by name. The maps'
 * contents are not kept: Render() builds the file name, reads the grid through Load() and colours
 * it. A missing manifest or table shows as a member count of -1, empty lists or empty optionals.
 */
#include "ensemble_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <set>

namespace tervano {

namespace {

// A file that cannot be opened gives the same empty bytes as an empty one, so the parsers below
// meet no separate error case.
QByteArray Whole(const QString& file) {
  QFile in(file);
  return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

std::optional<double> Number_of(const QString& field) {
  bool ok = false;
  const double value = field.toDouble(&ok);
  return ok ? std::optional<double>(value) : std::nullopt;
}

// Takes its values by copy because it sorts them. With 0.2, 0.8, 0.4 and 0.6 the median is (0.4 +
// 0.6) / 2 = 0.5; with an odd count it is the middle value itself.
std::optional<Pair_spread> Spread_of(std::vector<double> values) {
  if (values.empty()) return std::nullopt;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  const double median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  return Pair_spread{static_cast<int>(n), values.front(), median, values.back()};
}

}  // namespace

bool Is_ensemble_folder(const QString& path) {
  return QFileInfo(QDir(path).filePath("manifest.json")).isFile();
}

std::vector<Envelope_point> Parse_envelopes(const QString& csv) {
  std::vector<Envelope_point> points;
  const QStringList lines = csv.split('\n', Qt::SkipEmptyParts);
  for (qsizetype i = 1; i < lines.size(); ++i) {  // after the header line
    const QStringList f = lines[i].split(',');
    if (f.size() != 11) continue;
    Envelope_point point;
    bool ok[5] = {};
    point.year = f[0].toInt(&ok[0]);
    point.index = f[1].toInt(&ok[1]);
    point.region = f[2].toInt(&ok[2]);
    point.type = f[3].toInt(&ok[3]);
    point.members = f[4].toInt(&ok[4]);
    if (!std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; })) continue;
    // An unreadable demand stays empty and the line is kept, whereas one unreadable figure among
    // the five drops the whole line.
    point.demand = Number_of(f[5]);
    bool whole = true;
    for (int q = 0; q < 5; ++q) {
      const auto value = Number_of(f[6 + q]);
      whole = whole && value.has_value();
      point.five[q] = value.value_or(0);
    }
    if (whole) points.push_back(point);
  }
  return points;
}

Ensemble_folder::Ensemble_folder(const QString& path, const QString& study) : path_(path) {
  Read_manifest();
  const QString member =
      QDir(path_).absoluteFilePath(QStringLiteral("member-%1").arg(first_finished_));
  // Without a study folder the member's own folder stands in for it. `first_finished_` must be set
  // by now; if no member finished it is still 0, which gives member-0.
  member_run_.emplace(study.isEmpty() ? member : study, member);
  Read_tables();
  Scan_maps();
}

void Ensemble_folder::Read_manifest() {
  const QJsonDocument manifest =
      QJsonDocument::fromJson(Whole(QDir(path_).filePath("manifest.json")));
  if (!manifest.isObject()) return;
  const QJsonArray members = manifest.object().value("members").toArray();
  // The ensemble's size, not the members listed: an ensemble gathered
  // before every task had run lists only the members that ran.
  const QJsonValue size = manifest.object().value("options").toObject().value("members");
  members_ = size.isDouble() ? size.toInt() : static_cast<int>(members.size());
  // A flag marks the first hit because 0 is itself a valid index and cannot mean unset.
  bool first = true;
  for (const QJsonValue& member : members) {
    const QString status = member.toObject().value("status").toString();
    if (status == "finished") {
      ++finished_;
      if (first) first_finished_ = member.toObject().value("index").toInt();
      first = false;
    } else if (status == "failed") {
      ++failed_;
    }
  }
}

void Ensemble_folder::Read_tables() {
  envelopes_ = Parse_envelopes(QString::fromUtf8(Whole(QDir(path_).filePath("areas.csv"))));
  std::vector<double> kappas, merits;
  const QStringList lines =
      QString::fromUtf8(Whole(QDir(path_).filePath("agreement.csv"))).split('\n');
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QStringList f = lines[i].split(',');
    if (f.size() != 5) continue;
    // Kappa and merit are collected independently, so a line with one unreadable figure still
    // counts for the other, and the two pair counts can differ.
    if (const auto kappa = Number_of(f[3])) kappas.push_back(*kappa);
    if (const auto merit = Number_of(f[4])) merits.push_back(*merit);
  }
  kappa_ = Spread_of(kappas);
  figure_of_merit_ = Spread_of(merits);
}

void Ensemble_folder::Scan_maps() {
  // The patterns mirror File_name(): frequency_3.10 is type 3, year index 10. An entry in `files_`
  // arises only on a match, so each key has at least one year.
  static const QRegularExpression FREQUENCY("^frequency_(\\d+)\\.(\\d+)$"),
      CHANGE("^change_frequency\\.(\\d+)$"), ENTROPY("^entropy\\.(\\d+)$");
  for (const QString& name : QDir(path_).entryList(QDir::Files)) {
    std::vector<int>* years = nullptr;
    int year = 0;
    if (const auto m = FREQUENCY.match(name); m.hasMatch()) {
      years = &files_[{Summary_kind::frequency, m.captured(1).toInt()}];
      year = m.captured(2).toInt();
    } else if (const auto m = CHANGE.match(name); m.hasMatch()) {
      years = &files_[{Summary_kind::change_frequency, 0}];
      year = m.captured(1).toInt();
    } else if (const auto m = ENTROPY.match(name); m.hasMatch()) {
      years = &files_[{Summary_kind::entropy, 0}];
      year = m.captured(1).toInt();
    }
    // Names are listed in text order, where entropy.10 precedes entropy.2; inserting at the lower
    // bound keeps the years ascending, which callers rely on when they take the last one as the
    // latest.
    if (years) years->insert(std::lower_bound(years->begin(), years->end(), year), year);
  }
}

std::vector<int> Ensemble_folder::Years(Summary_kind kind, int type) const {
  // Only frequency maps are kept by type; for the other kinds the type is replaced by 0, the key
  // Scan_maps() files them under.
  const auto found = files_.find({kind, kind == Summary_kind::frequency ? type : 0});
  return found == files_.end() ? std::vector<int>{} : found->second;
}

std::vector<int> Ensemble_folder::Frequency_types() const {
  std::vector<int> types;
  // The map is ordered by kind, then type, so the types come out ascending and without repeats.
  for (const auto& [key, years] : files_)
    if (key.first == Summary_kind::frequency) types.push_back(key.second);
  return types;
}

std::vector<int> Ensemble_folder::Regions() const {
  std::set<int> regions;
  for (const Envelope_point& point : envelopes_) regions.insert(point.region);
  return {regions.begin(), regions.end()};
}

QString Ensemble_folder::File_name(Summary_kind kind, int year, int type) const {
  switch (kind) {
    case Summary_kind::frequency:
      return QStringLiteral("frequency_%1.%2").arg(type).arg(year);
    case Summary_kind::change_frequency:
      return QStringLiteral("change_frequency.%1").arg(year);
    case Summary_kind::entropy:
      return QStringLiteral("entropy.%1").arg(year);
  }
  return {};
}

std::optional<Map_grid> Ensemble_folder::Load(const QString& name, QString& error) const {
  return Read_map_file(QDir(path_).filePath(name), member_run_->Log(), error);
}

Rendered_map Ensemble_folder::Render(Summary_kind kind, int year, int type, QString& error) const {
  const std::optional<Map_grid> grid = Load(File_name(kind, year, type), error);
  if (!grid) return {};
  const QString when = Year_label(year);
  Rendered_map map;
  switch (kind) {
    case Summary_kind::frequency: {
      const Cover_class* c = Find_class(Classes(), type);
      const QString name = c ? c->name : QStringLiteral("type %1").arg(type);
      map = Render_continuous(*grid, QStringLiteral("Share %1, %2").arg(name, when),
                              Ramp_scale{0, 1});
      break;
    }
    case Summary_kind::change_frequency:
      map = Render_continuous(
          *grid, QString::fromUtf8("Share changed, %1\u2013%2").arg(Year_label(0), when),
          Ramp_scale{0, 1});
      break;
    case Summary_kind::entropy: {
      // From 0, full agreement, so that the colours read alike on every map.
      double high = 0;
      // No-data cells and non-finite values are left out, as they would spoil the top of the
      // scale. If nothing above 0 remains the top becomes 1, so that the scale has a width.
      for (double value : grid->values)
        if (!Map_grid::Is_no_data(value) && std::isfinite(value)) high = std::max(high, value);
      map = Render_continuous(*grid, QStringLiteral("Entropy (bits), %1").arg(when),
                              Ramp_scale{0, high > 0 ? high : 1});
      break;
    }
  }
  // In a geographic system the cells are measured in degrees, so the side is cleared rather than
  // passed on as a length.
  if (member_run_->Crs().geographic) map.cell_side = 0;
  return map;
}

}  // namespace tervano
