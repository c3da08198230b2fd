# Thin front end over CMake + Ninja.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# The whole suite runs a second time under the address, leak and undefined-behaviour
# sanitizers, from a second build folder; SANITIZE=0 skips that round for a quick check.
SANITIZE ?= 1
ASAN_BUILD ?= build-asan
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1

# The Windows x64 build (mingw-w64), whose tests run under Wine in a prefix of its own.
WIN_BUILD ?= build-win
WIN_CCACHE = $(if $(shell command -v ccache),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

.PHONY: all configure run test bench deps clean windows deb

all: configure
	cmake --build $(BUILD) -j $(JOBS)

configure:
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

deps:
	./scripts/install-deps.sh

run: deps all
	./scripts/run-program.sh $(BUILD)

test: deps all
	./scripts/with-desktop.sh ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
ifeq ($(SANITIZE),1)
	@test -f $(ASAN_BUILD)/build.ninja || cmake -S . -B $(ASAN_BUILD) -G Ninja \
		-DCMAKE_BUILD_TYPE=Debug -DTOVRA_SANITIZE=ON $(CMAKE_FLAGS)
	$(SANITIZER_ENV) cmake --build $(ASAN_BUILD) -j $(JOBS)
	$(SANITIZER_ENV) ./scripts/with-desktop.sh ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)
endif
	$(MAKE) windows
	./scripts/with-wine.sh $(WIN_BUILD)/wine ctest --test-dir $(WIN_BUILD) --output-on-failure \
		-j $(JOBS) --timeout 300

windows: deps
	@test -f $(WIN_BUILD)/build.ninja || cmake -S . -B $(WIN_BUILD) -G Ninja \
		-DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake $(WIN_CCACHE)
	cmake --build $(WIN_BUILD) -j $(JOBS)

# The Debian package qv-tovra_<version>-1_amd64.deb, made in $(BUILD)/ from the install rules.
deb: deps all
	cpack --config $(BUILD)/CPackConfig.cmake -B $(CURDIR)/$(BUILD)
	@ls $(BUILD)/qv-tovra_*.deb

bench: deps all
	./scripts/with-desktop.sh ./scripts/run-benchmarks.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(WIN_BUILD)
