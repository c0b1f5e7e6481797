#include "publish/CaptionParts.h"

#include <gtest/gtest.h>

#include <QSet>

#include <random>

namespace kelvast::publish {

namespace detail_caption_parts_test {

struct SplitRow {
    const char* caption;
    const char* body;
    QStringList hashtags;
    const char* joined;
};

QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

QStringList utf8List(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* text : texts)
        list.append(QString::fromUtf8(text));
    return list;
}

} // namespace detail_caption_parts_test

using namespace detail_caption_parts_test;

TEST(CaptionPartsTest, SplitsAndJoinsCaptions)
{
    const QList<SplitRow> rows = {
        // Hashtag lines and blank lines at the end form the block.
        {"Herbst am See\n#a #b\n\n#c", "Herbst am See", utf8List({"a", "b", "c"}), "Herbst am See\n\n#a #b #c"},
        // Hashtags at the end of the last line of text; its spacing goes.
        {"Hallo   Welt #x #y", "Hallo Welt", utf8List({"x", "y"}), "Hallo Welt\n\n#x #y"},
        // A hashtag inside the text stays in the body.
        {"Ein Tag am #mitte des Sees", "Ein Tag am #mitte des Sees", {}, "Ein Tag am #mitte des Sees"},
        {"Oben #eins\nund   dann Text", "Oben #eins\nund   dann Text", {}, "Oben #eins\nund   dann Text"},
        // Hashtags ending a line above a line of text stay too.
        {"Oben #eins\nText #zwei", "Oben #eins\nText", utf8List({"zwei"}), "Oben #eins\nText\n\n#zwei"},
        // Only hashtags: no body, no leading empty line.
        {"  #Berg #See\n#Wald  ", "", utf8List({"Berg", "See", "Wald"}), "#Berg #See #Wald"},
        // Equal ignoring case: the first spelling stays.
        {"Gipfel\n#Berg #berg #BERG", "Gipfel", utf8List({"Berg"}), "Gipfel\n\n#Berg"},
        // Not hashtag words: an exclamation mark, a lone #, ##.
        {"Schön #tag!", "Schön #tag!", {}, "Schön #tag!"},
        {"Text #", "Text #", {}, "Text #"},
        {"Text ##tag", "Text ##tag", {}, "Text ##tag"},
        {"Text\n##tag", "Text\n##tag", {}, "Text\n##tag"},
        // Letters and numbers of every script, "_", and a decomposed ü.
        {"Text #über #2024 #my_tag #u\u0308ber2 #日本", "Text",
         utf8List({"über", "2024", "my_tag", "u\u0308ber2", "日本"}), "Text\n\n#über #2024 #my_tag #u\u0308ber2 #日本"},
        // A decomposed ü equals the composed one.
        {"Text #über #u\u0308ber", "Text", utf8List({"über"}), "Text\n\n#über"},
        // Line breaks inside the body are kept, its ends trimmed.
        {"\n  Erste Zeile\n\nZweite Zeile \n\n#a\n", "Erste Zeile\n\nZweite Zeile", utf8List({"a"}),
         "Erste Zeile\n\nZweite Zeile\n\n#a"},
        // A hashtag block after non-breaking space and tabs.
        {"Text\u00A0#a\t#b", "Text", utf8List({"a", "b"}), "Text\n\n#a #b"},
        {"", "", {}, ""},
        {" \n\t\n ", "", {}, ""},
    };
    for (const SplitRow& row : rows) {
        const CaptionParts parts(utf8(row.caption));
        EXPECT_EQ(parts.body, utf8(row.body)) << row.caption;
        EXPECT_EQ(parts.hashtags(), row.hashtags) << row.caption;
        EXPECT_EQ(parts.caption(), utf8(row.joined)) << row.caption;
        // Splitting the joined caption gives the same parts.
        EXPECT_EQ(CaptionParts(parts.caption()), parts) << row.caption;
    }
}

TEST(CaptionPartsTest, AddNormalisesAndKeepsTheFirstSpelling)
{
    struct Row {
        const char* added;
        QStringList expected;
    };
    const QList<Row> rows = {
        {"  ##Reise-Tipps  ", utf8List({"Berg", "ReiseTipps"})},
        {"#", utf8List({"Berg"})},
        {"!!", utf8List({"Berg"})},
        {" \n", utf8List({"Berg"})},
        {"berg", utf8List({"Berg"})},
        {"#BERG", utf8List({"Berg"})},
        {"#über_alles 2", utf8List({"Berg", "über_alles2"})},
        {"Straße", utf8List({"Berg", "Straße"})},
        {"# #tag", utf8List({"Berg", "tag"})},
    };
    for (const Row& row : rows) {
        CaptionParts parts(QStringLiteral("Text #Berg"));
        parts.add(utf8(row.added));
        EXPECT_EQ(parts.hashtags(), row.expected) << row.added;
    }
}

TEST(CaptionPartsTest, RemoveTakesTheTextAsGivenIgnoringCase)
{
    CaptionParts parts(QStringLiteral("Text #Berg #See #Wald"));
    parts.remove(QStringLiteral("#see"));
    EXPECT_EQ(parts.hashtags(), utf8List({"Berg", "See", "Wald"}));
    parts.remove(QStringLiteral(" see"));
    EXPECT_EQ(parts.hashtags(), utf8List({"Berg", "See", "Wald"}));
    parts.remove(QStringLiteral("berg"));
    EXPECT_EQ(parts.hashtags(), utf8List({"See", "Wald"}));
    parts.remove(QStringLiteral("WALD"));
    EXPECT_EQ(parts.hashtags(), utf8List({"See"}));
    EXPECT_EQ(parts.caption(), QStringLiteral("Text\n\n#See"));
    parts.remove(QStringLiteral("gibtsnicht"));
    EXPECT_EQ(parts.hashtags(), utf8List({"See"}));

    // Setting the body keeps the hashtags; the body is trimmed when joined.
    parts.body = QStringLiteral("  Neuer Text\n");
    EXPECT_EQ(parts.caption(), QStringLiteral("Neuer Text\n\n#See"));
}

TEST(CaptionPartsTest, EqualityAndHashFollowCanonicalText)
{
    CaptionParts composed(QStringLiteral("Grüße #über"));
    CaptionParts decomposed(QStringLiteral("Gru\u0308ße #u\u0308ber"));
    EXPECT_EQ(composed, decomposed);
    EXPECT_EQ(qHash(composed), qHash(decomposed));
    CaptionParts other(QStringLiteral("Grüße #über #b"));
    EXPECT_FALSE(composed == other);
    other.remove(QStringLiteral("b"));
    EXPECT_EQ(composed, other);
    other.body = QStringLiteral("Grüße!");
    EXPECT_FALSE(composed == other);
}

TEST(CaptionPartsTest, SplittingAJoinedCaptionGivesThePartsBack)
{
    // Bodies whose last word is ordinary text, with hashtags inside, blank
    // lines and odd spacing; hashtags added through `add`.
    const QStringList bodyWords = utf8List({"Herbst", "am", "See", "#mitte", "über", "2024", "!", "x@y", "Straße",
                                            "e\u0301", "👍🏽", "#tag!", "##zwei"});
    const QStringList plainEnds = utf8List({"Ende", "Schluss.", "#tag!", "👋"});
    const QStringList separators = utf8List({" ", "  ", "\n", "\n\n", "\t", "\u00A0"});
    const QStringList tagWords =
        utf8List({"Berg", "berg", "See", "über", "u\u0308ber", "my_tag", "2024", "日本", "Reise-Tipps", "#Wald", "!!"});
    std::mt19937 random(65);
    const auto pick = [&](const QStringList& list) { return list[int(random() % unsigned(list.size()))]; };
    for (int round = 0; round < 300; ++round) {
        CaptionParts parts;
        const int words = int(random() % 8);
        QString body;
        for (int i = 0; i < words; ++i)
            body += pick(bodyWords) + pick(separators);
        if (words > 0 || random() % 2)
            body += pick(plainEnds);
        parts.body = body;
        const int tags = int(random() % 6);
        for (int i = 0; i < tags; ++i)
            parts.add(pick(tagWords));
        const CaptionParts again(parts.caption());
        EXPECT_EQ(again, parts) << parts.caption().toStdString();
        EXPECT_EQ(again.caption(), parts.caption());
    }
}

} // namespace kelvast::publish
