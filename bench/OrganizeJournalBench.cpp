// The cleanup run with its journal beside the same run without one:
//
//   bench_OrganizeJournal [work folder]
//
// 20,000 file moves on a real tree of folders of 100 files each (from
// M/von/<k>/<i>.jpg to M/nach/<k>/<i>.jpg).
//   project:   OrganizeCleanup::run with the journal of a run
//              (OrganizeJournal::Writer: header, the list synced, a begin
//              and a done record per move, a flush every 100 records or
//              second, "end" synced);
//   reference: the same OrganizeCleanup::run without a journal.
// Both trees are built anew before each round (not timed); the sides run
// interleaved, each round alternating which goes first. Target: within
// 1.2 times the run without the journal.

#include "library/OrganizeCleanupRun.h"
#include "library/OrganizeJournal.h"

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace bench = kelvast::bench;
using kelvast::OrganizeCleanup::Action;

constexpr int kMoves = 20'000;
constexpr int kPerFolder = 100;

std::string numbered(std::string prefix, int i, const char* suffix = "")
{
    prefix.append(std::to_string(i));
    prefix.append(suffix);
    return prefix;
}

bool buildTree(const QString& root)
{
    QDir(root).removeRecursively();
    const std::string r = QFile::encodeName(root).toStdString();
    for (const char* folder : {"", "/M", "/M/von", "/M/nach"})
        if (::mkdir((r + folder).c_str(), 0755) != 0)
            return false;
    for (int k = 0; k * kPerFolder < kMoves; ++k)
        for (const char* folder : {"/M/von/", "/M/nach/"})
            if (::mkdir(numbered(r + folder, k).c_str(), 0755) != 0)
                return false;
    for (int i = 0; i < kMoves; ++i) {
        const int fd = ::open(numbered(numbered(r + "/M/von/", i / kPerFolder) + "/", i, ".jpg").c_str(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        ::close(fd);
    }
    return true;
}

QList<Action> actionsFor(const QString& root)
{
    QList<Action> actions;
    actions.reserve(kMoves);
    for (int i = 0; i < kMoves; ++i) {
        Action action;
        action.kind = Action::Kind::move;
        action.place = root;
        action.path = QStringLiteral("M/von/%1/%2.jpg").arg(i / kPerFolder).arg(i);
        action.target = QStringLiteral("M/nach/%1/%2.jpg").arg(i / kPerFolder).arg(i);
        actions.append(action);
    }
    return actions;
}

const kelvast::OrganizeCleanup::TrashOperation noTrash = [](const QString&) -> QString {
    throw kelvast::OrganizeCleanup::OperationError(QStringLiteral("Kein Papierkorb."));
};

bench::Run runMoves(const QString& root, const QString& journal)
{
    if (!buildTree(root))
        return bench::Run{0, 0, -1, false, {}};
    if (!journal.isEmpty())
        QFile::remove(journal);
    const QList<Action> actions = actionsFor(root);
    return bench::measure([&](bench::Run& run) {
        kelvast::OrganizeCleanup::Outcome outcome;
        if (journal.isEmpty()) {
            outcome = kelvast::OrganizeCleanup::run(actions, {}, std::nullopt, false, noTrash);
        } else {
            kelvast::OrganizeJournal::Header header;
            header.date = QDateTime::currentDateTimeUtc();
            kelvast::OrganizeJournal::Writer writer(journal, header);
            outcome = kelvast::OrganizeCleanup::run(actions, {}, std::nullopt, false, noTrash, {}, {}, writer.sink());
            writer.end();
            run.figures.emplace_back("journal flushes", double(writer.flushes()));
        }
        run.ok = outcome.skipped.isEmpty() && outcome.done.size() == actions.size();
        if (!outcome.skipped.isEmpty())
            std::fprintf(stderr, "skipped: %s\n", qPrintable(outcome.skipped.at(0).reason));
    });
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    QCoreApplication app(argc, argv);
    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    QTemporaryDir work(base + QStringLiteral("/organize-journal-bench-XXXXXX"));
    if (!work.isValid())
        return 1;
    const QString projectRoot = work.path() + QStringLiteral("/Projekt");
    const QString referenceRoot = work.path() + QStringLiteral("/Referenz");
    const QString journal = work.path() + QStringLiteral("/lauf.jsonl");
    const bench::Summary summary = bench::compare(
        "cleanup run of 20,000 moves with its journal, against the same run without one", bench::rounds(),
        [&] { return runMoves(projectRoot, journal); }, [&] { return runMoves(referenceRoot, QString()); });
    bench::printTarget("journal within 1.2 times the run without it", summary.ok && summary.ratio <= 1.2);
    return summary.ok ? 0 : 1;
}
