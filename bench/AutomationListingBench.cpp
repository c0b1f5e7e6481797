// The assistant's assignment listing over 10,000 assignments in the
// personal store and two team projects with 1,000 team posts between them,
// the stores and team folders answering their reads at once, beside
// building the status board of the same assignments alone: the tool's own
// share is the filters, the index of linked team posts, the 10,000 lines
// with their dates and names, the team-post lines and the fenced block.
#include "AssignmentSamples.h"
#include "BenchSupport.h"

#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/AutomationService/AutomationAssignments.h"
#include "Quorvel/AutomationService/AutomationService.h"
#include "Quorvel/BrandService/BrandService.h"
#include "Quorvel/ExportWatch/ExportWatchStore.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/Protection/Protection.h"
#include "Quorvel/Team/TeamService.h"

#include "KelvastCloud/OneDriveService.h"
#include "team/TeamProjectState.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QTemporaryDir>

#include <cstdio>

namespace detail_automationlistingbench {

using namespace kelvast;

// Of the assignments, the 3,334 with i % 3 == 0 are personal and 6,666 belong to the two projects.
// kPosts is the total over both projects, linked posts included.
constexpr int kAssignments = 10000;
constexpr int kPosts = 1000;

class BenchLibrary : public quorvel::LibraryStore {
public:
    void refresh() override {}
};

/// Connections whose project states the benchmark holds; a refresh is done
/// at once.
class BenchTeam : public quorvel::TeamService {
public:
    explicit BenchTeam(OneDriveService& oneDrive) : TeamService(oneDrive) {}
    std::shared_ptr<const team::TeamProjectState> state(const team::TeamConnection& connection) const override
    {
        // value() gives a null pointer for a connection without an entry and adds nothing to the
        // hash.
        return states.value(connection.id);
    }
    std::optional<QString> myEmail(const team::TeamConnection&) const override
    {
        // One address for every connection. None of the posts made in main is assigned to it.
        return QStringLiteral("ich@example.com");
    }
    // The future is finished on return, so waiting for it costs no turn of the event loop.
    QFuture<void> refresh(const team::TeamConnection&) override { return QtFuture::makeReadyFuture(); }
    // Held as pointers to non-const states, so main can go on adding posts after the insert and
    // state() hands out the same object.
    QHash<QUuid, std::shared_ptr<team::TeamProjectState>> states;
};

/// Entries the benchmark sets; a reload is done at once.
class BenchAssignments : public quorvel::AssignmentService {
public:
    QFuture<void> reload(quorvel::AssignmentScope) override { return QtFuture::makeReadyFuture(); }
    quorvel::TeamService* teamService() const override { return team; }
    // Not owned. The constructor of BenchModel points it at its own team service; until then
    // teamService() returns null.
    quorvel::TeamService* team = nullptr;
};

class BenchModel : public QObject, public quorvel::AutomationModel {
public:
    // The pointer is set in the body, when all members exist. m_team is declared before
    // m_assignments and so also outlives it.
    BenchModel() : m_protection(m_library, m_oneDrive) { m_assignments.team = &m_team; }
    quorvel::LibraryStore& library() override { return m_library; }
    quorvel::AssignmentService& assignments() override { return m_assignments; }
    quorvel::BrandService& brands() override { return m_brands; }
    quorvel::ExportWatchStore& exportWatch() override { return m_exports; }
    quorvel::Protection& protection() override { return m_protection; }
    OneDriveService& oneDrive() override { return m_oneDrive; }
    quorvel::TeamService& team() override { return m_team; }
    QStringList cardNames() const override { return {}; }
    void askForAttention() override {}
    void showTodayInFront() override {}

    // Gives main the concrete type, because team() returns the base class, which does not show the
    // states.
    BenchTeam& benchTeam() { return m_team; }

private:
    BenchLibrary m_library;
    OneDriveService m_oneDrive;
    BenchTeam m_team{m_oneDrive};
    BenchAssignments m_assignments;
    quorvel::BrandService m_brands;
    quorvel::ExportWatchStore m_exports;
    quorvel::Protection m_protection;
};

// Waits for a future while this thread keeps serving its events, so steps of the tool that have to
// continue here can run. A plain blocking wait would hold them up.
template <typename T> T awaited(QFuture<T> future)
{
    QEventLoop loop;
    QFutureWatcher<T> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    // Set after the connect, so the finished signal cannot be missed. If the future is already
    // done, the loop is skipped; if it finishes after the check, the signal arrives as an event
    // and ends the loop.
    watcher.setFuture(future);
    if (!future.isFinished())
        loop.exec();
    return future.result();
}

} // namespace detail_automationlistingbench

int main(int argc, char** argv)
{
    using namespace detail_automationlistingbench;
    namespace bench = kelvast::bench;
    QTemporaryDir home;
    bench::useHome(home.path().toStdString());
    QCoreApplication app(argc, argv);

    BenchModel model;
    BenchTeam& team = model.benchTeam();
    QList<team::TeamConnection> connections;
    for (int c = 0; c < 2; ++c) {
        team::TeamConnection connection;
        connection.id = QUuid::createUuid();
        connection.accountID = QStringLiteral("konto");
        connection.projectName = QStringLiteral("Kunde %1").arg(c + 1);
        connection.root = QStringLiteral("Team/") + connection.projectName;
        connections << connection;
        auto state = std::make_shared<team::TeamProjectState>();
        team::TeamProject project;
        project.name = connection.projectName;
        for (int m = 0; m < 8; ++m) {
            team::TeamMember member;
            // The first member has the address that the linked posts below are assigned to.
            member.email = m == 0 ? QStringLiteral("lena.berg@example.com") : QStringLiteral("m%1@example.com").arg(m);
            member.displayName = QStringLiteral("Mitglied %1").arg(m);
            project.members << member;
        }
        state->project = project;
        team.states.insert(connection.id, state);
    }
    // Comes after the states are in the hash, so each connection the service learns of already has
    // its state.
    team.setConnections(connections);

    QList<quorvel::AssignmentEntry> entries;
    QList<tasks::Assignment> assignments;
    for (int i = 0; i < kAssignments; ++i) {
        tasks::Assignment assignment = bench::makeAssignment(i);
        // Among the team assignments, even numbers go to the first connection and odd ones to the
        // second. Assignment 4 belongs to the first, 7 to the second, and 9 is personal.
        const quorvel::AssignmentScope scope =
            i % 3 == 0 ? quorvel::AssignmentScope::solo() : quorvel::AssignmentScope::team(connections[i % 2].id);
        // Every other post of a project stands for one of its assignments.
        if (scope.isTeam() && i % 20 == 1) {
            team::TeamPost post;
            post.id = QUuid::createUuid();
            post.title = assignment.title;
            post.folder = assignment.folder;
            post.status = team::TeamPostStatus::inEdit;
            post.assignee = QStringLiteral("lena.berg@example.com");
            post.due = assignment.due;
            // Must happen before the assignment is copied into the two lists below, so that both
            // the entries and the board's list carry the link.
            assignment.teamPostID = post.id;
            // i % 20 == 1 is odd, so these posts all go to the second project. Of the 500 such
            // numbers 167 are multiples of 3 and personal, which leaves 333 linked posts.
            team.states[scope.teamID()]->posts << post;
        }
        entries << quorvel::AssignmentEntry{scope, assignment};
        assignments << assignment;
    }
    // The condition counts the linked posts too and is checked anew before each post. With 333
    // present, 667 free ones follow: 334 for the first project and 333 for the second.
    for (int p = 0;
         team.states[connections[0].id]->posts.size() + team.states[connections[1].id]->posts.size() < kPosts; ++p) {
        team::TeamPost post;
        post.id = QUuid::createUuid();
        post.title = QStringLiteral("Freier Post %1").arg(p);
        post.folder = post.title;
        post.status = p % 2 ? team::TeamPostStatus::shared : team::TeamPostStatus::assigned;
        // Odd posts are shared and have no assignee. The explicit optional is needed because
        // nullopt and a plain string have no common type for the conditional.
        post.assignee = p % 2 ? std::nullopt : std::optional(QStringLiteral("m%1@example.com").arg(p % 8));
        post.due = bench::at(p, 0);
        post.platforms = {team::TeamPlatform::instagram};
        team.states[connections[p % 2].id]->posts << post;
    }
    model.assignments().setEntries(entries);
    qsizetype linked = 0;
    for (const tasks::Assignment& assignment : assignments)
        linked += assignment.teamPostID ? 1 : 0;
    // A linked post and its assignment count as one entry. With the 333 links made above, 10,000 +
    // 1,000 - 333 gives "10667 Einträge."; the number has no thousands separator.
    const QString sentence = QString::number(kAssignments + kPosts - linked) + QStringLiteral(" Einträge.\n");

    quorvel::AutomationService::Environment environment;
    environment.supportFolder = home.filePath(QStringLiteral("support"));
    environment.holdsInstanceLock = [] { return false; };
    // The clock stands still, so every round compares the due dates with the same moment.
    environment.now = [] { return bench::at(kAssignments / 2, 0); };
    environment.version = QStringLiteral("bench");
    quorvel::AutomationService service(environment);
    const QString tag = QStringLiteral("0123456789ab");

    const bench::Summary summary = bench::compare(
        "list_assignments over 10,000 assignments and 1,000 team posts", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& r) {
                // The wait is inside the measured span, so time spent in the event loop until the
                // answer is there counts for the tool.
                const QString answer = awaited(quorvel::AutomationAssignments::listAssignments(
                    quorvel::AutomationArguments({}), service, model, tag));
                // Compares the whole first line, line break included, so a wrong number of entries
                // fails the round and not only a missing answer.
                r.ok = answer.startsWith(sentence);
                if (!r.ok)
                    std::fprintf(stderr, "%s\n", qPrintable(answer.left(200)));
            });
        },
        [&] {
            return bench::measure([&](bench::Run& r) {
                // Built afresh in each run from the assignments alone, without their scopes or the
                // team posts.
                const tasks::AssignmentBoard board(assignments, {}, false);
                r.ok = board.assignments().size() == kAssignments;
            });
        });
    bench::printTarget("list_assignments ≤ 3× the board of the same assignments", summary.ratio <= 3.0);
    // Reports whether the answers were right; missing the printed target does not change it.
    return summary.ok ? 0 : 1;
}
