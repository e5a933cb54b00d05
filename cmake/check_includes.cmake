# Checks every include of the folders' code against the allowed edges
# listed in docs/DESIGN.md, so that folders call down directly and never up.
#
#   cmake -DZV_SOURCE_DIR=<source tree> -P cmake/check_includes.cmake
#
# The list is the fenced block tagged "include-edges" in docs/DESIGN.md
# (read by cmake/layering.cmake).  A folder may include itself and the
# folders on its line; "name: *" marks a folder that is not a layer (the
# fuzz targets): it is not checked and no folder may include it.
#
# Both include forms are checked: the project root is on every target's
# include path, so "driver/program.hpp" and <driver/program.hpp> reach the
# same file; a leading "./" is looked through, and a path with ".." or an
# absolute path cannot be checked and is refused.
#
# Test code (tests/, bench/, fuzz/ inside a folder) follows the same list,
# with the test-support rule beside it: a folder's tests may use the
# folder's own test code, and of the folders below only their shared test
# support (<folder>/tests/support/).  Library code includes no test code.
# Files written at build time by the stand-in's tools are data, not
# includes, and are not concerned.
#
# Every failure names the file and line; the script fails if there is any.

cmake_minimum_required(VERSION 3.25)

if(NOT ZV_SOURCE_DIR)
  get_filename_component(ZV_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()
include("${CMAKE_CURRENT_LIST_DIR}/layering.cmake")
zv_read_layers("${ZV_SOURCE_DIR}")

# ---- The folders of the source tree ----
# Every top-level folder is a possible target of an include; one that is
# built (a CMakeLists.txt in it or in a folder of its own, as programs/<name>/)
# must have a line.
file(GLOB _top RELATIVE "${ZV_SOURCE_DIR}" "${ZV_SOURCE_DIR}/*")
set(_folders "")
set(_errors 0)
foreach(_entry IN LISTS _top)
  if(NOT IS_DIRECTORY "${ZV_SOURCE_DIR}/${_entry}" OR _entry MATCHES "^\\.")
    continue()
  endif()
  list(APPEND _folders "${_entry}")
  file(GLOB _built "${ZV_SOURCE_DIR}/${_entry}/CMakeLists.txt" "${ZV_SOURCE_DIR}/${_entry}/*/CMakeLists.txt")
  if(_built AND NOT _entry IN_LIST _layers AND NOT _entry IN_LIST _notLayers)
    message(NOTICE "${_entry}/: folder has no line in the include-edges list of docs/DESIGN.md")
    math(EXPR _errors "${_errors} + 1")
  endif()
endforeach()

# ---- Every include of the layers' code ----
set(_checked 0)
foreach(_folder IN LISTS _layers)
  if(NOT _folder IN_LIST _folders)
    continue()   # planned, not built yet
  endif()
  file(GLOB_RECURSE _files RELATIVE "${ZV_SOURCE_DIR}"
    "${ZV_SOURCE_DIR}/${_folder}/*.cpp" "${ZV_SOURCE_DIR}/${_folder}/*.hpp"
    "${ZV_SOURCE_DIR}/${_folder}/*.h" "${ZV_SOURCE_DIR}/${_folder}/*.cc")
  foreach(_file IN LISTS _files)
    set(_isTest FALSE)
    if(_file MATCHES "/(tests|bench|fuzz)/")
      set(_isTest TRUE)
    endif()
    math(EXPR _checked "${_checked} + 1")
    # Only files with an include naming a folder are read line by line.
    file(STRINGS "${ZV_SOURCE_DIR}/${_file}" _any REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][./]*[a-z0-9_]+/")
    if(NOT _any)
      continue()
    endif()
    zv_file_lines("${ZV_SOURCE_DIR}/${_file}" _lines)
    set(_lineNo 0)
    foreach(_inc IN LISTS _lines)
      math(EXPR _lineNo "${_lineNo} + 1")
      if(NOT _inc MATCHES "${zv_include_regex}")
        continue()
      endif()
      set(_path "${CMAKE_MATCH_2}")
      # "./x/y.hpp" is searched for on the include path as "x/y.hpp".
      string(REGEX REPLACE "^(\\./+)+" "" _path "${_path}")
      set(_why "")
      if(_path MATCHES "(^|/)\\.\\.(/|$)")
        set(_why "a path with \"..\" cannot be checked; name the folder")
      elseif(_path MATCHES "^/")
        set(_why "an absolute path cannot be checked; name the folder")
      elseif(_path MATCHES "^([^/]+)/+(.*)$")
        set(_target "${CMAKE_MATCH_1}")
        set(_inside "${CMAKE_MATCH_2}")
        if(_target IN_LIST _notLayers)
          set(_why "${_target}/ is not a layer and may not be included")
        elseif(NOT _target IN_LIST _folders)
          # A header of the system or of a library outside the project.
        elseif(NOT _target IN_LIST _allowed_${_folder})
          if(_isTest)
            set(_why "${_folder}/'s test code may not include ${_target}/: a test or benchmark that needs it belongs to ${_target}/")
          else()
            set(_why "${_folder}/ may not include ${_target}/")
          endif()
        elseif(_inside MATCHES "(^|/)(tests|bench|fuzz)/")
          if(NOT _isTest)
            set(_why "library code may not include test code")
          elseif(NOT _target STREQUAL _folder AND NOT _inside MATCHES "^([^/]+/)*tests/support/")
            set(_why "of ${_target}/'s test code only its shared support (tests/support/) may be included")
          endif()
        endif()
      endif()
      if(_why STREQUAL "")
        continue()
      endif()
      string(STRIP "${_inc}" _shown)
      string(REPLACE "<LB>" "[" _shown "${_shown}")
      string(REPLACE "<RB>" "]" _shown "${_shown}")
      string(REPLACE "<SC>" ";" _shown "${_shown}")
      string(REPLACE "<BS>" "\\" _shown "${_shown}")
      message(NOTICE "${_file}:${_lineNo}: ${_why} (${_shown})")
      math(EXPR _errors "${_errors} + 1")
    endforeach()
  endforeach()
endforeach()

if(_errors GREATER 0)
  message(FATAL_ERROR "include check: ${_errors} break(s) of the layering of docs/DESIGN.md")
endif()
message(STATUS "include check: ${_checked} files, every include follows docs/DESIGN.md")
