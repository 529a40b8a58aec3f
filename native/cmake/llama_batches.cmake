# Included after each project() of the inference library's own build
# (scripts/fetch-llama, scripts/fetch-llama-windows: CMAKE_PROJECT_INCLUDE),
# to compile its model graphs in batches. The library has some hundred and
# fifty small files under src/models/, each of which spends most of its
# compile parsing the same large headers; sixteen to a compiler run, they
# are parsed a tenth as often, which halves the library's build. The
# library's other files are large on their own and stay one per run, and
# ggml is left as it is (its files are few, and some share names).
#
# QB_LLAMA_BATCH_SIZE: files per batch. QB_LLAMA_ALONE: the model files,
# relative to src/, whose file-local names clash with a neighbour's; they
# compile on their own.
if(NOT QB_LLAMA_BATCHES_DEFERRED)
  set(QB_LLAMA_BATCHES_DEFERRED ON)
  function(qb_llama_batches)
    set_target_properties(llama PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QB_LLAMA_BATCH_SIZE})
    get_target_property(sources llama SOURCES)
    get_target_property(dir llama SOURCE_DIR)
    foreach(source ${sources})
      get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${dir}")
      file(RELATIVE_PATH relative "${dir}" "${path}")
      if(NOT relative MATCHES "^models/" OR relative IN_LIST QB_LLAMA_ALONE)
        set_source_files_properties("${path}" TARGET_DIRECTORY llama PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endfunction()
  # Run once the whole tree is read, when the target and its sources exist.
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL qb_llama_batches)
endif()
