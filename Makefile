# Thin wrapper over CMake. `make run` builds and starts the editor, `make test` runs every test.
# `make test-windows` builds the core, tvk and their tests for Windows and runs them under Wine.
BUILD_DIR ?= build
WINDOWS_BUILD_DIR ?= build-windows
WINDOWS_CMAKE_ARGS ?=
CMAKE_ARGS ?=
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test test-windows bench fuzz format format-check install clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) $(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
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
