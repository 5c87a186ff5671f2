# Client code for Wayland protocols, generated from the protocols' XML by wayland-scanner: a
# header (<name>-client-protocol.h) and the interface tables (<name>-protocol.c) per XML file, in
# a folder of the build that the target includes. The XML of the wlroots protocols the device uses
# lives in device/wayland/protocols (Debian packages no client copy of it); xdg-shell comes from
# the wayland-protocols package.
pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET wayland-client)
pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
find_program(WAYLAND_SCANNER wayland-scanner REQUIRED)

# taskreel_wayland_protocols(<target> <xml>...): adds the generated sources of each XML file to
# <target> and the folder of the generated headers to its include path.
function(taskreel_wayland_protocols target)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}-protocols)
  file(MAKE_DIRECTORY ${out})
  foreach(xml IN LISTS ARGN)
    get_filename_component(name ${xml} NAME_WE)
    add_custom_command(
      OUTPUT ${out}/${name}-client-protocol.h ${out}/${name}-protocol.c
      COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${out}/${name}-client-protocol.h
      COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${out}/${name}-protocol.c
      DEPENDS ${xml}
      COMMENT "wayland-scanner ${name}")
    target_sources(${target} PRIVATE ${out}/${name}-client-protocol.h ${out}/${name}-protocol.c)
  endforeach()
  target_include_directories(${target} PRIVATE ${out})
  target_link_libraries(${target} PRIVATE PkgConfig::WAYLAND_CLIENT)
endfunction()
