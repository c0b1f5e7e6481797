/*
 * Runs the cloud check's listing pass without a network. The state of the service is set by hand,
 * and the two steps of the pass, moving and listing, are functions the tests supply. The pass
 * waits for the first step to report that it is done before it starts the second, and ends in one
 * outcome for the caller.
 */
#include "Quorvel/tests/AppTestSupport.h"

#include "KelvastCloud/OneDriveService.h"
#include "Quorvel/Protection/CloudCheck.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::testing;

namespace detail_cloudchecktest {

// Puts the service into a state directly, so no sign-in is needed.
class CheckOneDrive : public kelvast::OneDriveService {
public:
    void setState(State state) { m_state = state; }
};

} // namespace detail_cloudchecktest

using namespace detail_cloudchecktest;

class CloudCheckTest : public AppCoreTest {
protected:
    CheckOneDrive oneDrive;
};

// The OneDrive side answers on its own: the queued moves go first, then the
// listing, and a listing that fails becomes the problem line of the pass.
TEST_F(CloudCheckTest, AListingMovesFirstAndTellsAFailureInItsOwnWords)
{
    oneDrive.setState(kelvast::OneDriveService::State::connected);
    CloudCheck check(oneDrive);
    QStringList order;
    check.runCloudRelocations = [&order](std::function<void()> done) {
        order << QStringLiteral("verschieben");
        done();
    };
    check.refreshCloudInventory = [&order](std::function<void(const CloudCheck::ListingProgress&)> progress,
                                           std::function<void(const CloudCheck::Listing&)> done) {
        order << QStringLiteral("auflisten");
        // One report of 12 files goes through to the caller's progress function before the failure
        // ends the pass.
        progress({12, std::nullopt});
        done(CloudCheck::Listing(QStringLiteral("Zeitüberschreitung")));
    };
    ASSERT_TRUE(check.canList());
    qint64 listed = 0;
    std::optional<CloudCheck::Outcome> outcome;
    check.list([&listed](const CloudCheck::ListingProgress& report) { listed = report.count; },
               [&outcome](const CloudCheck::Outcome& result) { outcome = result; });
    ASSERT_TRUE(waitFor([&] { return outcome.has_value(); }));
    EXPECT_EQ(order, (QStringList{QStringLiteral("verschieben"), QStringLiteral("auflisten")}));
    EXPECT_EQ(listed, 12);
    EXPECT_EQ(outcome->kind, CloudCheck::Outcome::Kind::failed);
    // The step supplies only the bare reason; the check puts its own sentence in front.
    EXPECT_EQ(outcome->failure, QStringLiteral("OneDrive war nicht erreichbar: Zeitüberschreitung"));
}

TEST_F(CloudCheckTest, AListingGoneMeanwhileSaysTheConnectionIsGone)
{
    oneDrive.setState(kelvast::OneDriveService::State::connected);
    CloudCheck check(oneDrive);
    std::function<void()> moved;
    // Keeping the callback and not calling it holds the pass between its two steps.
    check.runCloudRelocations = [&moved](std::function<void()> done) { moved = std::move(done); };
    std::optional<CloudCheck::Outcome> outcome;
    check.list({}, [&outcome](const CloudCheck::Outcome& result) { outcome = result; });
    ASSERT_TRUE(moved);
    // The listing is taken away while the moves are still running, so the pass has to look for it
    // again afterwards.
    check.refreshCloudInventory = nullptr;
    moved();
    // No waiting here: the outcome is delivered within the call to moved().
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->kind, CloudCheck::Outcome::Kind::failed);
    EXPECT_EQ(outcome->failure,
              QStringLiteral("OneDrive war nicht erreichbar: Die Verbindung zu OneDrive ist getrennt."));
    EXPECT_FALSE(check.canList());
}
