# Two entry points, each doing all set-up on a fresh Debian 12 machine:
#   make run   - install dependencies, build optimised, start the program
#   make test  - install dependencies, build with sanitizers, run every test
JOBS ?= $(shell nproc)

.PHONY: run test deps build-run build-test tsan bench fuzz fuzz-smoke clean unicode-tables unicode-tables-check

deps:
	bash scripts/install-deps.sh

build-run: deps
	cmake --preset run
	cmake --build --preset run -j $(JOBS)

run: build-run
	bash scripts/run.sh

build-test: deps
	cmake --preset test
	cmake --build --preset test -j $(JOBS)

test: build-test
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --preset test -j $(JOBS)

tsan: deps
	bash scripts/fetch-httplib-header.sh
	cmake --preset tsan
	cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan -j $(JOBS)

bench: deps
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS)

# Every libFuzzer target (clang, ASan, UBSan; build-fuzz/), FUZZ_SECONDS each (default 60).
fuzz:
	bash scripts/fuzz.sh

# What CI runs: every target for 10 seconds, then the harness's own test (a planted crash must fail).
fuzz-smoke:
	FUZZ_SECONDS=10 FUZZ_OPT=-O0 FUZZ_BUILD=build-fuzz-smoke bash scripts/fuzz.sh
	FUZZ_OPT=-O0 FUZZ_BUILD=build-fuzz-smoke bash scripts/fuzz-selftest.sh

# The generated Unicode tables (foundation/UnicodeTables.cpp, engine/text/layout/LineBreakTable.cpp):
# rewrite them, or check that the committed files are what the Unicode 13.0 data gives.
unicode-tables:
	LORIMO_UNICODE_DATA=1 bash scripts/install-deps.sh
	python3 foundation/tools/gen_unicode_tables.py

unicode-tables-check:
	LORIMO_UNICODE_DATA=1 bash scripts/install-deps.sh
	python3 foundation/tools/gen_unicode_tables.py --check

clean:
	rm -rf build build-fuzz build-fuzz-smoke
