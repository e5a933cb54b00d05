# add_data_program(<program> <library>)
#
# A data program as users get it: the executable <program> (target
# <program>_program) from main/main.cpp linked with its library, its
# Auxiliary files written from standin/manifests/<program> beside it, and
# its shipped example examples/<program> (synthdb's micro) with the test
# that it is still what synthdb writes.  Its test half is
# add_program_tests(<program> <library> EXECUTABLE <program>_program).
function(add_data_program program library)
  set(_exe ${program}_program)
  set(_manifest ${PROJECT_SOURCE_DIR}/standin/manifests/${program})
  add_executable(${_exe} main/main.cpp)
  set_target_properties(${_exe} PROPERTIES OUTPUT_NAME ${program})
  target_link_libraries(${_exe} PRIVATE ${library} driver)
  add_aux_files(${_exe} ${_manifest})
  add_shipped_example(${program} micro)
  add_program_tests(${program} ${library} EXECUTABLE ${_exe})
endfunction()

# add_program_tests(<program> <library> [EXECUTABLE <target>] [MANIFEST <dir>]
#                   [EXAMPLE <dir>] [NO_LINKS])
#
# What the library's test executable <library>_tests (and its test support
# <library>_testsupport) needs to run the program's passes inside itself,
# when tests are built:
#   ZV_SYNTHDB        synthdb            ZV_<P>_MANIFEST  the model's manifest
#   ZV_<P>_EXAMPLE    the shipped example (its folder; it may not exist yet)
#   ZV_<P>_MAP        the Statement file's record map
# (<P> the program's name in capitals), and links named after the test
# executable to the program's Auxiliary files, because a program run inside
# the test executable looks for them beside its own binary under its own
# name.  With EXECUTABLE the pair is the one beside the program's binary
# and ZV_<P> names the binary; without one (a program whose executable
# does not exist yet) the pair is written from the manifest into the
# folder's build directory by a target of its own.  The folder's build
# directory must hold the pair either way, so the executable must not set
# a RUNTIME_OUTPUT_DIRECTORY of its own.  MANIFEST and EXAMPLE replace
# standin/manifests/<program> and examples/<program> (a toy's manifest is
# named otherwise); NO_LINKS leaves the links out, for a second program of
# a library whose test executable runs the first one's pair.
function(add_program_tests program library)
  cmake_parse_arguments(PARSE_ARGV 2 _pt "NO_LINKS" "EXECUTABLE;MANIFEST;EXAMPLE" "")
  set(_tests ${library}_tests)
  if(NOT TARGET ${_tests})
    return()
  endif()
  set(_manifest ${PROJECT_SOURCE_DIR}/standin/manifests/${program})
  if(_pt_MANIFEST)
    set(_manifest ${_pt_MANIFEST})
  endif()
  set(_example ${PROJECT_SOURCE_DIR}/examples/${program})
  if(_pt_EXAMPLE)
    set(_example ${_pt_EXAMPLE})
  endif()
  string(TOUPPER ${program} _p)
  if(_pt_EXECUTABLE)
    add_dependencies(${_tests} ${_pt_EXECUTABLE})
    # The folder's test support starts the program as a process too.
    foreach(_target ${_tests} ${library}_testsupport)
      if(TARGET ${_target})
        target_compile_definitions(${_target} PRIVATE ZV_${_p}="$<TARGET_FILE:${_pt_EXECUTABLE}>")
      endif()
    endforeach()
    set(_dir "$<TARGET_FILE_DIR:${_pt_EXECUTABLE}>")
  else()
    set(_dir ${CMAKE_CURRENT_BINARY_DIR})
    file(GLOB _tables CONFIGURE_DEPENDS ${_manifest}/*.tsv)
    set(_outputs ${_dir}/${program}.axs ${_dir}/${program}.axt ${_dir}/${program}.axs.map)
    add_custom_command(
      OUTPUT ${_outputs}
      COMMAND axwrite --program ${program} --manifest ${_manifest} --out ${_dir}
      DEPENDS axwrite ${_tables}
      COMMENT "Writing the Auxiliary files of ${program} for its tests"
      VERBATIM)
    add_custom_target(${program}_test_aux DEPENDS ${_outputs})
    add_dependencies(${_tests} ${program}_test_aux)
  endif()
  add_dependencies(${_tests} synthdb)
  # The folder's test support (a fixture running the program's passes)
  # needs them as much as the tests.
  foreach(_target ${_tests} ${library}_testsupport)
    if(TARGET ${_target})
      target_compile_definitions(${_target} PRIVATE
        ZV_SYNTHDB="$<TARGET_FILE:synthdb>"
        ZV_${_p}_MANIFEST="${_manifest}"
        ZV_${_p}_EXAMPLE="${_example}"
        ZV_${_p}_MAP="${_dir}/${program}.axs.map")
    endif()
  endforeach()
  if(_pt_NO_LINKS)
    return()
  endif()
  foreach(_suffix axs axt)
    file(CREATE_LINK ${program}.${_suffix} ${CMAKE_CURRENT_BINARY_DIR}/${_tests}.${_suffix} SYMBOLIC)
  endforeach()
endfunction()
