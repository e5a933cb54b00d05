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

# add_statement_pair(<program> TARGETS <target>... [LINKS <name>...])
#
# The statement part of a simulating program's Auxiliary files (axwrite
# --statements: no simulation tables, the read-backs the writes they were
# before the updates), for the tests and benchmarks that run its reads and
# formulas in their own process as a data program: written into
# statements/ in the folder's build directory (target
# <program>_statements_aux), each of TARGETS built after it and given its
# record map as ZV_<PROGRAM>_STATEMENTS_MAP, and a link to the pair under
# each LINKS name beside it, where a binary of that name looks for it.
function(add_statement_pair program)
  cmake_parse_arguments(PARSE_ARGV 1 _st "" "" "TARGETS;LINKS")
  string(TOUPPER ${program} _p)
  set(_manifest ${PROJECT_SOURCE_DIR}/standin/manifests/${program})
  set(_statements ${CMAKE_CURRENT_BINARY_DIR}/statements)
  file(GLOB _tables CONFIGURE_DEPENDS ${_manifest}/*.tsv)
  set(_pair ${_statements}/${program}.axs ${_statements}/${program}.axt ${_statements}/${program}.axs.map)
  add_custom_command(
    OUTPUT ${_pair}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_statements}
    COMMAND axwrite --program ${program} --manifest ${_manifest} --out ${_statements} --statements
    DEPENDS axwrite ${_tables}
    COMMENT "Writing the statement part of ${program}'s Auxiliary files for its tests"
    VERBATIM)
  add_custom_target(${program}_statements_aux DEPENDS ${_pair})
  foreach(_target ${_st_TARGETS})
    if(TARGET ${_target})
      add_dependencies(${_target} ${program}_statements_aux)
      target_compile_definitions(${_target} PRIVATE ZV_${_p}_STATEMENTS_MAP="${_statements}/${program}.axs.map")
    endif()
  endforeach()
  foreach(_name ${_st_LINKS})
    foreach(_suffix axs axt)
      file(CREATE_LINK statements/${program}.${_suffix} ${CMAKE_CURRENT_BINARY_DIR}/${_name}.${_suffix} SYMBOLIC)
    endforeach()
  endforeach()
endfunction()
