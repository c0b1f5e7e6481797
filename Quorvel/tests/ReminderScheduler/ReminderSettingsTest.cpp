/*
 * Checks two stored settings of the scheduler, a switch and a point in time, through its static
 * calls. Both tests hand key, default, another value and change call to the shared
 * expectOwnedSetting, which runs them against the fixture's defaults store. The departure test
 * then writes raw values of several kinds under the same key and checks two readings of each: the
 * seconds and whether there is a stage.
 */
#include "Quorvel/ReminderScheduler/ReminderScheduler.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/SettingOwnerTestSupport.h"

namespace quorvel::testing {

class ReminderSettingsTest : public AppCoreTest {};

// "remindersEnabled" through the scheduler: on by default.
TEST_F(ReminderSettingsTest, RemindersEnabledHasItsKeyDefaultAndChange)
{
    // With a default of true the helper stores false through the setter, then true past the owner.
    expectOwnedSetting(defaults(),
                       ownedSwitch("remindersEnabled", QStringLiteral("remindersEnabled"), true,
                                   &ReminderScheduler::remindersEnabled, &ReminderScheduler::setRemindersEnabled,
                                   &ReminderScheduler::connectRemindersEnabledChanges));
}

// "departureAt" in seconds since 1970 with milliseconds; a whole number
// reads too, anything else is 0; the stage follows what is stored.
TEST_F(ReminderSettingsTest, DepartureHasItsKeyDefaultAndChange)
{
    const QString key = QStringLiteral("departureAt");
    // 1767258000250 ms are 1767258000.25 s; a quarter is exact in a double, so the == comparisons
    // need no tolerance.
    const QDateTime departure = QDateTime::fromMSecsSinceEpoch(1767258000250, Qt::UTC);
    expectOwnedSetting(defaults(),
                       OwnedSetting<double>{
                           "departure", key, 0.0, 1767258000.25, &ReminderScheduler::storedDeparture,
                           [departure](const double&) { ReminderScheduler::setDeparture(departure); },
                           [key](const kelvast::platform::Defaults& d) { return d.doubleValue(key) == 1767258000.25; },
                           [key](kelvast::platform::Defaults& d) { d.setDouble(key, 0.0); },
                           &ReminderScheduler::connectDepartureChanges});

    const struct {
        const char* what;
        std::function<void(kelvast::platform::Defaults&)> store;
        double seconds;
        bool stage;
    } rows[] = {
        {"nothing", [key](kelvast::platform::Defaults& d) { d.remove(key); }, 0, false},
        {"whole", [key](kelvast::platform::Defaults& d) { d.setInteger(key, 1767258000); }, 1767258000, true},
        {"fraction", [key](kelvast::platform::Defaults& d) { d.setDouble(key, 1767258000.5); }, 1767258000.5, true},
        {"text", [key](kelvast::platform::Defaults& d) { d.setString(key, QStringLiteral("morgen")); }, 0, false},
        {"negative", [key](kelvast::platform::Defaults& d) { d.setDouble(key, -5); }, -5, false},
    };
    // The rows share one key and run in order, each replacing the value before it; -5 reads back
    // as -5 yet gives no stage.
    for (const auto& row : rows) {
        row.store(defaults());
        EXPECT_EQ(ReminderScheduler::storedDeparture(), row.seconds) << row.what;
        EXPECT_EQ(ReminderScheduler::departureStage().has_value(), row.stage) << row.what;
    }
}

} // namespace quorvel::testing
