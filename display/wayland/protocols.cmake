# The Wayland shared memory way, where libwayland-client, wayland-scanner and the protocol files
# of wayland-protocols are there (setup.sh installs them): the client code of each protocol it
# speaks besides the core one, generated at build time.
pkg_check_modules(WAYLAND_CLIENT IMPORTED_TARGET wayland-client)
pkg_check_modules(WAYLAND_PROTOCOLS wayland-protocols)
find_program(WAYLAND_SCANNER wayland-scanner)
if(WAYLAND_PROTOCOLS_FOUND)
  pkg_get_variable(wayland_protocols_dir wayland-protocols pkgdatadir)
endif()
if(NOT WAYLAND_CLIENT_FOUND OR NOT WAYLAND_SCANNER OR NOT wayland_protocols_dir)
  message(STATUS "Wayland shared memory left out: needs libwayland-client, wayland-scanner and wayland-protocols")
  return()
endif()

set(generated ${CMAKE_CURRENT_BINARY_DIR}/wayland-protocols)
file(MAKE_DIRECTORY ${generated})
set(protocol_sources)
foreach(protocol
    stable/viewporter/viewporter.xml
    staging/fractional-scale/fractional-scale-v1.xml
    unstable/xdg-output/xdg-output-unstable-v1.xml)
  get_filename_component(name ${protocol} NAME_WE)
  set(xml ${wayland_protocols_dir}/${protocol})
  add_custom_command(
    OUTPUT ${generated}/${name}-client-protocol.h ${generated}/${name}-protocol.c
    COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${generated}/${name}-client-protocol.h
    COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${generated}/${name}-protocol.c
    DEPENDS ${xml}
    COMMENT "Generating the client code of ${name}")
  list(APPEND protocol_sources ${generated}/${name}-protocol.c ${generated}/${name}-client-protocol.h)
endforeach()
# The engine is made in the top folder, where these commands' rules do not reach: a target of
# this folder runs them first.
add_custom_target(wayland_protocol_code DEPENDS ${protocol_sources})
add_dependencies(engine wayland_protocol_code)
target_sources(engine PRIVATE ${CMAKE_CURRENT_LIST_DIR}/shm_way.cpp ${protocol_sources})
target_include_directories(engine PRIVATE ${generated})
target_link_libraries(engine PRIVATE PkgConfig::WAYLAND_CLIENT)
target_compile_definitions(engine PRIVATE BRINKHOEF_WAYLAND_SHM)
