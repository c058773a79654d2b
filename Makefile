# Tintrack: `make run` starts the application, `make test` runs every test.
# Both install what is missing (Debian 12 packages) and configure and build first.

PACKAGES := build-essential cmake libexpat1-dev libsodium-dev libgtest-dev libbenchmark-dev liblcms2-dev \
            qt6-base-dev libqt6opengl6-dev libglu1-mesa-dev xvfb xauth
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
SUDO     := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: run test tsan bench deps build build-test clean

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build -j $(JOBS)

run: build
	cd build/bin && ./tintrack

build-test: deps
	cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DTINTRACK_SANITIZE=ON
	cmake --build build-test -j $(JOBS)

test: build-test
	cd build-test && QT_QPA_PLATFORM=offscreen xvfb-run -a ctest --output-on-failure -j $(JOBS)

# The connection and its automatic-connection thread under the thread sanitizer (not part of test).
tsan: deps
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DTINTRACK_TSAN=ON -DTINTRACK_GUI=OFF
	cmake --build build-tsan -j $(JOBS) --target tintrack_tests
	cd build-tsan/bin && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
	  ./tintrack_tests --gtest_filter='ConnectionTest.*:DriverFiles.*'

bench: deps
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTINTRACK_BENCH=ON -DTINTRACK_TESTS=OFF
	cmake --build build-bench -j $(JOBS)
	for b in build-bench/bin/bench_*; do $$b; done

clean:
	rm -rf build build-test build-tsan build-bench
