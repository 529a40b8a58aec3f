# The assistant in the Windows build (included by windows_build.cmake): the
# inference library and Oniguruma cross-built from the same pinned sources
# as on Linux, and ICU's C API from the system's own icu.dll, loaded at run
# time (platform/win32/win32_icu_library.cpp), so nothing of ICU is linked.
#
# scripts/fetch-llama-windows and scripts/fetch-onig-windows (run by the
# bootstrap) build the two libraries once into prefixes under third_party/.

set(QB_LLAMA_WINDOWS_PREFIX "${CMAKE_CURRENT_SOURCE_DIR}/../third_party/llama-build-windows" CACHE PATH
    "Prefix holding the inference library's static libraries for Windows")
set(QB_ONIG_WINDOWS_PREFIX "${CMAKE_CURRENT_SOURCE_DIR}/../third_party/onig-windows" CACHE PATH
    "Prefix holding Oniguruma's static library for Windows")
if(NOT EXISTS "${QB_LLAMA_WINDOWS_PREFIX}/lib/libllama.a")
  message(FATAL_ERROR "The inference library for Windows is not built yet: run scripts/fetch-llama-windows (or make windows).")
endif()
if(NOT EXISTS "${QB_ONIG_WINDOWS_PREFIX}/lib/libonig.a")
  message(FATAL_ERROR "Oniguruma for Windows is not built yet: run scripts/fetch-onig-windows (or make windows).")
endif()

# The instruction sets scripts/fetch-llama-windows builds the library's CPU
# code for; the program refuses to load a model on a processor without them.
set(QB_INFERENCE_CPU_FEATURES "sse4.2,avx,avx2,fma,f16c")

include(${CMAKE_CURRENT_LIST_DIR}/llama_import.cmake)
qb_import_llama("${QB_LLAMA_WINDOWS_PREFIX}" "")

add_library(qb_onig STATIC IMPORTED)
set_target_properties(qb_onig PROPERTIES
  IMPORTED_LOCATION "${QB_ONIG_WINDOWS_PREFIX}/lib/libonig.a"
  INTERFACE_INCLUDE_DIRECTORIES "${QB_ONIG_WINDOWS_PREFIX}/include"
  INTERFACE_COMPILE_DEFINITIONS "ONIG_STATIC")

# ICU's C headers from the host, for the types and constants of the table
# only: no ICU function is called by name, so the host's versioned names
# never reach the linker. Only that folder, as with nlohmann above.
if(NOT EXISTS "${QB_HOST_HEADERS}/unicode")
  file(CREATE_LINK /usr/include/unicode "${QB_HOST_HEADERS}/unicode" SYMBOLIC)
endif()
add_library(qb_icu_headers INTERFACE)
target_include_directories(qb_icu_headers SYSTEM INTERFACE "${QB_HOST_HEADERS}")
target_compile_definitions(qb_icu_headers INTERFACE U_SHOW_CPLUSPLUS_API=0)

file(GLOB QB_INFERENCE_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/ai/inference/*.cpp)
add_library(quillbright_inference STATIC ${QB_INFERENCE_SOURCES})
target_include_directories(quillbright_inference PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/src)
target_link_libraries(quillbright_inference PRIVATE qb_llama_llama)
target_compile_definitions(quillbright_inference PRIVATE QB_INFERENCE_CPU_FEATURES="${QB_INFERENCE_CPU_FEATURES}")
target_compile_options(quillbright_inference PRIVATE -Wall -Wextra)

# The assistant's core sources, linked into the core after the rest.
set(QB_ASSISTANT_LIBRARIES quillbright_inference qb_onig qb_icu_headers)
