// The OneDrive surface over the service: the upload speed and the speed test
// in its reading, and the transfer changes told while their context lives.

#include "Quorvel/WorkCloud/OneDriveConnection.h"
#include "KelvastCloud/OneDriveService.h"
#include "Quorvel/tests/AppTestSupport.h"

#include <functional>
#include <memory>

namespace quorvel::testing {

namespace detail_onedriveconnectiontest {

// The using declarations make these setters public here, so a test can put the service into a
// given state directly instead of going through a sign-in or a transfer.
class SetOneDrive : public kelvast::OneDriveService {
public:
    using OneDriveService::setQuota;
    using OneDriveService::setRootFolders;
    using OneDriveService::setState;
    using OneDriveService::setTestingSpeed;
    using OneDriveService::setUploadSpeed;
};

} // namespace detail_onedriveconnectiontest

using namespace detail_onedriveconnectiontest;

class OneDriveConnectionTest : public AppCoreTest {};

TEST_F(OneDriveConnectionTest, TheReadingCarriesTheUploadSpeedAndTheSpeedTest)
{
    SetOneDrive drive;
    OneDriveConnection connection(drive);
    OneDriveReading reading = connection.oneDriveReading();
    EXPECT_FALSE(reading.uploadSpeed);
    EXPECT_FALSE(reading.testingSpeed);

    drive.setState(kelvast::OneDriveService::State::connected);
    drive.setTestingSpeed(true);
    // A reading is a value taken at one moment and does not follow the service, so it is asked for
    // again after each change.
    reading = connection.oneDriveReading();
    EXPECT_TRUE(reading.connected);
    EXPECT_TRUE(reading.testingSpeed);
    EXPECT_FALSE(reading.uploadSpeed);

    // The measured speed arrives before the test is marked as over, and the end of the test must
    // not clear it.
    drive.setUploadSpeed(2'500'000);
    drive.setTestingSpeed(false);
    reading = connection.oneDriveReading();
    EXPECT_FALSE(reading.testingSpeed);
    EXPECT_EQ(reading.uploadSpeed, 2'500'000);
}

TEST_F(OneDriveConnectionTest, TransferChangesAreToldWhileTheirContextLives)
{
    // `told` is the number of calls that one change has to bring.
    const struct {
        const char* name;
        std::function<void(SetOneDrive&)> change;
        int told;
    } cases[] = {
        {"state", [](SetOneDrive& d) { d.setState(kelvast::OneDriveService::State::connected); }, 1},
        {"quota",
         [](SetOneDrive& d) {
             d.setQuota(kelvast::DriveQuota{1000, 10, 0});
         },
         1},
        {"upload speed", [](SetOneDrive& d) { d.setUploadSpeed(1'000'000); }, 1},
        {"speed test", [](SetOneDrive& d) { d.setTestingSpeed(true); }, 1},
        // The folders are no concern of an upload's reckoning.
        {"folders", [](SetOneDrive& d) { d.setRootFolders({QStringLiteral("Bilder")}); }, 0},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // A new service for each case, so its change starts from the initial state and the count
        // from 0.
        SetOneDrive fresh;
        OneDriveConnection watched(fresh);
        auto context = std::make_unique<QObject>();
        int told = 0;
        watched.connectTransferChanges(context.get(), [&told] { ++told; });
        each.change(fresh);
        EXPECT_EQ(told, each.told);
        context.reset();
        // Both are changes the table counts as told, and their values differ from those set in the
        // cases above. Only the missing context can keep the count where it is.
        fresh.setState(kelvast::OneDriveService::State::signingIn);
        fresh.setUploadSpeed(3'000'000);
        EXPECT_EQ(told, each.told) << "nothing is told once the context is gone";
    }
}

} // namespace quorvel::testing
