# Fails when a file under the model library includes a Qt or GDAL header:
# the model is headless, and the front ends and the GIS library sit beside
# it. (The model target links neither, so such an include also fails its
# build; this names the file and line at once, for headers too.)
#   cmake -DMODEL_DIR=<source>/model -P model_headless.cmake
file(GLOB_RECURSE sources "${MODEL_DIR}/*.h" "${MODEL_DIR}/*.hpp" "${MODEL_DIR}/*.cpp")
set(header "(Q[A-Za-z]+|Qt[A-Za-z]*/[A-Za-z_.]+|q[a-z_]+\\.h|gdal[a-z_]*\\.h|cpl_[a-z_]+\\.h|ogr[a-z_]*\\.h)")
set(found "")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]${header}[>\"]")
  foreach(line IN LISTS includes)
    string(STRIP "${line}" line)
    file(RELATIVE_PATH name "${MODEL_DIR}/.." "${source}")
    string(APPEND found "  ${name}: ${line}\n")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "The model includes a Qt or GDAL header:\n${found}")
endif()
list(LENGTH sources count)
message(STATUS "No Qt or GDAL include in the ${count} files of ${MODEL_DIR}")
