# Shared by the layering checks (check_includes.cmake, check_links.cmake):
# the list of allowed edges and the lines of a file with their numbers.
#
# zv_read_layers(<source tree>) reads the fenced block tagged
# "include-edges" in docs/DESIGN.md, one line per folder, bottom to top:
#
#   harray: services blocks manref tables
#
# and sets, in the caller's scope: _layers (the folders in order),
# _notLayers (the "name: *" folders), and _allowed_<folder> (the folder
# itself and the folders on its line).  Every folder on a line must have a
# line of its own above it, so the list cannot hold a cycle; a list that is
# not well formed ends the script.

macro(zv_read_layers _srcDir)
  set(_design "${_srcDir}/docs/DESIGN.md")
  if(NOT EXISTS "${_design}")
    message(FATAL_ERROR "layering check: ${_design} not found")
  endif()
  file(STRINGS "${_design}" _designLines)
  set(_inBlock FALSE)
  set(_seenBlock FALSE)
  set(_layers "")
  set(_notLayers "")
  set(_listErrors 0)
  foreach(_line IN LISTS _designLines)
    if(_line MATCHES "^```include-edges[ \t]*$")
      set(_inBlock TRUE)
      set(_seenBlock TRUE)
      continue()
    endif()
    if(NOT _inBlock)
      continue()
    endif()
    if(_line MATCHES "^```")
      set(_inBlock FALSE)
      continue()
    endif()
    if(_line MATCHES "^[ \t]*$")
      continue()
    endif()
    if(NOT _line MATCHES "^([a-z0-9_]+)[ \t]*:[ \t]*(.*)$")
      message(SEND_ERROR "docs/DESIGN.md: include-edges line not of the form \"folder: folder ...\": ${_line}")
      math(EXPR _listErrors "${_listErrors} + 1")
      continue()
    endif()
    set(_name "${CMAKE_MATCH_1}")
    string(STRIP "${CMAKE_MATCH_2}" _rest)
    if(_name IN_LIST _layers OR _name IN_LIST _notLayers)
      message(SEND_ERROR "docs/DESIGN.md: folder ${_name} is listed twice in include-edges")
      math(EXPR _listErrors "${_listErrors} + 1")
      continue()
    endif()
    if(_rest STREQUAL "*")
      list(APPEND _notLayers "${_name}")
      continue()
    endif()
    string(REGEX REPLACE "[ \t]+" ";" _deps "${_rest}")
    foreach(_dep IN LISTS _deps)
      if(NOT _dep IN_LIST _layers)
        message(SEND_ERROR "docs/DESIGN.md: ${_name} may include ${_dep}, which has no line of its own above it")
        math(EXPR _listErrors "${_listErrors} + 1")
      endif()
    endforeach()
    list(APPEND _layers "${_name}")
    set(_allowed_${_name} "${_name};${_deps}")
  endforeach()
  if(NOT _seenBlock)
    message(FATAL_ERROR "layering check: no ```include-edges block in docs/DESIGN.md")
  endif()
  if(_listErrors GREATER 0)
    message(FATAL_ERROR "layering check: the include-edges list in docs/DESIGN.md is not well formed")
  endif()
endmacro()

# zv_file_lines(<file> <out>): the file's lines as a list, one element per
# line (empty lines kept), so that an element's position is its line
# number.  The characters a CMake list would take as structure are replaced
# by tags: ";" <SC>, "[" <LB>, "]" <RB>, "\" <BS>.
function(zv_file_lines _file _out)
  file(READ "${_file}" _c)
  string(REPLACE "\\" "<BS>" _c "${_c}")
  string(REPLACE ";" "<SC>" _c "${_c}")
  string(REPLACE "[" "<LB>" _c "${_c}")
  string(REPLACE "]" "<RB>" _c "${_c}")
  string(REPLACE "\r" "" _c "${_c}")
  string(REPLACE "\n" ";" _c "${_c}")
  set(${_out} "${_c}" PARENT_SCOPE)
endfunction()

# zv_include_regex: an include line, either form; CMAKE_MATCH_1 is the
# opening character and CMAKE_MATCH_2 the path.
set(zv_include_regex "^[ \t]*#[ \t]*include[ \t]*([<\"])([^\">]*)[\">]")
