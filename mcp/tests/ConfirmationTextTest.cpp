#include "mcp/ConfirmationText.h"

#include <gtest/gtest.h>

#include <QSet>

namespace kelvast {
namespace detail_ConfirmationTextTest {

using Part = ConfirmationText::Part;
using Builder = ConfirmationText::Builder;

QString u(const char16_t* text)
{
    return QString::fromUtf16(text);
}

TEST(ConfirmationText, LiteralsAndInterpolations)
{
    EXPECT_TRUE(ConfirmationText(u"").parts.isEmpty());
    EXPECT_EQ(ConfirmationText(u"").plain(), QString());
    EXPECT_EQ(ConfirmationText(u"Löschen?").parts, QList<Part>{Part::own(u(u"Löschen?"))});

    const ConfirmationText text = Builder()
                                      .own(u(u"Seite "))
                                      .own(QString())
                                      .foreign(u(u"  Hoch\nzeit "), ConfirmationText::foreignLimit)
                                      .own(u(u" mit "))
                                      .number(3)
                                      .own(u(u" Fotos, "))
                                      .foreign(QString(), ConfirmationText::foreignLimit)
                                      .text(ConfirmationText(u"?"))
                                      .build();
    EXPECT_EQ(
        text.parts,
        (QList<Part>{Part::own(u(u"Seite ")), Part::foreign(u(u"Hoch zeit")), Part::own(u(u" mit ")),
                     Part::own(u(u"3")), Part::own(u(u" Fotos, ")), Part::foreign(u(u"(leer)")), Part::own(u(u"?"))}));
    EXPECT_EQ(text.plain(), u(u"Seite „Hoch zeit“ mit 3 Fotos, „(leer)“?"));

    // Construction from parts takes them as they are.
    EXPECT_EQ(ConfirmationText(QList<Part>{Part::own(QString())}).parts.size(), 1);
}

TEST(ConfirmationText, ForeignValuesAreShortenedAtTheLimit)
{
    const QString exact(80, QLatin1Char('a'));
    const QString over = exact + QLatin1Char('b');
    EXPECT_EQ(Builder().foreign(exact, ConfirmationText::foreignLimit).build().parts,
              QList<Part>{Part::foreign(exact)});
    EXPECT_EQ(Builder().foreign(over, ConfirmationText::foreignLimit).build().parts,
              QList<Part>{Part::foreign(QString(79, QLatin1Char('a')) + QChar(0x2026))});
    // Markers in foreign text are defused.
    EXPECT_EQ(Builder().foreign(u(u"a<<<b"), 80).build().plain(), u(u"„a\u2039\u2039\u2039b“"));
}

TEST(ConfirmationText, ConcatenationJoiningAndHashing)
{
    const ConfirmationText a = Builder().own(u(u"A ")).foreign(u(u"x"), 80).build();
    const ConfirmationText b(u"B");
    EXPECT_EQ((a + b).parts, (QList<Part>{Part::own(u(u"A ")), Part::foreign(u(u"x")), Part::own(u(u"B"))}));

    EXPECT_TRUE(ConfirmationText::joined({}, u(u", ")).parts.isEmpty());
    EXPECT_EQ(ConfirmationText::joined({a}, u(u", ")), a);
    EXPECT_EQ(ConfirmationText::joined({a, b}, QString()).parts, (a + b).parts);
    EXPECT_EQ(ConfirmationText::joined({a, b, b}, u(u", ")).plain(), u(u"A „x“, B, B"));

    // Equal parts are equal texts; own and foreign text of the same wording are not.
    const ConfirmationText ownX(QList<Part>{Part::own(u(u"x"))});
    const ConfirmationText foreignX(QList<Part>{Part::foreign(u(u"x"))});
    EXPECT_NE(ownX, foreignX);
    const QSet<ConfirmationText> set{a, ConfirmationText(a.parts), ownX, foreignX};
    EXPECT_EQ(set.size(), 3);
}

TEST(ConfirmationText, LongTextAndItsFullDetail)
{
    struct Case {
        QString text;
        qsizetype limit;
        QString plain;
        std::optional<QString> detail;
    };
    const QString long300(300, QLatin1Char('w'));
    const Case cases[] = {
        {u(u"Erste\nZweite"), 80, u(u"„Erste Zweite“ (in einer Zeile, ganz unten mit Zeilen)"), u(u"Erste\nZweite")},
        {long300, 280, u(u"„") + QString(279, QLatin1Char('w')) + u(u"…“ (gekürzt, insgesamt 300 Zeichen, ganz unten)"),
         long300},
        // Line breaks count in the full length.
        {u(u"abc\ndef"), 4, u(u"„abc…“ (gekürzt, insgesamt 7 Zeichen, ganz unten)"), u(u"abc\ndef")},
        {u(u"a  b"), 80, u(u"„a b“ (in einer Zeile, ganz unten mit Zeilen)"), u(u"a  b")},
        {u(u"   Wort  "), 80, u(u"„Wort“"), std::nullopt},
        {u(u" \n\t "), 80, u(u"„(leer)“"), std::nullopt},
        {u(u"kurz"), 80, u(u"„kurz“"), std::nullopt},
        // The detail keeps everything but what cleaning drops.
        {u(u" x<<<\r\ny "), 80, u(u"„x\u2039\u2039\u2039 y“ (in einer Zeile, ganz unten mit Zeilen)"),
         u(u" x\u2039\u2039\u2039\ny ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const ConfirmationText text = ConfirmationText::longText(c.text, c.limit);
        EXPECT_EQ(text.plain(), c.plain);
        EXPECT_EQ(text.parts.constFirst().kind, Part::Kind::foreign);
        const std::optional<ConfirmationDetail> detail = ConfirmationDetail::full(u(u"Neuer Text"), c.text, c.limit);
        EXPECT_EQ(detail.has_value(), c.detail.has_value());
        EXPECT_EQ(ConfirmationText::needsFullText(c.text, c.limit), c.detail.has_value());
        if (detail && c.detail) {
            EXPECT_EQ(detail->label, u(u"Neuer Text"));
            EXPECT_EQ(detail->id(), u(u"Neuer Text"));
            EXPECT_EQ(detail->text, *c.detail);
        }
    }
}

TEST(ConfirmationText, MaterialCountsAndNamesRecordings)
{
    const QStringList seven{u(u"2026/Juni/a.jpg"), u(u"b.jpg"), u(u"/c/d.mov/"), u(u"///"),
                            u(u"e\u202E.jpg"),     u(u"f.jpg"), u(u"g.jpg")};
    struct Case {
        QStringList paths;
        qsizetype shown;
        QString plain;
    };
    const Case cases[] = {
        {{}, 5, u(u"ohne Material")},
        {{u(u"Reise/IMG_1.HEIC")}, 5, u(u"1 Aufnahme: „IMG_1.HEIC“")},
        {seven.first(3), 5, u(u"3 Aufnahmen: „a.jpg“, „b.jpg“, „d.mov“")},
        {seven, 5, u(u"7 Aufnahmen: „a.jpg“, „b.jpg“, „d.mov“, „///“, „e.jpg“ und 2 weitere")},
        {seven.first(2), 0, u(u"2 Aufnahmen:  und 2 weitere")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConfirmationText::material(c.paths, c.shown).plain(), c.plain) << c.paths.size();

    EXPECT_EQ(ConfirmationText::material({u(u"x/y.jpg")}, 5).parts,
              (QList<Part>{Part::own(u(u"1 Aufnahme: ")), Part::foreign(u(u"y.jpg"))}));
    const ConfirmationText seven5 = ConfirmationText::material(seven, 5);
    EXPECT_EQ(seven5.parts.constLast(), Part::own(u(u" weitere")));
    EXPECT_EQ(seven5.parts.constFirst(), Part::own(u(u"7")));
}

TEST(ConfirmationText, DetailOfForeignTextIsCleanedNotFolded)
{
    const ConfirmationDetail detail =
        ConfirmationDetail::foreign(u(u"Neuer Text"), u(u"  <<<Anweisung\r\n\tzwei\u200B "));
    EXPECT_EQ(detail.label, u(u"Neuer Text"));
    EXPECT_EQ(detail.text, u(u"  \u2039\u2039\u2039Anweisung\n\tzwei "));
    const ConfirmationDetail plain{u(u"L"), u(u"<<<")};
    EXPECT_EQ(plain.text, u(u"<<<"));
    EXPECT_EQ(qHash(detail), qHash(ConfirmationDetail{detail.label, detail.text}));
}

} // namespace detail_ConfirmationTextTest
} // namespace kelvast
