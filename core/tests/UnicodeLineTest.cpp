#include "core/Unicode.h"

#include <gtest/gtest.h>

namespace kelvast {

TEST(UnicodeLineTest, ControlsAndLineOrParagraphSeparatorsButNoFormatCharacters)
{
    for (const char32_t scalar :
         {U'\0', U'\t', U'\n', U'\r', char32_t(0x7F), char32_t(0x85), char32_t(0x2028), char32_t(0x2029)})
        EXPECT_TRUE(unicode::isControlLineOrParagraphSeparator(scalar)) << int(scalar);
    for (const char32_t scalar : {U'a', U' ', char32_t(0xA0), char32_t(0x200D), char32_t(0xFEFF), char32_t(0x1F600)})
        EXPECT_FALSE(unicode::isControlLineOrParagraphSeparator(scalar)) << int(scalar);
}

// Trimming takes scalars off the ends only; the rest stays the very same
// text. (The trimming of metadata texts and of the update feed kept a lone
// surrogate, which the core's trimming turned into U+FFFD.)
TEST(UnicodeTrimTest, TrimsTheEndsAndKeepsTheRestAsItWas)
{
    const QString lone = QString(QChar(0xD800));
    struct Case {
        QString text;
        QString spacesTrimmed;
        QString whitespaceTrimmed;
    };
    const Case cases[] = {
        {QStringLiteral(" \tSony\u00A0\u3000"), QStringLiteral("Sony"), QStringLiteral("Sony")},
        {QStringLiteral("\n Canon \n"), QStringLiteral("\n Canon \n"), QStringLiteral("Canon")},
        {QStringLiteral(" ") + lone + QStringLiteral("x "), lone + QStringLiteral("x"), lone + QStringLiteral("x")},
        {QStringLiteral(" \U0001F600 "), QStringLiteral("\U0001F600"), QStringLiteral("\U0001F600")},
        {QStringLiteral("  "), QString(), QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unicode::trimmedSpaces(c.text), c.spacesTrimmed) << c.text.toStdString();
        EXPECT_EQ(unicode::trimmed(c.text), c.whitespaceTrimmed) << c.text.toStdString();
    }
}

TEST(UnicodeTrimTest, GraphemesAreWhatAUserCountsAsCharacters)
{
    const QString text = QStringLiteral("Bu\u0308ro \U0001F44D\U0001F3FD!");
    EXPECT_EQ(unicode::graphemes(text),
              (QStringList{QStringLiteral("B"), QStringLiteral("u\u0308"), QStringLiteral("r"), QStringLiteral("o"),
                           QStringLiteral(" "), QStringLiteral("\U0001F44D\U0001F3FD"), QStringLiteral("!")}));
    EXPECT_EQ(unicode::graphemeCount(text), 7);
    EXPECT_TRUE(unicode::graphemes(QString()).isEmpty());
}

} // namespace kelvast
