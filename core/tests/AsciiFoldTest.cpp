// Keys that differ only in the letter case of A–Z meet; nothing else is
// lowered: not the neighbours of A–Z, not any unit above ASCII (in UTF-16
// also none whose low byte is a capital), not a byte of a UTF-8 sequence.

#include "core/AsciiFold.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

using namespace kelvast;

namespace detail_AsciiFoldTest {

bool sameUtf16(const QString& a, const QString& b)
{
    const bool same = asciifold::equal(a.utf16(), a.size(), b.utf16(), b.size());
    if (same) {
        EXPECT_EQ(asciifold::hash(a.utf16(), a.size()), asciifold::hash(b.utf16(), b.size())) << qPrintable(a);
    }
    return same;
}

bool sameUtf8(const QString& a, const QString& b)
{
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    const bool same = asciifold::equal(x.constData(), x.size(), y.constData(), y.size());
    if (same) {
        EXPECT_EQ(asciifold::hash(x.constData(), x.size()), asciifold::hash(y.constData(), y.size())) << qPrintable(a);
    }
    return same;
}

} // namespace detail_AsciiFoldTest

using namespace detail_AsciiFoldTest;

TEST(AsciiFoldTest, OnlyTheCaseOfAToZIsIgnored)
{
    struct Case {
        const char16_t* a;
        const char16_t* b;
        bool same;
    };
    const Case cases[] = {
        {u"2024/Reise/IMG_0001.JPG", u"2024/reise/img_0001.jpg", true},
        {u"AZ", u"az", true},
        {u"Ab/Straße", u"aB/straße", true},
        {u"@[", u"`{", false}, // the neighbours of A and Z
        {u"Reise", u"Reisen", false},
        {u"Reise 1", u"Reise 2", false},
        {u"\u00C0", u"\u00E0", false}, // À and à: not ASCII
        {u"\u0141", u"\u0161", false}, // low bytes 0x41 and 0x61
        {u"x\u0141yz", u"x\u0161yz", false},
        {u"", u"", true},
        {u"abcdefghijklmnopqrstuvwxyz0123456789", u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", true},
    };
    for (const Case& c : cases) {
        const QString a = QString::fromUtf16(c.a);
        const QString b = QString::fromUtf16(c.b);
        EXPECT_EQ(sameUtf16(a, b), c.same) << qPrintable(a) << " / " << qPrintable(b);
        EXPECT_EQ(sameUtf8(a, b), c.same) << qPrintable(a) << " / " << qPrintable(b);
    }
}

TEST(AsciiFoldTest, LoweringChangesOnlyCapitalsInEveryLane)
{
    for (char16_t unit = 0; unit < 0x400; ++unit) {
        const std::uint64_t word = std::uint64_t(unit) * 0x0001000100010001ull;
        const char16_t lowered = unit >= u'A' && unit <= u'Z' ? char16_t(unit + 0x20) : unit;
        EXPECT_EQ(asciifold::lowered<char16_t>(word), std::uint64_t(lowered) * 0x0001000100010001ull) << int(unit);
    }
    for (int byte = 0; byte < 0x100; ++byte) {
        const std::uint64_t word = std::uint64_t(byte) * 0x0101010101010101ull;
        const int lowered = byte >= 'A' && byte <= 'Z' ? byte + 0x20 : byte;
        EXPECT_EQ(asciifold::lowered<char>(word), std::uint64_t(lowered) * 0x0101010101010101ull) << byte;
    }
}
