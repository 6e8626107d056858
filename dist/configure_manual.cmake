# Runs at install time: writes the manual page with the directory the program and its data
# are installed in, so that its paths and examples work for the installed command.
get_filename_component(home "${CMAKE_INSTALL_PREFIX}/${BRINKHOEF_INSTALL_HOME}" ABSOLUTE)
# Roff would show a plain '-' as a hyphen, which does not paste as a path, and eat a '\'.
string(REPLACE "\\" "\\e" home "${home}")
string(REPLACE "-" "\\-" BRINKHOEF_HOME "${home}")
configure_file("${BRINKHOEF_MANUAL_SOURCE}" "${BRINKHOEF_MANUAL}" @ONLY)
