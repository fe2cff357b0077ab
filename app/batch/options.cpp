/*
 * Describes the command line of the batch program as a table and lets the shared command_line code
 * parse it. Batch_program ties each option to a member of the caller's Options, and Parse_options
 * hands that table to the parser, which fills the members in. Afterwards the caller passes the
 * collected directories to Change_directories, before it opens any file. The help text sits in the
 * same table as the options, so a change in behaviour has to be made in both places.
 */
#include "options.h"

#include "option_table.h"
#include "shared_options.h"

namespace tervano::batch {

namespace {

// Builds the table anew for the given options. The operand callback captures options by reference,
// so options must outlive the returned Program. The designated initializers have to stay in the
// order in which Program declares its members, as C++ requires. The exit statuses in the epilogue
// are a promise to scripts and must agree with what main and the interrupt handler return.
command_line::Program Batch_program(Options& options) {
  return {
      .name = "tervano-batch",
      .operands = "DEMAND_FILE REGION_FILE",
      .description =
          "Runs a Tervano scenario without a window. The run directory (the current\n"
          "directory, or DIR) holds main.1 and the other input files; the maps and\n"
          "log.fil are written there, or into the output folder of --out.\n",
      .epilogue =
          "Progress goes to standard error: one line updated in place on a terminal,\n"
          "a line per year otherwise. An interrupt (Ctrl-C) stops the run as the Stop\n"
          "button does; a second one ends the program at once.\n"
          "\n"
          "Exit status: 0 completed run, 1 fatal error (see log.fil), 2 a year found\n"
          "no solution or the run was stopped, 64 wrong usage, 130 ended by a second\n"
          "interrupt.\n"
          "\n"
          "Example:\n"
          "  tervano-batch -C examples/olinda-large --large --threads 2 demand.in1 region.fil\n",
      .options =
          {command_line::Directory_option(options.directories),
           command_line::Out_option(options.output_folder,
                                    "write everything the run writes (log.fil, the maps, the\n"
                                    "yearly demand files, the changing factors' copies) into\n"
                                    "DIR, made if missing, and leave the run directory as it\n"
                                    "is; a relative DIR is taken from the run directory"),
           command_line::Text_option("--regression", "FILE",
                                     "read the location regression from FILE in place of\n"
                                     "alloc1.reg (a relative FILE is taken from the run\n"
                                     "directory, as the demand file is)",
                                     options.regression_file),
           command_line::Flag_option("--prob-only",
                                     "write the probability maps of the first year and end",
                                     options.probability_maps_only),
           command_line::Flag_option("--beep", "ring the terminal bell at the run's signals",
                                     options.beep),
           command_line::Flag_option("--check",
                                     "read every input of every year, write nothing, report every\n"
                                     "problem (file, row, column); status 0 when there is none",
                                     options.check),
           command_line::Large_option(options.large,
                                      "allow a large study area: up to 2147483647 cells, 64\n"
                                      "cover types, 98 regions, 1024 factors (a study area\n"
                                      "within the classic limits gives the same files)"),
           command_line::Threads_option(options.threads,
                                        "run the parallel steps on N threads (default: one per\n"
                                        "core; every N gives the same files)"),
           command_line::Seed_option(options.seed,
                                     "seed the run's random generator with S (0 to 4294967295;\n"
                                     "without it the generator starts as it always does, and\n"
                                     "--seed 5489 gives the same files)"),
           command_line::Solver_option(options.fast_solver,
                                       "how the iteration variables move between passes: classic\n"
                                       "(the default, the damped random step) or fast (Newton\n"
                                       "steps, a small fraction of the passes; the same pass,\n"
                                       "rules and tolerances)"),
           command_line::Flag_option("--mpi",
                                     "run over every rank of mpirun -np P, each rank allocating\n"
                                     "its block of rows; the files are those of one process.\n"
                                     "SIGTERM and SIGUSR1 to a rank, and SIGUSR1 to mpirun\n"
                                     "(which passes it on), stop every rank as an interrupt does",
                                     options.mpi)},
      .take_operands =
          [&options](std::vector<std::string>& operands) {
            // Any count other than two is a usage error, including none. The plural follows the
            // count: one operand gives "got 1 file argument", three give "got 3 file arguments".
            if (operands.size() != 2)
              throw command_line::UsageError("expected DEMAND_FILE and REGION_FILE, got " +
                                             std::to_string(operands.size()) + " file argument" +
                                             (operands.size() == 1 ? "" : "s"));
            // The order is kept: position 0 is the demand file and position 1 the region file, as
            // the request and the input check read them.
            options.files = operands;
          },
  };
}

}  // namespace

// An empty result means that the program should go on with the filled options. A value is the exit
// status with which main ends at once, before it changes directory or touches any input.
std::optional<int> Parse_options(int argc, char** argv, Options& options) {
  return command_line::Parse(Batch_program(options), argc, argv);
}

// Changes the working directory of the whole process, so a relative file name means another file
// after the call. Calling it twice with a relative directory would start the second change from
// the first one's result. On false main ends with the fatal status.
bool Change_directories(const std::vector<std::string>& directories) {
  return command_line::Change_directories("tervano-batch", directories);
}

}  // namespace tervano::batch
