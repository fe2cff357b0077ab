"""The Tervano programs that the import, check, export and report algorithms
call: found where Tervano is installed, and run with Processing's feedback
(their lines in the log, their progress bar, Cancel ends them)."""
import codecs
import os
import queue
import re
import shutil
import subprocess
import threading
from dataclasses import dataclass
from pathlib import Path

from qgis.core import QgsProcessingException

PROGRAMS_VARIABLE = "TERVANO_PROGRAMS"

# GDAL's terminal progress, which the programs print as they go, on a line of
# its own: 0...10...20 ... 100 - done.
PROGRESS_SO_FAR = re.compile(r"0(\.+\d*)*")
PROGRESS_LINE = re.compile(r"0(\.+\d*)+( - done\.)?")


class Cancelled(QgsProcessingException):
    """The user cancelled the program."""


def program_path(name: str) -> str:
    """The program in the folders of TERVANO_PROGRAMS (separated as in PATH),
    else in the bin folder of the prefix the provider is installed in
    (<prefix>/share/tervano/qgis/tervano_provider), else on PATH."""
    folders = [folder for folder in os.environ.get(PROGRAMS_VARIABLE, "").split(os.pathsep)
               if folder]
    folders.append(str(Path(__file__).resolve().parents[4] / "bin"))
    found = shutil.which(name, path=os.pathsep.join(folders)) or shutil.which(name)
    if found is None:
        raise QgsProcessingException(
            f"{name} not found: install Tervano's programs (cmake --install), put their "
            f"folder on PATH or name it in the environment variable {PROGRAMS_VARIABLE}")
    return found


class _Output:
    """A program's standard output as log lines and progress."""

    def __init__(self, feedback, log_lines: bool):
        self.feedback = feedback
        self.log_lines = log_lines
        self.pending = ""
        self.lines = []

    def take(self, text: str):
        self.pending += text
        *complete, self.pending = self.pending.split("\n")
        for line in complete:
            self._line(line)
        if PROGRESS_SO_FAR.fullmatch(self.pending):
            self._progress(self.pending)

    def finish(self):
        if self.pending:
            self._line(self.pending)
        self.pending = ""

    def _progress(self, text: str):
        self.feedback.setProgress(int(re.findall(r"\d+", text)[-1]))

    def _line(self, line: str):
        if PROGRESS_LINE.fullmatch(line):
            self._progress(line)
            return
        self.lines.append(line)
        if self.log_lines:
            self.feedback.pushInfo(line)


def _read_into(stream, name: str, chunks: queue.Queue):
    text = codecs.getincrementaldecoder("utf-8")(errors="replace")
    for chunk in iter(lambda: stream.read1(4096), b""):
        chunks.put((name, text.decode(chunk)))
    chunks.put((name, None))


class _Errors:
    """A program's standard error: kept for the reason of a failure, and given
    line by line to follow_line as it comes, when there is one."""

    def __init__(self, follow_line):
        self.follow_line = follow_line
        self.text = ""
        self.pending = ""

    def take(self, text: str):
        self.text += text
        if self.follow_line is not None:
            self.pending += text
            *complete, self.pending = self.pending.split("\n")
            for line in complete:
                self.follow_line(line)

    def lines(self) -> list:
        return self.text.splitlines()


def _follow(process, feedback, output: _Output, errors: _Errors) -> bool:
    """Takes the program's output as it comes until both its streams end, and
    ends the program when the user cancels; True when it was ended so."""
    chunks = queue.Queue()
    for stream, label in ((process.stdout, "out"), (process.stderr, "err")):
        threading.Thread(target=_read_into, args=(stream, label, chunks), daemon=True).start()
    open_streams, ended = 2, False
    while open_streams:
        if feedback.isCanceled() and not ended and process.poll() is None:
            process.terminate()
            ended = True
        try:
            label, text = chunks.get(timeout=0.1)
        except queue.Empty:
            continue
        if text is None:
            open_streams -= 1
        else:
            (output if label == "out" else errors).take(text)
    return ended


def _reason(name: str, status: int, error_lines: list) -> str:
    """Why the program failed: its lines that name it (a program's progress may
    share standard error with them), else all it wrote there."""
    named = [line for line in error_lines if line.startswith(f"{name}: ")]
    return "\n".join(named or error_lines) or f"{name} ended with status {status}"


@dataclass
class Finished:
    """How a program ended: its exit status and the lines of its standard output
    and of its standard error."""
    status: int
    lines: list
    errors: list


def run_program(name: str, arguments: list, feedback, accepted=(0,), log_lines: bool = True,
                follow_errors=None) -> Finished:
    """Runs the program with the arguments; its standard output goes to the log
    (unless log_lines is False) and its progress bar to the feedback's.

    An exit status outside accepted raises QgsProcessingException with what
    the program wrote to standard error; follow_errors, when given, takes that
    line by line as it comes (a program's progress), else it is shown as
    warnings after status 0. Cancel ends the program and raises Cancelled."""
    command = [program_path(name), *arguments]
    feedback.pushCommandInfo(subprocess.list2cmdline(command))
    with subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE) as process:
        output, errors = _Output(feedback, log_lines), _Errors(follow_errors)
        cancelled = _follow(process, feedback, output, errors)
        status = process.wait()
    output.finish()
    if cancelled:
        raise Cancelled(f"{name} was cancelled")
    if status not in accepted:
        raise QgsProcessingException(_reason(name, status, errors.lines()))
    error_lines = errors.lines()
    if status == 0 and follow_errors is None:
        for line in error_lines:
            feedback.pushWarning(line)
    return Finished(status, output.lines, error_lines)
