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
