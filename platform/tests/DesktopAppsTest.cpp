#include "platform/DesktopApps.h"
#include "testsupport/ScopedEnvironment.h"
#include "testsupport/TestHelpers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>
#include <vector>

using kelvast::platform::DesktopApp;
using kelvast::platform::DesktopApps;

namespace detail_desktopappstest {

struct Launch {
    QString program;
    QStringList arguments;
    QString workingDirectory;
};

} // namespace detail_desktopappstest

class DesktopAppsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        program = dir.filePath(QStringLiteral("bin/edit"));
        ASSERT_TRUE(kelvast::testing::writeFile(program, "#!/bin/sh\nexit 0\n", true));
        ASSERT_TRUE(kelvast::testing::writeFile(dir.filePath(QStringLiteral("bin/plain")), "not a program\n"));
        apps.setLauncher([this](const QString& p, const QStringList& arguments, const QString& folder) {
            launches.push_back({p, arguments, folder});
            return true;
        });
    }

    /// Writes an entry under the data folder `data` ("home", "one", "two").
    QString writeEntry(const QString& data, const QString& relative, QString text)
    {
        text.replace(QStringLiteral("@BIN@"), dir.filePath(QStringLiteral("bin")));
        const QString path = dir.filePath(data + QStringLiteral("/applications/") + relative);
        EXPECT_TRUE(kelvast::testing::writeFile(path, text.toUtf8()));
        return path;
    }

    void pointEnvironmentAtTree()
    {
        environment.set("XDG_DATA_HOME", dir.filePath(QStringLiteral("home")).toUtf8());
        environment.set(
            "XDG_DATA_DIRS",
            (dir.filePath(QStringLiteral("one")) + QLatin1Char(':') + dir.filePath(QStringLiteral("two"))).toUtf8());
        apps.refresh();
    }

    QTemporaryDir dir;
    QString program;
    DesktopApps apps;
    std::vector<detail_desktopappstest::Launch> launches;
    kelvast::testing::ScopedEnvironment environment;
};

TEST_F(DesktopAppsTest, EntriesBecomeProgramsWithTheirArguments)
{
    struct Case {
        const char* what;
        const char* entry;
        // The arguments for three files and the start folder; absent when the
        // entry does not count as an installed program.
        std::optional<QStringList> arguments;
        QString workingDirectory = {};
    };
    const QStringList files = {QStringLiteral("/m/a b.jpg"), QStringLiteral("/m/\"c\".jpg"),
                               QStringLiteral("/m/-d.jpg")};
    const QString head = QStringLiteral("[Desktop Entry]\nType=Application\nName=Edit\n");
    const std::vector<Case> cases = {
        {"%F: every file", "Exec=@BIN@/edit --open %F", QStringList{"--open", files[0], files[1], files[2]}},
        {"%u: every file in one start", "Exec=@BIN@/edit %u", files},
        {"embedded %f repeats the argument", "Exec=@BIN@/edit --file=%f",
         QStringList{"--file=" + files[0], "--file=" + files[1], "--file=" + files[2]}},
        {"quoting and escapes", R"(Exec="@BIN@/edit" "a \\"b\\" \\$HOME \\`x\\` c\\\\d" %U)",
         QStringList{R"(a "b" $HOME `x` c\d)", files[0], files[1], files[2]}},
        {"%%", "Exec=@BIN@/edit 100%% %F", QStringList{"100%", files[0], files[1], files[2]}},
        {"deprecated %d dropped", "Exec=@BIN@/edit %d %F", files},
        {"%i %c %k, Name[de] ignored", "Name[de]=Bearbeiten\nIcon=edit-icon\nExec=@BIN@/edit %i --title=%c %k",
         QStringList{"--icon", "edit-icon", "--title=Edit", "@ENTRY@"}},
        {"no file code: no files", "Exec=@BIN@/edit --new-window", QStringList{"--new-window"}},
        {"Path", "Path=/srv/work\nExec=@BIN@/edit %F", files, QStringLiteral("/srv/work")},
        {"TryExec present", "TryExec=@BIN@/edit\nExec=@BIN@/edit %F", files},
        {"TryExec missing", "TryExec=@BIN@/gone\nExec=@BIN@/edit %F", std::nullopt},
        {"TryExec not on PATH", "TryExec=quorvel-no-such-program\nExec=@BIN@/edit %F", std::nullopt},
        {"Hidden", "Hidden=true\nExec=@BIN@/edit %F", std::nullopt},
        {"Terminal", "Terminal=true\nExec=@BIN@/edit %F", std::nullopt},
        {"Exec program missing", "Exec=@BIN@/gone %F", std::nullopt},
        {"Exec program not executable", "Exec=@BIN@/plain %F", std::nullopt},
        {"Exec relative path", "Exec=bin/edit %F", std::nullopt},
        {"Exec quote not closed", "Exec=\"@BIN@/edit %F", std::nullopt},
        {"no Exec", "Icon=edit", std::nullopt},
    };
    int index = 0;
    for (const Case& c : cases) {
        const QString path = writeEntry(QStringLiteral("home"), QStringLiteral("case%1.desktop").arg(index++),
                                        head + QString::fromUtf8(c.entry) + QLatin1Char('\n'));
        const std::optional<DesktopApp> app = DesktopApps::readApp(path, QStringLiteral("case.desktop"));
        ASSERT_EQ(app.has_value(), c.arguments.has_value()) << c.what;
        if (!app)
            continue;
        QStringList expected = *c.arguments;
        expected.replaceInStrings(QStringLiteral("@ENTRY@"), path);
        EXPECT_EQ(app->program, program) << c.what;
        EXPECT_EQ(DesktopApps::launchArguments(*app, files), expected) << c.what;
        EXPECT_EQ(app->workingDirectory, c.workingDirectory) << c.what;
    }

    // Only applications count, and the program may be a name on PATH.
    environment.set("PATH", dir.filePath(QStringLiteral("bin")).toUtf8());
    const QString link = writeEntry(QStringLiteral("home"), QStringLiteral("link.desktop"),
                                    QStringLiteral("[Desktop Entry]\nType=Link\nURL=https://example.org\nExec=edit\n"));
    EXPECT_FALSE(DesktopApps::readApp(link, QStringLiteral("link.desktop")));
    const QString onPath = writeEntry(QStringLiteral("home"), QStringLiteral("path.desktop"),
                                      head + QStringLiteral("TryExec=edit\nExec=edit %F\n"));
    const std::optional<DesktopApp> found = DesktopApps::readApp(onPath, QStringLiteral("path.desktop"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->program, program);
}

TEST_F(DesktopAppsTest, SearchFoldersFollowTheEnvironment)
{
    environment.set("XDG_DATA_HOME", "/home/anna/.daten");
    environment.set("XDG_DATA_DIRS", "/usr/share:relative/share::/var/lib/flatpak/exports/share/");
    EXPECT_EQ(DesktopApps::searchFolders(),
              (QStringList{"/home/anna/.daten/applications", "/usr/share/applications",
                           "/var/lib/flatpak/exports/share/applications"}));
    environment.set("HOME", "/home/berta");
    environment.unset("XDG_DATA_HOME");
    environment.unset("XDG_DATA_DIRS");
    EXPECT_EQ(DesktopApps::searchFolders(),
              (QStringList{"/home/berta/.local/share/applications", "/usr/local/share/applications",
                           "/usr/share/applications"}));
}

TEST_F(DesktopAppsTest, TheFirstEntryOfAnIdDecides)
{
    const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=@BIN@/edit %F\n");
    writeEntry(QStringLiteral("one"), QStringLiteral("com.example.edit.desktop"), entry.arg(QStringLiteral("one")));
    writeEntry(QStringLiteral("two"), QStringLiteral("com.example.edit.desktop"), entry.arg(QStringLiteral("two")));
    writeEntry(QStringLiteral("two"), QStringLiteral("kde/photo.desktop"), entry.arg(QStringLiteral("kde")));
    writeEntry(QStringLiteral("home"), QStringLiteral("masked.desktop"),
               QStringLiteral("[Desktop Entry]\nType=Application\nHidden=true\n"));
    writeEntry(QStringLiteral("one"), QStringLiteral("masked.desktop"), entry.arg(QStringLiteral("masked")));
    pointEnvironmentAtTree();

    const std::optional<DesktopApp> edit = apps.find(QStringLiteral("com.example.edit.desktop"));
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->name, QStringLiteral("one"));
    EXPECT_EQ(edit->desktopId, QStringLiteral("com.example.edit.desktop"));
    // An entry in a subfolder has the folder in its id.
    const std::optional<DesktopApp> kde = apps.find(QStringLiteral("kde-photo.desktop"));
    ASSERT_TRUE(kde);
    EXPECT_EQ(kde->name, QStringLiteral("kde"));
    EXPECT_FALSE(apps.isInstalled(QStringLiteral("photo.desktop")));
    // The user's hidden entry removes the system's program of that id.
    EXPECT_FALSE(apps.isInstalled(QStringLiteral("masked.desktop")));
    EXPECT_FALSE(apps.isInstalled(QStringLiteral("com.blackmagicdesign.resolve.desktop")));

    // What was found is kept until the lookup is refreshed.
    writeEntry(QStringLiteral("two"), QStringLiteral("com.blackmagicdesign.resolve.desktop"),
               entry.arg(QStringLiteral("Resolve")));
    QFile::remove(dir.filePath(QStringLiteral("one/applications/com.example.edit.desktop")));
    EXPECT_FALSE(apps.isInstalled(QStringLiteral("com.blackmagicdesign.resolve.desktop")));
    EXPECT_EQ(apps.find(QStringLiteral("com.example.edit.desktop"))->name, QStringLiteral("one"));
    apps.refresh();
    EXPECT_TRUE(apps.isInstalled(QStringLiteral("com.blackmagicdesign.resolve.desktop")));
    EXPECT_EQ(apps.find(QStringLiteral("com.example.edit.desktop"))->name, QStringLiteral("two"));
}

TEST_F(DesktopAppsTest, OpenStartsOnceWithEveryFileAsItsOwnArgument)
{
    writeEntry(QStringLiteral("two"), QStringLiteral("com.blackmagicdesign.resolve.desktop"),
               QStringLiteral("[Desktop Entry]\nType=Application\nName=Resolve\nPath=/srv\nExec=@BIN@/edit %u\n"));
    pointEnvironmentAtTree();
    const std::optional<DesktopApp> app = apps.find(QStringLiteral("com.blackmagicdesign.resolve.desktop"));
    ASSERT_TRUE(app);
    const QStringList files = {QStringLiteral("/m/Clip 1.mov"), QStringLiteral("/m/$(id).mov"),
                               QStringLiteral("/m/-rf \"x\"; rm.mov"), QStringLiteral("relative.mov")};
    EXPECT_TRUE(apps.open(*app, files));
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].program, program);
    EXPECT_EQ(launches[0].arguments,
              (QStringList{files[0], files[1], files[2], QDir::current().absoluteFilePath(files[3])}));
    EXPECT_EQ(launches[0].workingDirectory, QStringLiteral("/srv"));

    // A start that fails is reported.
    apps.setLauncher([](const QString&, const QStringList&, const QString&) { return false; });
    EXPECT_FALSE(apps.open(*app, files));
}
