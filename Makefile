# make run   - install what is missing, build, start Lumiqo with the default simulated camera
# make test  - install what is missing, build, run every test
# make bench - build and run the benchmarks (figures only, never a failure)
# make install - build as make package does (no tests) and install into PREFIX (default /usr/local)
# make package - build the Debian package (build-package/lumiqo_<version>_amd64.deb)
# make tsan  - build the threaded tests with clang and ThreadSanitizer (build-tsan/) and run them
# make soak  - build and run the soak run for SOAK_SECONDS (default 600)
# make fuzz  - build the fuzz targets with clang and run each for FUZZ_SECONDS (default 60;
#              FUZZ_TARGETS="IniFile ..." runs only those)

PACKAGES := $(shell cat cmake/debian-packages.txt)
# clang and its sanitizer runtimes, libFuzzer among them: the fuzz targets and CI's
# sanitizer builds.
CLANG_PACKAGES := $(shell cat cmake/debian-packages-clang.txt)
# The clang of that list, never another one found on the PATH.
CLANG_CXX ?= clang++-14
CLANG_CC ?= clang-14
# The clang builds are sanitizer builds of fresh trees; lld links their large programs
# in a fifth of GNU ld's time.
CLANG := -DCMAKE_CXX_COMPILER=$(CLANG_CXX) -DCMAKE_C_COMPILER=$(CLANG_CC)
CLANG_LD := -fuse-ld=lld
JOBS ?= $(shell nproc)
# A third of the tests' time is spent waiting on the simulated cameras' frame timing:
# half as many test programs again as cores keep the cores busy.
TEST_JOBS ?= $(shell echo $$(( $(JOBS) * 3 / 2 )))

ifeq ($(CI),true)
BUILD_DIR ?= build-ci
# A fresh machine has no compiler cache: the libraries with many sources parse their
# common headers once (LUMIQO_PCH), and each target compiles as a few combined units
# (LUMIQO_UNITY: half the tests' compile time). The ThreadSanitizer and
# fuzz builds are fresh there too.
FRESH_FLAGS := -DLUMIQO_PCH=ON -DLUMIQO_UNITY=ON
# One build serves the tests and the soak run. Line tables (-g1) are all a sanitizer
# report needs: a sixth less compile time than full debug information and half the
# object size to link. clang builds it in 60 % of g++'s time, and the fuzz step
# needs it anyway.
CMAKE_FLAGS ?= -DLUMIQO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DLUMIQO_BUILD_BENCH=OFF \
	-DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 $(FRESH_FLAGS) $(CLANG) \
	-DCMAKE_EXE_LINKER_FLAGS=$(CLANG_LD) -DCMAKE_SHARED_LINKER_FLAGS=$(CLANG_LD) \
	-DCMAKE_MODULE_LINKER_FLAGS=$(CLANG_LD)
DEPS_PACKAGES := $(PACKAGES) $(CLANG_PACKAGES)
else
BUILD_DIR ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
FRESH_FLAGS :=
DEPS_PACKAGES := $(PACKAGES)
endif

# The tests whose code runs threads: the window registry, the sensor simulation, the
# camera library, the AVI recorder's writer and converter threads and the live road
# through the program.
TSAN_DIR ?= build-tsan
TSAN_TESTS := PlatformTests SdkSimulationTests \
	OscuraDeviceTests OscuraCoreTests OscuraExportTests UsbCameraScannerTests \
	SensiloDeviceTests PendricDeviceTests PendricLiveExportTests OscuraLiveTests \
	OscuraLiveExportTests OscuraSettingsTests OscuraSettingsExportTests OscuraWritersTests \
	LiveRoadTests OscuraDriverTests OscuraRecorderTests
# Multi-versioned functions (target_clones) are picked by resolvers that run while
# the program loads, before ThreadSanitizer is ready, and crash it: this build takes
# their default version.
TSAN_FLAGS := -fsanitize=thread -fno-omit-frame-pointer '-Dtarget_clones(...)=used'
# A child started with QProcess (clone with CLONE_VM | CLONE_VFORK) runs
# ThreadSanitizer's fork bookkeeping on the parent thread's own state, which then
# loses that thread's locks and reports races behind them: these tests start
# children with fork.
# Tests that measure frame rates: ThreadSanitizer slows the road far below them. The
# standby test starts a private D-Bus daemon through QProcess, whose vfork-like clone
# ThreadSanitizer takes for a fork of the whole threaded process (it then dies on the
# next thread started); the test runs in the ordinary and the sanitizer builds.
TSAN_SKIP := -*RateIsShown*:*WakingFromStandby*
# Line tables are all a report needs; full debug information only slows the build.
# -O1 or -O2 compile in about the same time here; -O1 keeps reports closer to the source.
TSAN_OPT := -O1 -g1 -DNDEBUG
empty :=
space := $(empty) $(empty)

SOAK_SECONDS ?= 600
FUZZ_SECONDS ?= 60
# 0: a new random seed each run.
FUZZ_SEED ?= 0
FUZZ_BUILD_DIR ?= build-fuzz
# Quick to build, fast enough to fuzz, line numbers in the sanitizers' reports.
FUZZ_FLAGS ?= -O1 -gline-tables-only -DNDEBUG

.PHONY: all deps deps-clang configure build run test bench tsan soak fuzz clean install package

all: build

# Installs the Debian packages of a list that are missing (as root), or names them.
define install-packages
	@missing=""; for p in $(1); do \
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
endef

deps:
	$(call install-packages,$(DEPS_PACKAGES))

deps-clang:
	$(call install-packages,$(CLANG_PACKAGES))

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/bin/Lumiqo

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(TEST_JOBS)

# The package and an installation are built in a tree of their own, without the tests
# and benchmarks (a third of the steps), with Debian's build flags and all of its
# hardening.
PACKAGE_DIR ?= build-package
PACKAGE_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
define build-release
	@cmake -S . -B $(PACKAGE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DLUMIQO_BUILD_TESTS=OFF -DLUMIQO_BUILD_BENCH=OFF \
	  -DCMAKE_C_FLAGS="$$($(PACKAGE_FLAGS) CPPFLAGS) $$($(PACKAGE_FLAGS) CFLAGS)" \
	  -DCMAKE_CXX_FLAGS="$$($(PACKAGE_FLAGS) CPPFLAGS) $$($(PACKAGE_FLAGS) CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$($(PACKAGE_FLAGS) LDFLAGS)" \
	  -DCMAKE_SHARED_LINKER_FLAGS="$$($(PACKAGE_FLAGS) LDFLAGS)" >/dev/null
	cmake --build $(PACKAGE_DIR) -j $(JOBS)
endef

PREFIX ?= /usr/local

install: deps
	$(build-release)
	cmake --install $(PACKAGE_DIR) --prefix $(PREFIX)

package: deps
	$(build-release)
	cd $(PACKAGE_DIR) && cpack -G DEB

bench: build
	@for b in $(BUILD_DIR)/bench/*; do [ -x "$$b" ] && "$$b" || true; done

# clang: two thirds of g++'s build time for these programs.
tsan: deps deps-clang
	@cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMIQO_BUILD_BENCH=OFF $(FRESH_FLAGS) \
	  $(CLANG) -DCMAKE_C_FLAGS="$(TSAN_FLAGS)" -DCMAKE_CXX_FLAGS="$(TSAN_FLAGS)" \
	  -DCMAKE_C_FLAGS_RELWITHDEBINFO="$(TSAN_OPT)" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$(TSAN_OPT)" \
	  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread $(CLANG_LD)" \
	  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread $(CLANG_LD)" >/dev/null
	cmake --build $(TSAN_DIR) -j $(JOBS) --target $(TSAN_TESTS)
	cd $(TSAN_DIR) && QT_QPA_PLATFORM=offscreen GTEST_FILTER='$(TSAN_SKIP)' \
	  TSAN_OPTIONS="suppressions=$(CURDIR)/.ci/tsan.supp ignore_noninstrumented_modules=1 second_deadlock_stack=1" \
	  ctest --output-on-failure --timeout 1200 -j $(JOBS) -R '^($(subst $(space),|,$(strip $(TSAN_TESTS))))$$'

soak: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target LumiqoSoak
	QT_QPA_PLATFORM=offscreen LUMIQO_SIM_CAMERAS= LUMIQO_SOAK_SECONDS=$(SOAK_SECONDS) $(BUILD_DIR)/bin/LumiqoSoak

# libFuzzer comes with clang: deps-clang installs both; a missing one fails the step.
fuzz: deps deps-clang
	@if ! command -v $(CLANG_CXX) >/dev/null || ! command -v $(CLANG_CC) >/dev/null; then \
	  echo "make fuzz: $(CLANG_CXX) is not installed (apt-get install $(CLANG_PACKAGES))."; \
	  exit 1; \
	fi
	@if [ ! -f "$$($(CLANG_CXX) -print-file-name=libclang_rt.fuzzer-x86_64.a)" ]; then \
	  echo "make fuzz: $(CLANG_CXX) has no libFuzzer runtime (apt-get install $(CLANG_PACKAGES))."; \
	  exit 1; \
	fi
	@cmake -S . -B $(FUZZ_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMIQO_FUZZ=ON $(FRESH_FLAGS) \
	  -DLUMIQO_BUILD_BENCH=OFF $(CLANG) -DCMAKE_EXE_LINKER_FLAGS=$(CLANG_LD) -DCMAKE_SHARED_LINKER_FLAGS=$(CLANG_LD) \
	  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$(FUZZ_FLAGS)" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$(FUZZ_FLAGS)" >/dev/null
	cmake --build $(FUZZ_BUILD_DIR) -j $(JOBS) --target lumiqo_fuzzers
	FUZZ_SEED=$(FUZZ_SEED) tests/fuzz/run-fuzzers.sh $(FUZZ_BUILD_DIR) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

clean:
	rm -rf build build-ci build-tsan build-fuzz build-package
