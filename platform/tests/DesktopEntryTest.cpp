#include "platform/DesktopEntry.h"

#include <gtest/gtest.h>

namespace DesktopEntry = kelvast::platform::DesktopEntry;

TEST(DesktopEntry, ExecValuesSplitByTheQuotingRules)
{
    struct Case {
        const char* value;
        std::optional<QStringList> arguments;
    };
    const std::vector<Case> cases = {
        {"/usr/bin/quorvel %u", QStringList{"/usr/bin/quorvel", "%u"}},
        {"  gimp-2.10   --new-instance %U ", QStringList{"gimp-2.10", "--new-instance", "%U"}},
        {R"("/opt/My Apps/edit" %F)", QStringList{"/opt/My Apps/edit", "%F"}},
        // Inside quotes a backslash guards ", `, $ and \; in the file the
        // backslash itself is written twice (string escape).
        {R"("/a \\"b\\" \\$HOME \\`x\\` c\\\\d")", QStringList{R"(/a "b" $HOME `x` c\d)"}},
        {R"(sh -c "echo hi")", QStringList{"sh", "-c", "echo hi"}},
        // \s is a string escape, resolved before splitting: a separator.
        {R"(prog\sname arg)", QStringList{"prog", "name", "arg"}},
        {"", QStringList{}},
        {R"("/never/closed %u)", std::nullopt},
        {R"("/bad \\q")", std::nullopt},
        {R"("/glued"tail)", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DesktopEntry::splitExec(QString::fromUtf8(c.value)), c.arguments) << c.value;
}

TEST(DesktopEntry, WrittenArgumentsReadBackUnchanged)
{
    const QStringList programs = {
        QStringLiteral("/usr/bin/quorvel"),
        QStringLiteral("/home/anna/Mein Ordner/quorvel"),
        QStringLiteral("/tmp/\"quoted\" $HOME `x` back\\slash 100% (a);b&c|d<e>f~g*h?i#j'k"),
        QStringLiteral("/home/jörg/Programme/quorvel"),
        QStringLiteral("line\nbreak\ttab"),
    };
    for (const QString& program : programs) {
        const QString value = DesktopEntry::execValue({program, QStringLiteral("--flag")}, {QStringLiteral("%u")});
        const std::optional<QStringList> split = DesktopEntry::splitExec(value);
        ASSERT_TRUE(split) << value.toStdString();
        EXPECT_EQ(DesktopEntry::expandFieldCodes(*split, {QStringLiteral("brevlin://start")}),
                  (QStringList{program, QStringLiteral("--flag"), QStringLiteral("brevlin://start")}))
            << value.toStdString();
    }
    // A plain path stays unquoted: generic xdg-open reads the first word as
    // it stands.
    EXPECT_EQ(DesktopEntry::execValue({QStringLiteral("/usr/bin/quorvel")}, {QStringLiteral("%u")}),
              QStringLiteral("/usr/bin/quorvel %u"));
}

TEST(DesktopEntry, FieldCodesAreFilledInOrRemoved)
{
    const QStringList targets = {QStringLiteral("/a.jpg"), QStringLiteral("/b.jpg")};
    EXPECT_EQ(DesktopEntry::expandFieldCodes({"app", "%F"}, targets), (QStringList{"app", "/a.jpg", "/b.jpg"}));
    EXPECT_EQ(DesktopEntry::expandFieldCodes({"app", "%f"}, targets), (QStringList{"app", "/a.jpg"}));
    EXPECT_EQ(DesktopEntry::expandFieldCodes({"app", "%u"}, {}), (QStringList{"app"}));
    EXPECT_EQ(DesktopEntry::expandFieldCodes({"app", "%i", "%c", "--file=%f", "50%%"}, targets),
              (QStringList{"app", "--file=/a.jpg", "50%"}));
}

TEST(DesktopEntry, FieldCodesForOneStartWithEveryFile)
{
    const QStringList files = {QStringLiteral("/a b.jpg"), QStringLiteral("/c.jpg")};
    DesktopEntry::FieldValues values;
    values.icon = QStringLiteral("resolve");
    values.name = QStringLiteral("DaVinci Resolve");
    values.location = QStringLiteral("/usr/share/applications/r.desktop");
    values.everyTargetForSingleCodes = true;
    struct Case {
        QStringList exec;
        QStringList expanded;
    };
    const std::vector<Case> cases = {
        {{"%f"}, {"/a b.jpg", "/c.jpg"}},
        {{"%u", "%U"}, {"/a b.jpg", "/c.jpg", "/a b.jpg", "/c.jpg"}},
        {{"--file=%f"}, {"--file=/a b.jpg", "--file=/c.jpg"}},
        {{"%i", "%c", "--from=%k"},
         {"--icon", "resolve", "DaVinci Resolve", "--from=/usr/share/applications/r.desktop"}},
        {{"%d", "%D", "%n", "%N", "%v", "%m", "x%dy"}, {"xy"}},
        {{"100%%", "%%f"}, {"100%", "%f"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DesktopEntry::expandFieldCodes(c.exec, files, values), c.expanded) << c.exec.join(' ').toStdString();
    // Without files every file code goes, and so does an argument made of one.
    EXPECT_EQ(DesktopEntry::expandFieldCodes({"--file=%f", "%U", "--new"}, {}, values), QStringList{"--new"});
    // Without an icon, "%i" leaves nothing behind.
    EXPECT_EQ(DesktopEntry::expandFieldCodes({"%i", "x"}, files, {}), QStringList{"x"});
}

TEST(DesktopEntry, OnlyTheDesktopEntryGroupIsRead)
{
    const QByteArray file = "# written by hand\n"
                            "\n"
                            "[Desktop Entry]\r\n"
                            "Name=Resolve\n"
                            "Name[de]=Resolve auf Deutsch\n"
                            "Exec = /opt/resolve/bin/resolve %u\n"
                            "Comment=  Farbe\\sund\\nSchnitt\n"
                            "Name=zweiter Wert\n"
                            "ohne Gleichheitszeichen\n"
                            "Terminal=True\n"
                            "[Desktop Action new]\n"
                            "Exec=/opt/other\n";
    const std::optional<DesktopEntry::Group> group = DesktopEntry::readGroup(file);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->string(QStringLiteral("Name")), QStringLiteral("Resolve"));
    EXPECT_EQ(group->string(QStringLiteral("Name[de]")), QStringLiteral("Resolve auf Deutsch"));
    EXPECT_EQ(group->values.value(QStringLiteral("Exec")), QStringLiteral("/opt/resolve/bin/resolve %u"));
    EXPECT_EQ(group->string(QStringLiteral("Comment")), QStringLiteral("Farbe und\nSchnitt"));
    // Booleans are "true" or "false", nothing else.
    EXPECT_FALSE(group->boolean(QStringLiteral("Terminal")));
    EXPECT_EQ(group->values.size(), 5);

    EXPECT_FALSE(DesktopEntry::readGroup("[Desktop Action new]\nExec=/opt/other\n"));
    EXPECT_FALSE(DesktopEntry::readGroup(""));
}
