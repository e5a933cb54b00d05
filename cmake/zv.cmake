# One library target per subsystem folder: every .cpp directly in the folder
# (and in its core/ folder, if any) belongs to the library; every *_test.cpp in
# its tests/ folder becomes one GoogleTest executable linked with it.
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
  foreach(_t ${_tests})
    get_filename_component(_base ${_t} NAME_WE)
    add_executable(${name}_${_base} ${_t})
    target_link_libraries(${name}_${_base} PRIVATE ${name} ${_supportlib} ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name}_${_base} PRIVATE ZV_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
    gtest_discover_tests(${name}_${_base} DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  endforeach()
endfunction()
