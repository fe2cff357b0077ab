# Finds Debian's python3 (never a python that comes first on PATH) and
# pybind11 for the Python module; without them the module is skipped with
# a message. The libraries the module links are then built as
# position-independent code, as a shared module needs.
set(Python3_EXECUTABLE /usr/bin/python3 CACHE FILEPATH "The python3 the module is built for")
find_package(Python3 COMPONENTS Interpreter Development.Module NumPy)
find_package(pybind11 CONFIG QUIET)
if(Python3_FOUND AND Python3_NumPy_FOUND AND pybind11_FOUND)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  set(TERVANO_WITH_PYTHON ON)
else()
  message(STATUS "Python module skipped: it needs pybind11-dev, python3-dev and python3-numpy "
                 "(scripts/setup installs them)")
endif()
