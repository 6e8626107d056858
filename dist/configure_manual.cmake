# Runs at install time: writes the manual page with the folder the data is installed in, so
# that its paths and examples work for the installed command.
if(IS_ABSOLUTE "${BRINKHOEF_INSTALL_DATADIR}")
  set(folder "${BRINKHOEF_INSTALL_DATADIR}")
else()
  set(folder "${CMAKE_INSTALL_PREFIX}/${BRINKHOEF_INSTALL_DATADIR}")
endif()
get_filename_component(folder "${folder}" ABSOLUTE)
# Roff would show a plain '-' as a hyphen, which does not paste as a path, and eat a '\'.
string(REPLACE "\\" "\\e" folder "${folder}")
string(REPLACE "-" "\\-" BRINKHOEF_DATA_FOLDER "${folder}")
configure_file("${BRINKHOEF_MANUAL_SOURCE}" "${BRINKHOEF_MANUAL}" @ONLY)
