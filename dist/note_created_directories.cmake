# Runs at install time, before anything is copied: adds every directory that the install of
# BRINKHOEF_DESTINATIONS (relative to the prefix) is about to create to the list in
# BRINKHOEF_DIRECTORY_LIST, one a line. Uninstall removes these, and only these, once empty.
# Entries of an earlier install that still exist are kept, so installing twice forgets nothing.
# Like the manifest, the list holds the paths without DESTDIR.
set(destdir "$ENV{DESTDIR}")
set(created)
if(EXISTS "${BRINKHOEF_DIRECTORY_LIST}")
  file(STRINGS "${BRINKHOEF_DIRECTORY_LIST}" earlier)
  foreach(directory IN LISTS earlier)
    if(IS_DIRECTORY "${destdir}${directory}")
      list(APPEND created "${directory}")
    endif()
  endforeach()
endif()

get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
foreach(destination IN LISTS BRINKHOEF_DESTINATIONS)
  set(directory "${prefix}/${destination}")
  while(NOT directory STREQUAL "/" AND NOT EXISTS "${destdir}${directory}")
    list(APPEND created "${directory}")
    get_filename_component(directory "${directory}" DIRECTORY)
  endwhile()
endforeach()

list(REMOVE_DUPLICATES created)
list(JOIN created "\n" lines)
if(created)
  string(APPEND lines "\n")
endif()
file(WRITE "${BRINKHOEF_DIRECTORY_LIST}" "${lines}")
