# Thin wrapper around the CMake presets: `make run` and `make test`.
JOBS ?= $(shell nproc)

.PHONY: deps build run test asan asan-sim bench clean

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

# The game in its folder; /norescheck counts the six display modes as tested, so it starts
# without the setup tool's results.
run: build
	cd build/game && ./korvalen /norescheck

test: build
	KORVALEN_HEADLESS=1 ctest --test-dir build --output-on-failure -j $(JOBS)

asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	KORVALEN_HEADLESS=1 ctest --test-dir build-asan --output-on-failure -j $(JOBS)

# The simulation's tests, the file readers and the data tool under the sanitizers (the CI's second job).
# The data build's own bookkeeping tests (bad sources, rebuilds, two builds, the settings files)
# repeat whole builds of the data set; under the sanitizers the build of the game folder and the
# kit's tests run the same stages once, so those run in the default job only.
ASAN_SKIP ?= ^(DataBuildTest|SettingsFileTest)\.
ASAN_TESTS ?= test_common test_session test_commands test_world test_towns test_traders test_business test_fleet test_textures test_kvdata
asan-sim: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS) --target $(ASAN_TESTS)
	KORVALEN_HEADLESS=1 ctest --test-dir build-asan --output-on-failure -j $(JOBS) \
	  -L '^(common|session|commands|world|towns|traders|business|fleet|textures|kvdata)$$' \
	  -E '$(ASAN_SKIP)'

bench: deps
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS)

clean:
	rm -rf build build-asan build-bench
