// The team repository against the fake Microsoft Graph (in this process),
// with a fixed latency added to every request of the Graph host (the
// download host of file contents answers at once):
//   - loading the 200 posts of a project with 20 ms per request, beside the
//     floor of its requests one after another (requests × 20 ms; target: at
//     most 1.1 times);
//   - 8 writers applying 25 changes each to one post with 5 ms per request:
//     successful changes per second beside the floor of one read and one
//     write in a row, 1 / (3 × 5 ms) (target: at least 0.7 times).
//
//   bench_TeamRepository      QUORVEL_BENCH_ROUNDS sets the rounds (5)

#include "BenchSupport.h"

#include "team/DriveTeamStore.h"
#include "team/TeamRepository.h"

#include "KelvastCloud/OneDriveClient.h"
#include "KelvastCloud/TokenManager.h"
#include "KelvastCloud/URLSessionHTTPClient.h"
#include "testsupport/FakeGraph.h"

#include <QTimeZone>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

using namespace kelvast;
using namespace kelvast::team;

namespace {

class FixedToken : public AccessTokenProvider {
public:
    QString accessToken(std::stop_token) override { return QStringLiteral("token-1"); }
    QString refreshedAccessToken(std::stop_token) override { return QStringLiteral("token-1"); }
};

/// A repository on a connection of its own.
TeamRepository repositoryOf(const test::FakeGraph& graph, const ProjectLayout& layout)
{
    OneDriveClient client(std::make_shared<URLSessionHTTPClient>(std::make_shared<HTTPSession>()),
                          std::make_shared<FixedToken>(), graph.baseURL(), 10485760, DriveLocation::personal());
    return TeamRepository(std::make_shared<DriveTeamStore>(std::move(client)), layout);
}

/// Adds `latency` to every request of the Graph host.
void delayGraph(test::FakeGraph& graph, std::chrono::milliseconds latency)
{
    graph.setIntercept([latency](const test::FakeGraph::Request& request) -> std::optional<test::FakeGraph::Answer> {
        if (!request.transfer)
            std::this_thread::sleep_for(latency);
        return std::nullopt;
    });
}

std::size_t graphRequests(const test::FakeGraph& graph)
{
    std::size_t count = 0;
    for (const test::FakeGraph::Request& request : graph.requests())
        count += !request.transfer;
    return count;
}

TeamPost postNumber(int number)
{
    const QDateTime shared = QDateTime(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc()).addSecs(number * 60);
    TeamPost post = TeamPost::share(QUuid::createUuid(), QStringLiteral("Post %1").arg(number), PostFormat::reel,
                                    {TeamPlatform::instagram}, {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")},
                                    QStringLiteral("Post %1").arg(number), QStringLiteral("anna@x.de"), shared,
                                    QStringLiteral("Bildtext"), std::nullopt);
    for (int line = 0; line < 20; ++line)
        post.activity << TeamActivity{QStringLiteral("kai@x.de"), shared.addSecs(line), QStringLiteral("Zeile")};
    return post;
}

bool loadTarget(int rounds)
{
    test::FakeGraph graph;
    const ProjectLayout layout(QStringLiteral("Team/Sommer"));
    constexpr int posts = 200;
    for (int number = 0; number < posts; ++number) {
        const TeamPost post = postNumber(number);
        graph.addFile(layout.postFile(post.id).toStdString(), codec::encode(post).toStdString());
    }
    delayGraph(graph, std::chrono::milliseconds(20));
    const TeamRepository repository = repositoryOf(graph, layout);
    std::printf("Loading %d posts, 20 ms per request\n", posts);
    std::vector<double> ratios;
    bool ok = true;
    for (int round = 0; round < rounds; ++round) {
        graph.clearLog();
        const bench::Run run = bench::measure([&](bench::Run& r) {
            const TeamRepository::PostListing listing = repository.loadPostsReportingProblems();
            r.ok = listing.posts.size() == posts && listing.problems.isEmpty();
        });
        const double requests = double(graphRequests(graph));
        const double floor = requests * 0.020;
        ratios.push_back(run.seconds / floor);
        ok = ok && run.ok;
        std::printf("  round %d: %.3f s for %.0f requests, floor %.3f s, ratio %.3f\n", round + 1, run.seconds,
                    requests, floor, run.seconds / floor);
    }
    const double ratio = bench::median(ratios);
    std::printf("  median ratio %.3f\n", ratio);
    const bool met = ok && ratio <= 1.1;
    bench::printTarget("loading at most 1.1 times the floor of its requests in a row (median ratio)", met);
    return met;
}

bool writersTarget(int rounds)
{
    constexpr int writers = 8;
    constexpr int changes = 25;
    const double floorRate = 1.0 / (3 * 0.005);
    std::printf("%d writers with %d changes each on one post, 5 ms per request\n", writers, changes);
    std::vector<double> ratios;
    bool ok = true;
    for (int round = 0; round < rounds; ++round) {
        test::FakeGraph graph;
        const ProjectLayout layout(QStringLiteral("Team/Sommer"));
        const TeamPost post = postNumber(0);
        graph.addFile(layout.postFile(post.id).toStdString(), codec::encode(post).toStdString());
        delayGraph(graph, std::chrono::milliseconds(5));
        std::vector<TeamRepository> repositories;
        for (int writer = 0; writer < writers; ++writer)
            repositories.push_back(repositoryOf(graph, layout));
        std::atomic<int> succeeded{0};
        const bench::Run run = bench::measure([&](bench::Run&) {
            std::vector<std::jthread> threads;
            for (int writer = 0; writer < writers; ++writer)
                threads.emplace_back([&, writer] {
                    for (int sequence = 0; sequence < changes; ++sequence) {
                        try {
                            repositories[writer].update(post.id, [&](TeamPost& p) {
                                p.activity << TeamActivity{QStringLiteral("w%1@x.de").arg(writer), p.activity.last().at,
                                                           QString::number(sequence)};
                            });
                            ++succeeded;
                        } catch (const TeamStoreError&) {
                        }
                    }
                });
        });
        const TeamPost stored = repositoryOf(graph, layout).loadPost(post.id)->value;
        const bool consistent = stored.activity.size() == post.activity.size() + succeeded;
        ok = ok && consistent && succeeded > 0;
        const double rate = succeeded / run.seconds;
        ratios.push_back(rate / floorRate);
        std::printf("  round %d: %d of %d changes in %.3f s, %.1f per second, floor %.1f, ratio %.3f%s\n", round + 1,
                    succeeded.load(), writers * changes, run.seconds, rate, floorRate, rate / floorRate,
                    consistent ? "" : " (log does not match)");
    }
    const double ratio = bench::median(ratios);
    std::printf("  median ratio %.3f\n", ratio);
    const bool met = ok && ratio >= 0.7;
    bench::printTarget("successful changes at least 0.7 times the floor rate (median ratio)", met);
    return met;
}

} // namespace

int main()
{
    bench::startToolRunner();
    const int rounds = bench::rounds();
    bool allMet = loadTarget(rounds);
    allMet = writersTarget(rounds) && allMet;
    std::printf("\n%s\n", allMet ? "all targets met" : "some targets missed");
    return 0;
}
