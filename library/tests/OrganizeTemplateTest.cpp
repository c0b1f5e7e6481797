#include "library/OrganizeTemplate.h"

#include "core/Json.h"
#include "core/PlatformWords.h"

#include <gtest/gtest.h>

#include "testsupport/TestPaths.h"
#include <QFile>
#include <QRegularExpression>

using namespace kelvast;

namespace {

// The fixture holds the texts as written for the Mac; the words that name
// the Mac or its places are marked "{Finder}" and stand for the platform's word.
QString expectedText(const Json& value)
{
    QString text = QString::fromStdString(value.get<std::string>());
    static const QRegularExpression marked(QStringLiteral("\\{([^}]*)\\}"));
    QString out;
    qsizetype at = 0;
    for (auto it = marked.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(at, m.capturedStart() - at) + PlatformWords::word(m.captured(1));
        at = m.capturedEnd();
    }
    return out + text.mid(at);
}

QStringList expectedList(const Json& values)
{
    QStringList out;
    for (const Json& v : values)
        out << expectedText(v);
    return out;
}

Json fixture()
{
    QFile file(kelvast::testing::sourcePath(KELVAST_TEST_DATA "/organize-templates.json"));
    if (!file.open(QIODevice::ReadOnly))
        return Json::array();
    return Json::parse(file.readAll().toStdString());
}

} // namespace

TEST(OrganizeTemplateTest, FourTemplatesWordForWord)
{
    const Json expected = fixture();
    const QList<OrganizeTemplate>& all = OrganizeTemplate::all();
    ASSERT_EQ(expected.size(), 4u);
    ASSERT_EQ(all.size(), 4);
    for (qsizetype i = 0; i < all.size(); ++i) {
        const OrganizeTemplate& t = all[i];
        const Json& e = expected[std::size_t(i)];
        SCOPED_TRACE(e["id"].get<std::string>());
        EXPECT_EQ(toString(t.id), expectedText(e["id"]));
        EXPECT_EQ(t.title, expectedText(e["title"]));
        EXPECT_EQ(t.summary, expectedText(e["summary"]));
        EXPECT_EQ(t.tree, expectedList(e["tree"]));
        EXPECT_EQ(t.folders, expectedList(e["folders"]));
        EXPECT_EQ(t.audience(), expectedText(e["audience"]));
        ASSERT_EQ(t.guide.size(), qsizetype(e["guide"].size()));
        for (qsizetype g = 0; g < t.guide.size(); ++g) {
            EXPECT_EQ(t.guide[g].title, expectedText(e["guide"][std::size_t(g)]["title"]));
            EXPECT_EQ(t.guide[g].text, expectedText(e["guide"][std::size_t(g)]["text"]));
        }
        ASSERT_EQ(t.rules().size(), qsizetype(e["rules"].size()));
        for (qsizetype r = 0; r < t.rules().size(); ++r) {
            const Json& rule = e["rules"][std::size_t(r)];
            EXPECT_EQ(t.rules()[r],
                      (OrganizeTemplate::Rule{expectedText(rule["what"]), expectedText(rule["path"]),
                                              expectedText(rule["why"])}));
        }
    }
}

TEST(OrganizeTemplateTest, NoTextNamesTheMac)
{
    for (const OrganizeTemplate& t : OrganizeTemplate::all()) {
        QStringList texts{t.title, t.summary, t.audience()};
        for (const OrganizeTemplate::GuideStep& step : t.guide)
            texts << step.title << step.text;
        for (const OrganizeTemplate::Rule& rule : t.rules())
            texts << rule.what << rule.path << rule.why;
        for (const QString& text : texts) {
            EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("\\bMac\\b")))) << qPrintable(text);
            EXPECT_FALSE(text.contains(QStringLiteral("Finder"))) << qPrintable(text);
        }
    }
}

TEST(OrganizeTemplateTest, IdsLookupAndShape)
{
    using ID = OrganizeTemplate::ID;
    const QList<ID> ids{ID::kelvast, ID::davinci, ID::lightroom, ID::ssd};
    EXPECT_EQ(OrganizeTemplate::allIds(), ids);
    for (qsizetype i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(OrganizeTemplate::all()[i].id, ids[i]);
        EXPECT_EQ(OrganizeTemplate::of(ids[i]).id, ids[i]);
        EXPECT_EQ(&OrganizeTemplate::of(ids[i]), &OrganizeTemplate::all()[i]);
        EXPECT_EQ(OrganizeTemplate::idFromString(toString(ids[i])), ids[i]);
    }
    EXPECT_EQ(OrganizeTemplate::of(ID::ssd).id, ID::ssd);
    EXPECT_EQ(OrganizeTemplate::kelvast().id, ID::kelvast);
    EXPECT_EQ(OrganizeTemplate::davinci().id, ID::davinci);
    EXPECT_EQ(OrganizeTemplate::lightroom().id, ID::lightroom);
    EXPECT_EQ(OrganizeTemplate::ssd().id, ID::ssd);
    // An id no template has (never one of the four) gives the first template.
    EXPECT_EQ(OrganizeTemplate::of(ID(17)).id, ID::kelvast);

    EXPECT_EQ(OrganizeTemplate::idFromString(QStringLiteral("ssd")), ID::ssd);
    EXPECT_EQ(OrganizeTemplate::idFromString(QStringLiteral("SSD")), std::nullopt);
    EXPECT_EQ(OrganizeTemplate::idFromString(QStringLiteral("Quorvel")), std::nullopt);
    EXPECT_EQ(OrganizeTemplate::idFromString(QString()), std::nullopt);

    EXPECT_TRUE(OrganizeTemplate::kelvast().folders.isEmpty());
    EXPECT_EQ(OrganizeTemplate::ssd().folders.size(), 5);
    EXPECT_EQ(OrganizeTemplate::ssd().rules().size(), 5);
    EXPECT_EQ(OrganizeTemplate::kelvast().rules().size(), 3);
    EXPECT_EQ(OrganizeTemplate::davinci().rules().size(), 3);
    EXPECT_EQ(OrganizeTemplate::lightroom().rules().size(), 3);
    EXPECT_EQ(OrganizeTemplate::davinci().tree[2], QStringLiteral("    2026-11 Japan Film"));

    const OrganizeTemplate copy = OrganizeTemplate::lightroom();
    EXPECT_EQ(copy, OrganizeTemplate::lightroom());
    EXPECT_EQ(qHash(copy), qHash(OrganizeTemplate::lightroom()));
    EXPECT_NE(OrganizeTemplate::lightroom(), OrganizeTemplate::ssd());
}
