/*
 * Turns a finished Calibration into strings: a readable summary, a CSV of coefficients, a JSON
 * document and CSVs of the ROC and TOC points. The functions walk the equations in their stored
 * order and change nothing in them. They share one rule: an equation that was not fitted has just
 * a constant, so statistics such as AIC and AUC are passed on as NaN or left out, while the
 * summary, the coefficient CSV and the JSON still give its estimate and cell counts. Both curve
 * files come from the same loop in Curve_csv.
 */
#include "calibration_report.h"

#include <cmath>
#include <cstdio>

#include "json.h"
#include "state/formatted.h"

namespace tervano::analysis {

namespace {

constexpr std::size_t CURVE_POINTS = 1000;  // per equation in the CSV files

const char* Kind_name(Equation_kind kind) {
  return kind == Equation_kind::location ? "location" : "neighbourhood";
}

// A negative column number marks the constant, which belongs to no factor.
std::string Term(const TypeCalibration& c, const Coefficient& k) {
  return k.column < 0 ? "(Intercept)" : Term_name(c.kind, k.column);
}

// " (Forest)" when classes.csv names the type.
std::string Name_part(const Calibration& calibration, int type) {
  const auto name = calibration.names.find(type);
  return name == calibration.names.end() ? "" : " (" + name->second + ")";
}

std::string Equation_text(const Calibration& calibration, const TypeCalibration& c) {
  std::string text =
      Formatted("%s regression of type %d%s in region %d (%lld cells, %lld of the type)\n",
                c.kind == Equation_kind::location ? "Location" : "Neighbourhood", c.type,
                Name_part(calibration, c.type).c_str(), c.region,
                static_cast<long long>(c.fit.cells), static_cast<long long>(c.fit.presence));
  // Without a fit there is one coefficient, the constant, and no standard errors or deviances to
  // print, so the table is skipped.
  if (!c.fitted) {
    return text + Formatted("  constant alone: %.6g (no fit)\n\n", c.fit.coefficients[0].estimate);
  }
  text += "\nCoefficients:\n";
  text +=
      Formatted("%-26s %12s %12s %9s %10s\n", "", "Estimate", "Std. Error", "z value", "Pr(>|z|)");
  for (const Coefficient& k : c.fit.coefficients)
    text += Formatted("%-26s %12.5g %12.5g %9.3f %10s %s\n", Term(c, k).c_str(), k.estimate,
                      k.std_error, k.z, Format_p(k.p).c_str(), Stars(k.p).c_str());
  text += "---\nSignif. codes:  0 '***' 0.001 '**' 0.01 '*' 0.05 '.' 0.1 ' ' 1\n\n";
  const long long n = c.fit.cells;
  const long long k = static_cast<long long>(c.fit.coefficients.size());
  // Deviance is -2 times the log-likelihood, and each estimated coefficient costs one degree of
  // freedom: 200 cells and 4 coefficients give 199 for the constant alone and 196 for the full
  // equation.
  text += Formatted("    Null deviance: %.2f  on %lld  degrees of freedom\n",
                    -2 * c.fit.null_log_likelihood, n - 1);
  text += Formatted("Residual deviance: %.2f  on %lld  degrees of freedom\n",
                    -2 * c.fit.log_likelihood, n - k);
  text += Formatted("Log-likelihood: %.3f   AIC: %.2f   McFadden R2: %.4f   ROC AUC: %.4f\n",
                    c.fit.log_likelihood, c.fit.aic, c.fit.mcfadden_r2, c.fit.auc);
  // Converged also looks at separation, so the note can appear even when IRLS itself reports
  // convergence.
  text += Formatted("Number of IRLS iterations: %d%s\n", c.fit.iterations,
                    Converged(c) ? "" : " (not converged)");
  // Each name ends in a semicolon, and the last one is then turned into the newline, as in 'factor
  // 2; factor 5'. Without the test for an empty list that step would overwrite the heading's
  // colon.
  if (!c.removed.empty()) {
    text += "Removed by backward selection:";
    for (const int column : c.removed) {
      text += ' ';
      text += Term_name(c.kind, column);
      text += ';';
    }
    text.back() = '\n';
  }
  return text + "\n";
}

}  // namespace

std::string Format_p(double p) {
  // Comes first because NaN fails the comparison below and would go on to the number format.
  if (!std::isfinite(p)) return "NA";
  if (p < 2e-16) return "< 2e-16";
  return Formatted("%.3g", p);
}

std::string Stars(double p) {
  // Written as a negation so that NaN, which fails every comparison, gets no mark; with p > 0.1 it
  // would fall through to '.'. Upper bounds belong to their class: 0.05 gives '*' and 0.07 gives
  // '.'.
  if (!(p <= 0.1)) return "";
  return p <= 0.001 ? "***" : p <= 0.01 ? "**" : p <= 0.05 ? "*" : ".";
}

std::string Calibration_text(const Calibration& calibration) {
  std::string text;
  for (const auto& c : calibration.equations) text += Equation_text(calibration, c);
  text += Formatted("Sampled cells: %lld\n\n", calibration.sampled_cells);
  text += Formatted("%-14s %6s %6s %10s %10s %8s %12s\n", "Equation", "Region", "Type", "Cells",
                    "Of type", "ROC AUC", "McFadden R2");
  for (const auto& c : calibration.equations)
    text +=
        Formatted("%-14s %6d %6d %10lld %10lld %8.4f %12.4f\n", Kind_name(c.kind), c.region, c.type,
                  static_cast<long long>(c.fit.cells), static_cast<long long>(c.fit.presence),
                  c.fitted ? c.fit.auc : NAN, c.fitted ? c.fit.mcfadden_r2 : NAN);
  return text;
}

std::string Calibration_csv(const Calibration& calibration) {
  std::string text =
      "equation,region,type,term,factor,estimate,std_error,z_value,p_value,cells,presence,"
      "log_likelihood,aic,mcfadden_r2,auc,converged\n";
  // One row per coefficient, so equation-wide figures such as AIC and AUC repeat on each row of an
  // equation. A sum or mean over rows would count long equations more than once.
  for (const auto& c : calibration.equations)
    for (const Coefficient& k : c.fit.coefficients)
      text +=
          std::string(Kind_name(c.kind)) + "," + std::to_string(c.region) + "," +
          std::to_string(c.type) + "," + Term(c, k) + "," +
          (k.column < 0 ? "" : std::to_string(k.column)) + "," + Csv_number(k.estimate) + "," +
          Csv_number(c.fitted ? k.std_error : NAN) + "," + Csv_number(c.fitted ? k.z : NAN) + "," +
          Csv_number(c.fitted ? k.p : NAN) + "," + std::to_string(c.fit.cells) + "," +
          std::to_string(c.fit.presence) + "," + Csv_number(c.fitted ? c.fit.log_likelihood : NAN) +
          "," + Csv_number(c.fitted ? c.fit.aic : NAN) + "," +
          Csv_number(c.fitted ? c.fit.mcfadden_r2 : NAN) + "," +
          Csv_number(c.fitted ? c.fit.auc : NAN) + "," + (Converged(c) ? "true" : "false") + "\n";
  return text;
}

std::string Calibration_json(const Calibration& calibration) {
  std::vector<std::string> equations;
  for (const auto& c : calibration.equations) {
    std::vector<std::string> coefficients;
    // The constant has null as its factor, so a reader can find it without parsing the term's
    // name.
    for (const Coefficient& k : c.fit.coefficients)
      coefficients.push_back(Json_object({
          {"term", Json_string(Term(c, k))},
          {"factor", k.column < 0 ? "null" : std::to_string(k.column)},
          {"estimate", Json_number(k.estimate)},
          {"std_error", Json_number(c.fitted ? k.std_error : NAN)},
          {"z_value", Json_number(c.fitted ? k.z : NAN)},
          {"p_value", Json_number(c.fitted ? k.p : NAN)},
      }));
    std::vector<std::string> removed;
    for (const int column : c.removed) removed.push_back(std::to_string(column));
    // The name is looked up with count before at, which would throw for a type that classes.csv
    // does not name.
    equations.push_back(Json_object({
        {"equation", Json_string(Kind_name(c.kind))},
        {"region", std::to_string(c.region)},
        {"type", std::to_string(c.type)},
        {"name",
         calibration.names.count(c.type) ? Json_string(calibration.names.at(c.type)) : "null"},
        {"fitted", c.fitted ? "true" : "false"},
        {"cells", std::to_string(c.fit.cells)},
        {"presence", std::to_string(c.fit.presence)},
        {"log_likelihood", Json_number(c.fitted ? c.fit.log_likelihood : NAN)},
        {"null_log_likelihood", Json_number(c.fit.null_log_likelihood)},
        {"aic", Json_number(c.fitted ? c.fit.aic : NAN)},
        {"mcfadden_r2", Json_number(c.fitted ? c.fit.mcfadden_r2 : NAN)},
        {"roc_auc", Json_number(c.fitted ? c.fit.auc : NAN)},
        {"iterations", std::to_string(c.fit.iterations)},
        {"converged", Converged(c) ? "true" : "false"},
        {"separating_factor",
         c.separating_factor < 0 ? "null" : std::to_string(c.separating_factor)},
        {"removed_factors", Json_array(removed)},
        {"coefficients", Json_array(coefficients)},
    }));
  }
  std::vector<std::string> warnings;
  for (const auto& w : calibration.warnings) warnings.push_back(Json_string(w));
  return "{\"sampled_cells\": " + std::to_string(calibration.sampled_cells) +
         ",\n\"equations\": " + Json_array(equations, true) +
         ",\n\"warnings\": " + Json_array(warnings, true) + "}\n";
}

namespace {

// The header and the row branch below both hang on roc and have to change together.
std::string Curve_csv(const Calibration& calibration, bool roc) {
  std::string text = roc ? "equation,region,type,threshold,hits,false_alarms,hit_rate,"
                           "false_alarm_rate\n"
                         : "equation,region,type,threshold,diagnosed_presence,hits,presence,"
                           "cells\n";
  for (const auto& c : calibration.equations) {
    // Fit_type fills the curve only when it fits, so the other equations have no points to write.
    if (!c.fitted) continue;
    const auto& curve = c.curve;
    const std::string head = std::string(Kind_name(c.kind)) + "," + std::to_string(c.region) + "," +
                             std::to_string(c.type) + ",";
    for (const OperatingPoint& p : Thin_points(curve.points, CURVE_POINTS)) {
      // The threshold as a probability (the curve runs over the predictor).
      const double threshold = std::isinf(p.threshold) ? 1 : 1 / (1 + std::exp(-p.threshold));
      // With 30 hits, 20 false alarms, 40 cells of the type and 160 others, ROC writes the rates
      // 0.75 and 0.125, and TOC writes the counts 50, 30, 40 and 200.
      if (roc)
        text += head + Csv_number(threshold) + "," + std::to_string(p.hits) + "," +
                std::to_string(p.false_alarms) + "," +
                Csv_number(static_cast<double>(p.hits) / curve.presence) + "," +
                Csv_number(static_cast<double>(p.false_alarms) / curve.absence) + "\n";
      else
        text += head + Csv_number(threshold) + "," + std::to_string(p.hits + p.false_alarms) + "," +
                std::to_string(p.hits) + "," + std::to_string(curve.presence) + "," +
                std::to_string(curve.presence + curve.absence) + "\n";
    }
  }
  return text;
}

}  // namespace

std::string Calibration_roc_csv(const Calibration& calibration) {
  return Curve_csv(calibration, true);
}
std::string Calibration_toc_csv(const Calibration& calibration) {
  return Curve_csv(calibration, false);
}

}  // namespace tervano::analysis
