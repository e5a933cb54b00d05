# A program's shipped example is a folder of committed files, its Command
# file and the data files of a synthdb variant, readable without building
# anything.  add_shipped_example adds the CTest that writes them again into
# the build tree and fails on any difference, so that a change of generator
# or manifest that moves them fails until they are written again and
# committed:
#
#   add_shipped_example(<program> <variant> [MANIFEST <dir>] [DIR <dir>]
#                       [CMF_STATEMENTS <statement>...])
#
# MANIFEST is standin/manifests/<program> and DIR examples/<program> unless
# given (relative paths from the calling folder).  CMF_STATEMENTS are
# Command-file statements the example adds to the Command file synthdb
# writes, one a line at its end ("check-on-read all = yes ;").  The test is
# named Example.<program>; it fails naming what writes them again.
function(add_shipped_example program variant)
  cmake_parse_arguments(PARSE_ARGV 2 _ex "" "MANIFEST;DIR" "CMF_STATEMENTS")
  # One statement a line; the ";" that ends each stays escaped in the list.
  set(_statements "")
  foreach(_s IN LISTS _ex_CMF_STATEMENTS)
    string(REPLACE "\\;" ";" _s "${_s}")
    string(APPEND _statements "${_s}\n")
  endforeach()
  set(_added ${CMAKE_CURRENT_BINARY_DIR}/example-${program}.cmf-statements)
  file(WRITE ${_added} "${_statements}")
  if(NOT _ex_MANIFEST)
    set(_ex_MANIFEST ${PROJECT_SOURCE_DIR}/standin/manifests/${program})
  endif()
  if(NOT _ex_DIR)
    set(_ex_DIR ${PROJECT_SOURCE_DIR}/examples/${program})
  endif()
  get_filename_component(_manifest ${_ex_MANIFEST} ABSOLUTE)
  get_filename_component(_dir ${_ex_DIR} ABSOLUTE)
  add_test(NAME Example.${program}
    COMMAND ${CMAKE_COMMAND}
      -DSYNTHDB=$<TARGET_FILE:synthdb>
      -DPROGRAM=${program}
      -DVARIANT=${variant}
      -DMANIFEST=${_manifest}
      -DCOMMITTED=${_dir}
      -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/example-${program}
      -DCMF_STATEMENTS=${_added}
      -P ${PROJECT_SOURCE_DIR}/cmake/check_example.cmake)
endfunction()
