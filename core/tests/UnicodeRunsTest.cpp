#include "core/Unicode.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelvast {

TEST(UnicodeRunsTest, RunsOfLettersAndNumbers)
{
    struct Row {
        const char* text;
        std::vector<const char*> runs;
    };
    const Row rows[] = {
        {"Sonnenaufgang am Batur!", {"Sonnenaufgang", "am", "Batur"}},
        {"", {}},
        {"!?-- ..", {}},
        {"IMG_0042-Edit (2)", {"IMG", "0042", "Edit", "2"}},
        {"Bali 2025", {"Bali", "2025"}},
        // A combining mark stays with its letter; after a separator it separates.
        {"Cafe\xCC\x81-x", {"Cafe\xCC\x81", "x"}},
        {"a -\xCC\x81 b", {"a", "b"}},
        {"\xCC\x81"
         "a",
         {"a"}},
        // Letters and numbers beyond the basic plane and beyond Latin.
        {"\xF0\x9D\x90\x80\xE2\x85\xA0x \xE6\x97\xA5\xE6\x9C\xAC",
         {"\xF0\x9D\x90\x80\xE2\x85\xA0x", "\xE6\x97\xA5\xE6\x9C\xAC"}},
        {"\xF0\x9F\x93\x8D Kintamani", {"Kintamani"}},
    };
    for (const Row& row : rows) {
        QStringList expected;
        for (const char* run : row.runs)
            expected.append(QString::fromUtf8(run));
        EXPECT_EQ(unicode::letterNumberRuns(QString::fromUtf8(row.text)), expected) << row.text;
    }
}

} // namespace kelvast
