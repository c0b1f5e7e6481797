// Which program opens an address or a file, by the desktops' rules, on a
// desktop of the test's own; and that the hand-off starts exactly that
// program and answers whether one took the address.

#include "platform/MimeApps.h"
#include "platform/DesktopHandoff.h"
#include "testsupport/TestDesktop.h"
#include "testsupport/WaitAsserts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QObject>

#include <functional>
#include <optional>

namespace kelvast::platform {

namespace detail_mimeappstest {

// Several cases below spell this key out again inside their byte-string lists, so a change here
// has to be made there as well.
const QString https = QStringLiteral("x-scheme-handler/https");

/// Writes a program entry "<id>.desktop" that is no default for anything.
void entry(::kelvast::testing::TestDesktop& desktop, const QString& folder, const QString& id,
           const QString& extra = {})
{
    // `arg(id, extra)` fills both places in one pass, so a `%1` inside `extra` would stay as it
    // is, and `%u` is left alone because it has no digit: it remains the entry's own field for the
    // address. `extra` goes in last and has to bring its own line end. The command runs `true`, so
    // starting such an entry would open nothing visible.
    desktop.write(folder + QStringLiteral("/applications/") + id + QStringLiteral(".desktop"),
                  QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=/bin/sh -c true %u\n%2")
                      .arg(id, extra)
                      .toUtf8());
}

} // namespace detail_mimeappstest

using namespace detail_mimeappstest;

// `setOpener` hands back the opener it replaces. The fixture keeps that one for the length of a
// test, so these tests run the real hand-off while tests after them find the opener they expect.
class MimeAppsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hand-off's own opener, not the fake the test program starts with.
        m_opener = DesktopHandoff::setOpener({});
    }
    // Without this, the real opener would stay in place for the rest of the process, and a later
    // test could start a program by accident.
    void TearDown() override { DesktopHandoff::setOpener(m_opener); }

private:
    DesktopHandoff::Opener m_opener;
};

TEST_F(MimeAppsTest, TheDesktopsRulesNameTheProgram)
{
    using Desktop = ::kelvast::testing::TestDesktop;
    // One row of the table. `arrange` is a function rather than ready data because each row fills
    // a desktop that is only created inside the loop.
    struct Case {
        const char* name;
        std::function<void(Desktop&)> arrange;
        QString type;
        std::optional<QString> program; // the desktop id expected, none: nothing opens it
    };
    const Case cases[] = {
        {"an empty desktop opens nothing", [](Desktop&) {}, https, std::nullopt},
        {"the user's default",
         [](Desktop& d) {
             // Both programs claim https themselves, and the list names the second one. An answer
             // of `b.desktop` therefore comes from the default and not from taking the first entry
             // that claims the type.
             entry(d, QStringLiteral("usr-share"), QStringLiteral("a"), QStringLiteral("MimeType=%1;\n").arg(https));
             entry(d, QStringLiteral("usr-share"), QStringLiteral("b"), QStringLiteral("MimeType=%1;\n").arg(https));
             d.write(QStringLiteral("config/mimeapps.list"),
                     "[Default Applications]\nx-scheme-handler/https=b.desktop\n");
         },
         https, QStringLiteral("b.desktop")},
        {"the administrator's default over the distribution's",
         [](Desktop& d) {
             // These entries declare no type of their own, so only the two lists can tie them to
             // https. With a in `usr-share/applications` and b in `etc-xdg`, the answer b shows
             // which list ranks higher.
             entry(d, QStringLiteral("usr-share"), QStringLiteral("a"));
             entry(d, QStringLiteral("usr-share"), QStringLiteral("b"));
             d.write(QStringLiteral("usr-share/applications/mimeapps.list"),
                     "[Default Applications]\nx-scheme-handler/https=a.desktop;\n");
             d.write(QStringLiteral("etc-xdg/mimeapps.list"),
                     "[Default Applications]\nx-scheme-handler/https=b.desktop;\n");
         },
         https, QStringLiteral("b.desktop")},
        {"the desktop's own list before the common one",
         [](Desktop& d) {
             // The variable holds names separated by colons, tried in order and in lower case. The
             // first name has no list here, so the search goes on to `Test`, whose list is
             // `test-mimeapps.list`; that one is read before the plain `mimeapps.list` beside it.
             qputenv("XDG_CURRENT_DESKTOP", "Prüf:Test");
             entry(d, QStringLiteral("usr-share"), QStringLiteral("a"));
             entry(d, QStringLiteral("usr-share"), QStringLiteral("b"));
             d.write(QStringLiteral("config/mimeapps.list"),
                     "[Default Applications]\nx-scheme-handler/https=a.desktop\n");
             d.write(QStringLiteral("config/test-mimeapps.list"),
                     "[Default Applications]\nx-scheme-handler/https=b.desktop\n");
         },
         https, QStringLiteral("b.desktop")},
        {"a default that is not installed gives way to the next",
         [](Desktop& d) {
             entry(d, QStringLiteral("usr-share"), QStringLiteral("b"));
             // No entry is written for `weg.desktop`, so the search has to go on within the same
             // line and take b.
             d.write(QStringLiteral("config/mimeapps.list"),
                     "[Default Applications]\nx-scheme-handler/https=weg.desktop;b.desktop;\n");
         },
         https, QStringLiteral("b.desktop")},
        {"a default for a terminal is no program here",
         [](Desktop& d) {
             // The entry exists and is the named default, yet `Terminal=true` rules it out. No
             // other program is present, so the result is none.
             entry(d, QStringLiteral("usr-share"), QStringLiteral("t"), QStringLiteral("Terminal=true\n"));
             d.write(QStringLiteral("config/mimeapps.list"),
                     "[Default Applications]\nx-scheme-handler/https=t.desktop\n");
         },
         https, std::nullopt},
        {"a removal above passes over a default below",
         [](Desktop& d) {
             entry(d, QStringLiteral("usr-share"), QStringLiteral("a"));
             entry(d, QStringLiteral("usr-share"), QStringLiteral("b"));
             // The removal stands in the user's list, the defaults in a lower one. It strikes a
             // from that lower line but leaves the rest of the line in force, so b is found.
             d.write(QStringLiteral("config/mimeapps.list"),
                     "[Removed Associations]\nx-scheme-handler/https=a.desktop;\n");
             d.write(QStringLiteral("usr-share/applications/mimeapps.list"),
                     "[Default Applications]\nx-scheme-handler/https=a.desktop;b.desktop;\n");
         },
         https, QStringLiteral("b.desktop")},
        {"no default: an added association",
         [](Desktop& d) {
             // Only a claims https in its entry. The answer b shows that an added association goes
             // before what the entries say, and that b need not claim the type itself.
             entry(d, QStringLiteral("usr-share"), QStringLiteral("a"), QStringLiteral("MimeType=%1;\n").arg(https));
             entry(d, QStringLiteral("usr-share"), QStringLiteral("b"));
             d.write(QStringLiteral("config/mimeapps.list"),
                     "[Added Associations]\nx-scheme-handler/https=b.desktop;\n");
         },
         https, QStringLiteral("b.desktop")},
        {"no default: the folder's mimeinfo.cache",
         [](Desktop& d) {
             // The entry names no type, so the cache is the only thing that links a to https.
             entry(d, QStringLiteral("usr-share"), QStringLiteral("a"));
             d.write(QStringLiteral("usr-share/applications/mimeinfo.cache"),
                     "[MIME Cache]\nx-scheme-handler/https=a.desktop;\n");
         },
         https, QStringLiteral("a.desktop")},
        {"a cache older than the program installed since",
         [](Desktop& d) {
             // The cache names a program that has no entry and misses the one that has. Neither
             // may decide the matter: the dead name is passed over, and the type in the entry of
             // `neu` still counts.
             entry(d, QStringLiteral("usr-share"), QStringLiteral("neu"), QStringLiteral("MimeType=%1;\n").arg(https));
             d.write(QStringLiteral("usr-share/applications/mimeinfo.cache"),
                     "[MIME Cache]\nx-scheme-handler/https=entfernt.desktop;\n");
         },
         https, QStringLiteral("neu.desktop")},
        {"no default and no cache: the entries' own types",
         [](Desktop& d) {
             entry(d, QStringLiteral("local-share"), QStringLiteral("c"), QStringLiteral("MimeType=%1;\n").arg(https));
         },
         https, QStringLiteral("c.desktop")},
        {"a removed association opens nothing",
         [](Desktop& d) {
             // The entry's own claim is the only link to https, and the removal cancels it, which
             // leaves nothing to open the address.
             entry(d, QStringLiteral("usr-share"), QStringLiteral("a"), QStringLiteral("MimeType=%1;\n").arg(https));
             d.write(QStringLiteral("config/mimeapps.list"),
                     "[Removed Associations]\nx-scheme-handler/https=a.desktop;\n");
         },
         https, std::nullopt},
        {"a program for folders",
         [](Desktop& d) {
             entry(d, QStringLiteral("usr-share"), QStringLiteral("files"),
                   QStringLiteral("MimeType=inode/directory;\n"));
         },
         QStringLiteral("inode/directory"), QStringLiteral("files.desktop")},
    };
    // A fresh desktop for each row keeps the files of one case out of the next. The list from
    // `DesktopApps::shared()` is asked anew each time, so a row passes only if that list matches
    // the desktop just arranged. A failed `ASSERT_TRUE` ends the whole test, not just its row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Desktop desktop;
        ASSERT_TRUE(desktop.isValid());
        c.arrange(desktop);
        const std::optional<DesktopApp> found = MimeApps::handler(c.type, DesktopApps::shared());
        // Both sides are optionals, so this one line covers the rows that expect a program and
        // those that expect none.
        EXPECT_EQ(found ? std::optional(found->desktopId) : std::nullopt, c.program);
    }
}

// The types come in order from the most specific to the more general, and the search for a program
// follows that order. The file is asked about twice, before and after a program for the general
// type is installed.
TEST_F(MimeAppsTest, AFileAsksItsTypeThenTheTypesItDerivesFrom)
{
    ::kelvast::testing::TestDesktop desktop;
    ASSERT_TRUE(desktop.isValid());
    const QString folder = desktop.root() + QStringLiteral("/Sicherung");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile csv(folder + QStringLiteral("/liste.csv"));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("a,b\n1,2\n");
    // Closing writes out what the file object still buffers, so the bytes are on disk before the
    // type is asked for.
    csv.close();

    // `value(0)` gives an empty string for an empty list, so a miss fails the comparison instead
    // of reading past the end.
    EXPECT_EQ(MimeApps::typesFor(QUrl::fromLocalFile(folder)).value(0), QStringLiteral("inode/directory"));
    // `QUrl` turns the scheme into lower case, so `HTTPS` ends up at the same key. The whole list
    // is compared: an address has this one type and nothing it derives from.
    EXPECT_EQ(MimeApps::typesFor(QUrl(QStringLiteral("HTTPS://example.com/"))), QStringList{https});
    const QStringList csvTypes = MimeApps::typesFor(QUrl::fromLocalFile(csv.fileName()));
    ASSERT_FALSE(csvTypes.isEmpty());
    EXPECT_EQ(csvTypes.first(), QStringLiteral("text/csv"));
    EXPECT_TRUE(csvTypes.contains(QStringLiteral("text/plain")));

    // Nothing takes the file yet, so the match found below can only come from the program
    // installed next.
    EXPECT_FALSE(MimeApps::handlerFor(QUrl::fromLocalFile(csv.fileName()), DesktopApps::shared()));
    // The program claims `text/plain` only. Finding it for a `text/csv` file proves the step from
    // a type to the one it derives from.
    desktop.installProgram(QStringLiteral("texte"), {QStringLiteral("text/plain")});
    const std::optional<DesktopApp> found =
        MimeApps::handlerFor(QUrl::fromLocalFile(csv.fileName()), DesktopApps::shared());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->desktopId, QStringLiteral("texte.desktop"));
}

TEST_F(MimeAppsTest, TheHandOffStartsTheProgramAndAnswersWhetherOneTookIt)
{
    ::kelvast::testing::TestDesktop desktop;
    ASSERT_TRUE(desktop.isValid());
    QObject context;
    // The space is deliberate: the program has to receive the encoded form, which ends in
    // `b=c%20d`.
    const QUrl page(QStringLiteral("https://example.com/a?b=c d"));
    std::optional<bool> answer;
    DesktopHandoff::open(page, &context, [&answer](bool opened) { answer = opened; });
    EXPECT_FALSE(answer); // never inside the call
    KELVAST_WAIT_TRUE(answer.has_value());
    EXPECT_FALSE(*answer);

    desktop.installProgram(QStringLiteral("browser"), {https});
    // The answer of the first call is still set; left in place, it would end the next wait at
    // once.
    answer.reset();
    DesktopHandoff::open(page, &context, [&answer](bool opened) { answer = opened; });
    KELVAST_WAIT_TRUE(answer.has_value());
    EXPECT_TRUE(*answer);
    // The answer and the record of the started program arrive separately, so each gets its own
    // wait. Comparing the whole list then also rules out a second start or an extra argument.
    KELVAST_WAIT_TRUE(!desktop.started(QStringLiteral("browser")).isEmpty());
    EXPECT_EQ(desktop.started(QStringLiteral("browser")), QStringList{page.toString(QUrl::FullyEncoded)});
}

} // namespace kelvast::platform
