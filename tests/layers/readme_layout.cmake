# Fails when a folder of the sources is missing from the README's source
# layout, so that the table stays true to the tree: every top-level folder
# and every folder that holds code or a build file is named there, in full
# (`tests/unit/`) or by its own name (`tools/`) on the row of its parent.
# The folders of the golden cases and of the fuzz seeds are data, named by
# their parents.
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

# The folders: the top-level ones and those holding code or a build file.
file(GLOB entries RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
set(folders "")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${SOURCE_DIR}/${entry}")
    list(APPEND folders "${entry}")
  endif()
endforeach()
file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.h"
     "${SOURCE_DIR}/*.py" "${SOURCE_DIR}/*.cmake" "${SOURCE_DIR}/CMakeLists.txt")
foreach(file IN LISTS files)
  get_filename_component(folder "${file}" DIRECTORY)
  if(folder AND NOT folder MATCHES "^(tests/cases|fuzz/seeds)/")
    list(APPEND folders "${folder}")
  endif()
endforeach()
list(REMOVE_DUPLICATES folders)
# Hidden folders and the build trees are not sources.
list(FILTER folders EXCLUDE REGEX "^(\\.|build)|/\\.")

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
