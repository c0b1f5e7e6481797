// The two team post sections as the assignments page recomputes them on a
// change: "Team-Posts ohne Auftrag" of one project and "Team-Posts für dich"
// across every project with its "neu" marks, over 50 projects of 500 posts
// and 5,000 assignments, beside a reference that reads the same records and
// shows the same: one plain pass over the entries and one over each
// project's posts, the user's tasks sorted by pointer.
// Run from a Release build:  bench_TeamSections
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"

#include "KelvastCloud/OneDriveService.h"
#include "KelvastCloud/TokenStore.h"
#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/Team/TeamService.h"
#include "Quorvel/TeamViews/TeamViews.h"
#include "core/Unicode.h"
#include "platform/Defaults.h"
#include "team/TeamBoard.h"
#include "team/TeamProject.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>
#include <vector>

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
        TeamConnection connection{QUuid::createUuid(),
                                  QStringLiteral("konto"),
                                  DriveLocation::drive(QStringLiteral("d")),
                                  QStringLiteral("Dokumente"),
                                  QStringLiteral("Team/P%1").arg(p),
                                  QStringLiteral("Projekt %1").arg(p),
                                  std::nullopt};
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
    // What each side shows: the open posts of the shown project no assignment
    // carries, the user's tasks of every project no open team assignment
    // stands for (by due date, then title, then planning order), and the
    // "neu" marks. Both sides keep their last output, compared after.
    struct Shown {
        QList<TeamPost> project;
        QList<quorvel::AssignmentService::TeamPostPair> mine;
        QSet<QUuid> fresh;
        bool operator==(const Shown&) const = default;
    };
    Shown sectionsShown;
    Shown referenceShown;
    const bench::Summary sections = bench::compare(
        "both sections", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& run) {
                // What ProjectPostsSection and MyTeamPostsSection compute.
                Shown out;
                const auto state = team.state(shown);
                out.project =
                    quorvel::TeamPostLists::projectPosts(state->posts, quorvel::TeamPostLists::carried(entries));
                out.mine = quorvel::AssignmentService::teamPosts(entries, team.connections(), team);
                for (const TeamConnection& connection : team.connections()) {
                    const auto each = team.state(connection);
                    out.fresh += quorvel::TeamPostLists::fresh(each->posts, team.myEmail(connection),
                                                               team.lastSeen(connection.id));
                }
                run.ok = !out.project.isEmpty() && !out.mine.isEmpty() && !out.fresh.isEmpty();
                sectionsShown = std::move(out);
            });
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                // The same records read and the same output, written as one
                // plain pass over the entries and one over each project's
                // posts, with the tasks sorted by pointer.
                Shown out;
                QSet<QUuid> carried;
                QHash<QUuid, QSet<QUuid>> covered;
                for (const quorvel::AssignmentEntry& entry : entries) {
                    if (!entry.assignment.teamPostID)
                        continue;
                    carried.insert(*entry.assignment.teamPostID);
                    if (entry.scope.isTeam() && !entry.assignment.archived)
                        covered[entry.scope.teamID()].insert(*entry.assignment.teamPostID);
                }
                for (const TeamPost& post : team.state(shown)->posts)
                    if (post.status < TeamPostStatus::published && !carried.contains(post.id))
                        out.project.append(post);
                for (const TeamConnection& connection : team.connections()) {
                    const std::optional<QString> address = team.myEmail(connection);
                    if (!address)
                        continue;
                    const QString me = team::TeamMember::normalized(*address);
                    const QDateTime seen = team.lastSeen(connection.id);
                    const QSet<QUuid> done = covered.value(connection.id);
                    std::vector<const TeamPost*> tasks;
                    for (const TeamPost& post : team.state(connection)->posts) {
                        if (team::TeamBoard::isNewlyAssigned(post, me, seen))
                            out.fresh.insert(post.id);
                        if (team::TeamBoard::isTask(post, me) && !done.contains(post.id))
                            tasks.push_back(&post);
                    }
                    std::stable_sort(tasks.begin(), tasks.end(), [](const TeamPost* a, const TeamPost* b) {
                        if (a->due.has_value() != b->due.has_value())
                            return a->due.has_value();
                        if (a->due && *a->due != *b->due)
                            return *a->due < *b->due;
                        if (const int order = unicode::compareCodePoints(a->title, b->title))
                            return order < 0;
                        return team::plannedBefore(*a, *b);
                    });
                    for (const TeamPost* post : tasks)
                        out.mine.append({connection, *post});
                }
                run.ok = !out.project.isEmpty() && !out.mine.isEmpty() && !out.fresh.isEmpty();
                referenceShown = std::move(out);
            });
        });
    const bool same = sectionsShown == referenceShown;
    std::printf("  shown: %d open posts of the project, %d tasks for the user, %d \"neu\" marks; the reference's "
                "output %s\n",
                int(sectionsShown.project.size()), int(sectionsShown.mine.size()), int(sectionsShown.fresh.size()),
                same ? "is the same" : "DIFFERS");
    std::printf("  sections: median %.2f ms (%.2f frames of 16.7 ms), the reference %.2f ms\n",
                sections.projectSeconds * 1000.0, sections.projectSeconds / 0.0167, sections.referenceSeconds * 1000.0);
    bench::printTarget("the reference shows what the sections show", same);
    bench::printTarget("both sections at most 3 times the reference (median ratio)",
                       same && sections.ok && sections.ratio <= 3.0);
    bench::printTarget("both sections within 1.2 frames (20 ms)", sections.ok && sections.projectSeconds <= 0.020);
    return 0;
}
