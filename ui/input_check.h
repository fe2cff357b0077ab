// The "Check inputs" button: the check of the study area for the files
// selected in the lists, shown in a dialog, nothing written.
#pragma once

#include <QString>

class QWidget;

namespace tervano {

// The dialog's text for the check of these files in the current directory:
// "No problem found." or the problems, one a line (the first 20, then a
// count), and the notes. large: with the capacities of large study areas.
QString Input_check_text(const QString& demand_file, const QString& region_file, bool large);

// Whether "main.1" of the current directory is read only with the
// capacities of large study areas (the classic ones refuse it).
bool Needs_large_capacities();

}  // namespace tervano
