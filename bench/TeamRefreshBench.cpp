// The team service's refresh of every connected project against the fake
// Microsoft Graph (in this process), 20 ms added to every request of the
// Graph host: 2 projects with 100 posts each, refreshed one after another
// as the polling pass does, beside the floor of the same requests one after
// another (requests × 20 ms; target: at most 1.2 times). The longest gap
// between two ticks of a 1 ms timer on the GUI thread during the refresh is
// printed as a share of a 16.7 ms frame (target: below one frame).
//
//   bench_TeamRefresh [projects]   QUORVEL_BENCH_ROUNDS sets the rounds (5)
//   About a minute at the default; 10 projects, the earlier default, wait
//   about a minute a round.

#include "BenchSupport.h"

#include "KelvastCloud/OneDriveService.h"
#include "KelvastCloud/TokenStore.h"
#include "KelvastCloud/URLSessionHTTPClient.h"
#include "Quorvel/Team/TeamService.h"
#include "platform/Defaults.h"
#include "team/ProjectLayout.h"
#include "team/TeamPost.h"
#include "testsupport/FakeGraph.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

using namespace kelvast;
using namespace kelvast::team;

namespace {

constexpr int postsPerProject = 100;
constexpr double frameMs = 1000.0 / 60.0;

TeamPost postNumber(const QUuid& project, int number)
{
    const QDateTime shared = QDateTime(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc()).addSecs(number * 60);
    TeamPost post =
        TeamPost::share(project, QStringLiteral("Post %1").arg(number), PostFormat::reel, {TeamPlatform::instagram},
                        {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}, QStringLiteral("Post %1").arg(number),
                        QStringLiteral("anna@x.de"), shared, QStringLiteral("Bildtext"), std::nullopt);
    for (int line = 0; line < 20; ++line)
        post.activity << TeamActivity{QStringLiteral("kai@x.de"), shared.addSecs(line), QStringLiteral("Zeile")};
    return post;
}

std::size_t graphRequests(const test::FakeGraph& graph)
{
    std::size_t count = 0;
    for (const test::FakeGraph::Request& request : graph.requests())
        count += !request.transfer;
    return count;
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    QTemporaryDir home;
    bench::useHome(home.path().toStdString());
    QCoreApplication application(argc, argv);
    const int rounds = bench::rounds();
    const int projects = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;

    test::FakeGraph graph;
    QList<TeamConnection> connections;
    for (int index = 0; index < projects; ++index) {
        const ProjectLayout layout(QStringLiteral("Team/Projekt %1").arg(index));
        const TeamProject project(
            QUuid::createUuid(), QStringLiteral("Projekt %1").arg(index), std::nullopt,
            {TeamMember(QStringLiteral("anna@x.de"), QStringLiteral("Anna"), TeamRole::owner, MemberStatus::joined)});
        graph.addFile(layout.projectFile().toStdString(), codec::encode(project).toStdString());
        for (int number = 0; number < postsPerProject; ++number) {
            const TeamPost post = postNumber(project.id, number);
            graph.addFile(layout.postFile(post.id).toStdString(), codec::encode(post).toStdString());
        }
        connections.append(TeamConnection{QUuid::createUuid(), QStringLiteral("default"), DriveLocation::personal(),
                                          QStringLiteral("OneDrive"), layout.root(), project.name, std::nullopt});
    }
    graph.setIntercept([](const test::FakeGraph::Request& request) -> std::optional<test::FakeGraph::Answer> {
        if (!request.transfer)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return std::nullopt;
    });

    // The personal sign-in with a token the fake Graph takes; nothing
    // touches the keychain or the user's settings.
    platform::Defaults defaults(home.filePath(QStringLiteral("defaults.json")));
    OneDriveService::Setup setup;
    setup.defaults = &defaults;
    setup.tokenStore = std::make_shared<InMemoryTokenStore>(OAuthTokens{
        QStringLiteral("token-1"), QStringLiteral("erneuern"), QDateTime::currentDateTimeUtc().addYears(1)});
    setup.http = std::make_shared<URLSessionHTTPClient>(std::make_shared<HTTPSession>());
    setup.graphBaseURL = graph.baseURL();
    OneDriveService oneDrive(setup);
    quorvel::TeamService::Environment environment;
    environment.defaults = &defaults;
    environment.primaryTokens = std::make_shared<InMemoryTokenStore>();
    environment.graphBase = [&graph] { return graph.baseURL(); };
    environment.http = std::make_shared<URLSessionHTTPClient>(std::make_shared<HTTPSession>());
    quorvel::TeamService team(oneDrive, environment);
    team.setConnections(connections);

    std::printf("Refreshing %d projects of %d posts each, 20 ms per request\n", projects, postsPerProject);
    std::vector<double> ratios;
    std::vector<double> stalls;
    bool ok = true;
    for (int round = 0; round < rounds; ++round) {
        graph.clearLog();
        double longestGapMs = 0;
        const bench::Run run = bench::measure([&](bench::Run& r) {
            QElapsedTimer sinceTick;
            sinceTick.start();
            QTimer ticker;
            ticker.setTimerType(Qt::PreciseTimer);
            QObject::connect(&ticker, &QTimer::timeout, [&] {
                longestGapMs = std::max(longestGapMs, double(sinceTick.nsecsElapsed()) / 1e6);
                sinceTick.restart();
            });
            ticker.start(1);
            const QFuture<void> all = team.refreshAll();
            while (!all.isFinished())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            ticker.stop();
            int loaded = 0;
            for (const TeamConnection& connection : connections) {
                const auto state = team.state(connection);
                if (state && !state->lastError && state->problems.isEmpty())
                    loaded += int(state->posts.size());
            }
            r.ok = loaded == projects * postsPerProject;
        });
        const double requests = double(graphRequests(graph));
        const double floor = requests * 0.020;
        ratios.push_back(run.seconds / floor);
        stalls.push_back(longestGapMs / frameMs);
        ok = ok && run.ok;
        std::printf("  round %d: %.3f s for %.0f requests, floor %.3f s, ratio %.3f, longest GUI stall %.2f ms "
                    "(%.2f frames)%s\n",
                    round + 1, run.seconds, requests, floor, run.seconds / floor, longestGapMs, longestGapMs / frameMs,
                    run.ok ? "" : " (not every post loaded)");
    }
    const double ratio = bench::median(ratios);
    const double stall = *std::max_element(stalls.begin(), stalls.end());
    std::printf("  median ratio %.3f, longest GUI stall %.2f frames\n", ratio, stall);
    bench::recordRatio(ratio);
    const bool fast = ok && ratio <= 1.2;
    bench::printTarget("refreshing at most 1.2 times the floor of its requests in a row (median ratio)", fast);
    const bool smooth = ok && stall < 1.0;
    bench::printTarget("the GUI thread never stalls a whole frame during the refresh", smooth);
    std::printf("\n%s\n", fast && smooth ? "all targets met" : "some targets missed");
    return 0;
}
