# Checks that a committed example is what synthdb writes now.
#
#   cmake -DSYNTHDB=<tool> -DPROGRAM=<p> -DVARIANT=<v> -DMANIFEST=<dir>
#         -DCOMMITTED=<dir> -DOUTPUT=<dir in the build tree> -P cmake/check_example.cmake
#
# The two folders must hold the same files with the same bytes.

cmake_minimum_required(VERSION 3.25)

foreach(_var SYNTHDB PROGRAM VARIANT MANIFEST COMMITTED OUTPUT)
  if(NOT ${_var})
    message(FATAL_ERROR "example check: ${_var} not given")
  endif()
endforeach()

file(REMOVE_RECURSE "${OUTPUT}")
file(MAKE_DIRECTORY "${OUTPUT}")
execute_process(
  COMMAND "${SYNTHDB}" --program "${PROGRAM}" --manifest "${MANIFEST}" --variant "${VARIANT}" --out "${OUTPUT}"
  RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "example check: synthdb failed (${_rc})")
endif()

set(_again "synthdb --program ${PROGRAM} --manifest ${MANIFEST} --variant ${VARIANT} --out ${COMMITTED}")
file(GLOB _written RELATIVE "${OUTPUT}" "${OUTPUT}/*")
file(GLOB _committed RELATIVE "${COMMITTED}" "${COMMITTED}/*")
list(SORT _written)
list(SORT _committed)
if(NOT _written STREQUAL _committed)
  message(FATAL_ERROR "example check: ${COMMITTED} holds [${_committed}], synthdb writes [${_written}]; "
                      "write them again with: ${_again}")
endif()
foreach(_file IN LISTS _written)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${COMMITTED}/${_file}" "${OUTPUT}/${_file}"
                  RESULT_VARIABLE _same)
  if(NOT _same EQUAL 0)
    message(FATAL_ERROR "example check: ${COMMITTED}/${_file} differs from what synthdb writes; "
                        "write it again with: ${_again}")
  endif()
endforeach()
