# The direction of includes among the programs' folders: app/ -> tasks/ -> render/ -> device/,
# and settings/ and diagnostics/ apart (diagnostics may use settings' wide string and program
# folder, never the settings record; settings never includes diagnostics). Each library checks
# its own folder when any of its files changes, so an include against the direction stops the
# build with the file and line that break it.
#
#   taskreel_forbid_includes(<target> <regular expression of forbidden include paths>)

function(taskreel_forbid_includes target forbidden)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_includes.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DFOLDER=${CMAKE_CURRENT_SOURCE_DIR} -DFORBIDDEN=${forbidden} -DSTAMP=${stamp}
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake
    DEPENDS ${sources} ${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake
    COMMENT "Checking the include direction of ${target}"
    VERBATIM)
  add_custom_target(${target}_includes DEPENDS ${stamp})
  add_dependencies(${target} ${target}_includes)
endfunction()
