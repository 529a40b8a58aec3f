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

.PHONY: run test bootstrap configure-release build build-program build-asan native-test fuzz-test fuzz check-layers windows windows-test package-windows frontend bench clean

bootstrap:
	@scripts/bootstrap

# The release tree's one configure, for `build` and `build-program` alike.
configure-release: bootstrap frontend
	@cmake -S native -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

# Release-style build used by `make run` and the developer tools.
build: configure-release
	@cmake --build build/release -j $(JOBS)

# The native tests and the fuzz targets share one build: clang with
# AddressSanitizer and UndefinedBehaviorSanitizer, every object of ours also
# carrying libFuzzer's coverage (the fuzzer's own main goes into the fuzz
# targets only), with precompiled headers and lld to keep a build from
# scratch short. A tree configured earlier with another compiler starts over.
build-asan: bootstrap frontend
	@if [ -f build/asan/CMakeCache.txt ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' build/asan/CMakeCache.txt; then \
	  rm -rf build/asan; fi
	@CC=clang CXX=clang++ cmake -S native -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQB_SANITIZE=ON \
	  -DQB_FUZZ=ON -DQB_PRECOMPILED_HEADERS=ON -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld >/dev/null
	@cmake --build build/asan -j $(JOBS)

frontend: bootstrap
	@if [ -f package.json ]; then npm run --silent build; fi

# A short run of every fuzz target is part of the tests; `make fuzz` runs
# them longer (FUZZ_SECONDS each).
FUZZ_SECONDS ?= 300
fuzz-test: build-asan
	@scripts/fuzz 15

fuzz: build-asan
	@scripts/fuzz $(FUZZ_SECONDS)

native-test: build-asan
	@cd build/asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

# Includes between the rooms of native/src point only the allowed ways.
check-layers:
	@scripts/check-layers

# The optimised program alone: the browser tests measure its memory, which
# the sanitizer's allocator would blur.
build-program: configure-release
	@cmake --build build/release -j $(JOBS) --target quillbright

test: check-layers native-test fuzz-test windows-test build-program
	@scripts/test-rest

run: build
	@scripts/run

bench: build
	@scripts/bench

clean:
	rm -rf build dist

# The core cross-compiled for 64-bit Windows with MinGW-w64 (build/windows);
# quillbright.exe embeds the built front end, which its tests load.
# The inference library and Oniguruma for Windows are built once into
# third_party/ (quick when done), here rather than in the bootstrap, so that
# `make run` does not wait for them.
windows: bootstrap frontend
	@JOBS=$(JOBS) flock third_party/.fetch-lock scripts/fetch-llama-windows
	@JOBS=$(JOBS) flock third_party/.fetch-lock scripts/fetch-onig-windows
	@if [ ! -f build/windows/CMakeCache.txt ]; then \
	  cmake -S native -B build/windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
	    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null; fi
	@cmake --build build/windows -j $(JOBS)

# The installer and the portable zip (build/package/), made with NSIS from
# the Windows build with the front end in it.
package-windows: frontend windows
	@scripts/package-windows

# Its tests under Wine (scripts/test-windows), then the installer's: installed,
# upgraded and removed in a private prefix (scripts/test-windows-package).
windows-test: package-windows
	@scripts/test-windows
	@scripts/test-windows-package
