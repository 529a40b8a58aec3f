# The inference library's four static archives, built by a fetch script into
# PREFIX (lib/ and include/), as imported targets qb_llama_llama, _ggml,
# _ggml-cpu and _ggml-base linked in their order. SYSTEM_LIBS are what the
# CPU code and the base library need of the system besides.
function(qb_import_llama prefix system_libs)
  foreach(lib llama ggml ggml-cpu ggml-base)
    add_library(qb_llama_${lib} STATIC IMPORTED)
    set_target_properties(qb_llama_${lib} PROPERTIES IMPORTED_LOCATION "${prefix}/lib/lib${lib}.a")
  endforeach()
  set_target_properties(qb_llama_llama PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${prefix}/include"
    INTERFACE_LINK_LIBRARIES "qb_llama_ggml")
  set_target_properties(qb_llama_ggml PROPERTIES INTERFACE_LINK_LIBRARIES "qb_llama_ggml-cpu;qb_llama_ggml-base")
  set_target_properties(qb_llama_ggml-cpu PROPERTIES INTERFACE_LINK_LIBRARIES "qb_llama_ggml-base;${system_libs}")
  set_target_properties(qb_llama_ggml-base PROPERTIES INTERFACE_LINK_LIBRARIES "${system_libs}")
endfunction()
