// The two team post sections as the assignments page recomputes them on a
// change: "Team-Posts ohne Auftrag" of one project and "Team-Posts für dich"
// across every project with its "neu" marks, over 50 projects of 500 posts
// and 5,000 assignments, beside the floor: one pass that builds the set of
// post ids the assignments carry.
// Run from a Release build:  bench_TeamSections
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"

#include "KelvastCloud/OneDriveService.h"
#include "KelvastCloud/TokenStore.h"
#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/Team/TeamService.h"
#include "Quorvel/TeamViews/TeamViews.h"
#include "platform/Defaults.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cstdio>

using namespace kelvast;
using kelvast::team::TeamConnection;
using kelvast::team::TeamPost;
using kelvast::team::TeamPostStatus;

int main(int argc, char** argv)
{
    bench::startToolRunner();
    QCoreApplication application(argc, argv);
    constexpr int projects = 50;
    constexpr int postsPerProject = 500;
    constexpr int assignmentCount = 5000;
    const QString me = QStringLiteral("ich@x.de");
    const QDateTime start(QDate(2026, 5, 1), QTime(9, 0), QTimeZone::utc());

    const QTemporaryDir home;
    platform::Defaults defaults(home.filePath(QStringLiteral("defaults.json")));
    OneDriveService::Setup setup;
    setup.defaults = &defaults;
    setup.tokenStore = std::make_shared<InMemoryTokenStore>();
    OneDriveService oneDrive(setup);
    quorvel::TeamService::Environment environment;
    environment.defaults = &defaults;
    environment.primaryTokens = std::make_shared<InMemoryTokenStore>();
    quorvel::TeamService team(oneDrive, environment);
    CloudAccountList accounts;
    accounts.accounts.append(CloudAccount(QStringLiteral("konto"), QStringLiteral("Ich"), me, CloudAccountKind::work));
    team.setAccounts(accounts);

    QList<TeamConnection> connections;
    QHash<QUuid, team::TeamProjectState> states;
    QList<quorvel::AssignmentEntry> entries;
    for (int p = 0; p < projects; ++p) {
        TeamConnection connection{QUuid::createUuid(), QStringLiteral("konto"), DriveLocation::drive(QStringLiteral("d")),
                                  QStringLiteral("Dokumente"), QStringLiteral("Team/P%1").arg(p),
                                  QStringLiteral("Projekt %1").arg(p), std::nullopt};
        connections.append(connection);
        team::TeamProjectState state;
        state.project = team::TeamProject();
        for (int i = 0; i < postsPerProject; ++i) {
            TeamPost post;
            post.id = QUuid::createUuid();
            post.title = QStringLiteral("Post %1").arg(i);
            post.status = team::allTeamPostStatuses[size_t(i % 6)];
            if (i % 3 != 0) {
                post.assignee = i % 2 ? me : QStringLiteral("kai@x.de");
                post.assignedAt = start.addSecs(i * 60);
            }
            state.posts.append(post);
            // Every fifth post is carried by an assignment of the project.
            if (i % 5 == 0 && entries.size() < assignmentCount) {
                quorvel::AssignmentEntry entry{quorvel::AssignmentScope::team(connection.id), {}};
                entry.assignment.id = QUuid::createUuid();
                entry.assignment.teamPostID = post.id;
                entry.assignment.archived = i % 10 == 0;
                entries.append(entry);
            }
        }
        states.insert(connection.id, state);
    }
    while (entries.size() < assignmentCount) {
        quorvel::AssignmentEntry entry{quorvel::AssignmentScope::solo(), {}};
        entry.assignment.id = QUuid::createUuid();
        entries.append(entry);
    }
    team.setConnections(connections);
    team.setStates(states);
    std::printf("Team post sections over %d projects of %d posts and %d assignments.\n", projects, postsPerProject,
                int(entries.size()));

    const TeamConnection& shown = connections.front();
    const bench::Summary sections = bench::compare(
        "both sections", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& run) {
                // What ProjectPostsSection and MyTeamPostsSection compute.
                const auto state = team.state(shown);
                const QList<TeamPost> project =
                    quorvel::TeamPostLists::projectPosts(state->posts, quorvel::TeamPostLists::carried(entries));
                const auto mine = quorvel::AssignmentService::teamPosts(entries, team.connections(), team);
                QSet<QUuid> fresh;
                for (const TeamConnection& connection : team.connections()) {
                    const auto each = team.state(connection);
                    fresh += quorvel::TeamPostLists::fresh(each->posts, team.myEmail(connection),
                                                           team.lastSeen(connection.id));
                }
                run.ok = !project.isEmpty() && !mine.isEmpty() && !fresh.isEmpty();
            });
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                QSet<QUuid> carried;
                for (const quorvel::AssignmentEntry& entry : entries)
                    if (entry.assignment.teamPostID)
                        carried.insert(*entry.assignment.teamPostID);
                run.ok = !carried.isEmpty();
            });
        });
    std::printf("  sections: median %.2f ms (%.2f frames of 16.7 ms), the floor %.2f ms\n",
                sections.projectSeconds * 1000.0, sections.projectSeconds / 0.0167, sections.referenceSeconds * 1000.0);
    bench::printTarget("both sections at most 3 times the floor (median ratio)", sections.ok && sections.ratio <= 3.0);
    bench::printTarget("both sections within 1.2 frames (20 ms)", sections.ok && sections.projectSeconds <= 0.020);
    return 0;
}
