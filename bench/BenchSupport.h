#pragma once

// What every benchmark shares: the project's work and a reference that does
// the same work with standard tools run in turn for several rounds, the
// order alternating (even rounds the project first, odd rounds the reference
// first), with each round's times and the median of the per-round ratios
// printed, so one noisy round decides nothing.
//
// Peak memory is measured for both sides: the reference's from the kernel's
// account of each child (wait4), the project's as this process's peak
// resident size over its run (VmHWM, reset before the run). A child started
// by a large process inherits that process's peak at exec, so reference
// programs are started by a small helper process forked at the start:
// call bench::startToolRunner() first thing in main().

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kelvast::bench {

/// One timed run of one side.
struct Run {
    double seconds = 0;
    /// User + system time.
    double cpuSeconds = 0;
    /// Peak resident memory; -1 when not measured.
    long peakKiB = -1;
    bool ok = true;
    /// Further figures of the run by name (printed as medians over the rounds).
    std::vector<std::pair<std::string, double>> figures;

    /// When a run of commands started its first one, on the monotonic clock
    /// (`std::chrono::steady_clock`, nanoseconds), which a started program
    /// shares; 0 for work timed in this process.
    std::int64_t startedNs = 0;

    void figure(const std::string& name, double value) { figures.emplace_back(name, value); }
};

/// Forks the helper that starts reference programs. Call first in main(),
/// before the benchmark allocates anything large.
void startToolRunner();

/// Points the program's data, cache and configuration folders (XDG) into
/// `home`, so a benchmark never touches the user's; call it before the
/// QCoreApplication is made.
void useHome(const std::string& home);

/// Reads every file of `folder` whose name ends in `suffix` and does not
/// start with "." with plain open/read calls, and counts those whose bytes
/// `accept` takes: the floor of the store benchmarks.
std::size_t readFolderFiles(const std::string& folder, const std::string& suffix,
                            const std::function<bool(const std::string&)>& accept);

/// One program with its arguments (no shell); standard output into
/// `output` when given. It runs with LC_ALL=C and PATH=/usr/bin:/bin.
struct Command {
    std::vector<std::string> args;
    std::string output;
};

/// Runs the commands one after another as one reference: times add up, the
/// peak is the largest of them; not ok (and the rest skipped) when one
/// fails or cannot start.
Run runCommands(const std::vector<Command>& commands);

/// Times `work` in this process: wall time, process CPU time, and the peak
/// resident size (VmHWM, reset before; a work that measures phases itself
/// may set a larger `peakKiB`).
Run measure(const std::function<void(Run&)>& work);

/// This process's resident size now and its peak since the last reset, in KiB.
long residentKiB();
long peakResidentKiB();
/// Resets the peak to the present resident size; false where the kernel refuses.
bool resetPeakResident();

struct Summary {
    double projectSeconds = 0;
    double referenceSeconds = 0;
    /// Median over the rounds of project time / reference time.
    double ratio = 0;
    /// The same for CPU time (user + system): on a machine shared with
    /// other work, the wall times of both sides stretch with its load.
    double projectCpuSeconds = 0;
    double referenceCpuSeconds = 0;
    double cpuRatio = 0;
    long projectPeakKiB = -1;
    long referencePeakKiB = -1;
    bool ok = true;
    /// The median of each figure of the project's runs.
    std::vector<std::pair<std::string, double>> figures;

    double figure(const std::string& name) const;
};

/// Whether a comparison's ratio enters the verdict line: a comparison
/// printed for information, with no target of its own, leaves it out.
enum class RatioUse { entersVerdict, informationOnly };

/// Runs `project` and `reference` interleaved for `rounds` rounds and prints
/// one line per round and the medians under `title`.
Summary compare(const std::string& title, int rounds, const std::function<Run()>& project,
                const std::function<Run()>& reference, RatioUse use = RatioUse::entersVerdict);

/// Rounds from QUORVEL_BENCH_ROUNDS, else `fallback` (at least 5 for a
/// median worth printing as a result).
int rounds(int fallback = 5);

/// Writes a file of `size` bytes that no compressor or deduplicating file
/// system shortens (a seeded random stream). Answers whether it was written.
bool writeRandomFile(const std::string& path, long long size, unsigned long long seed);

/// Prints "target: <text>: met" or "... MISSED". When the program ends it
/// prints one line "verdict: <program>: met, …" (every target met) or
/// "…: MISSED, …" (one missed, or none checked), with the median ratio of
/// its comparisons (the largest when there were several).
void printTarget(const std::string& text, bool met);
/// Adds a ratio to the verdict line; `compare` adds each of its own.
void recordRatio(double ratio);

double median(std::vector<double> values);

/// Wall time of one call of `work`, in milliseconds.
template <typename Work> double timeMs(Work&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

/// Writes `size` bytes of a pattern of its own for each `seed` to `path`
/// (missing folders created), flushes them and drops their cached pages;
/// false when any step fails.
bool writeFile(const std::string& path, std::int64_t size, std::uint64_t seed);

/// Every regular file below `folder`, in all levels.
std::vector<std::string> filesBelow(const std::string& folder);

/// Writes back and drops the cached pages of every file below `folder`, so
/// the next read comes from the disk.
void dropCachedPages(const std::string& folder);

/// Empties the kernel's page, inode and folder caches (what a walk of a
/// tree reads, which `dropCachedPages` does not reach); false where this
/// process may not (not root, or in a container that forbids it).
bool dropKernelCaches();

} // namespace kelvast::bench
