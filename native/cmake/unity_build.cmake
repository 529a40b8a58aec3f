# Batched compiles for the builds made from scratch (`make test` and the
# Windows build): with QB_UNITY_BUILD on, a target's sources are compiled a
# few files per compiler run, so the JSON library, the standard headers and
# their templates are parsed and instantiated once per batch instead of once
# per file. Day-to-day development trees leave it off, so an edit recompiles
# one file.
#
# Files of a batch share one translation unit: names local to a file
# (anonymous namespaces, statics) must differ from those of its neighbours.
# The few files whose local names clash, or whose headers leak macros, are
# passed as SKIP and compiled on their own.
option(QB_UNITY_BUILD "Compile the sources of the libraries and test programs in batches" OFF)
set(QB_UNITY_BATCH_SIZE 8 CACHE STRING "Files per batch when QB_UNITY_BUILD is on")

function(qb_unity target)
  if(NOT QB_UNITY_BUILD)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SKIP" ${ARGN})
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QB_UNITY_BATCH_SIZE})
  get_target_property(sources ${target} SOURCES)
  foreach(source ${sources})
    foreach(pattern ${ARG_SKIP})
      if(source MATCHES "${pattern}")
        set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endforeach()
endfunction()
