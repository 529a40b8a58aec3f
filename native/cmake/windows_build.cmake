# The Windows build (`make windows`, toolchain file mingw-w64-x86_64.cmake):
# the application core, database, commands, tweaks, maintenance tools,
# system information and hardware over the Win32 platform layer, the invoke
# tool and the tests that build for Windows, as static programs that need no
# DLL beside them.
#
# Left out for now, here and nowhere else:
# - the assistant: its tokenizer needs Oniguruma and ICU and its model the
#   inference library, none of which Debian builds for MinGW;
# - the desktop host (WebKitGTK) and the loopback mode with the embedded
#   pages (cpp-httplib, brotli), so there is no quillbright.exe yet;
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
  message(FATAL_ERROR "The SQLite amalgamation is missing: run scripts/fetch-sqlite-amalgamation (or make bootstrap).")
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

# --- The core -----------------------------------------------------------------
file(GLOB_RECURSE QB_CORE_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
foreach(left_out
    # The program itself needs the window hosts and the loopback mode.
    "/src/main\\.cpp$" "/src/shell/"
    "/src/platform/posix/" "/src/platform/sim/"
    # The assistant; app/ and commands/ have stand-ins named without_assistant.
    "/src/ai/" "/src/app/ai_init_task\\.cpp$" "/src/commands/ai_[^/]*\\.cpp$"
    "/src/commands/assistant_commands\\.cpp$"
    # ICU: the simulated registry's name comparison, display quoting (the
    # assistant's) and the character database (lower-casing comes from
    # platform/win32 instead).
    "/src/platform/registry_names\\.cpp$" "/src/util/quoted_text\\.cpp$" "/src/util/unicode_icu\\.cpp$")
  list(FILTER QB_CORE_SOURCES EXCLUDE REGEX "${left_out}")
endforeach()

add_library(quillbright_core STATIC ${QB_CORE_SOURCES})
target_include_directories(quillbright_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/src)
target_link_libraries(quillbright_core PUBLIC qb_sqlite qb_json
  # Registry and tokens; known folders; COM memory; random bytes; name
  # resolution; processor clocks.
  advapi32 shell32 ole32 bcrypt ws2_32 powrprof)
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
  registry_contract process_runner_contract file_system_contract win32_platform
  command_line windows_error windows_os_names registry_value_text regular_file registry_path path_names
  json_list result text unicode_text number_text ip_address
  database tweak_catalog profile_tweaks power_plan_parsing power_plans dns_settings
  network_adapter network_diagnostics network_info services recycle_bin cleanup_paths
  snapshot_json cpu_counts cpu_temperature gpu_live system_restore_checkpoint
  window_handover runtime)
set(QB_WINDOWS_TEST_SOURCES)
foreach(name ${QB_WINDOWS_TESTS})
  list(APPEND QB_WINDOWS_TEST_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/${name}_test.cpp)
endforeach()
file(GLOB QB_WINDOWS_TEST_SUPPORT CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_SOURCE_DIR}/tests/support/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/support/win32/*.cpp)
foreach(left_out sim_ test_app engine_fixture tiny_gguf gguf_bytes reference_tokenizers tokenizer_descriptions raw_http_client
                 asset_fixture sandbox_files)
  list(FILTER QB_WINDOWS_TEST_SUPPORT EXCLUDE REGEX "/${left_out}[^/]*\\.cpp$")
endforeach()

add_executable(quillbright_tests ${QB_WINDOWS_TEST_SOURCES} ${QB_WINDOWS_TEST_SUPPORT})
target_include_directories(quillbright_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
target_link_libraries(quillbright_tests PRIVATE quillbright_core GTest::gtest GTest::gtest_main)
target_compile_definitions(quillbright_tests PRIVATE QB_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
target_compile_options(quillbright_tests PRIVATE -Wall -Wextra)

# A small program the process-runner tests start, beside the test binary.
add_executable(qb-test-child tests/support/programs/test_child.cpp tests/support/programs/test_child_win32.cpp)
target_link_libraries(qb-test-child PRIVATE shell32)
add_dependencies(quillbright_tests qb-test-child)
