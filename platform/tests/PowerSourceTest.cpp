/*
 * Builds small trees of power supply folders in a temporary place and checks whether they count as
 * mains power. Each case lists its supplies, the table test writes them out as files, and
 * `isOnMains` reads that root instead of the system's own. The cases lean towards mains: only a
 * system battery that is discharging, with no supply online, gives false.
 */
#include "platform/PowerSource.h"
#include "testsupport/TestHelpers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

using kelvast::platform::PowerSource::isOnMains;

namespace detail_powersourcetest {

/// One supply folder: its name and its files ("online" given as nullptr
/// is a folder, which cannot be read as a file).
struct Supply {
    QString name;
    std::vector<std::pair<QString, const char*>> files;
};

struct PowerCase {
    const char* what;
    std::vector<Supply> supplies;
    bool onMains;
};

// GoogleTest finds this by the namespace of its argument and prints the name of the case instead
// of its raw bytes.
void PrintTo(const PowerCase& tableCase, std::ostream* out)
{
    *out << tableCase.what;
}

class PowerSourceTable : public ::testing::TestWithParam<PowerCase> {};

// The texts end in a line break, so the reader has to cope with it when comparing.
const Supply acOnline{QStringLiteral("AC"), {{QStringLiteral("type"), "Mains\n"}, {QStringLiteral("online"), "1\n"}}};
const Supply acOffline{QStringLiteral("AC"), {{QStringLiteral("type"), "Mains\n"}, {QStringLiteral("online"), "0\n"}}};
const Supply usbOnline{QStringLiteral("ucsi-source-psy-USBC000:001"),
                       {{QStringLiteral("type"), "USB\n"}, {QStringLiteral("online"), "1\n"}}};
const Supply usbOffline{QStringLiteral("ucsi-source-psy-USBC000:001"),
                        {{QStringLiteral("type"), "USB\n"}, {QStringLiteral("online"), "0\n"}}};
// `status` goes into the file unchanged and so needs its own line break. The scope `System` marks
// a battery that runs the machine.
Supply battery(const char* status)
{
    return {QStringLiteral("BAT0"),
            {{QStringLiteral("type"), "Battery\n"},
             {QStringLiteral("status"), status},
             {QStringLiteral("scope"), "System\n"}}};
}
// Discharging as well, but its scope is `Device`: it feeds the mouse, so it must not make a
// desktop look like a laptop on battery.
const Supply mouse{QStringLiteral("hidpp_battery_0"),
                   {{QStringLiteral("type"), "Battery\n"},
                    {QStringLiteral("status"), "Discharging\n"},
                    {QStringLiteral("scope"), "Device\n"}}};
const Supply acUnreadable{QStringLiteral("AC"),
                          {{QStringLiteral("type"), "Mains\n"}, {QStringLiteral("online"), nullptr}}};

TEST_P(PowerSourceTable, ReadsTheSuppliesOfAFakeTree)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    for (const Supply& supply : GetParam().supplies) {
        for (const auto& [file, text] : supply.files) {
            const QString path = root.filePath(supply.name + QLatin1Char('/') + file);
            // A folder in place of the file makes reading fail for every user, root included,
            // which taking away permissions would not.
            if (text)
                ASSERT_TRUE(kelvast::testing::writeFile(path, text));
            else
                ASSERT_TRUE(QDir().mkpath(path));
        }
    }
    EXPECT_EQ(isOnMains(root.path()), GetParam().onMains);
}

// An adapter that is offline does not settle it alone: with the battery at `Charging` or `Unknown`
// the answer is still true, and only `Discharging` turns it to false. One supply online is enough,
// so the USB-C case is true although `AC` reads 0.
INSTANTIATE_TEST_SUITE_P(
    Supplies, PowerSourceTable,
    ::testing::Values(PowerCase{"a desktop without supplies", {}, true},
                      PowerCase{"a laptop on its adapter", {acOnline, battery("Discharging\n")}, true},
                      PowerCase{"a laptop on battery", {acOffline, battery("Discharging\n")}, false},
                      PowerCase{"a laptop charging", {acOffline, battery("Charging\n")}, true},
                      PowerCase{"a full battery, no adapter listed", {battery("Full\n")}, true},
                      PowerCase{"a battery of unknown state", {acOffline, battery("Unknown\n")}, true},
                      PowerCase{"a USB-C supply online", {acOffline, usbOnline, battery("Discharging\n")}, true},
                      PowerCase{"a USB-C port without power", {usbOffline, battery("Discharging\n")}, false},
                      PowerCase{"an unreadable online file", {acUnreadable}, true},
                      PowerCase{"a desktop with a wireless mouse", {mouse}, true}));

// A root that does not exist is treated like one without supplies, not as an error.
TEST(PowerSource, AMissingFolderCountsAsMainsPower)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    EXPECT_TRUE(isOnMains(root.filePath(QStringLiteral("missing"))));
}

} // namespace detail_powersourcetest
