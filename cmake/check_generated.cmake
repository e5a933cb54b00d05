# Checks that a committed generated file is what its generator writes now.
#
#   cmake -DPYTHON=<python3> -DGENERATOR=<script> -DCOMMITTED=<file>
#         -DOUTPUT=<file in the build tree> -P cmake/check_generated.cmake
#
# The generator takes the file to write as its first argument.  Any
# difference fails, naming the generator to run.

cmake_minimum_required(VERSION 3.25)

foreach(_var GENERATOR COMMITTED OUTPUT)
  if(NOT ${_var})
    message(FATAL_ERROR "generated-file check: ${_var} not given")
  endif()
endforeach()
if(NOT PYTHON)
  message(FATAL_ERROR "generated-file check: python3 is needed to run ${GENERATOR} (scripts/install-deps.sh installs it)")
endif()

get_filename_component(_dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${_dir}")
file(REMOVE "${OUTPUT}")
execute_process(COMMAND "${PYTHON}" "${GENERATOR}" "${OUTPUT}" RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0 OR NOT EXISTS "${OUTPUT}")
  message(FATAL_ERROR "generated-file check: ${GENERATOR} failed (${_rc})")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${COMMITTED}" "${OUTPUT}" RESULT_VARIABLE _same)
if(NOT _same EQUAL 0)
  message(FATAL_ERROR "generated-file check: ${COMMITTED} differs from what ${GENERATOR} writes (${OUTPUT}); "
                      "edit the generator, run it, and commit both")
endif()
message(STATUS "generated-file check: ${COMMITTED} matches ${GENERATOR}")
