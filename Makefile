# Two commands matter: `make run` starts the app, `make test` passes every test.
# Both install what they need first (scripts/bootstrap).
SHELL := /bin/bash
JOBS ?= $(shell nproc)
export CCACHE_BASEDIR := $(CURDIR)
# Builds of other checkouts of the same tree share compiled objects, although
# their build folders differ (debug info then names the first one's folder).
export CCACHE_NOHASHDIR := 1

.PHONY: run test bootstrap build build-asan build-fuzz native-test fuzz-test fuzz check-layers windows windows-test frontend bench clean

bootstrap:
	@scripts/bootstrap

# Release-style build used by `make run` and the developer tools.
build: bootstrap frontend
	@cmake -S native -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build build/release -j $(JOBS)

# The native tests run under AddressSanitizer and UndefinedBehaviorSanitizer.
build-asan: bootstrap frontend
	@cmake -S native -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQB_SANITIZE=ON >/dev/null
	@cmake --build build/asan -j $(JOBS)

frontend: bootstrap
	@if [ -f package.json ]; then npm run --silent build; fi

# Fuzz targets: clang with libFuzzer, ASan and UBSan, in a build of their own.
build-fuzz: bootstrap frontend
	@CC=clang CXX=clang++ cmake -S native -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQB_FUZZ=ON \
	  -DQB_WITH_WEBKIT=OFF >/dev/null
	@cmake --build build/fuzz -j $(JOBS) --target qb_fuzz_targets

# A short run of every fuzz target is part of the tests; `make fuzz` runs
# them longer (FUZZ_SECONDS each).
FUZZ_SECONDS ?= 300
fuzz-test: build-fuzz
	@scripts/fuzz 15

fuzz: build-fuzz
	@scripts/fuzz $(FUZZ_SECONDS)

native-test: build-asan
	@cd build/asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

# Includes between the rooms of native/src point only the allowed ways.
check-layers:
	@scripts/check-layers

test: check-layers native-test fuzz-test windows-test
	@scripts/test-rest

run: build
	@scripts/run

bench: build
	@scripts/bench

clean:
	rm -rf build dist

# The core cross-compiled for 64-bit Windows with MinGW-w64 (build/windows).
windows: bootstrap
	@if [ ! -f build/windows/CMakeCache.txt ]; then \
	  cmake -S native -B build/windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
	    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null; fi
	@cmake --build build/windows -j $(JOBS)

# Its tests under Wine (scripts/test-windows).
windows-test: windows
	@scripts/test-windows
