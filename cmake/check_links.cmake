# Checks every folder's link lines against its includes and the layering
# of docs/DESIGN.md, so that no target depends upward through its link
# line, where the include check cannot see it.
#
#   cmake -DZV_SOURCE_DIR=<source tree> -P cmake/check_links.cmake
#
# A unit is a folder with a CMakeLists.txt and a library (services/,
# harray/, programs/ombrel/ ...).  The link lines are read from the units'
# CMakeLists.txt: zv_library(<lib> <links>...), zv_tests(<name> <links>...),
# add_library, add_executable, add_data_program(<program> <library>),
# add_simulating_program(<program> <library> ...) and
# target_link_libraries(<target> <links>...).  A link that names no target
# of the project (GTest::gtest, BLAS::BLAS ...) is not concerned.
#
# - A library names exactly the units its own code includes (not its
#   tests/, bench/, fuzz/, tools/ or main/): every unit whose headers it
#   includes is on its line, and nothing else is.  A library links no test
#   support.
# - Every other target (tests, their support, benchmarks, tools, programs)
#   links only targets of its own folder and of the folders its folder may
#   include: the same list, with test support allowed as in the include
#   check.  A dependency that only orders the build (add_dependencies on
#   axwrite or synthdb, whose files are the tests' fixtures) is no link and
#   is not concerned.
#
# Every failure names the CMakeLists.txt and line; the script fails if there
# is any.

cmake_minimum_required(VERSION 3.25)

if(NOT ZV_SOURCE_DIR)
  get_filename_component(ZV_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()
include("${CMAKE_CURRENT_LIST_DIR}/layering.cmake")
zv_read_layers("${ZV_SOURCE_DIR}")

# ---- The CMakeLists.txt of the folders ----
set(_lists "")
foreach(_folder IN LISTS _layers _notLayers)
  file(GLOB _found RELATIVE "${ZV_SOURCE_DIR}"
    "${ZV_SOURCE_DIR}/${_folder}/CMakeLists.txt" "${ZV_SOURCE_DIR}/${_folder}/*/CMakeLists.txt")
  list(APPEND _lists ${_found})
endforeach()

set(_commands "zv_library|zv_tests|target_link_libraries|add_library|add_executable|add_data_program|add_simulating_program")
set(_targets "")
set(_units "")
set(_errors 0)

# _zv_target(<name> <kind> <dir>): a target of the project.
macro(_zv_target _t _kind _dir)
  list(APPEND _targets "${_t}")
  set(_kind_${_t} "${_kind}")
  set(_dir_${_t} "${_dir}")
endmacro()

# _zv_links(<target> <token@line>...): links of a target.
macro(_zv_links _t)
  foreach(_tok ${ARGN})
    if(_tok MATCHES "^(PUBLIC|PRIVATE|INTERFACE)@")
      continue()
    endif()
    list(APPEND _links_${_t} "${_tok}")
  endforeach()
  set(_file_${_t} "${_listFile}")
endmacro()

foreach(_listFile IN LISTS _lists)
  get_filename_component(_dir "${_listFile}" DIRECTORY)
  zv_file_lines("${ZV_SOURCE_DIR}/${_listFile}" _lines)
  set(_lineNo 0)
  set(_cmd "")
  foreach(_line IN LISTS _lines)
    math(EXPR _lineNo "${_lineNo} + 1")
    string(REGEX REPLACE "#.*$" "" _line "${_line}")
    if(_cmd STREQUAL "")
      if(NOT _line MATCHES "^[ \t]*(${_commands})[ \t]*\\((.*)$")
        continue()
      endif()
      set(_cmd "${CMAKE_MATCH_1}")
      set(_cmdLine ${_lineNo})
      set(_rest "${CMAKE_MATCH_2}")
      set(_tokens "")
    else()
      set(_rest "${_line}")
    endif()
    set(_ended FALSE)
    string(FIND "${_rest}" ")" _close)
    if(_close GREATER_EQUAL 0)
      string(SUBSTRING "${_rest}" 0 ${_close} _rest)
      set(_ended TRUE)
    endif()
    string(REGEX MATCHALL "[^ \t]+" _words "${_rest}")
    foreach(_w IN LISTS _words)
      list(APPEND _tokens "${_w}@${_lineNo}")
    endforeach()
    if(NOT _ended)
      continue()
    endif()

    # One whole command: its words with their lines.
    list(POP_FRONT _tokens _first)
    string(REGEX REPLACE "@[0-9]+$" "" _name "${_first}")
    if(_cmd STREQUAL "zv_library")
      _zv_target(${_name} library "${_dir}")
      list(APPEND _units "${_dir}")
      set(_lib_${_dir} ${_name})
      set(_libLine_${_name} ${_cmdLine})
      _zv_links(${_name} ${_tokens})
    elseif(_cmd STREQUAL "zv_tests")
      _zv_target(${_name}_tests tests "${_dir}")
      _zv_target(${_name}_testsupport tests "${_dir}")
      _zv_links(${_name}_tests ${_tokens})
    elseif(_cmd STREQUAL "add_library")
      if(_tokens MATCHES "^INTERFACE@")
        _zv_target(${_name} library "${_dir}")
        list(APPEND _units "${_dir}")
        set(_lib_${_dir} ${_name})
        set(_libLine_${_name} ${_cmdLine})
        set(_file_${_name} "${_listFile}")
      else()
        _zv_target(${_name} other "${_dir}")
      endif()
    elseif(_cmd STREQUAL "add_executable")
      _zv_target(${_name} other "${_dir}")
    elseif(_cmd STREQUAL "add_data_program" OR _cmd STREQUAL "add_simulating_program")
      # The program's executable links its library and the main program.
      _zv_target(${_name}_program other "${_dir}")
      list(GET _tokens 0 _libTok)
      string(REGEX REPLACE "^.*@" "" _at "${_libTok}")
      _zv_links(${_name}_program ${_libTok} "driver@${_at}")
    elseif(_cmd STREQUAL "target_link_libraries")
      _zv_links(${_name} ${_tokens})
    endif()
    set(_cmd "")
  endforeach()
endforeach()

# The top folder of a unit's directory (programs/ombrel -> programs).
macro(_zv_top _d _out)
  string(REGEX REPLACE "/.*$" "" ${_out} "${_d}")
endmacro()

# ---- What each library's code includes ----
# The unit an include path reaches: the longest unit directory it starts with.
set(_unitsByLength "${_units}")
list(SORT _unitsByLength COMPARE STRING ORDER DESCENDING)
foreach(_unit IN LISTS _units)
  set(_reached_${_unit} "")
  file(GLOB_RECURSE _files RELATIVE "${ZV_SOURCE_DIR}/${_unit}"
    "${ZV_SOURCE_DIR}/${_unit}/*.cpp" "${ZV_SOURCE_DIR}/${_unit}/*.hpp"
    "${ZV_SOURCE_DIR}/${_unit}/*.h" "${ZV_SOURCE_DIR}/${_unit}/*.cc")
  foreach(_file IN LISTS _files)
    if(_file MATCHES "(^|/)(tests|bench|fuzz|tools|main)/")
      continue()
    endif()
    # A file of a unit nested in this one (standin/toysim in standin) is
    # that unit's.
    set(_nested FALSE)
    foreach(_u IN LISTS _units)
      if(_u MATCHES "^${_unit}/" AND "${_unit}/${_file}" MATCHES "^${_u}/")
        set(_nested TRUE)
      endif()
    endforeach()
    if(_nested)
      continue()
    endif()
    file(STRINGS "${ZV_SOURCE_DIR}/${_unit}/${_file}" _incs REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(_inc IN LISTS _incs)
      if(NOT _inc MATCHES "${zv_include_regex}")
        continue()
      endif()
      string(REGEX REPLACE "^(\\./+)+" "" _path "${CMAKE_MATCH_2}")
      foreach(_u IN LISTS _unitsByLength)
        if(_path MATCHES "^${_u}/")
          if(NOT _u STREQUAL _unit AND NOT _u IN_LIST _reached_${_unit})
            list(APPEND _reached_${_unit} "${_u}")
            set(_why_${_unit}_${_u} "${_unit}/${_file}")
          endif()
          break()
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

# ---- The links ----
foreach(_t IN LISTS _targets)
  set(_dir "${_dir_${_t}}")
  _zv_top("${_dir}" _top)
  if(_top IN_LIST _notLayers OR NOT _top IN_LIST _layers)
    continue()
  endif()
  set(_linked "")
  foreach(_tok IN LISTS _links_${_t})
    string(REGEX REPLACE "@[0-9]+$" "" _item "${_tok}")
    string(REGEX REPLACE "^.*@" "" _at "${_tok}")
    if(NOT _item IN_LIST _targets)
      continue()   # not a target of the project
    endif()
    set(_itemDir "${_dir_${_item}}")
    _zv_top("${_itemDir}" _itemTop)
    set(_why "")
    if(_itemTop IN_LIST _notLayers)
      set(_why "${_itemTop}/ is not a layer and may not be linked")
    elseif(NOT _itemTop IN_LIST _allowed_${_top})
      set(_why "${_dir}/ may not depend on ${_itemTop}/, which lies above it")
    elseif(_kind_${_t} STREQUAL "library" AND NOT _kind_${_item} STREQUAL "library")
      set(_why "a library may not link ${_item}, which is not a library")
    endif()
    if(_why STREQUAL "")
      if(_kind_${_t} STREQUAL "library")
        list(APPEND _linked "${_itemDir}")
        if(NOT _itemDir IN_LIST _reached_${_dir})
          set(_why "${_dir}/'s code includes nothing of ${_itemDir}/; link only what the includes reach")
        endif()
      endif()
    endif()
    if(NOT _why STREQUAL "")
      message(NOTICE "${_file_${_t}}:${_at}: ${_t} links ${_item}: ${_why}")
      math(EXPR _errors "${_errors} + 1")
    endif()
  endforeach()
  if(_kind_${_t} STREQUAL "library")
    foreach(_u IN LISTS _reached_${_dir})
      if(NOT _u IN_LIST _linked)
        message(NOTICE "${_file_${_t}}:${_libLine_${_t}}: ${_t} does not link ${_lib_${_u}}, whose headers ${_why_${_dir}_${_u}} includes")
        math(EXPR _errors "${_errors} + 1")
      endif()
    endforeach()
  endif()
endforeach()

list(LENGTH _targets _count)
if(_errors GREATER 0)
  message(FATAL_ERROR "link check: ${_errors} link(s) that do not follow the includes and docs/DESIGN.md")
endif()
message(STATUS "link check: ${_count} targets, every link follows the includes and docs/DESIGN.md")
