# The Windows build (`make windows`, toolchain file mingw-w64-x86_64.cmake):
# the application core, database, commands, tweaks, maintenance tools,
# system information and hardware over the Win32 platform layer, the invoke
# tool and the tests that build for Windows, as static programs that need no
# DLL beside them.
#
# The assistant comes in through its own block (windows_assistant.cmake).
#
# Left out for now, here and nowhere else:
# - the WebKitGTK desktop host; the program's windows are WebView2's here
#   (the block "The desktop program" below);
# - the simulated machine and the POSIX platform, which the Windows machine
#   replaces.

set(QB_DEPS_DIR "${CMAKE_CURRENT_SOURCE_DIR}/../build/deps" CACHE PATH
    "Sources scripts/fetch-sqlite-amalgamation unpacks for the Windows build")
set(QB_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's source tree (Debian package googletest)")

# Windows 10 is the oldest system the program supports.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE)
# Lightly optimised code without debug info: the programs are built to be
# tested under Wine, and -O1 compiles a third faster than -O2; debug info
# would make the static programs large and slow to link.
set(CMAKE_C_FLAGS_RELEASE "-O1")
set(CMAKE_CXX_FLAGS_RELEASE "-O1")
# Sections beyond 2^15 in the larger JSON-heavy objects.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wa,-mbig-obj>)
# No libgcc, libstdc++ or winpthread DLL beside the programs.
add_link_options(-static -static-libgcc -static-libstdc++)

# --- SQLite from its amalgamation ---------------------------------------------
if(NOT EXISTS "${QB_DEPS_DIR}/sqlite-amalgamation/sqlite3.c")
  message(FATAL_ERROR "The SQLite amalgamation is missing: run scripts/fetch-sqlite-amalgamation (or make windows).")
endif()
add_library(qb_sqlite STATIC "${QB_DEPS_DIR}/sqlite-amalgamation/sqlite3.c")
target_include_directories(qb_sqlite SYSTEM PUBLIC "${QB_DEPS_DIR}/sqlite-amalgamation")
# Serialized threading, as Debian builds it; nothing loads extensions.
target_compile_definitions(qb_sqlite PRIVATE SQLITE_THREADSAFE=1 SQLITE_OMIT_LOAD_EXTENSION)
# Unoptimised: the tests ask little of it, and -O1 would more than double
# the time of the build's largest file.
target_compile_options(qb_sqlite PRIVATE -w -O0)

# --- Header-only nlohmann-json from the host ---------------------------------
# Only that folder: the host's /usr/include as a whole would shadow MinGW's
# C library headers.
set(QB_HOST_HEADERS "${CMAKE_BINARY_DIR}/host-include")
file(MAKE_DIRECTORY "${QB_HOST_HEADERS}")
if(NOT EXISTS "${QB_HOST_HEADERS}/nlohmann")
  file(CREATE_LINK /usr/include/nlohmann "${QB_HOST_HEADERS}/nlohmann" SYMBOLIC)
endif()
add_library(qb_json INTERFACE)
target_include_directories(qb_json SYSTEM INTERFACE "${QB_HOST_HEADERS}")

# --- The assistant: inference library, Oniguruma, ICU's C API ------------------
include(${CMAKE_CURRENT_LIST_DIR}/windows_assistant.cmake)

# --- The core -----------------------------------------------------------------
file(GLOB_RECURSE QB_CORE_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
foreach(left_out
    # The program's entry and its Windows host go into quillbright.exe only;
    # the WebKitGTK host has no Windows port.
    "/src/main\\.cpp$" "/src/shell/webkit/" "/src/shell/win32/"
    "/src/platform/posix/" "/src/platform/sim/"
    # --- The assistant's lines: its inference adapter is a library of its
    # own (windows_assistant.cmake), and the Unicode rules
    # that platform/win32 answers with a fallback where Windows has no
    # icu.dll.
    "/src/ai/inference/"
    "/src/util/unicode_icu\\.cpp$"
    # --- end of the assistant's lines
    # The simulated registry's name comparison.
    "/src/platform/registry_names\\.cpp$")
  list(FILTER QB_CORE_SOURCES EXCLUDE REGEX "${left_out}")
endforeach()

add_library(quillbright_core STATIC ${QB_CORE_SOURCES})
# The Win32 layer's files include <windows.h>, whose macros (ERROR, DELETE,
# min, max, ...) would reach the files batched after them.
qb_unity(quillbright_core SKIP "/src/platform/win32/" "/shell/http/loopback_server\\.cpp$")
target_include_directories(quillbright_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/src)
target_link_libraries(quillbright_core PUBLIC qb_sqlite qb_json ${QB_ASSISTANT_LIBRARIES}
  # Registry and tokens; known folders; COM memory; random bytes; name
  # resolution; processor clocks; the window that hears the session's end.
  advapi32 shell32 ole32 bcrypt ws2_32 powrprof user32)
target_compile_options(quillbright_core PRIVATE -Wall -Wextra)

add_executable(quillbright-invoke tools/invoke.cpp)
target_link_libraries(quillbright-invoke PRIVATE quillbright_core)
target_compile_options(quillbright-invoke PRIVATE -Wall -Wextra)

# --- Tests --------------------------------------------------------------------
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${QB_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

# The tests that build for Windows: the contracts every platform layer keeps,
# run here against the Win32 implementations, and the tests of the core that
# need neither the simulated machine nor a POSIX call.
set(QB_WINDOWS_TESTS
  registry_contract process_runner_contract file_system_contract file_lock_contract change_lock win32_platform
  command_line windows_error windows_os_names registry_value_text regular_file registry_path path_names
  json_list json_text result text unicode_text number_text ip_address
  database tweak_catalog profile_tweaks power_plan_parsing power_plans dns_settings
  network_adapter network_diagnostics network_info services recycle_bin cleanup_paths
  snapshot_json cpu_counts cpu_temperature gpu_live system_restore_checkpoint
  window_handover runtime
  # The assistant's: the ICU table, the knowledge mode and intent analysis,
  # the processor check and what only Windows has.
  icu_functions processor_check knowledge_answer intent_analysis catalog_search recommendations
  action_proposal answer_sampler win32_assistant)
set(QB_WINDOWS_TEST_SOURCES)
foreach(name ${QB_WINDOWS_TESTS})
  list(APPEND QB_WINDOWS_TEST_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/${name}_test.cpp)
endforeach()
file(GLOB QB_WINDOWS_TEST_SUPPORT CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_SOURCE_DIR}/tests/support/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/support/win32/*.cpp)
foreach(left_out sim_ test_app engine_fixture tiny_gguf gguf_bytes reference_tokenizers raw_http_client
                 asset_fixture sandbox_files)
  list(FILTER QB_WINDOWS_TEST_SUPPORT EXCLUDE REGEX "/${left_out}[^/]*\\.cpp$")
endforeach()

add_executable(quillbright_tests ${QB_WINDOWS_TEST_SOURCES} ${QB_WINDOWS_TEST_SUPPORT})
target_include_directories(quillbright_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
target_link_libraries(quillbright_tests PRIVATE quillbright_core GTest::gtest GTest::gmock GTest::gtest_main)
target_compile_definitions(quillbright_tests PRIVATE QB_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
target_compile_options(quillbright_tests PRIVATE -Wall -Wextra)

# A small program the process-runner tests start, beside the test binary.
add_executable(qb-test-child tests/support/programs/test_child.cpp tests/support/programs/test_child_win32.cpp)
target_link_libraries(qb-test-child PRIVATE shell32)
add_dependencies(quillbright_tests qb-test-child)

# --- The desktop program (WebView2) --------------------------------------------
# quillbright.exe: the core with the shared window-host pieces, the embedded
# front end (served from brotli streams, decoded by the decoder built from
# Debian's source package, scripts/fetch-brotli-source) and the WebView2
# host in src/shell/win32/. It needs only WebView2Loader.dll beside it (from
# the SDK that scripts/fetch-webview2 restores), which it loads explicitly.
set(QB_WEBVIEW2_DIR "${QB_DEPS_DIR}/webview2" CACHE PATH "Files scripts/fetch-webview2 takes from the WebView2 SDK")
foreach(needed "${QB_DEPS_DIR}/brotli/c/dec/decode.c" "${QB_WEBVIEW2_DIR}/include/WebView2.h")
  if(NOT EXISTS "${needed}")
    message(FATAL_ERROR "${needed} is missing: run scripts/fetch-brotli-source and scripts/fetch-webview2 (or make windows).")
  endif()
endforeach()

file(GLOB QB_BROTLI_DECODER_SOURCES "${QB_DEPS_DIR}/brotli/c/common/*.c" "${QB_DEPS_DIR}/brotli/c/dec/*.c")
add_library(qb_brotli_decoder STATIC ${QB_BROTLI_DECODER_SOURCES})
target_include_directories(qb_brotli_decoder SYSTEM PUBLIC "${QB_DEPS_DIR}/brotli/c/include")
target_compile_options(qb_brotli_decoder PRIVATE -w -O2)
target_link_libraries(quillbright_core PUBLIC qb_brotli_decoder)

# The front end's asset table, as the Linux build takes it.
include(${CMAKE_CURRENT_SOURCE_DIR}/cmake/embedded_assets.cmake)
target_sources(quillbright_core PRIVATE ${QB_EMBEDDED_ASSETS_SOURCE})

# The product's identity, read from the one file that the installer reads
# too, and the program's resources (icon group, version block, manifest).
enable_language(RC)
include(${CMAKE_CURRENT_SOURCE_DIR}/cmake/product_resources.cmake)

file(GLOB QB_WIN32_HOST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/shell/win32/*.cpp)
add_library(qb_win32_host STATIC ${QB_WIN32_HOST_SOURCES})
# MinGW spells EventToken.h in lower case; the compat folder forwards.
target_include_directories(qb_win32_host SYSTEM PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/compat/mingw" "${QB_WEBVIEW2_DIR}/include")
target_link_libraries(qb_win32_host PUBLIC quillbright_core ole32 uuid shlwapi user32 gdi32 dwmapi)
target_compile_options(qb_win32_host PRIVATE -Wall -Wextra)

add_executable(quillbright WIN32 src/main.cpp ${QB_PRODUCT_RESOURCE_FILE})
target_link_libraries(quillbright PRIVATE qb_win32_host quillbright_core)
target_compile_definitions(quillbright PRIVATE QB_WINDOWS_DESKTOP_HOST)
add_dependencies(quillbright qb_product_icon)
target_compile_options(quillbright PRIVATE -Wall -Wextra)
# The real loader beside the program, as it ships.
add_custom_command(TARGET quillbright POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different "${QB_WEBVIEW2_DIR}/x64/WebView2Loader.dll" "$<TARGET_FILE_DIR:quillbright>/WebView2Loader.dll"
  VERBATIM)

# The host's pieces that need no engine, tested in the Windows test binary.
target_sources(quillbright_tests PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/win32_host_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/page_message_road_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/start_gate_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/start_sequence_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/desktop_origin_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/page_bridge_script_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/page_events_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/download_names_test.cpp)
# The resource test reads the program built beside it.
target_link_libraries(quillbright_tests PRIVATE qb_win32_host version)
add_dependencies(quillbright_tests quillbright)
# Batched like the core. The files that include <windows.h> compile alone:
# its macros (ERROR, DELETE, min, max, ...) would reach the files after them.
qb_unity(quillbright_tests SKIP "/tests/win32_[^/]*_test\\.cpp$" "/tests/support/win32/")

# --- What the Windows tests play that Wine does not ------------------------------
# A console closed and a log-off run as Windows runs them
# (scripts/test-windows-invoke.mjs), and a file held as a program running in
# another user's session holds its own (scripts/test-windows-package).
add_executable(qb-close-console tests/support/win32/programs/close_console.cpp src/platform/command_line.cpp)
add_executable(qb-log-off tests/support/win32/programs/log_off.cpp src/platform/command_line.cpp)
foreach(player qb-close-console qb-log-off)
  target_include_directories(${player} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR}/tests/support/win32)
  target_link_libraries(${player} PRIVATE shell32 psapi advapi32 user32)
  target_compile_options(${player} PRIVATE -Wall -Wextra)
endforeach()
add_executable(qb-hold-file tests/support/win32/programs/hold_file.cpp)
target_link_libraries(qb-hold-file PRIVATE shell32)
target_compile_options(qb-hold-file PRIVATE -Wall -Wextra)

# --- The desktop tests' fake WebView2 loader ------------------------------------
include(${CMAKE_CURRENT_SOURCE_DIR}/tests/support/win32/fake_webview2/fake_webview2.cmake)
