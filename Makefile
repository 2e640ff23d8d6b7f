# make run   - install what is missing, build, start Lumiqo with the default simulated camera
# make test  - install what is missing, build, run every test
# make bench - build and run the benchmarks (figures only, never a failure)

PACKAGES := $(shell cat cmake/debian-packages.txt)
JOBS ?= $(shell nproc)

ifeq ($(CI),true)
BUILD_DIR ?= build-ci
CMAKE_FLAGS ?= -DLUMIQO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DLUMIQO_BUILD_BENCH=OFF
else
BUILD_DIR ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
endif

.PHONY: all deps configure build run test bench clean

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

clean:
	rm -rf build build-ci
