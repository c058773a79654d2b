# Tintrack: `make run` starts the application, `make test` runs every test.
# Both install what is missing (Debian 12 packages) and configure and build first.
# `make install` builds and installs into PREFIX (default /usr/local); DESTDIR stages it.
# `make fuzz` runs every libFuzzer target for FUZZ_SECONDS each (clang build in build-fuzz/).

PACKAGES      := build-essential cmake libexpat1-dev libsodium-dev libgtest-dev libbenchmark-dev liblcms2-dev \
                 libsqlite3-dev libpq-dev \
                 qt6-base-dev libqt6opengl6-dev libglu1-mesa-dev qt6-translations-l10n xvfb xauth
# ArgyllCMS's spec2cie is a reference the colour tests compare with (they skip without it);
# desktop-file-validate checks the installed desktop entry; locales builds TEST_LOCALE, a locale
# with a decimal comma, for the tests that numbers in files keep their point whatever the locale;
# the library tests start a PostgreSQL server of their own (make run needs none).
TEST_PACKAGES := argyll desktop-file-utils locales poppler-utils postgresql
TEST_LOCALE   := de_DE.UTF-8
FUZZ_PACKAGES := clang libclang-rt-dev
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
SUDO     := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

# Every tests/fuzz/fuzz_NAME.cpp is a target that starts from the seeds in tests/fuzz/corpus/NAME/.
FUZZ_TARGETS := $(patsubst tests/fuzz/%.cpp,%,$(wildcard tests/fuzz/fuzz_*.cpp))
FUZZ_SECONDS ?= 60
# Large enough for every limit the readers check (1025 CSV points, a CSV line of 32769 bytes).
FUZZ_MAX_LEN := 65536

.PHONY: run test tsan bench fuzz deps deps-test deps-fuzz build build-test clean install

# $(call install_missing,packages): installs those that are not installed yet.
define install_missing
	@missing=""; for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi
endef

deps:
	$(call install_missing,$(PACKAGES))

# The locale is enabled in /etc/locale.gen and built by locale-gen, as Debian does it, so that it
# stays when the locales are built again.
deps-test:
	$(call install_missing,$(PACKAGES) $(TEST_PACKAGES))
	@if ! locale -a 2>/dev/null | grep -qix '$(subst .UTF-8,.utf8,$(TEST_LOCALE))'; then \
	  echo "Generating the locale $(TEST_LOCALE)"; \
	  entry='$(TEST_LOCALE) UTF-8'; \
	  if [ -f /etc/locale.gen ]; then $(SUDO) sed -i "s/^# *$$entry\$$/$$entry/" /etc/locale.gen; fi; \
	  grep -qx "$$entry" /etc/locale.gen 2>/dev/null || echo "$$entry" | $(SUDO) tee -a /etc/locale.gen >/dev/null; \
	  PATH="$$PATH:/usr/sbin:/sbin" $(SUDO) locale-gen; \
	fi

deps-fuzz:
	$(call install_missing,$(PACKAGES) $(FUZZ_PACKAGES))

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build -j $(JOBS)

run: build
	cd build/bin && ./tintrack

PREFIX ?= /usr/local
install: build
	DESTDIR="$(DESTDIR)" cmake --install build --prefix "$(PREFIX)"

build-test: deps-test
	cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DTINTRACK_SANITIZE=ON
	cmake --build build-test -j $(JOBS)

test: build-test
	cd build-test && QT_QPA_PLATFORM=offscreen xvfb-run -a ctest --output-on-failure -j $(JOBS)

# The connection and its automatic-connection thread under the thread sanitizer (not part of test):
# the simulated instrument, the ArgyllCMS driver against the stand-in spotread (tests/fake_spotread)
# and the drivers' colour services.
tsan: deps
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DTINTRACK_TSAN=ON -DTINTRACK_GUI=OFF
	cmake --build build-tsan -j $(JOBS) --target tintrack_tests
	cd build-tsan/bin && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
	  ./tintrack_tests --gtest_filter='ConnectionTest.*:DriverFiles.*:ArgyllDriverTest.*:ColourServiceTest.*'

bench: deps
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTINTRACK_BENCH=ON -DTINTRACK_TESTS=OFF
	cmake --build build-bench -j $(JOBS)
	for b in build-bench/bin/bench_* build-bench/bin/views_bench build-bench/bin/gui_tree_selection \
	         build-bench/bin/report_pdf_bench; do \
	  if [ -x $$b ]; then QT_QPA_PLATFORM=offscreen $$b || exit 1; fi; \
	done

# Each target runs on a copy of its seed corpus in build-fuzz/corpus/NAME (what it finds stays
# there for the next run); a crash stops make and leaves its input in build-fuzz/artifacts/NAME/.
fuzz: deps-fuzz
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTINTRACK_FUZZ=ON -DTINTRACK_GUI=OFF
	cmake --build build-fuzz -j $(JOBS) --target $(FUZZ_TARGETS)
	@set -e; for t in $(FUZZ_TARGETS); do \
	  name=$${t#fuzz_}; work=build-fuzz/corpus/$$name; artifacts=build-fuzz/artifacts/$$name; \
	  mkdir -p $$work $$artifacts; cp tests/fuzz/corpus/$$name/* $$work/; \
	  echo "== $$t: $(FUZZ_SECONDS) s, inputs up to $(FUZZ_MAX_LEN) bytes, corpus $$work"; \
	  build-fuzz/bin/$$t -max_len=$(FUZZ_MAX_LEN) -max_total_time=$(FUZZ_SECONDS) -timeout=10 \
	    -artifact_prefix=$$artifacts/ -print_final_stats=1 $$work; \
	done

clean:
	rm -rf build build-test build-tsan build-bench build-fuzz
