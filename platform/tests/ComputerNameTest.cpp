#include "platform/ComputerName.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace detail_computernametest {

/// A machine-info file with the given text in a folder of its own.
class FakeMachineInfo {
public:
    explicit FakeMachineInfo(const QByteArray& text)
    {
        QFile file(path());
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
    }
    QString path() const { return m_dir.filePath(QStringLiteral("machine-info")); }

private:
    QTemporaryDir m_dir;
};

} // namespace detail_computernametest

using namespace kelvast::platform;
using detail_computernametest::FakeMachineInfo;

TEST(ComputerNameTest, ThePrettyNameIsReadLikeAShellAssignment)
{
    const struct {
        QByteArray text;
        std::optional<QString> name;
    } cases[]{
        {"PRETTY_HOSTNAME=\"Annas Schnittplatz\"\nCHASSIS=laptop\n", QStringLiteral("Annas Schnittplatz")},
        {"# Rechner\nPRETTY_HOSTNAME='Büro 2'\n", QStringLiteral("Büro 2")},
        {"PRETTY_HOSTNAME=Werkbank\n", QStringLiteral("Werkbank")},
        {"PRETTY_HOSTNAME=\"Ein \\\"Zitat\\\"\"\n", QStringLiteral("Ein \"Zitat\"")},
        {"PRETTY_HOSTNAME=\"  \"\n", std::nullopt},
        {"CHASSIS=desktop\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const FakeMachineInfo file(c.text);
        EXPECT_EQ(ComputerName::prettyNameIn(file.path()), c.name) << c.text.toStdString();
    }
    EXPECT_EQ(ComputerName::prettyNameIn(QStringLiteral("/nonexistent/machine-info")), std::nullopt);
}

TEST(ComputerNameTest, ThePrettyNameComesFirstThenTheHostName)
{
    const FakeMachineInfo pretty("PRETTY_HOSTNAME=\"Annas Schnittplatz\"\n");
    const FakeMachineInfo none("CHASSIS=laptop\n");
    EXPECT_EQ(ComputerName::localizedName(ComputerName::prettyNameIn(pretty.path()), QStringLiteral("anna-pc")),
              QStringLiteral("Annas Schnittplatz"));
    EXPECT_EQ(ComputerName::localizedName(ComputerName::prettyNameIn(none.path()), QStringLiteral("anna-pc")),
              QStringLiteral("anna-pc"));
    EXPECT_EQ(ComputerName::localizedName(ComputerName::prettyNameIn(none.path()), QStringLiteral(" ")), std::nullopt);
    // The machine's own answer is one of the two, never blank.
    const std::optional<QString> own = ComputerName::localizedName();
    if (own) {
        EXPECT_FALSE(own->trimmed().isEmpty());
    }
}
