# add_simulating_program(<program> <library> [MANIFEST <dir>] [MAIN <file>]
#                        [EXAMPLE <dir>] [NO_LINKS])
#
# A simulating program as users get it, the data programs' counterpart
# (add_data_program, cmake/dataprogram.cmake): the executable <program>
# (target <program>_program) from MAIN (main/main.cpp) linked with its
# library, its Auxiliary files written from MANIFEST
# (standin/manifests/<program>) beside it, and, when EXAMPLE is given or
# examples/<program> exists, its shipped example with the test that it is
# still what synthdb writes.  The test definitions and links are those of
# add_program_tests; NO_LINKS is handed on to it.
function(add_simulating_program program library)
  cmake_parse_arguments(PARSE_ARGV 2 _sp "NO_LINKS" "MANIFEST;MAIN;EXAMPLE" "")
  set(_exe ${program}_program)
  set(_manifest ${PROJECT_SOURCE_DIR}/standin/manifests/${program})
  if(_sp_MANIFEST)
    set(_manifest ${_sp_MANIFEST})
  endif()
  set(_main main/main.cpp)
  if(_sp_MAIN)
    set(_main ${_sp_MAIN})
  endif()
  set(_example ${PROJECT_SOURCE_DIR}/examples/${program})
  if(_sp_EXAMPLE)
    set(_example ${_sp_EXAMPLE})
  endif()
  add_executable(${_exe} ${_main})
  set_target_properties(${_exe} PROPERTIES OUTPUT_NAME ${program})
  target_link_libraries(${_exe} PRIVATE ${library} driver)
  add_aux_files(${_exe} ${_manifest})
  if(_sp_EXAMPLE OR EXISTS ${_example})
    add_shipped_example(${program} micro MANIFEST ${_manifest} DIR ${_example})
  endif()
  set(_links)
  if(_sp_NO_LINKS)
    set(_links NO_LINKS)
  endif()
  add_program_tests(${program} ${library} EXECUTABLE ${_exe} MANIFEST ${_manifest} EXAMPLE ${_example} ${_links})
endfunction()
