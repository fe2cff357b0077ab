/*
 * Turns the outcome of an input check into the text of a dialog, one line for each problem or
 * note, and tries the main file under both sets of capacities to learn whether the larger set is
 * needed.
 */
#include "input_check.h"

#include <QStringList>

#include "check/check.h"
#include "check/main_file.h"

namespace tervano {

namespace {

constexpr int SHOWN_LINES = 20;

}  // namespace

QString Input_check_text(const QString& demand_file, const QString& region_file, bool large) {
  const CheckReport report =
      Check_inputs(demand_file.toStdString(), region_file.toStdString(), large);
  QStringList lines;
  const auto count = static_cast<int>(report.errors.size());
  lines << (count == 0   ? QString("No problem found.")
            : count == 1 ? QString("1 problem:")
                         : QString("%1 problems:").arg(count));
  for (int i = 0; i < count && i < SHOWN_LINES; ++i)
    lines << QString::fromStdString(Describe(report.errors[i]));
  // With 23 problems, 20 are listed and "... and 3 more" follows; the notes below have no such
  // cap.
  if (count > SHOWN_LINES) lines << QString("... and %1 more").arg(count - SHOWN_LINES);
  for (const InputProblem& note : report.notes)
    lines << "note: " + QString::fromStdString(Describe(note));
  return lines.join('\n');
}

bool Needs_large_capacities() {
  MainParameters main;
  std::vector<InputProblem> errors;
  // The large reading is tried only after the classic one has failed, so a file that neither can
  // read gives false.
  return !check::Read_main_file(false, main, errors) && check::Read_main_file(true, main, errors);
}

}  // namespace tervano
