# make run   installs what is missing, builds and starts Quorvel
# make test  installs what is missing, builds (Debug, ASan+UBSan) and runs every test
# make bench builds the benchmarks (Release) and runs them

JOBS       ?= $(shell nproc)
BUILD      ?= build
RUN_BUILD  ?= build-run
BENCH_BUILD?= build-bench
CMAKE_COMMON = -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache

.PHONY: deps build test run bench clean

deps:
	@scripts/install-deps.sh
	@scripts/fetch-fonts.sh

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug -DQUORVEL_SANITIZE=ON

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 600

run: deps
	cmake -S . -B $(RUN_BUILD) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_TESTS=OFF
	cmake --build $(RUN_BUILD) -j $(JOBS) --target quorvel
	@Quorvel/packaging/register-desktop.sh $(RUN_BUILD)/Quorvel/quorvel
	$(RUN_BUILD)/Quorvel/quorvel

bench: deps
	cmake -S . -B $(BENCH_BUILD) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release -DQUORVEL_TESTS=OFF -DQUORVEL_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	@for b in $(BENCH_BUILD)/bench/bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD) $(RUN_BUILD) $(BENCH_BUILD)
