# Run as a script by taskreel_forbid_includes (ProgramLayering.cmake): fails when a file of
# FOLDER includes a path matching FORBIDDEN, naming every such line; else touches STAMP.
file(GLOB sources ${FOLDER}/*.h ${FOLDER}/*.cpp)
set(found "")
foreach(source ${sources})
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](${FORBIDDEN})")
  foreach(line ${lines})
    string(APPEND found "\n  ${source}: ${line}")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "Includes against the programs' layering (app/ -> tasks/ -> render/ -> device/; settings/ never includes diagnostics/, diagnostics/ never the settings record):${found}")
endif()
file(TOUCH ${STAMP})
