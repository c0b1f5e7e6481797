#include "sync/NightWatch.h"

#include <gtest/gtest.h>

using namespace kelvast;

namespace kelvast::nightwatchtest {

// A tick at `now` with the last progress `sinceProgress` seconds earlier
// (negative: the clock was set back since).
inline NightWatch::Snapshot tick(qint64 sinceProgress)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1767225600, Qt::UTC);
    NightWatch::Snapshot s;
    s.now = now;
    s.lastProgressAt = now.addSecs(-sinceProgress);
    s.isOnline = true;
    return s;
}

} // namespace kelvast::nightwatchtest

TEST(NightWatchTest, DecisionTable)
{
    using kelvast::nightwatchtest::tick;
    using A = NightWatch::Action;
    struct Case {
        const char* name;
        NightWatch::Snapshot snapshot;
        A expected;
    };
    const auto with = [](NightWatch::Snapshot s, auto change) {
        change(s);
        return s;
    };
    const Case cases[] = {
        {"a missing drive wins even over a stalled copy",
         with(tick(5000),
              [](auto& s) {
                  s.isBusy = true;
                  s.isCopying = true;
                  s.missingDrives = {"SSD", "Backup"};
              }),
         A::waitForDrives({"SSD", "Backup"})},
        {"copying, 900 s without progress", with(tick(900), [](auto& s) { s.isBusy = s.isCopying = true; }),
         A::keepWatching()},
        {"copying, 901 s without progress", with(tick(901), [](auto& s) { s.isBusy = s.isCopying = true; }),
         A::restartStalled()},
        {"comparing, 3600 s without progress", with(tick(3600), [](auto& s) { s.isBusy = true; }), A::keepWatching()},
        {"comparing, 3601 s without progress", with(tick(3601), [](auto& s) { s.isBusy = true; }), A::restartStalled()},
        {"clock set back an hour during a copy", with(tick(-3600), [](auto& s) { s.isBusy = s.isCopying = true; }),
         A::keepWatching()},
        {"a busy pass is never judged on network or counters",
         with(tick(10),
              [](auto& s) {
                  s.isBusy = true;
                  s.isOnline = false;
                  s.pendingUploads = 0;
                  s.passes = 99;
              }),
         A::keepWatching()},
        {"offline with nothing pending waits for the network",
         with(tick(0),
              [](auto& s) {
                  s.isOnline = false;
                  s.pendingUploads = 0;
              }),
         A::waitForNetwork()},
        {"metered network while waiting for WLAN",
         with(tick(0),
              [](auto& s) {
                  s.waitsForWiFi = true;
                  s.pendingUploads = 5;
              }),
         A::waitForNetwork()},
        {"signed out: no pass and no comparison, it waits for the sign-in",
         with(tick(0), [](auto& s) { s.needsSignIn = true; }), A::waitForSignIn()},
        {"signed out and offline: the sign-in is what is missing first",
         with(tick(0),
              [](auto& s) {
                  s.needsSignIn = true;
                  s.isOnline = false;
              }),
         A::waitForSignIn()},
        {"signed out with files open never gives up on its own",
         with(tick(0),
              [](auto& s) {
                  s.needsSignIn = true;
                  s.pendingUploads = 4;
                  s.passesWithoutProgress = 3;
              }),
         A::waitForSignIn()},
        {"a comparison still running while signed out is watched",
         with(tick(10),
              [](auto& s) {
                  s.needsSignIn = true;
                  s.isBusy = true;
              }),
         A::keepWatching()},
        {"nothing planned yet starts a pass even after 60 passes", with(tick(0), [](auto& s) { s.passes = 60; }),
         A::startPass()},
        {"nothing pending is finished", with(tick(0), [](auto& s) { s.pendingUploads = 0; }), A::finished()},
        {"three passes without progress give up",
         with(tick(0),
              [](auto& s) {
                  s.pendingUploads = 1;
                  s.passes = 3;
                  s.passesWithoutProgress = 3;
              }),
         A::giveUp(QStringLiteral("1 Datei kamen auch nach mehreren Versuchen nicht an."))},
        {"sixty passes give up",
         with(tick(0),
              [](auto& s) {
                  s.pendingUploads = 1234;
                  s.passes = 60;
                  s.passesWithoutProgress = 2;
              }),
         A::giveUp(QStringLiteral("Nach 60 Durchläufen fehlen noch 1.234 Dateien."))},
        {"fifty-nine passes start another",
         with(tick(0),
              [](auto& s) {
                  s.pendingUploads = 7;
                  s.passes = 59;
                  s.passesWithoutProgress = 2;
              }),
         A::startPass()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NightWatch::decide(c.snapshot), c.expected) << c.name;
}

TEST(NightWatchTest, StallOfAFinishedPass)
{
    EXPECT_TRUE(NightWatch::stalled(10, 10, false));
    EXPECT_TRUE(NightWatch::stalled(11, 10, false));
    EXPECT_FALSE(NightWatch::stalled(9, 10, false));
    EXPECT_FALSE(NightWatch::stalled(10, 10, true));
    EXPECT_FALSE(NightWatch::stalled(10, std::nullopt, false));
}
