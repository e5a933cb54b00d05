# A program's shipped example is a folder of committed files, its Command
# file and the data files of a synthdb variant, readable without building
# anything.  add_shipped_example adds the CTest that writes them again into
# the build tree and fails on any difference, so that a change of generator
# or manifest that moves them fails until they are written again and
# committed:
#
#   add_shipped_example(<program> <variant> [MANIFEST <dir>] [DIR <dir>])
#
# MANIFEST is standin/manifests/<program> and DIR examples/<program> unless
# given (relative paths from the calling folder).  The test is named
# Example.<program>; it fails naming the one command that writes them again.
function(add_shipped_example program variant)
  cmake_parse_arguments(PARSE_ARGV 2 _ex "" "MANIFEST;DIR" "")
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
      -P ${PROJECT_SOURCE_DIR}/cmake/check_example.cmake)
  # synthdb runs as a process on the micro variant.
  set_tests_properties(Example.${program} PROPERTIES LABELS program)
endfunction()
