# make run   installs what is missing, builds and starts Quorvel, with the
#            widget program beside it in the background
# make run-widgets  builds and starts only the widget program
# make test  installs what is missing, builds (Debug, ASan+UBSan) and runs every test
# make bench builds the benchmarks and runs them
# make fuzz  builds the fuzz targets (MCP server, library snapshot, cleanup
#            journal, widget snapshot, media readers) with clang and runs each
#            FUZZ_SECONDS (60)
#
# Two build trees: $(BUILD) is the checked one (Debug, sanitizers, tests);
# $(RELEASE_BUILD) is the optimised one that `make run` and `make bench`
# share, so the application and its benchmarks are the same compiled code.

JOBS          ?= $(shell nproc)
BUILD         ?= build
RELEASE_BUILD ?= build-release
# The checked tree carries line tables only: enough for the sanitizers' stack
# traces, and its largest compiles need a sixth less memory (docs/building.md).
# CHECKED_DEBUG_INFO=-g gives a debugger the variables too.
CHECKED_DEBUG_INFO ?= -g1
# ccache keeps hitting with the precompiled headers (cmake/pch/) only when it
# may ignore the PCH's macros and the headers' times; the settings ride on the
# launcher so that every configured tree has them, whatever ccache.conf says.
# With the tree's root as base folder, and the compiler told to write paths
# relative to it (-ffile-prefix-map, CMakeLists.txt), a clone of the same
# commit in another folder (CI's) hits the cache this tree filled.
# The three trees of one commit take about 4 GB of cache (compressed); the
# default of 5 GB would evict what a second clone needs.
CCACHE_SIZE  ?= 20G
# scripts/job-memory notes each job's peak memory in <tree>/.job-memory for
# scripts/compile-cpu.py.
CCACHE_LAUNCHER = env;CCACHE_BASEDIR=$(CURDIR);CCACHE_NOHASHDIR=1;CCACHE_MAXSIZE=$(CCACHE_SIZE);CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;ccache
CMAKE_COMMON   = -G Ninja
launcher       = "-DCMAKE_CXX_COMPILER_LAUNCHER=$(CURDIR)/scripts/job-memory;$(abspath $(1))/.job-memory;$(CCACHE_LAUNCHER)" \
                 "-DCMAKE_C_COMPILER_LAUNCHER=$(CURDIR)/scripts/job-memory;$(abspath $(1))/.job-memory;$(CCACHE_LAUNCHER)"

.PHONY: deps build test release run run-widgets bench fuzz clean

deps:
	@scripts/install-deps.sh
	@scripts/fetch-fonts.sh
	@scripts/fetch-mcp-peers.sh

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) $(CMAKE_COMMON) $(call launcher,$(BUILD)) -DCMAKE_BUILD_TYPE=Debug -DQUORVEL_SANITIZE=ON \
	  "-DCMAKE_CXX_FLAGS_DEBUG=$(CHECKED_DEBUG_INFO)" "-DCMAKE_C_FLAGS_DEBUG=$(CHECKED_DEBUG_INFO)"

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 900

$(RELEASE_BUILD)/build.ninja: | deps
	cmake -S . -B $(RELEASE_BUILD) $(CMAKE_COMMON) $(call launcher,$(RELEASE_BUILD)) -DCMAKE_BUILD_TYPE=Release -DQUORVEL_TESTS=OFF -DQUORVEL_BENCH=ON

# The optimised tree whole: the application and every benchmark.
release: deps $(RELEASE_BUILD)/build.ninja
	cmake --build $(RELEASE_BUILD) -j $(JOBS)

run: deps $(RELEASE_BUILD)/build.ninja
	cmake --build $(RELEASE_BUILD) -j $(JOBS) --target quorvel kelvast-widgets
	@Quorvel/packaging/register-desktop.sh $(RELEASE_BUILD)/Quorvel/quorvel
	$(RELEASE_BUILD)/Quorvel/kelvast-widgets --background &
	$(RELEASE_BUILD)/Quorvel/quorvel

run-widgets: deps $(RELEASE_BUILD)/build.ninja
	cmake --build $(RELEASE_BUILD) -j $(JOBS) --target kelvast-widgets
	$(RELEASE_BUILD)/Quorvel/kelvast-widgets

# Ends with each benchmark's verdict line (met, or MISSED, with its ratio),
# then the list of the missed ones alone with their count. A benchmark that
# fails or prints no verdict counts as missed. Each runs without arguments;
# BENCH_WITH_ARGUMENTS names the runs made once more with arguments, for
# figures a run without them leaves out: the memory libraries of 100,000 and
# of 300,000 files hold once the program has settled and at their peaks,
# beside the empty library in the same rounds (about 2 minutes), with a
# verdict line for each size. A verdict line under the program's own name
# carries the arguments.
BENCH_WITH_ARGUMENTS = "bench_Startup 300000 settled"
bench: release
	@status=0; log=$$(mktemp); \
	one() { \
	  label=$$1; shift; echo "== $$label"; { "$$@"; echo $$? > "$$log.rc"; } | tee "$$log.one"; \
	  rc=$$(cat "$$log.rc"); [ "$$rc" = 0 ] || status=1; \
	  if grep -q '^verdict: ' "$$log.one"; then \
	    grep -h '^verdict: ' "$$log.one" | sed "s|^verdict: $$(basename "$$1"):|verdict: $$label:|" >> "$$log"; \
	  else echo "verdict: $$label: MISSED, no verdict printed (exit $$rc)" >> "$$log"; fi; \
	}; \
	for b in $(RELEASE_BUILD)/bench/bench_*; do \
	  [ -f "$$b" ] && [ -x "$$b" ] || continue; \
	  one "$$(basename $$b)" "$$b"; \
	done; \
	for run in $(BENCH_WITH_ARGUMENTS); do \
	  set -- $$run; b=$(RELEASE_BUILD)/bench/$$1; shift; \
	  one "$$run" "$$b" "$$@"; \
	done; echo; echo "== verdicts"; cat "$$log"; \
	total=$$(grep -c '^verdict: ' "$$log"); missed=$$(grep -c '^verdict: [^:]*: MISSED' "$$log"); \
	echo; echo "== misses: $$missed of $$total"; \
	grep '^verdict: [^:]*: MISSED' "$$log" | sed 's/^verdict: \([^:]*\): MISSED, /  \1: /'; \
	[ "$$missed" = 0 ] && echo "(none)"; \
	rm -f "$$log" "$$log.one" "$$log.rc"; exit $$status

FUZZ_SECONDS ?= 60
fuzz: deps
	@JOBS=$(JOBS) scripts/fuzz.sh $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(RELEASE_BUILD) build-fuzz
