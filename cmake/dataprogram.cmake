# add_data_program(<program> <library>)
#
# A data program as users get it: the executable <program> (target
# <program>_program) from main/main.cpp linked with its library, its
# Auxiliary files written from standin/manifests/<program> beside it, and
# its shipped example examples/<program> (synthdb's micro) with the test
# that it is still what synthdb writes.
#
# The library's test executable <library>_tests, when tests are built, gets
# what it needs to run the program as users do and inside itself:
#   ZV_<P>            the program's binary        ZV_SYNTHDB  synthdb
#   ZV_<P>_MANIFEST   the model's manifest        ZV_<P>_EXAMPLE  the example
#   ZV_<P>_MAP        the Statement file's record map
# (<P> the program's name in capitals), and links named after itself to the
# program's Auxiliary files, because a program started inside the test
# executable looks for them beside its own binary under its own name.
function(add_data_program program library)
  set(_exe ${program}_program)
  set(_manifest ${PROJECT_SOURCE_DIR}/standin/manifests/${program})
  add_executable(${_exe} main/main.cpp)
  set_target_properties(${_exe} PROPERTIES OUTPUT_NAME ${program})
  target_link_libraries(${_exe} PRIVATE ${library} driver)
  add_aux_files(${_exe} ${_manifest})
  add_shipped_example(${program} micro)

  set(_tests ${library}_tests)
  if(NOT TARGET ${_tests})
    return()
  endif()
  string(TOUPPER ${program} _p)
  add_dependencies(${_tests} ${_exe} synthdb)
  target_compile_definitions(${_tests} PRIVATE
    ZV_${_p}="$<TARGET_FILE:${_exe}>"
    ZV_SYNTHDB="$<TARGET_FILE:synthdb>"
    ZV_${_p}_MANIFEST="${_manifest}"
    ZV_${_p}_EXAMPLE="${PROJECT_SOURCE_DIR}/examples/${program}"
    ZV_${_p}_MAP="$<TARGET_FILE_DIR:${_exe}>/${program}.axs.map")
  foreach(_suffix axs axt)
    file(CREATE_LINK ${program}.${_suffix} ${CMAKE_CURRENT_BINARY_DIR}/${_tests}.${_suffix} SYMBOLIC)
  endforeach()
endfunction()
