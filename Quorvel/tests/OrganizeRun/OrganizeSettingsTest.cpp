#include "Quorvel/OrganizeRun/OrganizeSettings.h"
#include "Quorvel/tests/AppTestSupport.h"

#include <QObject>

#include <memory>

namespace quorvel::testing {

class OrganizeSettingsTest : public AppCoreTest {};

// Each organize key names its own setting, a change of another key calls
// nothing, storing an unchanged value is no change, and once the listening
// object is gone no call comes.
TEST_F(OrganizeSettingsTest, ChangesNameTheirSettingWhileTheListenerLives)
{
    using Setting = OrganizeSettings::Setting;
    auto listener = std::make_unique<QObject>();
    QList<Setting> seen;
    OrganizeSettings::connectChanges(listener.get(), [&seen](Setting setting) { seen.append(setting); });

    OrganizeSettings::setTemplateID(kelvast::OrganizeTemplate::ID::davinci);
    defaults().setBool(QStringLiteral("organizeTemplateChosen"), true);
    OrganizeSettings::setIncludesMac(false);
    OrganizeSettings::setDrives({QStringLiteral("/media/jana/T7")});
    OrganizeSettings::setWatches(false);
    OrganizeSettings::setSetUpRoot(QStringLiteral("/media/jana/T7"));
    EXPECT_EQ(seen,
              (QList<Setting>{Setting::templateID, Setting::templateChosen, Setting::includesMac, Setting::drives,
                              Setting::watches, Setting::setUpRoot}));

    seen.clear();
    defaults().setString(QStringLiteral("organizeOpenSteps"), QStringLiteral("3"));
    OrganizeSettings::setWatches(false);
    OrganizeSettings::addDrive(QStringLiteral("/media/jana/T7"));
    EXPECT_TRUE(seen.isEmpty());

    listener.reset();
    OrganizeSettings::setWatches(true);
    EXPECT_TRUE(seen.isEmpty());
}

// The stored forms the page, the watcher and the night run read alike.
TEST_F(OrganizeSettingsTest, StoredFormsAndTheirDefaults)
{
    EXPECT_EQ(OrganizeSettings::storedTemplateID(), std::nullopt);
    defaults().setString(QStringLiteral("organizeTemplate"), QStringLiteral("irgendwas"));
    EXPECT_EQ(OrganizeSettings::storedTemplateID(), std::nullopt);
    EXPECT_EQ(OrganizeSettings::templateID(), kelvast::OrganizeTemplate::ID::ssd);
    EXPECT_EQ(OrganizeSettings::storedSetUpRoot(), std::nullopt);
    EXPECT_EQ(OrganizeSettings::setUpRoot(), QString());

    OrganizeSettings::setDrives({QStringLiteral("/media/b"), QStringLiteral("/media/a")});
    OrganizeSettings::addDrive(QStringLiteral("/media/ab"));
    OrganizeSettings::addDrive(QStringLiteral("relativ"));
    OrganizeSettings::addDrive(std::nullopt);
    EXPECT_EQ(OrganizeSettings::drivesText(), QStringLiteral("/media/a\n/media/ab\n/media/b"));
}

} // namespace quorvel::testing
