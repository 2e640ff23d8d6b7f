# make run   - install what is missing, build, start Lumiqo with the default simulated camera
# make test  - install what is missing, build, run every test
# make bench - build and run the benchmarks (figures only, never a failure)
# make tsan  - build the threaded tests with ThreadSanitizer (build-tsan/) and run them

PACKAGES := $(shell cat cmake/debian-packages.txt)
JOBS ?= $(shell nproc)

ifeq ($(CI),true)
BUILD_DIR ?= build-ci
CMAKE_FLAGS ?= -DLUMIQO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DLUMIQO_BUILD_BENCH=OFF
else
BUILD_DIR ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
endif

# The tests whose code runs threads: the window registry, the sensor simulation, the
# camera library and the live road through the program.
TSAN_DIR ?= build-tsan
TSAN_TESTS := PlatformTests SdkSimulationTests \
	OscuraDeviceTests OscuraCoreTests OscuraExportTests UsbCameraScannerTests \
	SensiloDeviceTests PendricDeviceTests PendricLiveExportTests OscuraLiveTests \
	OscuraLiveExportTests OscuraSettingsTests OscuraSettingsExportTests OscuraWritersTests \
	LiveRoadTests
# Multi-versioned functions (target_clones) are picked by resolvers that run while
# the program loads, before ThreadSanitizer is ready, and crash it: this build takes
# their default version.
TSAN_FLAGS := -fsanitize=thread -fno-omit-frame-pointer '-Dtarget_clones(...)=used'
# Line tables are all a report needs; full debug information only slows the build.
TSAN_OPT := -O2 -g1 -DNDEBUG
empty :=
space := $(empty) $(empty)

.PHONY: all deps configure build run test bench tsan clean

all: build

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = "0" ]; then \
	    echo "Installing:$$missing"; \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $$missing; \
	  else \
	    echo "Missing packages. Run as root:"; \
	    echo "  apt-get install -y$$missing"; \
	    exit 1; \
	  fi; \
	fi

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/bin/Lumiqo

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD_DIR)/bench/*; do [ -x "$$b" ] && "$$b" || true; done

tsan: deps
	@cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMIQO_BUILD_BENCH=OFF \
	  -DCMAKE_C_FLAGS="$(TSAN_FLAGS)" -DCMAKE_CXX_FLAGS="$(TSAN_FLAGS)" \
	  -DCMAKE_C_FLAGS_RELWITHDEBINFO="$(TSAN_OPT)" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$(TSAN_OPT)" \
	  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread >/dev/null
	cmake --build $(TSAN_DIR) -j $(JOBS) --target $(TSAN_TESTS)
	cd $(TSAN_DIR) && QT_QPA_PLATFORM=offscreen \
	  TSAN_OPTIONS="suppressions=$(CURDIR)/.ci/tsan.supp ignore_noninstrumented_modules=1 second_deadlock_stack=1" \
	  ctest --output-on-failure -j $(JOBS) -R '^($(subst $(space),|,$(strip $(TSAN_TESTS))))$$'

clean:
	rm -rf build build-ci build-tsan
