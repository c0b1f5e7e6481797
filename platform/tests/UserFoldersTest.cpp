#include "platform/UserFolders.h"

#include "testsupport/ScopedEnvironment.h"
#include "testsupport/TestHelpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kelvast::platform;

TEST(UserFoldersTest, TheUserFoldersDirectlyInTheHomeFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString config = home + QStringLiteral("/.config");
    kelvast::testing::ScopedEnvironment env;
    env.set("HOME", QFile::encodeName(home));
    env.set("XDG_CONFIG_HOME", QFile::encodeName(config));

    struct Case {
        const char* what;
        QByteArray dirs;
        QStringList made;
        QStringList expected;
    };
    const Case cases[] = {
        {"German names, in the fixed order, only those that exist, never home itself",
         "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\nXDG_DESKTOP_DIR=\"$HOME/\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n"
         "XDG_VIDEOS_DIR=\"$HOME/Videos\"\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n",
         {"Bilder", "Downloads", "Dokumente"},
         {"Bilder", "Downloads", "Dokumente"}},
        {"a folder deeper down or elsewhere is left out",
         "XDG_PICTURES_DIR=\"$HOME/Medien/Bilder\"\nXDG_VIDEOS_DIR=\"/srv/Videos\"\nXDG_DESKTOP_DIR=\"$HOME/"
         "Desktop\"\n",
         {"Medien/Bilder", "Desktop"},
         {"Desktop"}},
        {"one folder named twice counts once",
         "XDG_PICTURES_DIR=\"$HOME/Medien\"\nXDG_VIDEOS_DIR=\"$HOME/Medien\"\nXDG_DESKTOP_DIR=\"$HOME/\"\n"
         "XDG_DOWNLOAD_DIR=\"$HOME/\"\nXDG_DOCUMENTS_DIR=\"$HOME/\"\n",
         {"Medien"},
         {"Medien"}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(QDir(home).removeRecursively() || !QDir(home).exists());
        ASSERT_TRUE(kelvast::testing::writeFile(config + QStringLiteral("/user-dirs.dirs"), c.dirs));
        for (const QString& folder : c.made)
            ASSERT_TRUE(QDir().mkpath(home + QLatin1Char('/') + folder));
        EXPECT_EQ(UserFolders::areaNames(home), c.expected) << c.what;
    }

    // A link in the home folder leads elsewhere: left out.
    ASSERT_TRUE(QDir(home).removeRecursively());
    ASSERT_TRUE(kelvast::testing::writeFile(config + QStringLiteral("/user-dirs.dirs"),
                                            "XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_DESKTOP_DIR=\"$HOME/\"\n"));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("anderswo"))));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("anderswo")), home + QStringLiteral("/Bilder")));
    EXPECT_TRUE(UserFolders::areas(home).isEmpty());

    ASSERT_TRUE(QFile::remove(home + QStringLiteral("/Bilder")));
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/Bilder")));
    const QList<UserFolders::Area> areas = UserFolders::areas(home);
    ASSERT_EQ(areas.size(), 1);
    EXPECT_EQ(areas[0].path, home + QStringLiteral("/Bilder"));
}

TEST(UserFoldersTest, TheRealHomeFolderAndItsStandIn)
{
    const QString account = UserFolders::realHome();
    EXPECT_FALSE(account.isEmpty());
    UserFolders::setRealHomeForTesting(QStringLiteral("/tmp/anderes-zuhause"));
    EXPECT_EQ(UserFolders::realHome(), QStringLiteral("/tmp/anderes-zuhause"));
    UserFolders::setRealHomeForTesting(std::nullopt);
    EXPECT_EQ(UserFolders::realHome(), account);
}
