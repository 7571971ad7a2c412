# Thin wrapper around the CMake presets: `make run` and `make test`.
JOBS ?= $(shell nproc)

.PHONY: deps build run test asan bench clean

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

run: build
	cd build/game && ../tools/kvdriver --days 365

test: build
	KORVALEN_HEADLESS=1 ctest --test-dir build --output-on-failure -j $(JOBS)

asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	KORVALEN_HEADLESS=1 ctest --test-dir build-asan --output-on-failure -j $(JOBS)

bench: deps
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS)

clean:
	rm -rf build build-asan build-bench
