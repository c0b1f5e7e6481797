// The switch "Beim Anmelden öffnen" over a temporary autostart folder: on
// and off, a folder that cannot be written (the failure note and the
// button), an entry switched off by hand, and pictures of its states.

#include "Quorvel/SettingsChrome/LoginItemToggle.h"
#include "Quorvel/SettingsChrome/SettingsRows.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "testsupport/TestHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

namespace quorvel::testing {

namespace detail_loginitemtoggletest {

// Paths and opener for one toggle. The opener keeps a pointer to the fixture, so the fixture has
// to outlive every toggle made from it; the tests declare it first for that reason.
struct LoginItemFixture {
    QTemporaryDir folder;
    QList<QUrl> opened;
    // The temporary folder exists at once, this one below it does not: a test that needs it
    // beforehand makes it itself.
    QString autostart() const { return folder.filePath(QStringLiteral("config/autostart")); }
    QString entry() const { return autostart() + QStringLiteral("/quorvel.desktop"); }
    LoginItemToggle::Environment environment()
    {
        // The opener writes the address down and answers true, so a click counts as opened without
        // a file manager starting.
        return {entry(), QStringLiteral("/opt/Quorvel Test/quorvel"), [this](const QUrl& url) {
                    opened.append(url);
                    return true;
                }};
    }
};

/// Saves a picture of the widget under the build folder for a person to look at.
void saveLoginItemPicture(QWidget& widget, const QString& name)
{
    // The width is fixed at 520 and the height follows the content, so a note that takes more
    // lines is not cut off.
    const QImage picture = saveGrab(&widget, name, QSize(520, widget.sizeHint().height()));
    EXPECT_FALSE(picture.isNull());
}

} // namespace detail_loginitemtoggletest

using namespace detail_loginitemtoggletest;

TEST(LoginItemToggleTest, TurningOnWritesTheEntryAndOffRemovesIt)
{
    LoginItemFixture fixture;
    ASSERT_TRUE(fixture.folder.isValid());
    LoginItemToggle toggle(fixture.environment());
    toggle.resize(520, toggle.sizeHint().height());
    toggle.show();
    EXPECT_EQ(toggle.state(), LoginItemToggle::State::off);
    EXPECT_TRUE(toggle.settingsButton()->isHidden());
    saveLoginItemPicture(toggle, QStringLiteral("login-item-off"));

    // The first change goes through a real click on the row's switch, the way back further down
    // through setOn(), so both ways in are covered.
    QTest::mouseClick(toggle.row()->switchButton(), Qt::LeftButton);
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return toggle.state() == LoginItemToggle::State::on; }));
    // The state can read "on" while the change is still running; the file is looked at after both
    // waits.
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return !toggle.isChanging(); }));
    EXPECT_TRUE(QFile::exists(fixture.entry()));
    EXPECT_TRUE(toggle.row()->isOn());
    EXPECT_FALSE(toggle.failed());
    EXPECT_TRUE(toggle.note().isEmpty());
    // The knob has slid over before the picture is taken.
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return toggle.row()->switchButton()->knobShown() >= 1.0; }));
    saveLoginItemPicture(toggle, QStringLiteral("login-item-on"));

    // A new view reads the entry again.
    LoginItemToggle again(fixture.environment());
    // Checked without a wait: the constructor itself has to have read the entry.
    EXPECT_EQ(again.state(), LoginItemToggle::State::on);

    toggle.setOn(false);
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return toggle.state() == LoginItemToggle::State::off; }));
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return !toggle.isChanging(); }));
    EXPECT_FALSE(QFile::exists(fixture.entry()));
    EXPECT_FALSE(toggle.row()->isOn());
}

TEST(LoginItemToggleTest, AFolderThatCannotBeWrittenFallsBackToOffWithTheNoteAndTheButton)
{
    LoginItemFixture fixture;
    ASSERT_TRUE(fixture.folder.isValid());
    ASSERT_TRUE(QDir().mkpath(fixture.autostart()));
    // Without write permission; for root, which writes anyway, a folder in
    // the entry's place makes the write fail the same way.
    const bool root = ::geteuid() == 0;
    // Permission bits do not stop root. The inner folder keeps the one in the entry's place from
    // being empty, so it cannot simply be replaced by a file.
    if (root)
        ASSERT_TRUE(QDir().mkpath(fixture.entry() + QStringLiteral("/besetzt")));
    else
        ASSERT_TRUE(QFile::setPermissions(fixture.autostart(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    LoginItemToggle toggle(fixture.environment());
    toggle.resize(520, 120);
    toggle.show();
    toggle.setOn(true);
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return toggle.failed(); }));
    // The failed attempt must not leave the switch on: state and row both read off again before
    // the note is checked.
    EXPECT_EQ(toggle.state(), LoginItemToggle::State::off);
    EXPECT_FALSE(toggle.row()->isOn());
    EXPECT_EQ(toggle.note(), QStringLiteral("Das ging nicht. Trag Quorvel selbst unter „Autostart“ ein."));
    ASSERT_FALSE(toggle.settingsButton()->isHidden());
    EXPECT_EQ(toggle.settingsButton()->text(), QStringLiteral("Autostart öffnen …"));
    // failed() may be true before the change has ended, so the picture waits for the end of it.
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return !toggle.isChanging(); }));
    toggle.adjustSize();
    saveLoginItemPicture(toggle, QStringLiteral("login-item-failed"));
    QTest::mouseClick(toggle.settingsButton(), Qt::LeftButton);
    // Exactly one address, and it is the folder, not the entry in it.
    EXPECT_EQ(fixture.opened, QList<QUrl>{QUrl::fromLocalFile(fixture.autostart())});

    // A change that works clears the note.
    if (root)
        ASSERT_TRUE(QDir(fixture.entry()).removeRecursively());
    else
        ASSERT_TRUE(QFile::setPermissions(fixture.autostart(),
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // The same toggle is used again on purpose: a new one would have no failure to clear. The
    // obstacle has to be gone before this call.
    toggle.setOn(true);
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return toggle.state() == LoginItemToggle::State::on; }));
    EXPECT_FALSE(toggle.failed());
    EXPECT_TRUE(toggle.note().isEmpty());
    EXPECT_TRUE(toggle.settingsButton()->isHidden());
}

TEST(LoginItemToggleTest, AHiddenEntryReadsOffAndTheButtonMakesAMissingFolder)
{
    LoginItemFixture fixture;
    ASSERT_TRUE(fixture.folder.isValid());
    LoginItemToggle missing(fixture.environment());
    // The fixture made no autostart folder, so openSettings() has to create it before handing it
    // to the opener.
    missing.openSettings();
    EXPECT_TRUE(QFileInfo(fixture.autostart()).isDir());
    EXPECT_EQ(fixture.opened.size(), 1);

    // QFile makes no parent folders; this open works because openSettings() above has made the
    // autostart folder.
    QFile file(fixture.entry());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Application\nExec=quorvel\nHidden=true\n");
    file.close();
    // The file exists, yet Hidden=true means the entry counts as absent, so looking for the file
    // alone would answer wrongly. The static read() and a new toggle have to agree on this.
    EXPECT_EQ(LoginItemToggle::read(fixture.entry()), LoginItemToggle::State::off);
    LoginItemToggle hidden(fixture.environment());
    EXPECT_FALSE(hidden.row()->isOn());
}

} // namespace quorvel::testing
