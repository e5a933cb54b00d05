# Compares every file of a golden folder with the file of the same name in
# an output folder, byte for byte:
#   cmake -DGOLDEN=<dir> -DOUT=<dir> -P compare.cmake
file(GLOB _files RELATIVE ${GOLDEN} ${GOLDEN}/*)
if(NOT _files)
  message(FATAL_ERROR "no golden files in ${GOLDEN}")
endif()
set(_bad "")
foreach(_f ${_files})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${GOLDEN}/${_f} ${OUT}/${_f} RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    list(APPEND _bad ${_f})
  endif()
endforeach()
if(_bad)
  message(FATAL_ERROR "differ from the goldens in ${GOLDEN}: ${_bad}")
endif()
