# The program's Windows resources, made from native/resources/: the product
# file's identity in the version block, the icon group built from the one
# source image (16, 24, 32, 48, 64 and 256 pixels, each PNG-compressed,
# with ImageMagick and scripts/pack-icon.mjs) and the manifest.
# Sets QB_PRODUCT_RESOURCE_FILE to the .rc file for the program's sources.
set(QB_RESOURCES_DIR "${CMAKE_CURRENT_SOURCE_DIR}/resources")
set(QB_PRODUCT_FILE "${QB_RESOURCES_DIR}/product.env")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${QB_PRODUCT_FILE}")

file(STRINGS "${QB_PRODUCT_FILE}" qb_product_lines REGEX "^[A-Z_]+=")
foreach(line ${qb_product_lines})
  string(REGEX MATCH "^([A-Z_]+)=(.*)$" _ "${line}")
  set(QB_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
endforeach()
foreach(key PRODUCT_NAME PRODUCT_VERSION COMPANY_NAME FILE_DESCRIPTION ICON_SOURCE)
  if(NOT DEFINED QB_${key} OR QB_${key} STREQUAL "")
    message(FATAL_ERROR "${QB_PRODUCT_FILE} does not set ${key}")
  endif()
  if(QB_${key} MATCHES "[\"\\\\]")
    message(FATAL_ERROR "${QB_PRODUCT_FILE}: ${key} may hold neither quotes nor backslashes")
  endif()
endforeach()
if(NOT QB_PRODUCT_VERSION MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
  message(FATAL_ERROR "${QB_PRODUCT_FILE}: PRODUCT_VERSION must read MAJOR.MINOR.PATCH")
endif()
set(QB_VERSION_MAJOR ${CMAKE_MATCH_1})
set(QB_VERSION_MINOR ${CMAKE_MATCH_2})
set(QB_VERSION_PATCH ${CMAKE_MATCH_3})

find_program(QB_CONVERT convert REQUIRED)
find_program(QB_NODE node REQUIRED)
set(QB_ICON_SOURCE_FILE "${QB_RESOURCES_DIR}/${QB_ICON_SOURCE}")
set(QB_ICON_DIR "${CMAKE_BINARY_DIR}/icon")
set(QB_ICON_FILE "${QB_ICON_DIR}/quillbright.ico")
set(qb_icon_pngs)
set(qb_icon_commands)
foreach(size 16 24 32 48 64 256)
  set(png "${QB_ICON_DIR}/icon-${size}.png")
  list(APPEND qb_icon_pngs "${png}")
  list(APPEND qb_icon_commands COMMAND ${QB_CONVERT} "${QB_ICON_SOURCE_FILE}" -background none -resize ${size}x${size}
       -strip "PNG32:${png}")
endforeach()
add_custom_command(
  OUTPUT "${QB_ICON_FILE}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${QB_ICON_DIR}"
  ${qb_icon_commands}
  COMMAND ${QB_NODE} "${CMAKE_CURRENT_SOURCE_DIR}/../scripts/pack-icon.mjs" "${QB_ICON_FILE}" ${qb_icon_pngs}
  DEPENDS "${QB_ICON_SOURCE_FILE}" "${CMAKE_CURRENT_SOURCE_DIR}/../scripts/pack-icon.mjs"
  COMMENT "Building the program's icon"
  VERBATIM)

set(QB_MANIFEST_FILE "${QB_RESOURCES_DIR}/quillbright.manifest")
set(QB_PRODUCT_RESOURCE_FILE "${CMAKE_BINARY_DIR}/quillbright.rc")
configure_file("${QB_RESOURCES_DIR}/quillbright.rc.in" "${QB_PRODUCT_RESOURCE_FILE}" @ONLY)
set_source_files_properties("${QB_PRODUCT_RESOURCE_FILE}" PROPERTIES
  OBJECT_DEPENDS "${QB_ICON_FILE};${QB_MANIFEST_FILE}")
add_custom_target(qb_product_icon DEPENDS "${QB_ICON_FILE}")
