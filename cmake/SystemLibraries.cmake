# Host libraries the device layer opens at run time rather than linking (device/library.h): the
# build finds each as it would for linking and hands the code the file name the loader knows it by,
# its SONAME, read from the library's dynamic section. So the code follows the installed library's
# ABI version without naming one itself.
#
#   taskreel_library_soname(<variable> NAMES <name>... [HINTS <folder>...] [UNLISTED])
#
# finds the library (find_library with the names and hints) and sets <variable> to its SONAME; the
# configuration stops when the library or its SONAME cannot be found. The global property
# TASKREEL_LAZY_LIBRARIES collects every SONAME so found, for the test that the programs do not
# link them; UNLISTED leaves it out (a test's own use of a library).
if(CMAKE_READELF)
  set(TASKREEL_READELF ${CMAKE_READELF})
else()
  find_program(TASKREEL_READELF NAMES readelf llvm-readelf REQUIRED)
endif()
set_property(GLOBAL PROPERTY TASKREEL_LAZY_LIBRARIES "")

function(taskreel_library_soname variable)
  cmake_parse_arguments(L "UNLISTED" "" "NAMES;HINTS" ${ARGN})
  list(GET L_NAMES 0 first)
  find_library(TASKREEL_LIBRARY_${first} NAMES ${L_NAMES} HINTS ${L_HINTS} REQUIRED)
  set(file ${TASKREEL_LIBRARY_${first}})
  execute_process(COMMAND ${TASKREEL_READELF} -d ${file} OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed
                  ERROR_VARIABLE error)
  if(failed)
    message(FATAL_ERROR "Cannot read the dynamic section of ${file}: ${error}")
  endif()
  # readelf -d prints: 0x000000000000000e (SONAME)  Library soname: [libpng16.so.16]
  if(NOT dynamic MATCHES "\\(SONAME\\)[^\n]*\\[([^]\n]+)\\]")
    message(FATAL_ERROR "${file} has no SONAME")
  endif()
  set(${variable} ${CMAKE_MATCH_1} PARENT_SCOPE)
  if(NOT L_UNLISTED)
    set_property(GLOBAL APPEND PROPERTY TASKREEL_LAZY_LIBRARIES ${CMAKE_MATCH_1})
  endif()
endfunction()

# For the tests of a library that cannot be loaded:
#
#   taskreel_build_naming_absent(<new target> <target> ABSENT <definition> <file name>...)
#
# builds the sources of <target> once more as a static library, with each <definition> (a
# TASKREEL_*_LIBRARY soname) naming <file name>, a library that is not installed, instead.
function(taskreel_build_naming_absent new_target target)
  cmake_parse_arguments(A "" "" "ABSENT" ${ARGN})
  get_target_property(folder ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  list(TRANSFORM sources PREPEND ${folder}/)
  get_target_property(definitions ${target} COMPILE_DEFINITIONS)
  set(absent "")
  while(A_ABSENT)
    list(POP_FRONT A_ABSENT name file)
    list(FILTER definitions EXCLUDE REGEX "^${name}=")
    list(APPEND absent "${name}=\"${file}\"")
  endwhile()
  add_library(${new_target} STATIC ${sources})
  target_include_directories(${new_target} PUBLIC ${folder})
  target_include_directories(${new_target} SYSTEM PRIVATE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
  target_compile_options(${new_target} PRIVATE $<TARGET_PROPERTY:${target},COMPILE_OPTIONS>)
  target_compile_definitions(${new_target} PRIVATE ${definitions} ${absent})
  target_link_libraries(${new_target} PUBLIC $<TARGET_PROPERTY:${target},LINK_LIBRARIES>)
endfunction()
