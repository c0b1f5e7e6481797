// The autostart entry of the application: its contents and quoting, what
// reads as switched on, and that switching touches only its own file.

#include "platform/Autostart.h"
#include "platform/DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kelvast::platform {

namespace {

void writeAutostartFixture(const QString& path, const QByteArray& contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
}

QByteArray readAutostartFixture(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(AutostartTest, TheEntryStartsTheProgramWithItsPathQuoted)
{
    const std::optional<DesktopEntry::Group> group =
        DesktopEntry::readGroup(Autostart::entry(QStringLiteral("/opt/meine Programme/quorvel")));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->string(QStringLiteral("Type")), QStringLiteral("Application"));
    EXPECT_EQ(group->string(QStringLiteral("Name")), QStringLiteral("Quorvel"));
    EXPECT_EQ(group->values.value(QStringLiteral("Exec")), QStringLiteral("\"/opt/meine Programme/quorvel\""));
    EXPECT_EQ(DesktopEntry::splitExec(group->values.value(QStringLiteral("Exec"))),
              QStringList{QStringLiteral("/opt/meine Programme/quorvel")});
    EXPECT_EQ(group->string(QStringLiteral("X-GNOME-Autostart-enabled")), QStringLiteral("true"));
    EXPECT_EQ(Autostart::entryName, QStringLiteral("quorvel.desktop"));
}

TEST(AutostartTest, OnlyAReadableEntryThatIsNeitherHiddenNorSwitchedOffIsOn)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("autostart/quorvel.desktop"));
    struct Case {
        const char* what;
        std::optional<QByteArray> contents;
        bool on;
    };
    const QList<Case> cases{
        {"missing", std::nullopt, false},
        {"our entry", Autostart::entry(QStringLiteral("/usr/bin/quorvel")), true},
        {"hidden", "[Desktop Entry]\nType=Application\nExec=quorvel\nHidden=true\n", false},
        {"switched off", "[Desktop Entry]\nType=Application\nExec=quorvel\nX-GNOME-Autostart-enabled=false\n", false},
        {"no desktop entry group", "Type=Application\nExec=quorvel\n", false},
        {"a plain entry", "[Desktop Entry]\nType=Application\nExec=quorvel\n", true},
    };
    for (const Case& c : cases) {
        QFile::remove(path);
        if (c.contents)
            writeAutostartFixture(path, *c.contents);
        EXPECT_EQ(Autostart::isEnabled(path), c.on) << c.what;
    }
}

TEST(AutostartTest, SwitchingTouchesOnlyItsOwnFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString autostart = folder.filePath(QStringLiteral("autostart"));
    const QString widgets = autostart + QStringLiteral("/kelvast-widgets.desktop");
    const QString other = autostart + QStringLiteral("/other.desktop");
    writeAutostartFixture(widgets, "[Desktop Entry]\nName=Quorvel Widgets\n");
    writeAutostartFixture(other, "[Desktop Entry]\nName=Other\n");
    const QString path = autostart + QStringLiteral("/quorvel.desktop");

    ASSERT_EQ(Autostart::enable(path, QStringLiteral("/usr/bin/quorvel")), 0);
    EXPECT_TRUE(Autostart::isEnabled(path));
    EXPECT_EQ(readAutostartFixture(path), Autostart::entry(QStringLiteral("/usr/bin/quorvel")));
    ASSERT_EQ(Autostart::disable(path), 0);
    EXPECT_FALSE(QFile::exists(path));
    // Removing what is not there is fine.
    EXPECT_EQ(Autostart::disable(path), 0);
    EXPECT_EQ(readAutostartFixture(widgets), QByteArray("[Desktop Entry]\nName=Quorvel Widgets\n"));
    EXPECT_EQ(readAutostartFixture(other), QByteArray("[Desktop Entry]\nName=Other\n"));
}

} // namespace kelvast::platform
