# Assembles a simulating manifest: the tables of a model's manifest folder
# SRC, then those of SRC/simulation over them (the simulation tables and
# the head that turns simulation on), into the folder OUT.  Used while the
# model's program does not simulate yet, so that its own pair stays a data
# program's:
#   cmake -DSRC=<manifest dir> -DOUT=<dir> -P simmanifest.cmake
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
file(GLOB _tables ${SRC}/*.tsv)
file(COPY ${_tables} DESTINATION ${OUT})
file(GLOB _simulation ${SRC}/simulation/*.tsv)
foreach(_table ${_simulation})
  get_filename_component(_name ${_table} NAME)
  file(COPY_FILE ${_table} ${OUT}/${_name})
endforeach()
