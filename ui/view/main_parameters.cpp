/*
 * Labels the values of "main.1" purely by their order. The text is split into words that remember
 * their line, and a Labeller hands them out one after another with the meaning the caller gives.
 * Label_main_parameters is thus the description of the format: its sequence of Take calls must
 * match the order of the values, and counts read early decide how many calls follow.
 */
#include "main_parameters.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace tervano {

namespace {

struct Token {
  QString text;
  int line;
};

// Line breaks matter only for the line number: values may be spread over lines in any way.
// Splitting on all white space also drops the carriage return of a Windows line end.
std::vector<Token> Tokens_of(const QString& text) {
  std::vector<Token> tokens;
  const QStringList lines = text.split('\n');
  static const QRegularExpression SPACE("\\s+");
  for (int i = 0; i < lines.size(); ++i)
    for (const QString& word : lines[i].split(SPACE, Qt::SkipEmptyParts))
      tokens.push_back({word, i + 1});
  return tokens;
}

// A cursor over the words. Take moves it forward by one, and Finish, called last, uses up what
// remains.
class Labeller {
 public:
  explicit Labeller(const QString& text) : tokens_(Tokens_of(text)) {}

  // The next value with its meaning; "" when the file has ended.
  QString Take(const QString& meaning) {
    if (at_ >= tokens_.size()) {
      missing_ = true;
      return {};
    }
    const Token& token = tokens_[at_++];
    result_.values.push_back({token.line, token.text, meaning});
    return token.text;
  }
  // Text that is not a whole number, or a missing value, gives 0. A count that is absent therefore
  // makes its loop run zero times.
  int Take_int(const QString& meaning) { return Take(meaning).toInt(); }
  double Take_real(const QString& meaning) { return Take(meaning).toDouble(); }

  // Complete means that no Take ran past the end; surplus words do not change it. They are
  // appended with a label of their own, so the form still shows them.
  Main_parameters Finish() {
    result_.complete = !missing_;
    while (at_ < tokens_.size()) {
      const Token& token = tokens_[at_++];
      result_.values.push_back({token.line, token.text, "not read by the run"});
    }
    return result_;
  }
  Main_parameters& result() { return result_; }

 private:
  std::vector<Token> tokens_;
  size_t at_ = 0;
  bool missing_ = false;
  Main_parameters result_;
};

// Counts read from the file are only trusted up to a sane size, so that a
// stray large number does not make the form list a million rows.
int Bounded(int count) { return count < 0 ? 0 : count > 100 ? 100 : count; }

}  // namespace

Main_parameters Label_main_parameters(const QString& text) {
  Labeller in(text);
  // A reference into the labeller: figures stored through it are part of what Finish returns, so
  // they must be set before that call.
  Main_parameters& p = in.result();
  // This count shifts everything after the ninth value: with 3 types, values 10 to 12 are the
  // codes, 13 to 15 the staticities, and 16 the iteration mode.
  const int n_cover = Bounded(in.Take_int("number of cover types"));
  in.Take("number of regions");
  in.Take("number of location factors");
  in.Take("total number of factor files");
  in.Take("rows of the grids");
  in.Take("columns of the grids");
  p.cellsize = in.Take_real("area of one cell (the demand's unit)");
  in.Take("x of the lower-left corner");
  in.Take("y of the lower-left corner");
  for (int k = 0; k < n_cover; ++k)
    p.cover_codes.push_back(in.Take_int(QStringLiteral("cover type code %1").arg(k + 1)));
  for (int k = 0; k < n_cover; ++k)
    in.Take(QStringLiteral("staticity of cover type %1 (0 to 1)").arg(k));
  p.iteration_mode = in.Take_int("deviations in percent (0) or in area (1)");
  p.average_allowed = in.Take_real("largest average deviation allowed");
  p.largest_allowed = in.Take_real("largest deviation of one type allowed");
  p.start_year = in.Take_int("first year");
  in.Take("last year");
  const int changing = Bounded(in.Take_int("number of factors that change yearly"));
  for (int k = 0; k < changing; ++k)
    in.Take(QStringLiteral("changing factor %1 (its number)").arg(k + 1));
  in.Take("output switch (>0: six-line grid headers, 2 or -2: no iteration lines)");
  in.Take("region-specific regressions (1: on)");
  const int history = in.Take_int("land-use history (0: age.0, 1: random, 2: random by clock)");
  // The maximum age is a value of its own only when the history is 1 or more; taking it otherwise
  // would mislabel all that follows.
  if (history >= 1) in.Take("maximum age");
  in.Take("neighbourhood functions (0: off, 1: on, 2: influence maps only)");
  const int local = in.Take_int("location-specific addition (0: off, 1: on)");
  if (local >= 1)
    for (int k = 0; k < n_cover; ++k)
      in.Take(QStringLiteral("location-specific weight of type %1").arg(k));
  return in.Finish();
}

Main_parameters Read_main_parameters(const QString& folder) {
  QFile file(QDir(folder).filePath("main.1"));
  // An unreadable file gives no values and leaves `complete` false.
  if (!file.open(QIODevice::ReadOnly)) return {};
  // Latin-1 maps every byte to a character, so decoding cannot fail.
  return Label_main_parameters(QString::fromLatin1(file.readAll()));
}

}  // namespace tervano
