# The two commands of the README:
#   make run    builds and starts Parleyhound (with the development backend
#               unless BACKEND_URL names a real one): a user build, with the
#               small speech model put in place when the model host answers
#   make test   builds and runs every test with its services (never reaching
#               outside the machine)
# and:
#   make setup     installs the packages and fetches the small speech model
#   make bench     builds and runs the benchmarks
#   make format    formats the C++ sources
#   make lint      runs clang-tidy (.clang-tidy) over the project's sources
#   make sanitize  builds into build-sanitize with AddressSanitizer and
#                  UndefinedBehaviorSanitizer and runs every test there

BUILD_DIR  ?= build
BUILD_TYPE ?= Release
JOBS       ?= $(shell nproc)
# The backend the application talks to. Empty: the development backend on
# 127.0.0.1:$(DEV_PORT), started by `make run`.
BACKEND_URL ?=
DEV_PORT    ?= 18080
# The demo account's onboarding status on the development backend:
# completed, not_started or step_three.
DEMO_ONBOARDING ?= completed
CMAKE_ARGS  ?=
# `make bench WHISPER_MODEL=path` also measures the speech benchmarks on a
# real whisper model (the generated test model otherwise).
WHISPER_MODEL ?=
SANITIZE_DIR ?= build-sanitize
# A report of UndefinedBehaviorSanitizer stops the test; leaks are not
# reported (Qt and the desktop libraries keep memory until exit).
SANITIZE_ENV ?= UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	ASAN_OPTIONS=detect_leaks=0:strict_init_order=1

# Without BACKEND_URL every address the application dials (REST, sockets,
# logos) is the development backend's.
DEV_URL := $(if $(BACKEND_URL),,http://127.0.0.1:$(DEV_PORT)/)
ADDRESS_ARGS := -DAPI_BASE_URL=$(BACKEND_URL) -DDEVELOPMENT_BACKEND_URL=$(DEV_URL)

.PHONY: all setup packages speech-model configure build run test bench format lint sanitize

all: build

setup: packages speech-model

# The Debian packages: `make run` needs only those that build and run the
# application; each other command adds its group of tools/debian-packages.txt
# (a target's value reaches the `packages` it depends on).
# Building everything (`make build`, and what builds through it) generates the
# tests' speech model too.
PACKAGE_GROUPS :=
setup: PACKAGE_GROUPS = all
build: PACKAGE_GROUPS += test
sanitize: PACKAGE_GROUPS = test
bench: PACKAGE_GROUPS = test bench
lint format: PACKAGE_GROUPS = lint

packages:
	@tools/setup $(PACKAGE_GROUPS)

# The small English speech model into the user's data folder; one line and
# no failure when the model host cannot be reached.
speech-model:
	@tools/fetch-speech-model

# CMake runs only when the build folder is new or its settings changed (ninja
# runs it again by itself when a CMakeLists.txt changes).
CONFIGURE_ARGS := -G Ninja -Wno-dev --log-level=WARNING \
	-DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(ADDRESS_ARGS) $(CMAKE_ARGS)
# The whisper.cpp sub-build runs `cmake --build`, which takes its job count
# from here; so does every other build step.
export CMAKE_BUILD_PARALLEL_LEVEL := $(JOBS)

configure: packages
	@if [ ! -f $(BUILD_DIR)/build.ninja ] \
	    || [ "$$(cat $(BUILD_DIR)/.configure-args 2>/dev/null)" != '$(CONFIGURE_ARGS)' ]; then \
	    [ -f $(BUILD_DIR)/CMakeCache.txt ] || echo "configure: preparing $(BUILD_DIR) (a minute or two the first time)"; \
	    started=$$(date +%s); \
	    ( trap 'kill $$nap 2>/dev/null; exit 0' TERM; \
	      while :; do sleep 30 & nap=$$!; wait $$nap; \
	          echo "configure: still preparing ($$(( $$(date +%s) - started )) s so far)"; done ) & \
	    heartbeat=$$!; \
	    cmake -S . -B $(BUILD_DIR) $(CONFIGURE_ARGS) >/dev/null; status=$$?; \
	    kill $$heartbeat 2>/dev/null; \
	    [ $$status -eq 0 ] || exit $$status; \
	    echo '$(CONFIGURE_ARGS)' > $(BUILD_DIR)/.configure-args; \
	fi

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# Only what running needs: the application and the development backend.
run: configure speech-model
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target parleyhound parleyhound-devserver
	@tools/run-dev $(BUILD_DIR) "$(BACKEND_URL)" $(DEV_PORT) $(DEMO_ONBOARDING)

test: build
	@tools/test-services ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

bench: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target benchmarks
	@WHISPER_MODEL=$(WHISPER_MODEL) tools/run-benchmarks $(BUILD_DIR)

format: packages
	@tools/check-format --fix

lint: build
	@tools/lint $(BUILD_DIR) -j $(JOBS)

sanitize: packages
	@cmake -S . -B $(SANITIZE_DIR) -G Ninja -Wno-dev --log-level=WARNING \
		-DCMAKE_BUILD_TYPE=RelWithDebInfo $(ADDRESS_ARGS) \
		-DPH_SANITIZE=address,undefined $(CMAKE_ARGS) >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)
	@$(SANITIZE_ENV) tools/test-services ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS)
