# The README's commands. `make run` builds and runs the demo; `make test` builds and runs every test
# (`make test-linux` only the Linux suite).
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 60
TESTS ?=
# The tree's warnings are errors in every build made here (cmake/Warnings.cmake); WERROR=OFF
# turns that off for one run.
WERROR ?= ON
WIN32_BUILD ?= build-win32
WIN64_BUILD ?= build-win64
# Quiet by default: no "Entering/Leaving directory" lines from the nested makes, test output
# only for a test that fails. V=1 shows every command line and every test's output.
V ?= 0
ifeq ($(V),1)
  BUILD_FLAGS := --verbose
  CTEST_FLAGS := --verbose
else
  MAKEFLAGS += --no-print-directory
  BUILD_FLAGS :=
  CTEST_FLAGS := --output-on-failure
endif

.PHONY: run test test-linux test-sanitize test-tsan test-odr build bench fuzz memcheck format clean win32 win64 test-win32 test-win64 dist deb

build:
	scripts/install-deps run
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DENVMAP_BENCH=OFF -DENVMAP_WERROR=$(WERROR) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) $(BUILD_FLAGS)

run: build
	scripts/run-demo $(BUILD)

test: test-linux
	$(MAKE) test-win32 test-win64

# The Linux suite alone, without the Windows builds: the quick loop. TESTS=REGEX runs only the
# tests whose names match (ctest -R), here and in test-win32/test-win64, e.g.
# make test-linux TESTS=PixelFormatChoice.
test-linux:
	scripts/install-deps test
	scripts/format --check
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DENVMAP_TESTS=ON -DENVMAP_BENCH=OFF -DENVMAP_WERROR=$(WERROR) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) $(BUILD_FLAGS)
	cd $(BUILD) && ctest $(CTEST_FLAGS) -j $(JOBS) $(if $(TESTS),-R '$(TESTS)')

# The Win32 program as Windows executables (real Win32 API, WGL and resources), cross-built with
# mingw-w64 against libjpeg-turbo, zlib, libpng, giflib, libwebp and zstd built for it (once, in
# the build folder): win32 makes PE32 programs for 32-bit Windows in $(WIN32_BUILD)/bin, win64
# PE32+ ones in $(WIN64_BUILD)/bin. The tests run them under Wine on private Xvfb servers.
win32_build = $(WIN32_BUILD)
win32_triple = i686-w64-mingw32
win64_build = $(WIN64_BUILD)
win64_triple = x86_64-w64-mingw32

win32 win64:
	scripts/install-deps test windows
	JOBS=$(JOBS) scripts/build-libjpeg-turbo cmake/toolchains/$($@_triple).cmake $($@_build)/libjpeg-turbo
	JOBS=$(JOBS) scripts/build-libpng cmake/toolchains/$($@_triple).cmake $($@_build)/libpng
	JOBS=$(JOBS) scripts/build-format-libs cmake/toolchains/$($@_triple).cmake $($@_build)/format-libs
	cmake -S . -B $($@_build) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/toolchains/$($@_triple).cmake \
	  -DCMAKE_BUILD_TYPE=Release -DENVMAP_TESTS=ON -DENVMAP_WERROR=$(WERROR) \
	  -DJPEG_INCLUDE_DIR=$(abspath $($@_build))/libjpeg-turbo/install/include \
	  -DJPEG_LIBRARY=$(abspath $($@_build))/libjpeg-turbo/install/lib/libjpeg.a \
	  -DPNG_PNG_INCLUDE_DIR=$(abspath $($@_build))/libpng/install/include \
	  -DPNG_LIBRARY=$(abspath $($@_build))/libpng/install/lib/libpng.a \
	  -DZLIB_INCLUDE_DIR=$(abspath $($@_build))/libpng/install/include \
	  -DZLIB_LIBRARY=$(abspath $($@_build))/libpng/install/lib/libz.a \
	  -DGIF_INCLUDE_DIR=$(abspath $($@_build))/format-libs/install/include \
	  -DGIF_LIBRARY=$(abspath $($@_build))/format-libs/install/lib/libgif.a \
	  -DWEBP_INCLUDE_DIRS=$(abspath $($@_build))/format-libs/install/include \
	  -DWEBP_LIBRARY=$(abspath $($@_build))/format-libs/install/lib/libwebp.a \
	  -DWEBPDEMUX_LIBRARY=$(abspath $($@_build))/format-libs/install/lib/libwebpdemux.a \
	  -DZSTD_INCLUDE_DIRS=$(abspath $($@_build))/format-libs/install/include \
	  -DZSTD_LIBRARY=$(abspath $($@_build))/format-libs/install/lib/libzstd.a
	cmake --build $($@_build) -j $(JOBS) $(BUILD_FLAGS)

test-win32 test-win64: test-%: %
	cd $($*_build) && ctest $(CTEST_FLAGS) -j $(JOBS) $(if $(TESTS),-R '$(TESTS)')

# The packages, from the last commit: dist/envmap-VERSION-win32.zip and -win64.zip (the Windows
# programs, their images, readme and licences), -win32-sdk.zip and -win64-sdk.zip (OpenGLutils
# for Windows developers) and dist/envmap-VERSION-linux-x86_64.tar.gz (cmake --install's
# prefix), VERSION from project(). The same commit gives the same bytes.
dist:
	scripts/install-deps windows
	JOBS=$(JOBS) scripts/make-dist dist

# The Debian packages, from the work tree built in build-deb: dist/envmap_VERSION-1_ARCH.deb (the
# demo with its images, texdump, readme and licence) and dist/libopenglutils-dev_VERSION-1_ARCH.deb
# (headers, static libraries, CMake and pkg-config files), with Depends, copyright and changelog
# (cmake/Deb.cmake), each checked as the deb_packages test checks them. apt install ./dist/*.deb
# installs them.
deb:
	scripts/install-deps deb
	cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DENVMAP_BENCH=OFF -DENVMAP_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build build-deb -j $(JOBS) $(BUILD_FLAGS)
	mkdir -p dist
	cd build-deb && cpack -G DEB -B $(CURDIR)/build-deb/packages
	cp build-deb/packages/*.deb dist/
	bash tests/deb/deb_packages.sh --check build-deb/packages/*.deb

# Loading against its limits and peers, the demo's frame rate and start-up against bare SDL
# programs; prints the table and writes docs/PERFORMANCE.md with its charts (docs/perf-*.png).
bench:
	scripts/install-deps bench
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DENVMAP_BENCH=ON -DENVMAP_WERROR=$(WERROR) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) $(BUILD_FLAGS)
	bench/run-bench $(BUILD)

# The whole suite with AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer; any report fails.
test-sanitize:
	scripts/install-deps test
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DENVMAP_TESTS=ON -DENVMAP_SANITIZE=ON -DENVMAP_WERROR=$(WERROR) $(CMAKE_FLAGS)
	cmake --build build-asan -j $(JOBS) $(BUILD_FLAGS)
	scripts/sanitized-ctest build-asan -j $(JOBS)

# Loads on several threads, each with its own context, built with ThreadSanitizer: the threads
# test alone (and what it links), so it stays cheap; any report fails.
test-tsan:
	scripts/install-deps test
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DENVMAP_TESTS=ON -DENVMAP_TSAN=ON -DENVMAP_WERROR=$(WERROR) $(CMAKE_FLAGS)
	cmake --build build-tsan -j $(JOBS) --target threads_test $(BUILD_FLAGS)
	TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1" build-tsan/bin/threads_test

# The whole tree with link-time optimisation, where GCC compares the types of every translation
# unit linked together (-Wodr); a type defined twice, differently, fails the build.
test-odr:
	scripts/install-deps test
	cmake -S . -B build-lto -DCMAKE_BUILD_TYPE=Release -DENVMAP_TESTS=ON -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON "-DCMAKE_CXX_FLAGS=-Wodr" "-DCMAKE_EXE_LINKER_FLAGS=-Wodr -Werror=odr" -DENVMAP_WERROR=$(WERROR) $(CMAKE_FLAGS)
	cmake --build build-lto -j $(JOBS) $(BUILD_FLAGS)

# libFuzzer targets for the texture readers (clang), each run for FUZZ_SECONDS, side by side.
fuzz:
	scripts/install-deps fuzz
	cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DENVMAP_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DENVMAP_WERROR=$(WERROR)
	cmake --build build-fuzz -j $(JOBS) --target fuzz_targets
	fuzz/run-fuzzers build-fuzz $(FUZZ_SECONDS)

# The test build under valgrind memcheck, which sees what GL and GLU read of the module's buffers:
# the regression corpus and seeds through the readers, the upload over a table of image shapes,
# the new formats through the modern interface and the real upload,
# and the running demo under Xvfb (scripts/memcheck); any error fails.
memcheck:
	scripts/install-deps test
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DENVMAP_TESTS=ON -DENVMAP_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) $(BUILD_FLAGS)
	scripts/memcheck/run-corpus-memcheck $(BUILD)
	scripts/memcheck/run-upload-memcheck $(BUILD)
	scripts/memcheck/run-format-memcheck $(BUILD)
	scripts/memcheck/run-demo-memcheck $(BUILD)

# The layout of .clang-format over every C and C++ file.
format:
	scripts/install-deps test
	scripts/format

clean:
	rm -rf $(BUILD) $(WIN32_BUILD) $(WIN64_BUILD) build-deb dist
