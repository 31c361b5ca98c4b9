# Thin wrapper over CMake. `make run` builds and starts the editor, `make test` runs every test.
# `make test-windows` builds the core, tvk, the editor and their tests for Windows and runs them
# under Wine.
BUILD_DIR ?= build
WINDOWS_BUILD_DIR ?= build-windows
WINDOWS_CMAKE_ARGS ?=
CMAKE_ARGS ?=
JOBS ?= $(shell nproc)

# The build runs under this make, which would have the build's own make print every directory it
# enters (Ninja ignores the flag).
QUIET_BUILD = MAKEFLAGS=--no-print-directory

.PHONY: all deps configure build run test test-windows bench fuzz format format-check install clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) $(CMAKE_ARGS) >/dev/null

build: configure
	@$(QUIET_BUILD) cmake --build $(BUILD_DIR) -j $(JOBS)

# The editor alone, without the tests, benchmarks and Designer plugin that `make test` builds.
run: configure
	@$(QUIET_BUILD) cmake --build $(BUILD_DIR) -j $(JOBS) --target tovrik-toolbar-editor
	$(BUILD_DIR)/bin/tovrik-toolbar-editor

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

test-windows:
	@scripts/install-deps --windows
	@CMAKE_ARGS="$(WINDOWS_CMAKE_ARGS)" scripts/test-windows $(WINDOWS_BUILD_DIR) $(JOBS)

bench: build
	@scripts/run-benchmarks $(BUILD_DIR)

fuzz: deps
	@scripts/run-fuzz

format:
	@git ls-files '*.h' '*.cpp' | xargs clang-format -i

format-check:
	@git ls-files '*.h' '*.cpp' | xargs clang-format --dry-run -Werror

install: build
	cmake --install $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) $(WINDOWS_BUILD_DIR)
