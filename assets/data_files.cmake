# The data files' names, read from the engine's own table (assets/data_files.h), so that the
# build names them as the program does.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/data_files.h brinkhoef_data_rows REGEX "^ *{DataFile::")
# A row changed there configures the build again, so that the lists made of it follow.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/data_files.h)
if(NOT brinkhoef_data_rows)
  message(FATAL_ERROR "assets/data_files.h: no rows of dataFiles found")
endif()

# brinkhoef_data_files(VAR USE...): VAR is set to the names of the rows whose use is one of
# USE (every, fontSystem, glyphTable, shipped), in the table's order.
function(brinkhoef_data_files var)
  set(names)
  foreach(row IN LISTS brinkhoef_data_rows)
    if(NOT row MATCHES "^ *{DataFile::([A-Za-z0-9]+), \"([^\"]+)\", DataUse::([A-Za-z]+)},")
      message(FATAL_ERROR "assets/data_files.h: a row the build cannot read: ${row}")
    endif()
    if(CMAKE_MATCH_3 IN_LIST ARGN)
      list(APPEND names ${CMAKE_MATCH_2})
    endif()
  endforeach()
  set(${var} ${names} PARENT_SCOPE)
endfunction()

# brinkhoef_data_file(VAR ID): VAR is set to the name of the file DataFile::ID.
function(brinkhoef_data_file var id)
  foreach(row IN LISTS brinkhoef_data_rows)
    if(row MATCHES "^ *{DataFile::${id}, \"([^\"]+)\",")
      set(${var} ${CMAKE_MATCH_1} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "assets/data_files.h: no row DataFile::${id}")
endfunction()
