// The union plan of two listings of 1,000,000 entries each at 50 % overlap
// (0 %, 50 % and 99 % with "all") beside the floor for the same decision. Both sides read the
// same text lines, "<path>\t<size> <digest>", one file per side. Three
// comparisons with one reference at each overlap:
//   lines:     both files read into compact listings (paths normalised and
//              sorted), `planCompact`, and its transfers written out as lines;
//   backup:    the call `Protection` makes for the backup disk,
//              `UnionPlanner::planListings` of the two `PreparedListing`s
//              it holds (read from the same lines and compacted beforehand,
//              untimed, as the hashing of each side does once; the time of
//              that is printed beside), whose transfers are made when a copy
//              asks for them;
//   cloud:     the call it makes for the cloud: the mirror's listing
//              prepared, the same plan, then the set of the drive's
//              contents, and `skippingUploads` of that set narrowing the
//              plan in place;
//   reference: `sort` of each file by content and `join -v1 -v2`, which
//              writes the lines of either side whose content the other one
//              lacks (GNU coreutils, C locale, one thread).
// Beside them, the whole backup pass after a card import on the
// application's path: both listings made anew as each pass's hashing makes
// them, prepared from the last pass's compact forms, then the backup plan;
// and the first pass after a start, which reads the compact forms the last
// run kept and matches the new listings with them by path (beside it, for
// comparison, the same pass with no kept form, compacting both whole).
// Each is timed whole, in interleaved rounds; the median ratio decides. The
// peak of a call on listings held already is what the call adds to the
// resident size (its tables and its result), against the tools' own peak.
// Run from a Release build:  bench_UnionPlan [entries per side] [overlap % | all]
// QUORVEL_BENCH_ROUNDS sets the number of rounds (3; about a minute).

#include "BenchSupport.h"

#include "sync/CompactListing.h"
#include "sync/UnionPlanner.h"

#include <QFile>
#include <QSet>
#include <QString>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace kelvast;

void appendNumber(std::string& out, long long value, int width = 0)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    for (long long pad = width - (end - digits); pad > 0; --pad)
        out += '0';
    out.append(digits, end);
}

// A library-like path: year, side, trip, day folder, camera file name; one
// trip in a hundred has an accent.
void appendEntryPath(std::string& out, const char* side, long long i)
{
    appendNumber(out, 2000 + i % 27);
    out += '/';
    out += side;
    out += (i % 100 == 7) ? "/Caf\xC3\xA9 " : "/Reise ";
    appendNumber(out, i / 5000);
    out += "/Tag ";
    appendNumber(out, i / 500 % 10);
    out += "/DSC";
    appendNumber(out, i, 7);
    out += ".ARW";
}

void appendContent(std::string& out, std::mt19937_64& random)
{
    appendNumber(out, 1000 + (long long)(random() % 50000000));
    out += ' ';
    static const char digits[] = "0123456789abcdef";
    for (int i = 0; i < 40; i += 16) {
        std::uint64_t v = random();
        for (int j = 0; j < 16 && i + j < 40; ++j, v >>= 4)
            out += digits[v & 15];
    }
}

class Output {
public:
    explicit Output(const std::string& file)
        : m_fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600))
    {
        if (m_fd < 0) {
            std::perror(file.c_str());
            std::exit(1);
        }
        m_buffer.reserve(bufferSize + 4096);
    }
    ~Output()
    {
        flush();
        ::close(m_fd);
    }
    std::string& buffer() { return m_buffer; }
    void lineDone()
    {
        if (m_buffer.size() >= bufferSize)
            flush();
    }

private:
    static constexpr size_t bufferSize = size_t(1) << 20;
    void flush()
    {
        size_t done = 0;
        while (done < m_buffer.size()) {
            const ssize_t n = ::write(m_fd, m_buffer.data() + done, m_buffer.size() - done);
            if (n <= 0) {
                std::perror("write");
                std::exit(1);
            }
            done += size_t(n);
        }
        m_buffer.clear();
    }
    int m_fd;
    std::string m_buffer;
};

struct Files {
    std::string local;
    std::string remote;
    std::string localSorted;
    std::string remoteSorted;
    std::string unpaired;
    std::string planned;
};

void writeListings(const Files& files, long long count, int overlapPercent)
{
    std::mt19937_64 random(42 + overlapPercent);
    const long long shared = count * overlapPercent / 100;
    Output local(files.local);
    Output remote(files.remote);
    for (long long i = 0; i < count; ++i) {
        std::string& l = local.buffer();
        const size_t start = l.size();
        appendEntryPath(l, "Fotos", i);
        l += '\t';
        appendContent(l, random);
        l += '\n';
        std::string& r = remote.buffer();
        if (i < shared) {
            r.append(l, start, std::string::npos);
        } else {
            appendEntryPath(r, "Videos", i);
            r += '\t';
            appendContent(r, random);
            r += '\n';
        }
        local.lineDone();
        remote.lineDone();
    }
}

// One line "<path>\t<size> <digest>" into the listing.
bool addLine(CompactListing::Builder& builder, const char* begin, const char* end)
{
    const char* tab = static_cast<const char*>(::memrchr(begin, '\t', size_t(end - begin)));
    if (!tab)
        return false;
    const char* key = tab + 1;
    const char* space = static_cast<const char*>(std::memchr(key, ' ', size_t(end - key)));
    if (!space)
        return false;
    long long size = 0;
    if (std::from_chars(key, space, size).ptr != space)
        return false;
    return builder.add(QByteArrayView(begin, tab - begin), size, QByteArrayView(space + 1, end - space - 1));
}

CompactListing readListing(const std::string& file, long long& refused)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        std::perror(file.c_str());
        std::exit(1);
    }
    CompactListing::Builder builder;
    // Lines of a real listing are longer than 64 bytes; the path bytes are
    // fewer than the file's.
    builder.reserve(qsizetype(info.st_size / 64 + 16), qsizetype(info.st_size));
    std::vector<char> buffer(size_t(1) << 20);
    size_t kept = 0;
    for (;;) {
        if (kept == buffer.size())
            buffer.resize(buffer.size() * 2); // a line longer than the buffer
        const ssize_t n = ::read(fd, buffer.data() + kept, buffer.size() - kept);
        if (n < 0) {
            std::perror(file.c_str());
            std::exit(1);
        }
        if (n == 0)
            break;
        const char* data = buffer.data();
        const size_t end = kept + size_t(n);
        size_t start = 0;
        while (const char* newline = static_cast<const char*>(std::memchr(data + start, '\n', end - start))) {
            if (!addLine(builder, data + start, newline))
                ++refused;
            start = size_t(newline - data) + 1;
        }
        std::memmove(buffer.data(), data + start, end - start);
        kept = end - start;
    }
    if (kept > 0 && !addLine(builder, buffer.data(), buffer.data() + kept))
        ++refused;
    ::close(fd);
    return builder.build();
}

// The same lines into a `Listing`, as the app holds one.
Listing readAppListing(const std::string& file)
{
    FILE* f = std::fopen(file.c_str(), "r");
    if (!f) {
        std::perror(file.c_str());
        std::exit(1);
    }
    Listing listing;
    char* line = nullptr;
    size_t capacity = 0;
    ssize_t length = 0;
    while ((length = ::getline(&line, &capacity, f)) > 0) {
        const char* end = line + length - (line[length - 1] == '\n' ? 1 : 0);
        const char* tab = static_cast<const char*>(::memrchr(line, '\t', size_t(end - line)));
        const char* space = tab ? static_cast<const char*>(std::memchr(tab, ' ', size_t(end - tab))) : nullptr;
        long long size = 0;
        if (!space || std::from_chars(tab + 1, space, size).ptr != space)
            continue;
        const auto path = RelativePath::make(QString::fromUtf8(line, tab - line));
        if (path)
            listing.insert(*path, Fingerprint(size, QString::fromLatin1(space + 1, end - space - 1)));
    }
    std::free(line);
    std::fclose(f);
    return listing;
}

// The transfers as lines: side, source path, size and digest, and the new
// path of a conflict.
void writePlan(const CompactPlan& plan, const std::string& file)
{
    Output out(file);
    for (qsizetype i = 0; i < plan.size(); ++i) {
        std::string& line = out.buffer();
        const CompactListing& listing = plan.sourceListing(i);
        const qsizetype entry = plan.sourceEntry(i);
        line += plan.from(i) == Side::local ? "local\t" : "remote\t";
        listing.appendSpelledUtf8(entry, line);
        line += '\t';
        appendNumber(line, listing.fileSize(entry));
        line += ' ';
        listing.appendDigest(entry, line);
        if (const auto destination = plan.conflictDestination(i)) {
            line += '\t';
            line += destination->string().toStdString();
        }
        line += '\n';
        out.lineDone();
    }
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// CPU time of the calling thread (the planner runs on it alone): on a
// loaded machine the wall time of the plan stretches with the load.
double threadCpuSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

bench::Run projectRun(const Files& files, long long count)
{
    return bench::measure([&](bench::Run& run) {
        const auto start = std::chrono::steady_clock::now();
        long long refused = 0;
        const CompactListing local = readListing(files.local, refused);
        const CompactListing remote = readListing(files.remote, refused);
        const double listingSeconds = secondsSince(start);

        // The peak of reading, then the peak of planning alone.
        const long readingPeak = bench::peakResidentKiB();
        const long beforePlan = bench::residentKiB();
        bench::resetPeakResident();
        const auto planStart = std::chrono::steady_clock::now();
        const double planCpuStart = threadCpuSeconds();
        const CompactPlan plan = UnionPlanner::planCompact(local, remote);
        const double planSeconds = secondsSince(planStart);
        const double planCpuSeconds = threadCpuSeconds() - planCpuStart;
        const long planPeak = bench::peakResidentKiB();

        const auto writeStart = std::chrono::steady_clock::now();
        writePlan(plan, files.planned);
        const double writeSeconds = secondsSince(writeStart);

        const double entries = double(local.size() + remote.size());
        run.peakKiB = std::max(readingPeak, planPeak);
        run.ok = refused == 0 && local.size() == count && remote.size() == count;
        run.figure("listings s (read, normalise, sort)", listingSeconds);
        run.figure("plan s", planSeconds);
        run.figure("plan cpu s", planCpuSeconds);
        run.figure("write s", writeSeconds);
        run.figure("transfers", double(plan.size()));
        run.figure("peak MiB while reading", double(readingPeak) / 1024.0);
        run.figure("peak MiB while planning", double(planPeak) / 1024.0);
        run.figure("listing bytes per entry", double(local.memoryBytes() + remote.memoryBytes()) / entries);
        run.figure("plan working bytes per entry", double(planPeak - beforePlan) * 1024.0 / entries);
    });
}

// One call on the listings held: its time, and the peak it adds to the
// resident size (the planner's tables and the plan it returns, kept).
template <typename Plan> bench::Run appRun(const PreparedListing& local, const PreparedListing& remote, Plan&& plan)
{
    long added = -1;
    bench::Run run = bench::measure([&](bench::Run& r) {
        const long before = bench::residentKiB();
        const double cpuStart = threadCpuSeconds();
        const auto result = plan(local, remote);
        r.figure("call cpu s", threadCpuSeconds() - cpuStart);
        added = bench::peakResidentKiB() - before;
        r.figure("MiB the plan keeps", double(bench::residentKiB() - before) / 1024.0);
        r.figure("transfers", double(result.second));
        r.ok = result.second > 0;
    });
    run.peakKiB = added;
    return run;
}

bench::Run referenceRun(const Files& files)
{
    const std::vector<std::string> sortByContent = {"sort", "-t", "\t", "-k2,2", "--parallel=1"};
    std::vector<std::string> sortLocal = sortByContent;
    sortLocal.insert(sortLocal.end(), {"-o", files.localSorted, files.local});
    std::vector<std::string> sortRemote = sortByContent;
    sortRemote.insert(sortRemote.end(), {"-o", files.remoteSorted, files.remote});
    return bench::runCommands({
        {sortLocal, {}},
        {sortRemote, {}},
        {{"join", "-t", "\t", "-1", "2", "-2", "2", "-v", "1", "-v", "2", files.localSorted, files.remoteSorted},
         files.unpaired},
    });
}

long long countLines(const std::string& file)
{
    FILE* f = std::fopen(file.c_str(), "r");
    if (!f)
        return -1;
    long long lines = 0;
    char buffer[1 << 16];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        lines += std::count(buffer, buffer + n, '\n');
    std::fclose(f);
    return lines;
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    long long count = 1000000;
    if (argc > 1)
        count = std::atoll(argv[1]);
    std::vector<int> overlaps = {50};
    if (argc > 2)
        overlaps =
            std::strcmp(argv[2], "all") == 0 ? std::vector<int>{0, 50, 99} : std::vector<int>{std::atoi(argv[2])};
    const int rounds = bench::rounds(3);

    char pattern[] = "/tmp/unionplanbench-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (!made) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string dir(made);
    Files files{dir + "/local.txt",     dir + "/remote.txt",   dir + "/local.sorted",
                dir + "/remote.sorted", dir + "/unpaired.txt", dir + "/planned.txt"};

    std::printf("Union plan, %lld entries per side, from lines \"<path>\\t<size> <digest>\".\n"
                "project: read both files into compact listings, plan, write the transfers as lines.\n"
                "reference: sort -t '\\t' -k2,2 --parallel=1 of each file, join -v1 -v2 on the content.\n",
                count);
    std::printf("reference peaks include the tool runner's own floor: %.1f MiB (measured with `true`)\n",
                double(bench::runCommands({{{"true"}, {}}}).peakKiB) / 1024.0);

    bool allMet = true;
    for (const int overlap : overlaps) {
        writeListings(files, count, overlap);
        char title[160];
        std::snprintf(title, sizeof title, "overlap %d %%", overlap);
        const bench::Summary summary = bench::compare(
            title, rounds, [&] { return projectRun(files, count); }, [&] { return referenceRun(files); });
        std::printf("  transfers planned %lld, lines join left unpaired %lld\n", (long long)summary.figure("transfers"),
                    countLines(files.unpaired));
        const bool fast = summary.figure("plan s") < 1.0;
        const bool close = summary.ratio <= 1.5;
        const bool small = summary.projectPeakKiB <= 2 * summary.referencePeakKiB;
        std::printf("  plan alone: %.3f s wall, %.3f s on its core (medians)\n", summary.figure("plan s"),
                    summary.figure("plan cpu s"));
        bench::printTarget("plan alone under 1 s on one core", fast);
        bench::printTarget("whole process at most 1.5 times sort+join (median ratio)", close);
        bench::printTarget("peak memory at most 2 times sort+join's", small);
        allMet = allMet && fast && close && small && summary.ok;

        // The listings the app holds, read once for the rounds, each with the
        // compact form its hashing makes once.
        const Listing localListing = readAppListing(files.local);
        const Listing remoteListing = readAppListing(files.remote);
        const double prepareStart = threadCpuSeconds();
        const PreparedListing localPrepared(localListing);
        const double localPrepareSeconds = threadCpuSeconds() - prepareStart;
        const PreparedListing remotePrepared(remoteListing);
        const double remotePrepareSeconds = threadCpuSeconds() - prepareStart - localPrepareSeconds;
        std::printf("\nthe compact forms, made once with each side's hashing (not in the calls below): "
                    "%.3f s library, %.3f s backup on one core\n",
                    localPrepareSeconds, remotePrepareSeconds);
        const auto reference = [&] { return referenceRun(files); };
        // The two calls `Protection` makes on the listings it holds: the
        // backup plan, and the cloud plan without the uploads whose content
        // lies anywhere on the drive (here the mirror is the whole drive,
        // whose listing the call prepares itself, as the mirror's part of
        // the drive is taken out for each plan).
        const auto backupCall = [](const PreparedListing& l, const PreparedListing& r) {
            ListingPlan plan = UnionPlanner::planListings(l, r);
            const qsizetype n = plan.size();
            return std::pair(std::move(plan), n);
        };
        const auto cloudCall = [](const PreparedListing& l, const PreparedListing& drive) {
            const Listing& r = drive.listing();
            ListingPlan planned = UnionPlanner::planListings(l, PreparedListing(r));
            QSet<Fingerprint> everywhere;
            everywhere.reserve(r.size());
            for (auto it = r.cbegin(); it != r.cend(); ++it)
                everywhere.insert(it.value());
            ListingPlan plan = std::move(planned).skippingUploads(everywhere);
            const qsizetype n = plan.size();
            return std::pair(std::move(plan), n);
        };
        const std::pair<const char*, std::function<bench::Run()>> subjects[] = {
            {"the backup plan as Protection makes it (planListings)",
             [&] { return appRun(localPrepared, remotePrepared, backupCall); }},
            {"the cloud plan as Protection makes it (planListings, skippingUploads)",
             [&] { return appRun(localPrepared, remotePrepared, cloudCall); }},
        };
        bool isBackupCall = true;
        for (const auto& [name, subject] : subjects) {
            std::snprintf(title, sizeof title, "overlap %d %%: %s", overlap, name);
            const bench::Summary call = bench::compare(title, rounds, subject, reference);
            std::printf("  transfers %lld, the plan keeps %.1f MiB; the call %.3f s on its core (medians)\n",
                        (long long)call.figure("transfers"), call.figure("MiB the plan keeps"),
                        call.figure("call cpu s"));
            const bool callClose = call.ratio <= 1.5;
            const bool callSmall = call.projectPeakKiB <= 2 * call.referencePeakKiB;
            bench::printTarget("the call at most 1.5 times sort+join (median ratio)", callClose);
            bench::printTarget("the peak the call adds at most 2 times sort+join's", callSmall);
            allMet = allMet && callClose && callSmall && call.ok;
            if (isBackupCall) {
                const bool callFast = call.figure("call cpu s") < 1.0;
                bench::printTarget("the backup plan under 1 s on one core", callFast);
                allMet = allMet && callFast;
            }
            isBackupCall = false;
        }

        // A whole backup pass after a card import of 1,000 files into the
        // library: each side's listing prepared from the last pass's
        // (`PreparedListing::updated`: the unchanged entries keep their
        // compact form) or compacted whole, then the backup plan.
        const auto importCard = [](Listing& l) {
            for (int i = 0; i < 1000; ++i)
                l.insert(*RelativePath::make(
                             QStringLiteral("2026/Fotos/Neue Karte/Tag 1/DSC%1.ARW").arg(i, 7, 10, QLatin1Char('0'))),
                         Fingerprint(
                             24000000 + i,
                             QStringLiteral("%1").arg(quint64(i) * 0x9E3779B97F4A7C15ull, 40, 16, QLatin1Char('0'))));
        };
        Listing localNext = localListing;
        importCard(localNext);
        const Listing remoteNext = remoteListing;
        const auto passRun = [&](const Listing& localNow, const Listing& remoteNow, bool kept) {
            return appRun(localPrepared, remotePrepared, [&](const PreparedListing& l, const PreparedListing& r) {
                const PreparedListing local = kept ? PreparedListing::updated(l, localNow) : PreparedListing(localNow);
                const PreparedListing remote =
                    kept ? PreparedListing::updated(r, remoteNow) : PreparedListing(remoteNow);
                ListingPlan plan = UnionPlanner::planListings(local, remote);
                const qsizetype n = plan.size();
                return std::pair(std::move(plan), n);
            });
        };
        // The pass as the application makes it: each side's listing made
        // anew by that pass's hashing (the same files read again in the same
        // order, with nodes and texts of their own, none shared with the last
        // pass's listings), prepared from the last pass's compact form.
        Listing localAnew = readAppListing(files.local);
        importCard(localAnew);
        const Listing remoteAnew = readAppListing(files.remote);
        std::snprintf(title, sizeof title, "overlap %d %%: a backup pass over listings made anew, kept from the last",
                      overlap);
        const bench::Summary pass = bench::compare(
            title, rounds, [&] { return passRun(localAnew, remoteAnew, true); }, reference);
        // The first pass after a start: each side's compact form as the last
        // run kept it in the support folder (the last pass's, before the
        // card's files), read back and matched with the new listing by path.
        const std::string localForm = dir + "/local.listing";
        const std::string remoteForm = dir + "/remote.listing";
        const double saveStart = threadCpuSeconds();
        const bool saved = localPrepared.compact().save(QString::fromStdString(localForm))
            && remotePrepared.compact().save(QString::fromStdString(remoteForm));
        std::printf("\nthe compact forms kept for the next run: %s, %.3f s on one core for both sides, %.1f MiB "
                    "and %.1f MiB\n",
                    saved ? "written" : "NOT WRITTEN", threadCpuSeconds() - saveStart,
                    double(QFile(QString::fromStdString(localForm)).size()) / 1048576.0,
                    double(QFile(QString::fromStdString(remoteForm)).size()) / 1048576.0);
        {
            // What the first pass takes from the kept forms, once, untimed.
            const double start = threadCpuSeconds();
            const std::optional<CompactListing> kept = CompactListing::load(QString::fromStdString(localForm));
            const double loadSeconds = threadCpuSeconds() - start;
            bool unchanged = false;
            const double restoreStart = threadCpuSeconds();
            const PreparedListing restored =
                kept ? PreparedListing::restored(*kept, localAnew, &unchanged) : PreparedListing();
            std::printf("the library's kept form read back: %s, %lld entries in %.3f s; prepared from it with the "
                        "card's files in %.3f s (%lld entries, the same files as kept: %s)\n",
                        kept ? "yes" : "NO", kept ? (long long)kept->size() : 0LL, loadSeconds,
                        threadCpuSeconds() - restoreStart, (long long)restored.size(), unchanged ? "yes" : "no");
        }
        const auto firstRun = [&] {
            return appRun(localPrepared, remotePrepared, [&](const PreparedListing&, const PreparedListing&) {
                const auto prepare = [](const std::string& form, const Listing& listing) {
                    const std::optional<CompactListing> kept = CompactListing::load(QString::fromStdString(form));
                    return kept ? PreparedListing::restored(*kept, listing) : PreparedListing(listing);
                };
                const PreparedListing local = prepare(localForm, localAnew);
                const PreparedListing remote = prepare(remoteForm, remoteAnew);
                ListingPlan plan = UnionPlanner::planListings(local, remote);
                const qsizetype n = plan.size();
                return std::pair(std::move(plan), n);
            });
        };
        std::snprintf(title, sizeof title,
                      "overlap %d %%: the first backup pass after a start, listings made anew, the compact forms "
                      "read back from the last run",
                      overlap);
        const bench::Summary firstPass = bench::compare(title, rounds, firstRun, reference);
        // For comparison only: the first pass with no form kept (the first
        // run of all, or a kept form that was damaged), both compacted whole.
        std::snprintf(title, sizeof title,
                      "overlap %d %%: the first backup pass with no kept form, both compacted whole", overlap);
        const bench::Summary wholePass = bench::compare(
            title, rounds, [&] { return passRun(localAnew, remoteAnew, false); }, reference,
            bench::RatioUse::informationOnly);
        // For comparison only: the pass over listings that share their
        // texts with the last pass's (a copy of it with the card's files
        // added), which is not how the application lists.
        std::snprintf(title, sizeof title,
                      "overlap %d %%: a backup pass over listings sharing the last one's texts (not the app's path)",
                      overlap);
        const bench::Summary shared = bench::compare(
            title, rounds, [&] { return passRun(localNext, remoteNext, true); }, reference,
            bench::RatioUse::informationOnly);
        std::printf("  on the app's path: the pass %.3f s wall, %.3f s on its core; the first after a start %.3f s "
                    "wall, %.3f s on its core (with no kept form %.3f s on its core); over shared texts %.3f s on "
                    "its core (medians)\n",
                    pass.projectSeconds, pass.figure("call cpu s"), firstPass.projectSeconds,
                    firstPass.figure("call cpu s"), wholePass.figure("call cpu s"), shared.figure("call cpu s"));
        const bool passFast = pass.figure("call cpu s") < 1.0;
        bench::printTarget("a backup pass at 1,000 new files over listings made anew, " + std::to_string(count)
                               + " entries a side, under 1 s on one core",
                           passFast);
        const bool firstFast = firstPass.figure("call cpu s") < 1.0;
        bench::printTarget("the first backup pass after a start, " + std::to_string(count)
                               + " entries a side, under 1 s on one core",
                           firstFast);
        allMet = allMet && passFast && pass.ok && firstFast && firstPass.ok && saved;
        ::unlink(localForm.c_str());
        ::unlink(remoteForm.c_str());
    }

    for (const std::string* file :
         {&files.local, &files.remote, &files.localSorted, &files.remoteSorted, &files.unpaired, &files.planned})
        ::unlink(file->c_str());
    ::rmdir(dir.c_str());
    std::printf("\n%s\n", allMet ? "all targets met" : "some targets missed");
    return 0;
}
