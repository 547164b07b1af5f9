# The two commands of the README:
#   make run    builds and starts Parleyhound (with the development backend
#               unless BACKEND_URL names a real one)
#   make test   builds and runs every test with its services
# and:
#   make bench  builds and runs the benchmarks
#   make format formats the C++ sources

BUILD_DIR  ?= build
BUILD_TYPE ?= Release
JOBS       ?= $(shell nproc)
# The backend the application talks to. Empty: the development backend on
# 127.0.0.1:$(DEV_PORT), started by `make run`.
BACKEND_URL ?=
DEV_PORT    ?= 18080
CMAKE_ARGS  ?=

API_URL := $(if $(BACKEND_URL),$(BACKEND_URL),http://127.0.0.1:$(DEV_PORT)/)

.PHONY: all setup configure build run test bench format

all: build

setup:
	@tools/setup

configure: setup
	@cmake -S . -B $(BUILD_DIR) -G Ninja -Wno-dev --log-level=WARNING \
		-DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DAPI_BASE_URL=$(API_URL) $(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@tools/run-dev $(BUILD_DIR) "$(BACKEND_URL)" $(DEV_PORT)

test: build
	@tools/test-services ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

bench: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target benchmarks
	@tools/run-benchmarks $(BUILD_DIR)

format:
	@tools/check-format --fix
