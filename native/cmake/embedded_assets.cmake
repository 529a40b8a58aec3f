# The front end's asset table, written by `npm run build`
# (scripts/embed-assets.mjs) into one place that every build dir shares. When
# it is missing an empty table stands in; once written, a rebuild picks it up.
# Sets QB_EMBEDDED_ASSETS_SOURCE for the target that embeds it.
set(QB_EMBEDDED_ASSETS_SOURCE "${CMAKE_CURRENT_SOURCE_DIR}/../build/generated/embedded_assets.cpp"
    CACHE FILEPATH "Generated source holding the embedded front end")
add_custom_command(
  OUTPUT ${QB_EMBEDDED_ASSETS_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DOUT=${QB_EMBEDDED_ASSETS_SOURCE} -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/ensure_embedded_assets.cmake
  COMMENT "Checking the embedded front-end asset table"
  VERBATIM)
