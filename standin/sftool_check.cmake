# Runs sftool on MANIFEST into OUT and fails unless OUT equals EXPECTED, the
# committed records: the derivation with its reviews reproduces them.
execute_process(COMMAND ${SFTOOL} --manifest ${MANIFEST} --out ${OUT} --report ${OUT}.report
                RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "sftool failed (${_rc})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${EXPECTED} RESULT_VARIABLE _same)
if(NOT _same EQUAL 0)
  message(FATAL_ERROR "sftool's records differ from ${EXPECTED}: regenerate and review them")
endif()
