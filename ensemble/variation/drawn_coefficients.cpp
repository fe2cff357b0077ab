/*
 * Draws random variants of the location equations. Read_location_regression turns the file into
 * blocks, and the constructor pairs each covariance with its block, storing the Cholesky factor
 * under the same index. Draw copies the blocks and shifts those with a factor, so repeated draws
 * start from the same estimates and do not build on each other. Format and Json render one such
 * draw, as a regression file and as a manifest entry, and need nothing from the object itself.
 */
#include "drawn_coefficients.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "json.h"
#include "state/formatted.h"

namespace tervano::ensemble {

namespace {

// The whitespace-separated values of a file, read as the model reads them.
class Values {
 public:
  explicit Values(const std::string& file) : file_(file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file);
    text_.assign(std::istreambuf_iterator<char>(in), {});
    // A UTF-8 byte order mark does not count as blank, so left in place it would join the first
    // token and make its conversion fail.
    if (text_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
  }

  long Whole(const std::string& what) {
    const std::string token = Next(what);
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(token.c_str(), &end, 10);
    // The whole token has to convert: "3.5" stops at the point and fails. A number too large for
    // long does convert to its end, so only errno shows it.
    if (*end != '\0' || errno != 0) Fail(what, token);
    return value;
  }
  double Double(const std::string& what) {
    const std::string token = Next(what);
    char* end = nullptr;
    const double value = std::strtod(token.c_str(), &end);
    // strtod accepts "inf" and "nan" and turns 1e999 into infinity; the finite test rejects all
    // three.
    if (*end != '\0' || !std::isfinite(value)) Fail(what, token);
    return value;
  }
  float Float(const std::string& what) {
    const std::string token = Next(what);
    char* end = nullptr;
    // Converted straight from the text, so the value is rounded once and not first to double. The
    // range is that of a float: 1e39 fails here though Double takes it.
    const float value = std::strtof(token.c_str(), &end);
    if (*end != '\0' || !std::isfinite(value)) Fail(what, token);
    return value;
  }

 private:
  // Returns the next token, which is never empty, since the end of the text throws instead. The
  // callers rely on that: an empty string would pass their test on *end and count as 0.
  std::string Next(const std::string& what) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (pos_ < text_.size() && blank(text_[pos_])) ++pos_;
    if (pos_ == text_.size()) throw std::runtime_error(file_ + " ends before " + what);
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !blank(text_[pos_])) ++pos_;
    return text_.substr(start, pos_ - start);
  }
  [[noreturn]] void Fail(const std::string& what, const std::string& token) {
    throw std::runtime_error(file_ + ": " + what + " is '" + token + "', not a number");
  }

  std::string file_;
  std::string text_;
  std::size_t pos_ = 0;
};

std::string Equation_name(int type, int region) {
  return "the equation of type " + std::to_string(type) + " in region " + std::to_string(region);
}

std::string Terms_text(const std::vector<int>& grids) {
  std::string text;
  for (const int grid : grids) {
    if (!text.empty()) text += ',';
    text += std::to_string(grid);
  }
  return text.empty() ? "none" : text;
}

}  // namespace

std::vector<RegressionBlock> Read_location_regression(const std::string& file,
                                                      const MainParameters& main) {
  Values values(file);
  // With the region switch below 1 a single set, number 0, is read; otherwise there is one set per
  // region. The file must hold sets * n_cover blocks.
  const int sets = main.region_switch < 1 ? 1 : main.n_regions;
  std::vector<RegressionBlock> blocks;
  for (int r = 0; r < sets; ++r)
    for (int i = 0; i < main.n_cover; ++i) {
      const std::string where =
          "block " + std::to_string(i + 1) + " of region set " + std::to_string(r);
      RegressionBlock block{r, {}};
      block.equation.type = static_cast<int>(values.Whole("the type number of " + where));
      block.equation.constant = values.Double("the constant of " + where);
      const long n = values.Whole("the number of terms of " + where);
      // The count comes from the file, so it is bounded before it drives the loop. Zero is valid
      // and gives an equation of a constant alone.
      if (n < 0 || n > 1024)
        throw std::runtime_error(file + ": " + where + " has " + std::to_string(n) + " terms");
      for (long k = 0; k < n; ++k) {
        const float coefficient = values.Float("a coefficient of " + where);
        const int grid = static_cast<int>(values.Whole("a factor number of " + where));
        block.equation.terms.push_back({coefficient, grid});
      }
      blocks.push_back(std::move(block));
    }
  return blocks;
}

// Works row by row, each entry using only entries already found, and reads just the lower triangle
// of the covariance. For rows (4, 2) and (2, 5): l(0,0) = 2, l(1,0) = 2 / 2 = 1, l(1,1) = sqrt(5 -
// 1) = 2.
Eigen::MatrixXd Cholesky_factor(const Eigen::MatrixXd& covariance) {
  const Eigen::Index n = covariance.rows();
  Eigen::MatrixXd l = Eigen::MatrixXd::Zero(n, n);
  for (Eigen::Index i = 0; i < n; ++i)
    for (Eigen::Index j = 0; j <= i; ++j) {
      double sum = covariance(i, j);
      for (Eigen::Index k = 0; k < j; ++k) sum -= l(i, k) * l(j, k);
      if (i == j) {
        // Written as a negation so that NaN is refused too. A zero pivot must also stop here,
        // because the rows below divide by l(j, j).
        if (!(sum > 0)) throw std::runtime_error("the matrix is not positive definite");
        l(i, i) = std::sqrt(sum);
      } else {
        l(i, j) = sum / l(j, j);
      }
    }
  return l;
}

CoefficientDraw::CoefficientDraw(std::vector<RegressionBlock> blocks,
                                 const std::vector<analysis::EquationCovariance>& covariances,
                                 const std::string& covariance_file)
    : blocks_(std::move(blocks)), factors_(blocks_.size()) {
  for (const auto& c : covariances) {
    // The blocks hold location equations only, so covariances of other kinds have nothing to
    // match.
    if (c.kind != analysis::Equation_kind::location) continue;
    std::size_t b = 0;
    while (b < blocks_.size() &&
           (blocks_[b].region != c.region || blocks_[b].equation.type != c.type))
      ++b;
    const std::string name = Equation_name(c.type, c.region);
    if (b == blocks_.size())
      throw std::runtime_error(covariance_file + " holds " + name +
                               ", which alloc1.reg lacks: run tervano-calibrate again");
    std::vector<int> grids;
    for (const auto& term : blocks_[b].equation.terms) grids.push_back(term.second);
    // The first entry of c.terms is left out of the comparison because row 0 of the matrix belongs
    // to the constant, which is not among the block's terms.
    const std::vector<int> covariance_grids(c.terms.begin() + 1, c.terms.end());
    // The order counts as well as the set: Draw shifts term t by row t + 1, so factors 3,7 against
    // 7,3 would give each coefficient the other's variance.
    if (grids != covariance_grids)
      throw std::runtime_error(name + " has the factors " + Terms_text(grids) + " in alloc1.reg, " +
                               Terms_text(covariance_grids) + " in " + covariance_file +
                               ": run tervano-calibrate again");
    try {
      factors_[b] = Cholesky_factor(c.covariance);
    } catch (const std::runtime_error& e) {
      throw std::runtime_error(covariance_file + ": the covariance of " + name + ": " + e.what());
    }
  }
}

CoefficientDraw::Drawn CoefficientDraw::Draw(MemberRandom& random) const {
  Drawn drawn{blocks_, std::vector<bool>(blocks_.size(), false)};
  for (std::size_t b = 0; b < blocks_.size(); ++b) {
    const Eigen::MatrixXd& l = factors_[b];
    // A block without a covariance still has its default, empty matrix. It is kept as read and
    // takes no normals from the generator.
    if (l.size() == 0) continue;
    Eigen::VectorXd z(l.rows());
    // All normals of the equation are drawn first and in index order, which fixes the number each
    // value gets from a given seed.
    for (Eigen::Index i = 0; i < z.size(); ++i) z[i] = random.Normal();
    analysis::Equation& e = drawn.blocks[b].equation;
    // Row i of L z; the entries right of the diagonal are zero, so the sum ends at i. With L rows
    // (2, 0) and (1, 2) and z = (1, -1), the constant moves by 2 and the first coefficient by 1 -
    // 2 = -1.
    const auto shift = [&](Eigen::Index i) {
      double sum = 0;
      for (Eigen::Index k = 0; k <= i; ++k) sum += l(i, k) * z[k];
      return sum;
    };
    e.constant += shift(0);
    for (std::size_t t = 0; t < e.terms.size(); ++t)
      e.terms[t].first =
          static_cast<float>(e.terms[t].first + shift(static_cast<Eigen::Index>(t) + 1));
    drawn.drawn[b] = true;
  }
  return drawn;
}

// The highest region number gives the number of sets. Blocks are appended in their stored order,
// so each region keeps the order of types it was read with.
std::string CoefficientDraw::Format(const Drawn& drawn) {
  int sets = 0;
  for (const auto& block : drawn.blocks) sets = std::max(sets, block.region + 1);
  std::vector<std::vector<analysis::Equation>> region_sets(sets);
  for (const auto& block : drawn.blocks) region_sets[block.region].push_back(block.equation);
  return analysis::Format_regression(region_sets);
}

std::string CoefficientDraw::Json(const Drawn& drawn, const std::string& file) {
  std::string equations;
  for (std::size_t b = 0; b < drawn.blocks.size(); ++b) {
    // Blocks kept as read are left out. Separators therefore depend on whether the text so far is
    // empty, not on the index b.
    if (!drawn.drawn[b]) continue;
    const analysis::Equation& e = drawn.blocks[b].equation;
    std::string coefficients;
    // Nine significant digits restore a float exactly and seventeen a double, so the manifest
    // holds the very values of the draw.
    for (const auto& term : e.terms)
      coefficients += Formatted("%s%.9g", coefficients.empty() ? "" : ", ", term.first);
    equations += Formatted(
        "%s{\"region\": %d, \"type\": %d, \"constant\": %.17g, "
        "\"coefficients\": [%s]}",
        equations.empty() ? "" : ", ", drawn.blocks[b].region, e.type, e.constant,
        coefficients.c_str());
  }
  return "{\"file\": " + analysis::Json_string(file) + ", \"equations\": [" + equations + "]}";
}

}  // namespace tervano::ensemble
