# Two commands matter: `make run` starts the app, `make test` passes every test.
# Both install what they need first (scripts/bootstrap).
SHELL := /bin/bash
JOBS ?= $(shell nproc)
export CCACHE_BASEDIR := $(CURDIR)
# Builds of other checkouts of the same tree share compiled objects, although
# their build folders differ (debug info then names the first one's folder);
# in the sanitizer build only the objects that use no precompiled header,
# which names its folder.
export CCACHE_NOHASHDIR := 1
# What ccache needs to cache compiles that use precompiled headers: a
# precompiled header is always newer than its safety margin for included
# files, and carries defines and times of its own (the contents of the
# headers still count).
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime
# Each step runs through scripts/phase, which notes its time when
# QB_PHASE_LOG names a file (.ci/run prints them as a table).
PHASE := $(CURDIR)/scripts/phase

.PHONY: run test bootstrap configure-release build build-run build-program configure-asan build-asan native-test fuzz-test fuzz \
  unit-test browser-test browser-test-alone desktop-test check-layers check-headers windows windows-test package-windows \
  frontend bench clean

bootstrap:
	@$(PHASE) bootstrap scripts/bootstrap

# The release tree's one configure, for `build`, `build-run` and
# `build-program` alike: optimised, with line tables (enough for a
# backtrace; full debug information would cost a fifth more compile time).
# Once configured, ninja itself runs cmake again when a CMakeLists.txt
# changed; a new configure happens only when the tree has none yet or was
# configured with other options (scripts/configure).
configure-release: bootstrap frontend
	@$(PHASE) "configure: release" scripts/configure build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  '-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG' '-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG' -DQB_UNITY_BUILD=ON

# Release-style build of the program and every developer tool.
build: configure-release
	@$(PHASE) "build: release" cmake --build build/release -j $(JOBS)

# What `make run` starts, and the command-line tool beside it: no test and
# no benchmark target.
build-run: configure-release
	@$(PHASE) "build: release program and tool" cmake --build build/release -j $(JOBS) --target quillbright quillbright-invoke

# The native tests and the fuzz targets share one build: clang with
# AddressSanitizer and UndefinedBehaviorSanitizer, the core also carrying
# libFuzzer's coverage (the fuzzer's own main goes into the fuzz targets
# only), with precompiled headers and lld to keep a build from scratch
# short. No benchmark is made there. A tree configured earlier with another
# compiler starts over.
configure-asan: bootstrap frontend
	@if [ -f build/asan/CMakeCache.txt ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' build/asan/CMakeCache.txt; then \
	  rm -rf build/asan; fi
	@CC=clang CXX=clang++ $(PHASE) "configure: sanitizer" scripts/configure build/asan -DCMAKE_BUILD_TYPE=Debug -DQB_SANITIZE=ON \
	  -DQB_FUZZ=ON -DQB_PRECOMPILED_HEADERS=ON -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DQB_UNITY_BUILD=ON

build-asan: configure-asan
	@$(PHASE) "build: sanitizer (tests, fuzz)" cmake --build build/asan -j $(JOBS)

# Rebuilt only when what it reads changed (scripts/build-frontend).
frontend: bootstrap
	@$(PHASE) "build: front end" scripts/build-frontend

# A short run of every fuzz target is part of the tests; `make fuzz` runs
# them longer (FUZZ_SECONDS each).
FUZZ_SECONDS ?= 300
fuzz-test: build-asan
	@$(PHASE) "fuzz (15 s each)" scripts/fuzz 15

fuzz: build-asan
	@scripts/fuzz $(FUZZ_SECONDS)

native-test: build-asan
	@cd build/asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  $(PHASE) "native tests" ctest --output-on-failure -j $(JOBS)

# Includes between the rooms of native/src point only the allowed ways.
check-layers:
	@$(PHASE) check-layers scripts/check-layers

# The optimised program and the command-line tool the README names: the
# browser tests measure the program's memory, which the sanitizer's
# allocator would blur.
build-program: configure-release
	@$(PHASE) "build: release program" cmake --build build/release -j $(JOBS) --target quillbright quillbright-invoke

# Every header compiles on its own, with the flags of the trees above: the
# batches those compile in would hide a header that forgets an include.
check-headers: build-asan windows
	@JOBS=$(JOBS) $(PHASE) "check: headers alone" scripts/check-headers

# The front-end unit tests, the browser tests against the loopback mode
# (those that measure the server's memory and load, on the optimised
# program, apart and after the rest) and the desktop window test.
unit-test: bootstrap
	@$(PHASE) "front-end unit tests" npm test --silent

browser-test: build-asan
	@$(PHASE) "browser tests" scripts/test-e2e --together

browser-test-alone: build-asan build-program
	@$(PHASE) "browser tests: memory and load" scripts/test-e2e --alone

desktop-test: build-asan
	@$(PHASE) "desktop test" scripts/test-desktop

# Every build and check, in two lanes side by side (scripts/test-all).
test:
	@scripts/test-all

run: build-run
	@scripts/run

bench: build
	@scripts/bench

clean:
	rm -rf build dist

# The core cross-compiled for 64-bit Windows with MinGW-w64 (build/windows);
# quillbright.exe embeds the built front end, which its tests load.
# The sources only this build uses are fetched here, and the inference
# library and Oniguruma for Windows built once into third_party/ (each quick
# when done), rather than in the bootstrap, so that `make run` does not wait
# for them.
windows: bootstrap frontend
	@$(PHASE) "fetch: Windows sources" bash -c 'scripts/fetch-sqlite-amalgamation && scripts/fetch-webview2 && scripts/fetch-brotli-source'
	@JOBS=$(JOBS) $(PHASE) "build: Windows inference library" flock third_party/.fetch-lock scripts/fetch-llama-windows
	@JOBS=$(JOBS) $(PHASE) "build: Windows Oniguruma" flock third_party/.fetch-lock scripts/fetch-onig-windows
	@$(PHASE) "configure: Windows" scripts/configure build/windows -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DQB_UNITY_BUILD=ON
	@$(PHASE) "build: Windows" cmake --build build/windows -j $(JOBS)

# The installer and the portable zip (build/package/), made with NSIS from
# the Windows build with the front end in it.
package-windows: frontend windows
	@$(PHASE) "package: Windows" scripts/package-windows

# Its tests under Wine (scripts/test-windows) and, beside them, the
# installer's: installed, upgraded and removed in a prefix and on displays
# of their own (scripts/test-windows-package). Both mostly wait on Wine, so
# side by side they take the time of the longer; the package tests' lines
# are printed whole once both have ended.
windows-test: package-windows
	@log="$$(mktemp)"; \
	$(PHASE) "Windows package tests" scripts/test-windows-package >"$$log" 2>&1 & package=$$!; \
	$(PHASE) "Windows tests" scripts/test-windows; status=$$?; \
	wait $$package; package_status=$$?; cat "$$log"; rm -f "$$log"; \
	[ $$status -eq 0 ] && [ $$package_status -eq 0 ]
