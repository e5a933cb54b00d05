# add_aux_files(<target> <manifest dir> [DESTINATION <dir>] [COMPONENT <name>])
#
# Writes a program's Auxiliary Statement and Table files (and the Statement
# file's record map) with axwrite from the model's manifest, beside the
# program's binary, where the program looks for them first: <p>.axs,
# <p>.axt and <p>.axs.map in the target's output folder, <p> the binary's
# name.  The files are remade when axwrite or any manifest file changes and
# only then; axwrite writes each under a temporary name and renames it into
# place when all are complete, so a failed step never leaves a pair that
# looks whole.  The target <target>_aux is built by default, so every test
# that runs the program finds them.  The install rule copies both files
# beside the installed binary (DESTINATION, "bin" by default; COMPONENT
# passed on when given, and then left out of a plain install).
#
# The tool runs as an argument vector, never through a shell line.  The
# output folder is the target's RUNTIME_OUTPUT_DIRECTORY, else the folder
# of the CMakeLists.txt that made it: single-configuration generators only.
function(add_aux_files target manifest_dir)
  cmake_parse_arguments(PARSE_ARGV 2 _aux "" "DESTINATION;COMPONENT" "")
  if(NOT _aux_DESTINATION)
    set(_aux_DESTINATION bin)
  endif()
  get_filename_component(_manifest ${manifest_dir} ABSOLUTE)
  file(GLOB _tables CONFIGURE_DEPENDS ${_manifest}/*.tsv)
  if(NOT _tables)
    message(FATAL_ERROR "add_aux_files(${target}): no manifest in ${_manifest}")
  endif()

  get_target_property(_dir ${target} RUNTIME_OUTPUT_DIRECTORY)
  if(NOT _dir)
    get_target_property(_dir ${target} BINARY_DIR)
  endif()
  get_target_property(_name ${target} OUTPUT_NAME)
  if(NOT _name)
    set(_name ${target})
  endif()

  set(_outputs ${_dir}/${_name}.axs ${_dir}/${_name}.axt ${_dir}/${_name}.axs.map)
  add_custom_command(
    OUTPUT ${_outputs}
    COMMAND axwrite --program ${_name} --manifest ${_manifest} --out ${_dir}
    DEPENDS axwrite ${_tables}
    COMMENT "Writing the Auxiliary files of ${_name}"
    VERBATIM)
  add_custom_target(${target}_aux ALL DEPENDS ${_outputs})
  add_dependencies(${target} ${target}_aux)

  set(_component)
  if(_aux_COMPONENT)
    set(_component COMPONENT ${_aux_COMPONENT} EXCLUDE_FROM_ALL)
  endif()
  install(FILES ${_dir}/${_name}.axs ${_dir}/${_name}.axt DESTINATION ${_aux_DESTINATION} ${_component})
endfunction()
