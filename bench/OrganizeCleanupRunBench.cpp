// The cleanup run beside the bare system calls it has to make:
//
//   bench_OrganizeCleanupRun [work folder]
//
// 20,000 mixed actions on a real tree of folders of 100 items each: 10,000
// file moves from one folder tree to another, 5,000 empty folders to the
// trash and 5,000 same-place duplicates (16 KiB each) to the trash against
// their twins.
//   project:   OrganizeCleanup::run with a trash operation that renames
//              into a trash folder on the same disk (every action checked
//              again, carried out and recorded, the disk synced at the end);
//   reference: on an identical tree, the renames of the moves, the renames
//              into the trash folder, the SHA-256 of both files of each
//              duplicate (read in 4 MiB blocks) and one syncfs.
// Both trees are built anew before each round (not timed); the sides run
// interleaved, each round alternating which goes first. Target: within
// 2 times the reference.

#include "core/Digest.h"
#include "library/OrganizeCleanupRun.h"

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace bench = kelvast::bench;
using kelvast::OrganizeCleanup::Action;

constexpr int kMoves = 10'000;
constexpr int kEmpty = 5'000;
constexpr int kTwins = 5'000;
constexpr int kTwinBytes = 16 * 1024;
// Files (and empty folders) per folder, as in a library of photo folders.
constexpr int kPerFolder = 100;

// `prefix`, the number `i` and `suffix`.
std::string numbered(std::string prefix, int i, const char* suffix = "")
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", i);
    prefix.append(digits);
    prefix.append(suffix);
    return prefix;
}

// `prefix`, the folder of the `i`th item, "/", `i` and `suffix`.
std::string spread(const std::string& prefix, int i, const char* suffix = "")
{
    return numbered(numbered(prefix, i / kPerFolder) + "/", i, suffix);
}

bool writeBytes(const std::string& path, const std::vector<char>& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    ::close(fd);
    return ok;
}

// The tree below `root`: M/von/<k>/<i>.jpg (M/nach/<k> empty), L/<k>/<i>
// (empty), D/a/<k>/<i>.jpg and its twin D/b/<k>/<i>.jpg, with k = i / 100,
// and the trash folder Papierkorb.
bool buildTree(const QString& root)
{
    QDir(root).removeRecursively();
    const std::string r = QFile::encodeName(root).toStdString();
    for (const char* folder : {"", "/M", "/M/von", "/M/nach", "/L", "/D", "/D/a", "/D/b", "/Papierkorb"})
        if (::mkdir((r + folder).c_str(), 0755) != 0)
            return false;
    for (int k = 0; k * kPerFolder < std::max({kMoves, kEmpty, kTwins}); ++k)
        for (const char* folder : {"/M/von/", "/M/nach/", "/L/", "/D/a/", "/D/b/"})
            if (::mkdir(numbered(r + folder, k).c_str(), 0755) != 0)
                return false;
    const std::vector<char> empty;
    for (int i = 0; i < kMoves; ++i)
        if (!writeBytes(spread(r + "/M/von/", i, ".jpg"), empty))
            return false;
    for (int i = 0; i < kEmpty; ++i)
        if (::mkdir(spread(r + "/L/", i).c_str(), 0755) != 0)
            return false;
    std::vector<char> content(kTwinBytes);
    for (int i = 0; i < kTwins; ++i) {
        for (std::size_t k = 0; k < content.size(); ++k)
            content[k] = char((k * 131 + std::size_t(i) * 7) & 0xff);
        const std::string name = spread("/", i, ".jpg");
        if (!writeBytes(r + "/D/a" + name, content) || !writeBytes(r + "/D/b" + name, content))
            return false;
    }
    return true;
}

QList<Action> actionsFor(const QString& root)
{
    QList<Action> actions;
    actions.reserve(kMoves + kEmpty + kTwins);
    for (int i = 0; i < kMoves; ++i) {
        Action action;
        action.kind = Action::Kind::move;
        action.place = root;
        action.path = QStringLiteral("M/von/%1/%2.jpg").arg(i / kPerFolder).arg(i);
        action.target = QStringLiteral("M/nach/%1/%2.jpg").arg(i / kPerFolder).arg(i);
        actions.append(action);
    }
    for (int i = 0; i < kEmpty; ++i) {
        Action action;
        action.kind = Action::Kind::trash;
        action.junk = kelvast::OrganizeJunk::Kind::emptyFolders;
        action.place = root;
        action.path = QStringLiteral("L/%1/%2").arg(i / kPerFolder).arg(i);
        actions.append(action);
    }
    for (int i = 0; i < kTwins; ++i) {
        Action action;
        action.kind = Action::Kind::trashDuplicate;
        action.place = root;
        action.path = QStringLiteral("D/b/%1/%2.jpg").arg(i / kPerFolder).arg(i);
        action.keep = QStringLiteral("D/a/%1/%2.jpg").arg(i / kPerFolder).arg(i);
        action.bytes = kTwinBytes;
        actions.append(action);
    }
    return actions;
}

bench::Run runProject(const QString& root)
{
    if (!buildTree(root))
        return bench::Run{0, 0, -1, false, {}};
    const QList<Action> actions = actionsFor(root);
    const QByteArray bin = QFile::encodeName(root + QStringLiteral("/Papierkorb/"));
    int trashed = 0;
    const kelvast::OrganizeCleanup::TrashOperation trash = [&](const QString& path) {
        const QByteArray from = QFile::encodeName(path);
        const QByteArray to = bin + QByteArray::number(++trashed);
        if (::rename(from.constData(), to.constData()) != 0)
            throw kelvast::OrganizeCleanup::OperationError(QStringLiteral("Umbenennen ging nicht."));
        return QFile::decodeName(to);
    };
    return bench::measure([&](bench::Run& run) {
        const kelvast::OrganizeCleanup::Outcome outcome =
            kelvast::OrganizeCleanup::run(actions, {}, std::nullopt, false, trash);
        run.ok = outcome.skipped.isEmpty() && outcome.done.size() == actions.size();
        if (!outcome.skipped.isEmpty())
            std::fprintf(stderr, "skipped: %s\n", qPrintable(outcome.skipped.at(0).reason));
    });
}

bool digestOf(const std::string& path, std::vector<unsigned char>& buffer, QByteArray& digest)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    kelvast::Digest sha(kelvast::Digest::Algorithm::sha256);
    ssize_t n = 0;
    while ((n = ::read(fd, buffer.data(), buffer.size())) > 0)
        sha.update(buffer.data(), std::size_t(n));
    ::close(fd);
    digest = sha.finalize();
    return n == 0;
}

bench::Run runReference(const QString& root)
{
    if (!buildTree(root))
        return bench::Run{0, 0, -1, false, {}};
    const std::string r = QFile::encodeName(root).toStdString();
    return bench::measure([&](bench::Run& run) {
        std::vector<unsigned char> buffer(4 * 1024 * 1024);
        int trashed = 0;
        for (int i = 0; i < kMoves; ++i) {
            const std::string name = spread("/", i, ".jpg");
            if (::renameat2(AT_FDCWD, (r + "/M/von" + name).c_str(), AT_FDCWD, (r + "/M/nach" + name).c_str(),
                            RENAME_NOREPLACE)
                != 0)
                run.ok = false;
        }
        for (int i = 0; i < kEmpty; ++i)
            if (::rename(spread(r + "/L/", i).c_str(), numbered(r + "/Papierkorb/", ++trashed).c_str()) != 0)
                run.ok = false;
        QByteArray a;
        QByteArray b;
        for (int i = 0; i < kTwins; ++i) {
            const std::string name = spread("/", i, ".jpg");
            if (!digestOf(r + "/D/b" + name, buffer, b) || !digestOf(r + "/D/a" + name, buffer, a) || a != b
                || ::rename((r + "/D/b" + name).c_str(), numbered(r + "/Papierkorb/", ++trashed).c_str()) != 0)
                run.ok = false;
        }
        const int fd = ::open(r.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0 || ::syncfs(fd) != 0)
            run.ok = false;
        if (fd >= 0)
            ::close(fd);
    });
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    QCoreApplication app(argc, argv);
    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    QTemporaryDir work(base + QStringLiteral("/cleanup-run-bench-XXXXXX"));
    if (!work.isValid())
        return 1;
    const QString projectRoot = work.path() + QStringLiteral("/Projekt");
    const QString referenceRoot = work.path() + QStringLiteral("/Referenz");
    const bench::Summary summary = bench::compare(
        "cleanup run of 20,000 actions (10,000 moves, 5,000 empty folders, 5,000 duplicates)", bench::rounds(),
        [&] { return runProject(projectRoot); }, [&] { return runReference(referenceRoot); });
    bench::printTarget("cleanup run within 2 times its bare system calls", summary.ok && summary.ratio <= 2.0);
    return summary.ok ? 0 : 1;
}
