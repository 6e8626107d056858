# Runs at install time: writes the manual page with the folders the install puts the data and
# xscreensaver's hack in, so that its paths and examples work for the installed command.
function(manual_folder variable folder)
  if(NOT IS_ABSOLUTE "${folder}")
    set(folder "${CMAKE_INSTALL_PREFIX}/${folder}")
  endif()
  get_filename_component(folder "${folder}" ABSOLUTE)
  # Roff would show a plain '-' as a hyphen, which does not paste as a path, and eat a '\'.
  string(REPLACE "\\" "\\e" folder "${folder}")
  string(REPLACE "-" "\\-" folder "${folder}")
  set(${variable} "${folder}" PARENT_SCOPE)
endfunction()
manual_folder(BRINKHOEF_DATA_FOLDER "${BRINKHOEF_INSTALL_DATADIR}")
manual_folder(BRINKHOEF_HACK_FOLDER "${BRINKHOEF_INSTALL_HACKDIR}")
manual_folder(BRINKHOEF_XSCREENSAVER_CONFIG "${BRINKHOEF_INSTALL_XSCREENSAVER_CONFIG}")
configure_file("${BRINKHOEF_MANUAL_SOURCE}" "${BRINKHOEF_MANUAL}" @ONLY)
