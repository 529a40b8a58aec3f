# The fake WebView2 loader of the Windows desktop tests (scripts/test-windows-desktop):
# a DLL named WebView2Loader.dll that the real program loads in place of the
# SDK's loader, plays the browser and logs what the program asks. Built
# into its own folder, never beside quillbright.exe.
set(QB_FAKE_WEBVIEW2_DIR ${CMAKE_CURRENT_LIST_DIR})
set(QB_FAKE_WEBVIEW2_HEADER "${QB_DEPS_DIR}/webview2/include/WebView2.h")
if(NOT EXISTS "${QB_FAKE_WEBVIEW2_HEADER}")
  message(FATAL_ERROR "The WebView2 SDK header is missing: run scripts/fetch-webview2 (or make windows).")
endif()
find_program(QB_NODE node REQUIRED)

# Stubs for every interface the fake implements, made from the pinned header.
set(QB_FAKE_WEBVIEW2_INTERFACES
  ICoreWebView2Environment ICoreWebView2Controller2 ICoreWebView2_22 ICoreWebView2Settings3
  ICoreWebView2WebResourceRequestedEventArgs ICoreWebView2WebResourceRequest ICoreWebView2WebResourceResponse
  ICoreWebView2HttpResponseHeaders ICoreWebView2HttpRequestHeaders ICoreWebView2HttpHeadersCollectionIterator
  ICoreWebView2NavigationStartingEventArgs ICoreWebView2NavigationCompletedEventArgs
  ICoreWebView2ContentLoadingEventArgs ICoreWebView2SourceChangedEventArgs
  ICoreWebView2WebMessageReceivedEventArgs ICoreWebView2NewWindowRequestedEventArgs
  ICoreWebView2PermissionRequestedEventArgs ICoreWebView2Deferral
  ICoreWebView2DownloadStartingEventArgs ICoreWebView2DownloadOperation
  ICoreWebView2ProcessFailedEventArgs ICoreWebView2ScriptDialogOpeningEventArgs)
set(QB_FAKE_WEBVIEW2_GENERATED "${CMAKE_BINARY_DIR}/fake_webview2_generated")
add_custom_command(
  OUTPUT "${QB_FAKE_WEBVIEW2_GENERATED}/webview2_stubs.h"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${QB_FAKE_WEBVIEW2_GENERATED}"
  COMMAND ${QB_NODE} "${QB_FAKE_WEBVIEW2_DIR}/make_stubs.mjs" "${QB_FAKE_WEBVIEW2_HEADER}"
          "${QB_FAKE_WEBVIEW2_GENERATED}/webview2_stubs.h" ${QB_FAKE_WEBVIEW2_INTERFACES}
  DEPENDS "${QB_FAKE_WEBVIEW2_DIR}/make_stubs.mjs" "${QB_FAKE_WEBVIEW2_HEADER}"
  COMMENT "Generating the fake WebView2 stubs"
  VERBATIM)
add_custom_command(
  OUTPUT "${QB_FAKE_WEBVIEW2_GENERATED}/scenario_names.h"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${QB_FAKE_WEBVIEW2_GENERATED}"
  COMMAND ${QB_NODE} "${QB_FAKE_WEBVIEW2_DIR}/make_scenarios.mjs" "${QB_FAKE_WEBVIEW2_DIR}/scenarios.json"
          "${QB_FAKE_WEBVIEW2_GENERATED}/scenario_names.h"
  DEPENDS "${QB_FAKE_WEBVIEW2_DIR}/make_scenarios.mjs" "${QB_FAKE_WEBVIEW2_DIR}/scenarios.json"
  COMMENT "Generating the fake WebView2 scenario names"
  VERBATIM)

add_library(qb_fake_webview2 SHARED
  ${QB_FAKE_WEBVIEW2_DIR}/com_support.cpp ${QB_FAKE_WEBVIEW2_DIR}/fake_browser.cpp
  ${QB_FAKE_WEBVIEW2_DIR}/fake_headers.cpp ${QB_FAKE_WEBVIEW2_DIR}/fake_resources.cpp
  ${QB_FAKE_WEBVIEW2_DIR}/fake_downloads.cpp ${QB_FAKE_WEBVIEW2_DIR}/fake_settings.cpp
  ${QB_FAKE_WEBVIEW2_DIR}/fake_environment.cpp ${QB_FAKE_WEBVIEW2_DIR}/fake_controller.cpp
  ${QB_FAKE_WEBVIEW2_DIR}/fake_web_view.cpp
  ${QB_FAKE_WEBVIEW2_DIR}/fake_log.cpp ${QB_FAKE_WEBVIEW2_DIR}/loader_exports.cpp
  ${QB_FAKE_WEBVIEW2_DIR}/page_player.cpp ${QB_FAKE_WEBVIEW2_DIR}/page_probes.cpp
  ${QB_FAKE_WEBVIEW2_DIR}/page_window_scenes.cpp ${QB_FAKE_WEBVIEW2_DIR}/page_start_scenes.cpp
  ${QB_FAKE_WEBVIEW2_DIR}/page_end_scenes.cpp ${QB_FAKE_WEBVIEW2_DIR}/program_hooks.cpp ${QB_FAKE_WEBVIEW2_DIR}/ui_queue.cpp
  ${QB_FAKE_WEBVIEW2_DIR}/window_watch.cpp ${QB_FAKE_WEBVIEW2_DIR}/fake_webview2.def
  "${QB_FAKE_WEBVIEW2_GENERATED}/webview2_stubs.h" "${QB_FAKE_WEBVIEW2_GENERATED}/scenario_names.h")
target_include_directories(qb_fake_webview2 PRIVATE ${QB_FAKE_WEBVIEW2_DIR} ${QB_FAKE_WEBVIEW2_DIR}/..
  "${QB_FAKE_WEBVIEW2_GENERATED}")
target_include_directories(qb_fake_webview2 SYSTEM PRIVATE "${QB_DEPS_DIR}/webview2/include"
  "${CMAKE_CURRENT_SOURCE_DIR}/compat/mingw")
target_link_libraries(qb_fake_webview2 PRIVATE qb_json ole32 uuid bcrypt user32 shell32 advapi32)
# The stubs name no parameter they ignore, the implementations some.
target_compile_options(qb_fake_webview2 PRIVATE -Wall -Wextra -Wno-unused-parameter)
# Every file of the fake reads the WebView2 and Windows headers, most of what
# each compile costs; batched, they are read a few times instead of once a file.
qb_unity(qb_fake_webview2)
set_target_properties(qb_fake_webview2 PROPERTIES
  PREFIX "" OUTPUT_NAME WebView2Loader
  RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fake-webview2"
  LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fake-webview2")
