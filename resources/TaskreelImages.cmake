# The programs' images as resources: what the build draws, where it puts the files, and how a
# program embeds them.
#
# Included by resources/CMakeLists.txt (which adds the drawing tool and the target
# taskreel_images that runs it) and by any folder that embeds the images, in whatever order the
# folders are added: the file names are fixed here, and the target dependency is resolved when
# the build is generated.
#
#   TASKREEL_IMAGE_IDS            every PNG id of the settings program (both size classes)
#   TASKREEL_IMAGE_DIR            the folder of the drawn files: <id>.png, the icons, the contact sheet
#   TASKREEL_CONFIG_RESOURCES     PNG <id> <file> triples of all images, then ICON 101 <file>
#   TASKREEL_SWITCHER_ICON        the switcher's icon file (PNG)
#   TASKREEL_SWITCHER_RESOURCES   ICON 101 <file>, the switcher's only resource
#   taskreel_add_config_images(<target>)   embeds TASKREEL_CONFIG_RESOURCES into target
#   taskreel_add_switcher_icon(<target>)   embeds TASKREEL_SWITCHER_RESOURCES into target
# Safe to include more than once: it only sets variables and (re)defines the functions.

# 102 to 192 without the five numbers the settings program never uses (121, 142, 162, 163, 183).
set(TASKREEL_IMAGE_IDS)
foreach(id RANGE 102 192)
  if(NOT id MATCHES "^(121|142|162|163|183)$")
    list(APPEND TASKREEL_IMAGE_IDS ${id})
  endif()
endforeach()

set(TASKREEL_IMAGE_DIR ${CMAKE_BINARY_DIR}/resources/images)
set(TASKREEL_CONFIG_ICON ${TASKREEL_IMAGE_DIR}/TaskreelConfig.png)
set(TASKREEL_SWITCHER_ICON ${TASKREEL_IMAGE_DIR}/Taskreel.png)
set(TASKREEL_CONTACT_SHEET ${TASKREEL_IMAGE_DIR}/contact_sheet.png)

set(TASKREEL_IMAGE_FILES)
set(TASKREEL_CONFIG_RESOURCES)
foreach(id ${TASKREEL_IMAGE_IDS})
  list(APPEND TASKREEL_IMAGE_FILES ${TASKREEL_IMAGE_DIR}/${id}.png)
  list(APPEND TASKREEL_CONFIG_RESOURCES PNG ${id} ${TASKREEL_IMAGE_DIR}/${id}.png)
endforeach()
list(APPEND TASKREEL_CONFIG_RESOURCES ICON 101 ${TASKREEL_CONFIG_ICON})
set(TASKREEL_SWITCHER_RESOURCES ICON 101 ${TASKREEL_SWITCHER_ICON})

function(taskreel_add_config_images target)
  taskreel_add_resources(${target} ${TASKREEL_CONFIG_RESOURCES})
  add_dependencies(${target} taskreel_images)
endfunction()

function(taskreel_add_switcher_icon target)
  taskreel_add_resources(${target} ${TASKREEL_SWITCHER_RESOURCES})
  add_dependencies(${target} taskreel_images)
endfunction()
