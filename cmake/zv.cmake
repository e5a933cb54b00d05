# One library target per subsystem folder: every .cpp directly in the folder
# (and in its core/ folder, if any) belongs to the library; every *_test.cpp in
# its tests/ folder goes into the folder's one GoogleTest executable,
# <name>_tests, linked with it.  One executable per folder keeps the links
# (and the disk) small; CTest still runs each test in its own process.
function(zv_library name)
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/core/*.cpp)
  add_library(${name} STATIC ${_src})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

function(zv_tests name)
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  file(GLOB _support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/support/*.cpp)
  if(_support)
    add_library(${name}_testsupport STATIC ${_support})
    target_link_libraries(${name}_testsupport PUBLIC ${name} GTest::gtest GTest::gmock)
    set(_supportlib ${name}_testsupport)
  endif()
  if(NOT _tests)
    return()
  endif()
  add_executable(${name}_tests ${_tests})
  target_link_libraries(${name}_tests PRIVATE ${name} ${_supportlib} ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name}_tests PRIVATE ZV_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  _zv_discover_labelled(${name}_tests "${_tests}")
endfunction()

# Every CTest carries exactly one of three labels (checked by the CTest
# Labels.OneOfThree):
#   unit     a test inside its test executable, or a script check
#   program  a whole program started as a process (on a micro data base)
#   model    a run on a large data base, or a whole simulation
# The sanitizer build runs unit and program; the plain build runs all three
# (README.md, "Tests and CI").  A test file says its label by its name:
# tests/*_run_test.cpp (or tests/run_test.cpp) holds program tests,
# tests/*_model_test.cpp (or tests/model_test.cpp) model tests, and every
# other *_test.cpp unit tests.  CTest discovers the tests of one executable
# once per label, each time filtered to the GoogleTest suites defined in
# that label's files, so a suite must stay within files of one label.

# The label a test file's name gives it.
function(zv_test_file_label file out)
  get_filename_component(_n ${file} NAME)
  if(_n MATCHES "(^|_)run_test\\.cpp$")
    set(${out} program PARENT_SCOPE)
  elseif(_n MATCHES "(^|_)model_test\\.cpp$")
    set(${out} model PARENT_SCOPE)
  else()
    set(${out} unit PARENT_SCOPE)
  endif()
endfunction()

# The GoogleTest suites a test file defines (TEST, TEST_F, TEST_P, TYPED_TEST,
# TYPED_TEST_P).
function(_zv_test_suites file out)
  file(STRINGS ${file} _lines REGEX "^[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)[ \t]*\\(")
  set(_suites)
  foreach(_l IN LISTS _lines)
    if(_l MATCHES "^[ \t]*[A-Z_]+[ \t]*\\([ \t]*([A-Za-z0-9_]+)")
      list(APPEND _suites ${CMAKE_MATCH_1})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES _suites)
  set(${out} ${_suites} PARENT_SCOPE)
endfunction()

function(_zv_discover_labelled exe files)
  # One variable only: the discovery passes the properties on as a flat
  # list, so a second "NAME=value" of ENVIRONMENT would become a property
  # name of its own.  UndefinedBehaviorSanitizer stops at the first error
  # anyway (-fno-sanitize-recover=all).
  set(_env "ASAN_OPTIONS=detect_leaks=1")
  # The suites of each label other than unit; unit takes what is left.
  set(_others)
  foreach(_f IN LISTS files)
    zv_test_file_label(${_f} _label)
    _zv_test_suites(${_f} _suites)
    foreach(_s IN LISTS _suites)
      if(DEFINED _owner_${_s} AND NOT _owner_${_s} STREQUAL _label)
        message(FATAL_ERROR "${_f}: the GoogleTest suite ${_s} is also defined in a file labelled "
                            "${_owner_${_s}}; a suite stays within files of one label (cmake/zv.cmake)")
      endif()
      set(_owner_${_s} ${_label})
      if(NOT _label STREQUAL "unit")
        # Plain, parameterised (Inst/Suite.Test/Param) and typed (Suite/0.Test) names.
        list(APPEND _filter_${_label} "${_s}.*" "*/${_s}.*" "${_s}/*")
      endif()
    endforeach()
    if(NOT _label STREQUAL "unit")
      list(APPEND _others ${_label})
      # A suite added to such a file changes the filters: configure again.
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_f})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES _others)
  set(_unit_filter)
  foreach(_label IN LISTS _others)
    list(JOIN _filter_${_label} ":" _filter)
    list(APPEND _unit_filter ${_filter})
    gtest_discover_tests(${exe} DISCOVERY_TIMEOUT 60 TEST_FILTER "${_filter}" TEST_LIST ${exe}_${_label}
      PROPERTIES ENVIRONMENT "${_env}" LABELS ${_label})
  endforeach()
  if(_unit_filter)
    list(JOIN _unit_filter ":" _filter)
    gtest_discover_tests(${exe} DISCOVERY_TIMEOUT 60 TEST_FILTER "-${_filter}" TEST_LIST ${exe}_unit
      PROPERTIES ENVIRONMENT "${_env}" LABELS unit)
  else()
    gtest_discover_tests(${exe} DISCOVERY_TIMEOUT 60 TEST_LIST ${exe}_unit
      PROPERTIES ENVIRONMENT "${_env}" LABELS unit)
  endif()
endfunction()
