# Fails when a folder of the sources is missing from the README's source
# layout, so that the table stays true to the tree: every folder that
# holds a file of the sources is named there, in full (`tests/unit/`) or by
# its own name (`tools/`) on the row of its parent. The folders of the
# golden cases and of the fuzz seeds are data, named by their parents.
#   cmake -DSOURCE_DIR=<source> -P readme_layout.cmake
file(READ "${SOURCE_DIR}/README.md" readme)
string(FIND "${readme}" "## Source layout" start)
if(start EQUAL -1)
  message(FATAL_ERROR "README.md has no section \"## Source layout\"")
endif()
string(SUBSTRING "${readme}" ${start} -1 layout)
string(FIND "${layout}" "\n## " end)
if(NOT end EQUAL -1)
  string(SUBSTRING "${layout}" 0 ${end} layout)
endif()
string(REPLACE ";" "," layout "${layout}")
string(REPLACE "\n" ";" rows "${layout}")

# The folders of the sources: in a git checkout those of its files (tracked
# or new, never ignored: the build trees, a scratch run/), else those that
# hold code or a build file.
find_package(Git QUIET)
set(listed 1)
if(GIT_EXECUTABLE)
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" ls-files --cached --others
                          --exclude-standard
                  OUTPUT_VARIABLE files RESULT_VARIABLE listed ERROR_QUIET)
endif()
if(listed EQUAL 0)
  string(REPLACE "\n" ";" files "${files}")
else()
  file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.h"
       "${SOURCE_DIR}/*.py" "${SOURCE_DIR}/*.cmake" "${SOURCE_DIR}/CMakeLists.txt")
  list(FILTER files EXCLUDE REGEX "^build")
endif()
set(folders "")
foreach(file IN LISTS files)
  string(REGEX REPLACE "/[^/]*$" "" folder "${file}")
  if(NOT folder STREQUAL file AND NOT folder MATCHES "^(tests/cases|fuzz/seeds)/")
    list(APPEND folders "${folder}")
  endif()
endforeach()
list(REMOVE_DUPLICATES folders)
# Hidden folders (.ci/, named with scripts/) are the tools' settings.
list(FILTER folders EXCLUDE REGEX "^\\.|/\\.")

set(missing "")
foreach(folder IN LISTS folders)
  string(FIND "${layout}" "`${folder}/`" named)
  if(named EQUAL -1 AND folder MATCHES "^(.+)/([^/]+)$")
    set(parent "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")
    foreach(row IN LISTS rows)
      if(row MATCHES "^\\| [^|]*`${parent}/`" AND row MATCHES "`${name}/`")
        set(named 0)
      endif()
    endforeach()
  endif()
  if(named EQUAL -1)
    string(APPEND missing "  ${folder}/\n")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "The README's source layout does not name these folders:\n${missing}")
endif()
list(LENGTH folders count)
message(STATUS "The README's source layout names all ${count} folders")
