#include "tasks/AssignmentPaths.h"

#include "TasksTestSupport.h"

#include <gtest/gtest.h>

namespace kelvast::tasks {

TEST(AssignmentPaths, KeepsLibraryPathsInsideTheirFolder)
{
    const struct {
        const char* text;
        std::optional<const char*> normal; // the adventure id, absent when refused
        bool fileName;
        std::optional<const char*> url; // inside "/lib"
    } cases[] = {
        {"2026/Alpen", "2026/Alpen", false, "/lib/2026/Alpen"},
        {"./2026//Alpen/", "2026/Alpen", false, "/lib/2026/Alpen"},
        {"a.jpg", "a.jpg", true, "/lib/a.jpg"},
        {"/2026", std::nullopt, false, std::nullopt},
        {"2026/../..", std::nullopt, false, std::nullopt},
        {"..", std::nullopt, false, std::nullopt},
        {"", std::nullopt, false, std::nullopt},
        {"a\tb", std::nullopt, false, std::nullopt},
        {"a\u200Eb", std::nullopt, false, std::nullopt},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        const auto relative = AssignmentPaths::relative(text);
        EXPECT_EQ(relative.has_value(), c.normal.has_value());
        EXPECT_EQ(AssignmentPaths::adventureID(text),
                  c.normal ? std::optional<QString>(QString::fromUtf8(*c.normal)) : std::nullopt);
        EXPECT_EQ(AssignmentPaths::isFileName(text), c.fileName);
        if (relative) {
            EXPECT_EQ(AssignmentPaths::url(*relative, QStringLiteral("/lib")),
                      c.url ? std::optional<QString>(QString::fromUtf8(*c.url)) : std::nullopt);
        }
    }
    EXPECT_EQ(AssignmentPaths::url(*AssignmentPaths::relative(QStringLiteral("a.jpg")), QStringLiteral("lib")),
              std::nullopt);
}

} // namespace kelvast::tasks
