# Installs the model library's package from BUILD_DIR into a fresh prefix
# in a temporary directory of its own, builds the consumer program
# (CONSUMER_DIR) against it with find_package(Tervano), with the build's
# compiler and flags, and runs it.
string(RANDOM LENGTH 10 suffix)
set(WORK_DIR $ENV{TMPDIR})
if(NOT WORK_DIR)
  set(WORK_DIR /tmp)
endif()
set(WORK_DIR ${WORK_DIR}/tervano-package-${suffix})
set(prefix ${WORK_DIR}/prefix)
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}")
  endif()
endfunction()
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --component Development --prefix ${prefix})
run(${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/build -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}")
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
run(${WORK_DIR}/build/consumer)
file(REMOVE_RECURSE ${WORK_DIR})
