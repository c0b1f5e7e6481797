#include "core/Unicode.h"

#include <gtest/gtest.h>

namespace kelvast {

TEST(UnicodeCategoryTest, SingleGeneralCategoriesAndVariationSelectors)
{
    struct Case {
        char32_t scalar;
        bool control, format, surrogate, privateUse, unassigned, selector;
    };
    const Case cases[] = {
        {U'a', false, false, false, false, false, false},    {U'\t', true, false, false, false, false, false},
        {U'\r', true, false, false, false, false, false},    {0x85, true, false, false, false, false, false},
        {0x200B, false, true, false, false, false, false}, // zero-width space
        {0x202E, false, true, false, false, false, false}, // right-to-left override
        {0xE0001, false, true, false, false, false, false}, // language tag
        {0xD800, false, false, true, false, false, false},   {0xDFFF, false, false, true, false, false, false},
        {0xE000, false, false, false, true, false, false},   {0x10FFFD, false, false, false, true, false, false},
        {0x0378, false, false, false, false, true, false}, // unassigned in Greek
        {0xFFFF, false, false, false, false, true, false}, // noncharacter
        {0xFE0F, false, false, false, false, false, true},   {0xE0100, false, false, false, false, false, true},
        {0x180B, false, false, false, false, false, true}, // Mongolian free variation selector
        {0x1F600, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << unsigned(c.scalar));
        EXPECT_EQ(unicode::isControl(c.scalar), c.control);
        EXPECT_EQ(unicode::isFormat(c.scalar), c.format);
        EXPECT_EQ(unicode::isSurrogate(c.scalar), c.surrogate);
        EXPECT_EQ(unicode::isPrivateUse(c.scalar), c.privateUse);
        EXPECT_EQ(unicode::isUnassigned(c.scalar), c.unassigned);
        EXPECT_EQ(unicode::isVariationSelector(c.scalar), c.selector);
        EXPECT_EQ(unicode::isOther(c.scalar), c.control || c.format || c.surrogate || c.privateUse || c.unassigned);
    }
}

TEST(UnicodeCategoryTest, UnicodeVersionOfTheCharacterData)
{
    // Debian 12's ICU 72 follows Unicode 15.0; the unassigned code points
    // (and so what foreign text loses) depend on it.
    const QString version = unicode::unicodeVersion();
    EXPECT_TRUE(version.startsWith(QStringLiteral("15."))) << version.toStdString();
    // U+1FAE8 (shaking face) arrived in Unicode 15.0.
    EXPECT_FALSE(unicode::isUnassigned(0x1FAE8));
}

TEST(UnicodeCategoryTest, CompatibilityCompositionMakesPlainForms)
{
    EXPECT_EQ(unicode::nfkc(QStringLiteral("\uFF21\uFF42\uFF1C")), QStringLiteral("Ab<"));
    EXPECT_EQ(unicode::nfkc(QStringLiteral("\uFB01x\u2460")), QStringLiteral("fix1"));
    EXPECT_EQ(unicode::nfkc(QStringLiteral("e\u0301")), QStringLiteral("\u00E9"));
    // A surrogate outside a pair is left where it was.
    const QString lone = QStringLiteral("a") + QChar(0xDC00) + QStringLiteral("\uFF42");
    EXPECT_EQ(unicode::nfkc(lone), QStringLiteral("a") + QChar(0xDC00) + QStringLiteral("b"));
}

TEST(UnicodeCategoryTest, FirstGraphemesTakesWholeClusters)
{
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    const QString text = QStringLiteral("e\u0301") + family + QStringLiteral("\U0001F1E9\U0001F1EAx");
    struct Case {
        qsizetype count;
        QString prefix;
    };
    const Case cases[] = {
        {-1, QString()},
        {0, QString()},
        {1, QStringLiteral("e\u0301")},
        {2, QStringLiteral("e\u0301") + family},
        {3, QStringLiteral("e\u0301") + family + QStringLiteral("\U0001F1E9\U0001F1EA")},
        {4, text},
        {9, text},
    };
    for (const Case& c : cases)
        EXPECT_EQ(unicode::firstGraphemes(text, c.count), c.prefix) << c.count;
    EXPECT_EQ(unicode::firstGraphemes(QString(), 3), QString());
}

} // namespace kelvast
