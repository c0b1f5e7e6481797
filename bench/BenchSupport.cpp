/*
 * Times external commands and in-process work, compares two sides over several rounds, and sums up
 * the outcome in one line at exit. Commands travel over a socket pair to a forked helper, which
 * spawns them one after another and sends back times, peak memory and exit status. The helper
 * should be started early, while this process is still small, because a spawned child's reported
 * peak can include the memory of the process that spawned it. In-process work is read from this
 * process's own counters instead. Comparisons and target checks feed one shared verdict, while the
 * file functions prepare input and drop cached pages.
 */
#include "BenchSupport.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <filesystem>
#include <malloc.h>
#include <random>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <type_traits>
#include <unistd.h>
#include <vector>

namespace kelvast::bench {

namespace detail_BenchSupport {

// A negative value means that no helper is running; startToolRunner and stopRunner both test it,
// so repeated calls do nothing.
int runnerSocket = -1;
pid_t runnerPid = -1;

// Crosses the socket as raw bytes, which works because both ends are the same program image after
// fork. Keep it free of pointers, strings and other owning members.
struct Reply {
    double seconds = 0;
    double cpuSeconds = 0;
    long peakKiB = -1;
    int status = 0;
    // An errno value from the spawn itself, 0 on success. It is kept apart from status because a
    // status of 0 reads as a normal exit with code 0.
    int spawnError = 0;
    /// When the child was started, on the monotonic clock (nanoseconds).
    std::int64_t startedNs = 0;
};

// The whole buffer through read() or write(), interrupted calls repeated.
template <typename Buffer, typename Call> bool transferAll(int fd, Buffer* data, size_t size, Call call)
{
    // The pointer takes its constness from the buffer, so the same loop fits both write(), which
    // takes const data, and read(), which does not.
    auto* p = reinterpret_cast<std::conditional_t<std::is_const_v<Buffer>, const char*, char*>>(data);
    while (size > 0) {
        const ssize_t n = call(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        // A result of 0 from read() means the other end has closed. A partly filled buffer
        // therefore counts as failure, and the caller must not use it.
        if (n <= 0)
            return false;
        // Stream sockets may split a message: for 8 bytes, a first call moving 3 leaves p three
        // bytes on and size at 5 for the next call.
        p += n;
        size -= size_t(n);
    }
    return true;
}

bool writeAll(int fd, const void* data, size_t size)
{
    return transferAll(fd, data, size, ::write);
}

bool readAll(int fd, void* data, size_t size)
{
    return transferAll(fd, data, size, ::read);
}

// Sends a 32-bit length in host byte order, then the bytes without a terminator. An empty string
// is just the length 0, since transferAll makes no call for size 0.
bool writeString(int fd, const std::string& text)
{
    const std::uint32_t size = std::uint32_t(text.size());
    return writeAll(fd, &size, sizeof size) && writeAll(fd, text.data(), text.size());
}

bool readString(int fd, std::string& text)
{
    std::uint32_t size = 0;
    if (!readAll(fd, &size, sizeof size))
        return false;
    text.resize(size);
    return readAll(fd, text.data(), size);
}

double cpuSecondsOf(const rusage& usage)
{
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs one child to its end and reports on that child alone. If the spawn fails, only spawnError
// and startedNs are filled in, and peakKiB stays at -1.
Reply spawnAndWait(const std::vector<std::string>& args, const std::string& output)
{
    std::vector<char*> argv;
    // The pointers refer into args, which must stay unchanged until the spawn returns. The cast
    // only satisfies the char* signature.
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The child gets just these two variables, so nothing set in the benchmark's environment, such
    // as the folders from useHome, reaches it. The lookup of argv[0] uses the helper's own PATH,
    // not this one.
    std::string locale = "LC_ALL=C";
    std::string path = "PATH=/usr/bin:/bin";
    char* envp[] = {locale.data(), path.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Without an output file the child shares the helper's standard output.
    if (!output.empty())
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    Reply reply;
    // The clock starts before the spawn, so the wall time includes creating the process.
    const auto start = std::chrono::steady_clock::now();
    reply.startedNs = std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
    pid_t pid = 0;
    reply.spawnError = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp);
    posix_spawn_file_actions_destroy(&actions);
    if (reply.spawnError != 0)
        return reply;
    rusage usage{};
    // wait4 both reaps the child and returns its own resource usage. A signal can interrupt the
    // wait, and giving up then would leave the child unreaped and the figures at zero.
    while (::wait4(pid, &reply.status, 0, &usage) < 0 && errno == EINTR) {
    }
    reply.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    reply.cpuSeconds = cpuSecondsOf(usage);
    // Linux reports ru_maxrss in KiB, so no conversion is needed.
    reply.peakKiB = usage.ru_maxrss;
    return reply;
}

// The helper: one request (arguments, output file) at a time, answered with
// the child's times, peak and status. Ends when the benchmark closes the socket.
[[noreturn]] void runnerLoop(int fd)
{
    // The order of reading, count, arguments, output file, must match the order of writing in
    // runCommands; there are no markers by which the two ends could find each other again.
    for (;;) {
        std::uint32_t count = 0;
        // End of stream here is the normal shutdown. _exit leaves without running the exit
        // handlers and static destructors inherited from the benchmark.
        if (!readAll(fd, &count, sizeof count))
            ::_exit(0);
        std::vector<std::string> args(count);
        for (std::string& a : args)
            if (!readString(fd, a))
                ::_exit(0);
        std::string output;
        if (!readString(fd, output))
            ::_exit(0);
        const Reply reply = spawnAndWait(args, output);
        if (!writeAll(fd, &reply, sizeof reply))
            ::_exit(0);
    }
}

// Closing the socket makes the helper's pending read return end of stream, so it exits and waitpid
// can reap it. Waiting before closing would block forever.
void stopRunner()
{
    if (runnerSocket < 0)
        return;
    ::close(runnerSocket);
    runnerSocket = -1;
    int status = 0;
    ::waitpid(runnerPid, &status, 0);
}

// Returns a figure from this process's status file, or -1 if the file or field is not there. Pass
// the field with its colon: for "VmRSS:" and a line "VmRSS:    5120 kB", strtol skips the blanks,
// stops at the unit and gives 5120.
long statusKiB(const char* field)
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long value = -1;
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, length) == 0) {
            value = std::strtol(line + length, nullptr, 10);
            break;
        }
    std::fclose(f);
    return value;
}

} // namespace detail_BenchSupport

using namespace detail_BenchSupport;

// Replaces values already set, and only in this process and what later inherits its environment.
void useHome(const std::string& home)
{
    ::setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
}

// Passes the whole content of each matching file to accept and counts the calls that return true.
// Files come in directory order, which is not sorted. A folder that cannot be opened gives 0.
std::size_t readFolderFiles(const std::string& folder, const std::string& suffix,
                            const std::function<bool(const std::string&)>& accept)
{
    std::size_t accepted = 0;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    std::vector<char> buffer(1 << 16);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // The length test must come first, since the subtraction would wrap around for a name
        // shorter than the suffix. Names starting with a dot are skipped, which also drops the
        // entries "." and "..".
        if (name.size() < suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0
            || name[0] == '.')
            continue;
        const int fd = ::open((folder + '/' + name).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        std::string bytes;
        for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;)
            bytes.append(buffer.data(), std::size_t(n));
        ::close(fd);
        if (accept(bytes))
            ++accepted;
    }
    ::closedir(dir);
    return accepted;
}

void startToolRunner()
{
    if (runnerSocket >= 0)
        return;
    int fds[2];
    // Close-on-exec keeps the spawned tools from inheriting either end.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        std::perror("socketpair");
        std::exit(1);
    }
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        std::perror("fork");
        std::exit(1);
    }
    // The helper has to close its copy of the benchmark's end. Otherwise it would hold the
    // connection open itself and never see the end of stream that stops it.
    if (pid == 0) {
        ::close(fds[0]);
        runnerLoop(fds[1]);
    }
    ::close(fds[1]);
    runnerSocket = fds[0];
    runnerPid = pid;
    std::atexit(stopRunner);
}

// Runs the commands in order and adds up their times. It stops at the first failure, returning ok
// as false with the sums so far.
Run runCommands(const std::vector<Command>& commands)
{
    if (runnerSocket < 0) {
        std::fprintf(stderr, "note: the tool runner was started late; reference peaks may include this process\n");
        startToolRunner();
    }
    Run run;
    for (const Command& command : commands) {
        const std::uint32_t count = std::uint32_t(command.args.size());
        bool sent = writeAll(runnerSocket, &count, sizeof count);
        for (const std::string& a : command.args)
            sent = sent && writeString(runnerSocket, a);
        sent = sent && writeString(runnerSocket, command.output);
        Reply reply;
        if (!sent || !readAll(runnerSocket, &reply, sizeof reply)) {
            std::fprintf(stderr, "the tool runner stopped\n");
            run.ok = false;
            return run;
        }
        // A startedNs of 0 counts as not set, so later commands do not overwrite the start of the
        // first.
        if (run.startedNs == 0)
            run.startedNs = reply.startedNs;
        run.seconds += reply.seconds;
        run.cpuSeconds += reply.cpuSeconds;
        // The commands run one after another, so their peaks never coincide: peaks of 300 and 500
        // KiB give 500, not 800.
        run.peakKiB = std::max(run.peakKiB, reply.peakKiB);
        // spawnError needs its own test because the untouched status of 0 would pass the other
        // two. A child killed by a signal fails WIFEXITED.
        if (reply.spawnError != 0 || !WIFEXITED(reply.status) || WEXITSTATUS(reply.status) != 0) {
            std::fprintf(stderr, "%s failed (%s)\n", command.args.empty() ? "?" : command.args.front().c_str(),
                         reply.spawnError ? std::strerror(reply.spawnError) : "exit status");
            run.ok = false;
            return run;
        }
    }
    return run;
}

long residentKiB()
{
    return statusKiB("VmRSS:");
}

long peakResidentKiB()
{
    return statusKiB("VmHWM:");
}

bool resetPeakResident()
{
    // Writing 5 resets the peak resident size of the process.
    FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f)
        return false;
    const bool written = std::fputs("5", f) >= 0;
    // The text is buffered, so a refusal by the kernel may only show when fclose flushes it.
    // Calling fclose first also closes the file when fputs failed.
    return std::fclose(f) == 0 && written;
}

// Freed heap memory is handed back and the peak reset before the work starts, so that earlier
// allocations weigh less on the result. CPU time covers all threads of this process but not its
// children.
Run measure(const std::function<void(Run&)>& work)
{
    ::malloc_trim(0);
    const bool peakReset = resetPeakResident();
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    Run run;
    work(run);
    // Overwrites any time that work stored in run; its figures and ok flag are kept.
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    run.cpuSeconds = cpuSecondsOf(after) - cpuSecondsOf(before);
    // A larger peak reported by work itself, for example from a command it ran, wins over this
    // process's own. If the reset failed, the peak could stem from earlier work, so -1 marks it as
    // unknown.
    run.peakKiB = peakReset ? std::max(run.peakKiB, peakResidentKiB()) : -1;
    return run;
}

// Takes a copy because it sorts. {3, 1, 2} gives 2, {4, 1, 2, 3} gives (2 + 3) / 2 = 2.5, and an
// empty list gives 0.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// An absent name also gives 0, so the result cannot tell it from a figure that is really 0.
double Summary::figure(const std::string& name) const
{
    for (const auto& [key, value] : figures)
        if (key == name)
            return value;
    return 0;
}

Summary compare(const std::string& title, int rounds, const std::function<Run()>& project,
                const std::function<Run()>& reference, RatioUse use)
{
    std::printf("\n== %s (%d rounds, the order alternating)\n", title.c_str(), rounds);
    std::printf("%-5s %-9s | %9s %8s %9s | %9s %8s %9s | %6s\n", "round", "first", "project s", "cpu s", "peak MiB",
                "refer. s", "cpu s", "peak MiB", "ratio");
    std::fflush(stdout);
    std::vector<Run> projectRuns;
    std::vector<Run> referenceRuns;
    std::vector<double> ratios;
    std::vector<double> cpuRatios;
    for (int round = 0; round < rounds; ++round) {
        // Alternating the order keeps effects such as warm file caches from always helping the
        // same side. With an odd number of rounds the project goes first once more: 3 of 5.
        const bool projectFirst = round % 2 == 0;
        Run p;
        Run r;
        if (projectFirst) {
            p = project();
            r = reference();
        } else {
            r = reference();
            p = project();
        }
        // Below 1 means the project was faster. A reference time of 0 gives 0 instead of a
        // division by zero.
        const double ratio = r.seconds > 0 ? p.seconds / r.seconds : 0;
        std::printf("%-5d %-9s | %9.3f %8.3f %9.1f | %9.3f %8.3f %9.1f | %6.2f%s\n", round + 1,
                    projectFirst ? "project" : "reference", p.seconds, p.cpuSeconds, double(p.peakKiB) / 1024.0,
                    r.seconds, r.cpuSeconds, double(r.peakKiB) / 1024.0, ratio, p.ok && r.ok ? "" : "  FAILED");
        std::fflush(stdout);
        ratios.push_back(ratio);
        cpuRatios.push_back(r.cpuSeconds > 0 ? p.cpuSeconds / r.cpuSeconds : 0);
        projectRuns.push_back(std::move(p));
        referenceRuns.push_back(std::move(r));
    }

    Summary summary;
    const auto medianOf = [](const std::vector<Run>& runs, auto field) {
        std::vector<double> values;
        for (const Run& run : runs)
            values.push_back(double(field(run)));
        return median(values);
    };
    summary.projectSeconds = medianOf(projectRuns, [](const Run& run) { return run.seconds; });
    summary.referenceSeconds = medianOf(referenceRuns, [](const Run& run) { return run.seconds; });
    summary.projectPeakKiB = long(medianOf(projectRuns, [](const Run& run) { return run.peakKiB; }));
    summary.referencePeakKiB = long(medianOf(referenceRuns, [](const Run& run) { return run.peakKiB; }));
    // This is the median of the ratios, not the ratio of the medians. Project times 1, 4, 6
    // against 2, 2, 4 give ratios 0.5, 2 and 1.5, so 1.5, while the medians 4 and 2 would give 2.
    summary.ratio = median(ratios);
    summary.projectCpuSeconds = medianOf(projectRuns, [](const Run& run) { return run.cpuSeconds; });
    summary.referenceCpuSeconds = medianOf(referenceRuns, [](const Run& run) { return run.cpuSeconds; });
    summary.cpuRatio = median(cpuRatios);
    for (const Run& run : projectRuns)
        summary.ok = summary.ok && run.ok;
    for (const Run& run : referenceRuns)
        summary.ok = summary.ok && run.ok;
    // The first project run decides which figures are reported. A later run lacking one of them
    // adds no value to its median, and figures of the reference runs are not summarised.
    if (!projectRuns.empty())
        for (const auto& [name, value] : projectRuns.front().figures) {
            std::vector<double> values;
            for (const Run& run : projectRuns)
                for (const auto& [key, v] : run.figures)
                    if (key == name)
                        values.push_back(v);
            summary.figures.emplace_back(name, median(values));
        }

    if (use == RatioUse::entersVerdict)
        recordRatio(summary.ratio);
    std::printf("median: project %.3f s, reference %.3f s, ratio %.2f (median of the rounds' ratios)\n",
                summary.projectSeconds, summary.referenceSeconds, summary.ratio);
    std::printf("median cpu: project %.3f s, reference %.3f s, ratio %.2f\n", summary.projectCpuSeconds,
                summary.referenceCpuSeconds, summary.cpuRatio);
    // An unknown peak is -1, so this test leaves the line out when either median is not a real
    // size.
    if (summary.projectPeakKiB > 0 && summary.referencePeakKiB > 0)
        std::printf("peak memory: project %.1f MiB, reference %.1f MiB (%.2f times)\n",
                    double(summary.projectPeakKiB) / 1024.0, double(summary.referencePeakKiB) / 1024.0,
                    double(summary.projectPeakKiB) / double(summary.referencePeakKiB));
    for (const auto& [name, value] : summary.figures)
        std::printf("  %s: %.3f\n", name.c_str(), value);
    if (!summary.ok)
        std::printf("FAILED: a run did not complete\n");
    std::fflush(stdout);
    return summary;
}

// atoi gives 0 for text that is not a number, so "abc", "0" and "-2" all end in the fallback.
int rounds(int fallback)
{
    if (const char* text = std::getenv("QUORVEL_BENCH_ROUNDS")) {
        const int n = std::atoi(text);
        if (n > 0)
            return n;
    }
    return fallback;
}

// The same seed and size give the same bytes.
bool writeRandomFile(const std::string& path, long long size, unsigned long long seed)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    std::mt19937_64 random(seed);
    std::vector<std::uint64_t> block((8 << 20) / sizeof(std::uint64_t));
    bool ok = true;
    for (long long written = 0; ok && written < size;) {
        for (std::uint64_t& word : block)
            word = random();
        // The last block is filled completely but written only in part: 20 MiB go out as 8, 8 and
        // 4 MiB.
        const std::size_t bytes = std::size_t(std::min<long long>(8 << 20, size - written));
        ok = std::fwrite(block.data(), 1, bytes, out) == bytes;
        written += (long long)bytes;
    }
    return std::fclose(out) == 0 && ok;
}

namespace detail_BenchSupport {

// The targets and ratios of this run, printed as one verdict line when the
// program ends (by the process that printed them, not by a forked child).
struct Verdict {
    // A forked process inherits a copy of this object; comparing its pid with the owner keeps that
    // copy silent if it is destroyed there.
    pid_t owner = -1;
    int met = 0;
    int missed = 0;
    std::string firstMissed;
    std::vector<double> ratios;

    ~Verdict()
    {
        if (owner != ::getpid())
            return;
        std::string ratio;
        if (!ratios.empty()) {
            char text[64];
            // The largest ratio is the project's worst result. Ratios 0.8 and 1.2 print as ",
            // ratio 1.20 (the largest of 2)".
            std::snprintf(text, sizeof text, ", ratio %.2f",
                          ratios.size() == 1 ? ratios.front() : *std::max_element(ratios.begin(), ratios.end()));
            ratio = text;
            if (ratios.size() > 1)
                ratio += " (the largest of " + std::to_string(ratios.size()) + ")";
        }
        if (missed > 0)
            std::printf("verdict: %s: MISSED, %d of %d targets missed (first: %s)%s\n", program_invocation_short_name,
                        missed, met + missed, firstMissed.c_str(), ratio.c_str());
        else if (met > 0)
            std::printf("verdict: %s: met, %d targets%s\n", program_invocation_short_name, met, ratio.c_str());
        else
            std::printf("verdict: %s: MISSED, no target checked%s\n", program_invocation_short_name, ratio.c_str());
        std::fflush(stdout);
    }
};

Verdict& verdict()
{
    // Created on first use, so a program that records neither a target nor a ratio prints no
    // verdict. One that records only ratios ends as MISSED, with no target checked.
    static Verdict v;
    v.owner = ::getpid();
    return v;
}

} // namespace detail_BenchSupport

void printTarget(const std::string& text, bool met)
{
    std::printf("target: %s: %s\n", text.c_str(), met ? "met" : "MISSED");
    std::fflush(stdout);
    // The local name hides the function, hence the qualified call.
    detail_BenchSupport::Verdict& verdict = detail_BenchSupport::verdict();
    if (met) {
        ++verdict.met;
    } else {
        if (verdict.missed++ == 0)
            verdict.firstMissed = text;
    }
}

void recordRatio(double ratio)
{
    detail_BenchSupport::verdict().ratios.push_back(ratio);
}

// Writes repeatable pseudo-random content and then asks the kernel to drop the file's pages.
// Failure to create the parent folders throws instead of returning false.
bool writeFile(const std::string& path, std::int64_t size, std::uint64_t seed)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // The extra word covers a size that is not a multiple of 8: 20 bytes give 20 / 8 + 1 = 3
    // words, of which 20 bytes are written.
    std::vector<std::uint64_t> block(std::size_t(std::min<std::int64_t>(size, 8 * std::int64_t(1024 * 1024)) / 8 + 1));
    // The + 1 turns seed 0 into state 1; from a state of 0 the shifts below would produce nothing
    // but zeros.
    std::uint64_t state = seed * 0x9e3779b97f4a7c15ull + 1;
    std::int64_t done = 0;
    bool ok = true;
    while (ok && done < size) {
        for (std::uint64_t& word : block) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            word = state;
        }
        const std::size_t n = std::size_t(std::min<std::int64_t>(std::int64_t(block.size() * 8), size - done));
        ok = ::write(fd, block.data(), n) == ssize_t(n);
        done += std::int64_t(n);
    }
    // The sync must precede the advice below, because pages not yet written to disk are not
    // dropped.
    ok = ok && ::fsync(fd) == 0;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
    return ok;
}

// Errors do not throw: a folder that cannot be opened gives an empty list, and a failing step ends
// the walk with the files found so far. The order is unspecified.
std::vector<std::string> filesBelow(const std::string& folder)
{
    std::vector<std::string> found;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        if (it->is_regular_file(error))
            found.push_back(it->path().string());
    return found;
}

// Works file by file and needs no special rights. Each file is synced first so that its pages can
// be dropped, and files that cannot be opened are skipped.
void dropCachedPages(const std::string& folder)
{
    for (const std::string& file : filesBelow(folder)) {
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// Affects the whole system and normally needs root, so callers must expect false. The sync comes
// first because the kernel frees only clean pages here.
bool dropKernelCaches()
{
    ::sync();
    const int fd = ::open("/proc/sys/vm/drop_caches", O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, "3", 1) == 1;
    ::close(fd);
    return written;
}

} // namespace kelvast::bench
