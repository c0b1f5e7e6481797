#include "core/RelativePath.h"
#include "core/Unicode.h"

#include <gtest/gtest.h>

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <random>

namespace kelvast {

namespace {

// Scalar order as the scalars of QString::toUcs4() give it (a surrogate
// outside a pair reads as U+FFFD).
int referenceCompareScalars(const QString& a, const QString& b)
{
    const QList<uint> ua = a.toUcs4();
    const QList<uint> ub = b.toUcs4();
    for (qsizetype i = 0; i < std::min(ua.size(), ub.size()); ++i)
        if (ua[i] != ub[i])
            return ua[i] < ub[i] ? -1 : 1;
    return ua.size() == ub.size() ? 0 : (ua.size() < ub.size() ? -1 : 1);
}

} // namespace

TEST(UnicodeOrderTest, CompareScalarsTable)
{
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    const QChar lead(0xD83D);
    const QChar trail(0xDE00);
    struct Case {
        QString a;
        QString b;
        int expected;
    };
    const Case cases[] = {
        {QStringLiteral("a"), QStringLiteral("a"), 0},
        {QString(), QString(), 0},
        {QString(), QStringLiteral("a"), -1},
        {QStringLiteral("ab"), QStringLiteral("a"), 1},
        {QStringLiteral("Z"), QStringLiteral("a"), -1},
        {QString(QChar(0xFF5E)), emoji, -1}, // U+FF5E before U+1F600, unlike UTF-16 units
        {QString(QChar(0xE000)) + QStringLiteral("a"), emoji, -1},
        {emoji + QStringLiteral("a"), emoji + QStringLiteral("b"), -1},
        {QString(lead), QString(QChar(0xFFFD)), 0}, // a lone surrogate reads as U+FFFD
        {QString(lead) + QStringLiteral("x"), QString(QChar(0xFFFE)), -1},
        {QString(trail) + QString(lead), QString(QChar(0xFFFD)) + QChar(0xFFFD), 0},
        {QString(lead), emoji, -1},
        {emoji, QString(lead) + QString(lead), 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unicode::compareScalars(c.a, c.b), c.expected) << c.a.toStdString() << " / " << c.b.toStdString();
        EXPECT_EQ(unicode::compareScalars(c.b, c.a), -c.expected);
    }
}

TEST(UnicodeOrderTest, CompareScalarsMatchesTheScalarsOfEveryText)
{
    // Short texts over units around the surrogates, pairs and lone halves.
    const char16_t units[] = {u'a', u'b', 0x00E9, 0xD7FF, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xE000, 0xFFFD, 0xFFFF};
    std::mt19937 random(4711);
    const auto text = [&] {
        QString s;
        for (int n = int(random() % 5); n > 0; --n)
            s += QChar(units[random() % std::size(units)]);
        return s;
    };
    for (int i = 0; i < 20000; ++i) {
        // Every other pair shares a longer beginning, so the texts part
        // beyond the first units as well.
        const QString shared = random() % 2 ? text() + text() + text() : QString();
        const QString a = shared + text();
        const QString b = random() % 4 ? shared + text() : a + text();
        ASSERT_EQ(unicode::compareScalars(a, b), referenceCompareScalars(a, b));
    }
}

TEST(UnicodeOrderTest, FinderOrderKeysOrderAsTheCollator)
{
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    const QString digits300 = QString(300, QLatin1Char('7'));
    const QStringList names = {
        QString(),
        QStringLiteral(" "),
        QStringLiteral("Alpen"),
        QStringLiteral("alpen"),
        QStringLiteral("ALPEN"),
        QStringLiteral(" Alpen"),
        QStringLiteral("Alpen 2"),
        QStringLiteral("Alpen 10"),
        QStringLiteral("Alpen 02"),
        QStringLiteral("Alpen 002"),
        QStringLiteral("Alpen2"),
        QStringLiteral("Alpen-2"),
        QStringLiteral("Alpen_2"),
        QStringLiteral("Alpen 1.5"),
        QStringLiteral("Alpen 1.10"),
        QStringLiteral("Caf") + QChar(0x00E9),
        QStringLiteral("Cafe") + QChar(0x0301),
        QStringLiteral("Cafe"),
        QStringLiteral("CAF") + QChar(0x00C9),
        QStringLiteral("Stra") + QChar(0x00DF) + QStringLiteral("e"),
        QStringLiteral("Strasse"),
        QString(QChar(0x00C5)) + QStringLiteral("land"),
        QString(QChar(0x212B)) + QStringLiteral("land"),
        QStringLiteral("\u00D6sterreich"),
        QStringLiteral("Oesterreich"),
        QStringLiteral("2024/Alpen"),
        QStringLiteral("2024/alpen"),
        QStringLiteral("2024/Import/Alpen"),
        QStringLiteral("2024/Import"),
        QStringLiteral("2024 Alpen"),
        QStringLiteral("2024/.versteckt"),
        QStringLiteral("2024/_Import"),
        QStringLiteral("2024/$RECYCLE.BIN"),
        QString::fromUtf8("\u0661\u0662"), // Arabic-Indic digits 12
        QStringLiteral("12"),
        QString::fromUtf8("\uFF11\uFF12"), // fullwidth 12
        emoji,
        emoji + QStringLiteral("a"),
        QString(QChar(0xD83D)), // a lone surrogate
        QString(QChar(0xD83D)) + QStringLiteral("x"),
        QStringLiteral("\u4E1C\u4EAC"),
        QStringLiteral("Tag\tEins"),
        QStringLiteral("Tag Eins"),
        digits300,
        digits300 + QLatin1Char('8'),
        QStringLiteral("Bild ") + digits300,
        QString(200, QChar(0x00E9)),
        QString(200, QChar(0x00E9)) + QLatin1Char('a'),
    };
    const auto sign = [](int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
    // All keys in one buffer, as a sort keeps them.
    QByteArray buffer;
    QList<std::pair<qsizetype, qsizetype>> spans;
    for (const QString& name : names) {
        const qsizetype start = buffer.size();
        spans.append({start, unicode::appendFinderOrderKey(name, buffer)});
        EXPECT_EQ(QByteArrayView(buffer).sliced(start), unicode::finderOrderKey(name)) << name.toStdString();
    }
    const auto key = [&](qsizetype i) { return QByteArrayView(buffer).sliced(spans[i].first, spans[i].second); };
    for (qsizetype i = 0; i < names.size(); ++i)
        for (qsizetype j = 0; j < names.size(); ++j)
            EXPECT_EQ(sign(unicode::compareFinderOrder(key(i), names[i], key(j), names[j])),
                      sign(unicode::compareFinderOrder(names[i], names[j])))
                << names[i].toStdString() << " / " << names[j].toStdString();

    // Random names over digits, letters of both cases, accents, combining
    // marks, blanks, separators and surrogate halves.
    const char16_t units[] = {u'0',   u'1', u'9', u'a', u'A', u'z',   u'Z',   0x00E9, 0x0301,
                              0x00DF, u' ', u'/', u'.', u'-', 0xD83D, 0xDE00, 0x0661, 0x4E1C};
    std::mt19937 random(1217);
    const auto text = [&] {
        QString s;
        for (int n = int(random() % 7); n > 0; --n)
            s += QChar(units[random() % std::size(units)]);
        return s;
    };
    for (int i = 0; i < 20000; ++i) {
        const QString a = text();
        const QString b = random() % 2 ? a.left(int(random() % (a.size() + 1))) + text() : text();
        ASSERT_EQ(sign(unicode::compareFinderOrder(unicode::finderOrderKey(a), a, unicode::finderOrderKey(b), b)),
                  sign(unicode::compareFinderOrder(a, b)))
            << a.toStdString() << " / " << b.toStdString();
    }
}

TEST(UnicodeOrderTest, NfcCheckAgreesWithComposition)
{
    const QStringList texts = {
        QString(),
        QStringLiteral("plain ASCII"),
        QStringLiteral("Caf") + QChar(0x00E9),
        QStringLiteral("Cafe") + QChar(0x0301),
        QString(QChar(0x02FF)) + QChar(0x0300),
        QString(QChar(0x212B)),
        QString(QChar(0x00FF)) + QChar(0x0308),
    };
    for (const QString& t : texts)
        EXPECT_EQ(unicode::isNfc(t), unicode::nfc(t) == t) << t.toStdString();
}

TEST(UnicodeOrderTest, NormalTextIsWhatMakeKeeps)
{
    const QStringList texts = {
        QStringLiteral("a"),
        QStringLiteral("a/b"),
        QStringLiteral("..."),
        QStringLiteral("..x/.hidden"),
        QStringLiteral(".a/b."),
        QString(),
        QStringLiteral("/a"),
        QStringLiteral("a/"),
        QStringLiteral("a//b"),
        QStringLiteral("."),
        QStringLiteral("./a"),
        QStringLiteral("a/./b"),
        QStringLiteral("a/.."),
        QStringLiteral("a") + QChar(u'\0'),
        QStringLiteral("Caf") + QChar(0x00E9) + QStringLiteral("/x"),
    };
    for (const QString& t : texts) {
        const auto made = RelativePath::make(t);
        const bool kept = made && made->string() == t;
        EXPECT_EQ(RelativePath::isNormalText(QStringView(t)), kept) << t.toStdString();
        EXPECT_EQ(RelativePath::isNormalText(QByteArrayView(t.toUtf8())), kept) << t.toStdString();
    }
}

} // namespace kelvast

TEST(UnicodeOrderTest, LatinOneFoldsAsIcuFoldsIt)
{
    // Every character up to U+00FF alone, after an ASCII letter and after a
    // character beyond Latin-1, against ICU's full folding.
    const auto icuFolded = [](const QString& text) {
        icu::UnicodeString s(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
        s.foldCase(U_FOLD_CASE_DEFAULT);
        return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
    };
    for (char16_t u = 0; u < 0x100; ++u)
        for (const QString& text : {QString(QChar(u)), QStringLiteral("Ab") + QChar(u) + QStringLiteral("Z"),
                                    QStringLiteral("\u0100") + QChar(u)})
            EXPECT_EQ(unicode::caseFold(text), icuFolded(text)) << int(u);
    const QString mixed = QStringLiteral("Stra\u00DFe \u00B5m \u00C0\u00D7\u00DE\u00FF \u00DF\u00DF");
    EXPECT_EQ(unicode::caseFold(mixed), icuFolded(mixed));
    EXPECT_EQ(unicode::caseFold(mixed), QStringLiteral("strasse \u03BCm \u00E0\u00D7\u00FE\u00FF ssss"));
}

TEST(UnicodeOrderTest, CaseFoldingIsFullFolding)
{
    const QString manySharpS(200, QChar(0x00DF));
    const struct {
        QString text;
        QString folded;
    } cases[] = {
        {QString(), QString()},
        {QStringLiteral("already lower 42"), QStringLiteral("already lower 42")},
        {QStringLiteral("GROSSGLOCKNER, Teil 42"), QStringLiteral("grossglockner, teil 42")},
        {QStringLiteral("Gro") + QChar(0x00DF) + QStringLiteral("glockner"), QStringLiteral("grossglockner")},
        {QStringLiteral("\u00DCBER \u00C4RGER"), QStringLiteral("\u00FCber \u00E4rger")},
        {QStringLiteral("\u03A3\u0391\u03A3"), QStringLiteral("\u03C3\u03B1\u03C3")},
        {QStringLiteral("\u0130"), QStringLiteral("i\u0307")},
        {manySharpS, QString(400, QLatin1Char('s'))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(unicode::caseFold(c.text), c.folded) << c.text.left(20).toStdString();
}
