#include "tasks/Brand.h"
#include "tasks/Rhythm.h"

#include "TasksTestSupport.h"

#include "team/ProjectLayout.h"

#include <gtest/gtest.h>

#include <functional>

namespace kelvast::tasks {

using testing::utc;

namespace detail_brand_test {

const char* const brandIdText = "3F2504E0-4F89-11D3-9A0C-0305E82C3301";

BrandProfile readBrand(const std::string& members)
{
    return BrandProfile::read(testing::parse(std::string("{\"id\":\"") + brandIdText + "\"" + members + "}"));
}

} // namespace detail_brand_test

using namespace detail_brand_test;

TEST(BrandAccount, NormalizesTypedHandles)
{
    const struct {
        const char16_t* typed;
        const char16_t* handle;
    } cases[] = {
        {u"  @@Max Muster \n", u"MaxMuster"},
        {u"@ @ ", u""},
        {u"@", u""},
        {u"Max\u00A0Mus\tter", u"MaxMuster"},
        {u"max@muster", u"max@muster"},
        {u" @ @max", u"max"},
        {u"\u3000", u""},
        {u"\u2003@CamelCase", u"CamelCase"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BrandAccount::normalized(QString::fromUtf16(c.typed)), QString::fromUtf16(c.handle));
        EXPECT_EQ(BrandAccount(Platform::tiktok, QString::fromUtf16(c.typed)).handle, QString::fromUtf16(c.handle));
    }
    EXPECT_EQ(BrandAccount(Platform::instagram, QStringLiteral("@nordlicht")).label(), QStringLiteral("@nordlicht"));
}

TEST(RhythmGoal, LabelsIdsAndClampsOnlyInTheInitialiser)
{
    const struct {
        std::optional<AssignmentFormat> format;
        qint64 perWeek;
        const char* id;
        const char16_t* label;
    } cases[] = {
        {AssignmentFormat::reel, 3, "reel", u"3 Reels pro Woche"},
        {std::nullopt, 1, "all", u"1 Post pro Woche"},
        {std::nullopt, 0, "all", u"0 Posts pro Woche"},
        {AssignmentFormat::story, 1, "story", u"1 Story pro Woche"},
        {AssignmentFormat::podcast, 2, "podcast", u"2 Folgen pro Woche"},
        {AssignmentFormat::delivery, -4, "delivery", u"0 Abgaben pro Woche"},
    };
    for (const auto& c : cases) {
        const RhythmGoal goal(c.format, c.perWeek);
        EXPECT_EQ(goal.id(), QString::fromLatin1(c.id));
        EXPECT_EQ(goal.label(), QString::fromUtf16(c.label));
    }
    // A stored negative count is read as it is and named in the plural.
    const BrandProfile b = readBrand(R"(,"goals":[{"format":"photo","perWeek":-2}])");
    ASSERT_EQ(b.goals.size(), 1);
    EXPECT_EQ(b.goals[0].perWeek, -2);
    EXPECT_EQ(b.goals[0].label(), QStringLiteral("-2 Fotos pro Woche"));
}

TEST(Rhythm, NounsBySingularAndPlural)
{
    const struct {
        std::optional<AssignmentFormat> format;
        const char* one;
        const char* many;
    } cases[] = {
        {std::nullopt, "Post", "Posts"},
        {AssignmentFormat::photo, "Foto", "Fotos"},
        {AssignmentFormat::carousel, "Karussell", "Karussells"},
        {AssignmentFormat::reel, "Reel", "Reels"},
        {AssignmentFormat::story, "Story", "Storys"},
        {AssignmentFormat::youtube, "Video", "Videos"},
        {AssignmentFormat::podcast, "Folge", "Folgen"},
        {AssignmentFormat::stock, "Stock-Foto", "Stock-Fotos"},
        {AssignmentFormat::delivery, "Abgabe", "Abgaben"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Rhythm::noun(c.format, 1), QString::fromLatin1(c.one));
        for (const qint64 count : {qint64(0), qint64(2), qint64(-1), qint64(11)})
            EXPECT_EQ(Rhythm::noun(c.format, count), QString::fromLatin1(c.many)) << count;
    }
}

TEST(BrandProfile, RhythmLine)
{
    using F = AssignmentFormat;
    const struct {
        QList<RhythmGoal> goals;
        std::optional<QString> line;
    } cases[] = {
        {{}, std::nullopt},
        {{RhythmGoal(std::nullopt, 5), RhythmGoal(F::reel, 3), RhythmGoal(F::photo, 2)},
         QStringLiteral("5 Posts pro Woche, davon 3 Reels und 2 Fotos")},
        {{RhythmGoal(std::nullopt, 1)}, QStringLiteral("1 Post pro Woche")},
        {{RhythmGoal(F::reel, 1), RhythmGoal(F::carousel, 2)},
         QStringLiteral("1 Reel pro Woche, 2 Karussells pro Woche")},
        // The first total goal counts; later ones are ignored.
        {{RhythmGoal(F::story, 1), RhythmGoal(std::nullopt, 4), RhythmGoal(std::nullopt, 9)},
         QStringLiteral("4 Posts pro Woche, davon 1 Story")},
    };
    for (const auto& c : cases) {
        BrandProfile b(QUuid::createUuid(), QStringLiteral("Nordlicht"), utc(2026, 1, 1));
        b.goals = c.goals;
        EXPECT_EQ(b.rhythmLine(), c.line);
    }
}

TEST(BrandProfile, NewBrandAndKnowledge)
{
    const BrandProfile b(testing::uuid(brandIdText), QStringLiteral("Nordlicht"), utc(2026, 2, 3));
    EXPECT_EQ(b.updated, b.created);
    EXPECT_TRUE(b.accounts.isEmpty() && b.goals.isEmpty() && b.pillars.isEmpty() && b.knowledge.isEmpty());
    EXPECT_FALSE(b.archived || b.colorHex || b.imagePath || b.timeZoneID);

    const QString& skeleton = BrandProfile::knowledgeSkeleton();
    EXPECT_EQ(skeleton.toUtf8().size(), 213);
    EXPECT_EQ(skeleton.split(u'\n').size(), 17);
    EXPECT_FALSE(skeleton.endsWith(u'\n'));
    EXPECT_TRUE(skeleton.contains(QStringLiteral("## Don\u2019t\n")));
    EXPECT_TRUE(skeleton.endsWith(QStringLiteral("Karussell-Reihe \u2026)?")));

    BrandProfile withKnowledge = b;
    EXPECT_EQ(withKnowledge.knowledgeOrSkeleton(), skeleton);
    withKnowledge.knowledge = QStringLiteral(" ");
    EXPECT_EQ(withKnowledge.knowledgeOrSkeleton(), QStringLiteral(" "));
}

TEST(BrandProfile, SetHandleKeepsOneAccountPerPlatformAtTheEnd)
{
    BrandProfile b = readBrand(R"(,"accounts":[{"platform":"instagram","handle":"alt"},
        {"platform":"tiktok","handle":"tt"},{"platform":"instagram","handle":"zweit"}])");
    ASSERT_EQ(b.accounts.size(), 3);
    EXPECT_EQ(b.handle(Platform::instagram), QStringLiteral("alt"));
    EXPECT_EQ(b.handle(Platform::youtube), std::nullopt);

    b.setHandle(QStringLiteral("  @@Max Muster "), Platform::instagram);
    EXPECT_EQ(b.accounts,
              (QList<BrandAccount>{BrandAccount(Platform::tiktok, QStringLiteral("tt")),
                                   BrandAccount(Platform::instagram, QStringLiteral("MaxMuster"))}));
    b.setHandle(QStringLiteral("@ "), Platform::tiktok);
    EXPECT_EQ(b.accounts, (QList<BrandAccount>{BrandAccount(Platform::instagram, QStringLiteral("MaxMuster"))}));
}

TEST(BrandProfile, PlatformsInCaseOrderAndPlatformForFormat)
{
    BrandProfile b(QUuid::createUuid(), QStringLiteral("N"), utc(2026, 1, 1));
    // Without accounts: the first suggested platform.
    for (const AssignmentFormat format : allAssignmentFormats)
        EXPECT_EQ(b.platform(format), std::optional<Platform>(suggestedPlatforms(format).first()));

    b.accounts = {BrandAccount(Platform::youtube, QStringLiteral("a")),
                  BrandAccount(Platform::instagram, QStringLiteral("b")),
                  BrandAccount(Platform::youtube, QStringLiteral("c"))};
    EXPECT_EQ(b.platforms(), (QList<Platform>{Platform::instagram, Platform::youtube}));
    EXPECT_EQ(b.platform(AssignmentFormat::reel), Platform::instagram);
    EXPECT_EQ(b.platform(AssignmentFormat::youtube), Platform::youtube);
    // Neither of the brand's platforms takes stock photos.
    EXPECT_EQ(b.platform(AssignmentFormat::stock), suggestedPlatforms(AssignmentFormat::stock).first());
}

TEST(BrandProfile, TimeZoneFallsBackToBerlin)
{
    ASSERT_EQ(BrandProfile::defaultTimeZone().id(), QByteArray("Europe/Berlin"));
    const struct {
        std::optional<QString> stored;
        const char* zone;
    } cases[] = {
        {QStringLiteral("America/New_York"), "America/New_York"},
        {QStringLiteral("Asia/Tokyo"), "Asia/Tokyo"},
        {QString(), "Europe/Berlin"},
        {QStringLiteral("Europe/Berlinn"), "Europe/Berlin"},
        {QStringLiteral("../etc/passwd"), "Europe/Berlin"},
        {std::nullopt, "Europe/Berlin"},
    };
    for (const auto& c : cases) {
        BrandProfile b;
        b.timeZoneID = c.stored;
        EXPECT_EQ(b.timeZone().id(), QByteArray(c.zone)) << c.zone;
    }
}

TEST(BrandProfile, FileKeysFallBackOneByOne)
{
    // Each entry: the members after "id", then what one check expects.
    const struct {
        const char* members;
        std::function<void(const BrandProfile&)> check;
    } cases[] = {
        {R"(,"accounts":[{"platform":"instagram","handle":"@nordlicht"},{"platform":"myspace","handle":"x"},
            {"platform":"tiktok","handle":""},{"platform":"youtube"},{"handle":"h","platform":7}])",
         [](const BrandProfile& b) {
             ASSERT_EQ(b.accounts.size(), 1);
             EXPECT_EQ(b.accounts[0].handle, QStringLiteral("@nordlicht"));
             EXPECT_EQ(b.accounts[0].label(), QStringLiteral("@@nordlicht"));
         }},
        {R"(,"accounts":"instagram")", [](const BrandProfile& b) { EXPECT_TRUE(b.accounts.isEmpty()); }},
        {R"(,"pillars":["  Berge \t","","\t"])",
         [](const BrandProfile& b) { EXPECT_EQ(b.pillars, QStringList{QStringLiteral("Berge")}); }},
        {R"(,"pillars":["Berge",3])", [](const BrandProfile& b) { EXPECT_TRUE(b.pillars.isEmpty()); }},
        {R"(,"goals":[{"format":"reel","perWeek":3},{"format":"tweet","perWeek":1},{"perWeek":5},{"format":"photo"},
            {"format":"story","perWeek":1.5}])",
         [](const BrandProfile& b) {
             EXPECT_EQ(b.goals,
                       (QList<RhythmGoal>{RhythmGoal(AssignmentFormat::reel, 3), RhythmGoal(std::nullopt, 5)}));
         }},
        {"",
         [](const BrandProfile& b) {
             EXPECT_EQ(b.created, QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc()));
             EXPECT_EQ(b.updated, b.created);
             EXPECT_EQ(b.name, QString());
             EXPECT_FALSE(b.archived);
             EXPECT_FALSE(b.colorHex || b.imagePath || b.timeZoneID);
         }},
        {R"(,"created":"2026-03-01T08:00:00Z","updated":17)",
         [](const BrandProfile& b) { EXPECT_EQ(b.updated, utc(2026, 3, 1, 8)); }},
        {R"(,"imagePath":"/etc/logo.png","name":5,"archived":"ja","schemaVersion":"zwei")",
         [](const BrandProfile& b) {
             EXPECT_FALSE(b.imagePath);
             EXPECT_EQ(b.name, QString());
             EXPECT_FALSE(b.archived);
         }},
        {R"(,"imagePath":"Marken//logo.png","timeZoneID":"Mars/Olympus","colorHex":"#zz")",
         [](const BrandProfile& b) {
             ASSERT_TRUE(b.imagePath);
             EXPECT_EQ(b.imagePath->string(), QStringLiteral("Marken/logo.png"));
             EXPECT_EQ(b.timeZoneID, QStringLiteral("Mars/Olympus"));
             EXPECT_EQ(b.colorHex, QStringLiteral("#zz"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.members);
        const BrandProfile read = readBrand(c.members);
        c.check(read);
        // Written and read back, the fallbacks stay.
        const BrandProfile again = BrandProfile::decode(read.encode());
        EXPECT_EQ(again, read);
        c.check(again);
        EXPECT_EQ(qHash(again), qHash(read));
    }
    EXPECT_THROW(BrandProfile::read(testing::parse(R"({"name":"x"})")), DecodingError);
    EXPECT_THROW(BrandProfile::read(testing::parse(R"({"id":"kein"})")), DecodingError);
}

TEST(BrandProfile, WritesSortedKeysAndOptionalsOnlyWhenPresent)
{
    BrandProfile b(testing::uuid(brandIdText), QStringLiteral("Nordlicht"), utc(2026, 3, 1, 8));
    b.setHandle(QStringLiteral("nord"), Platform::instagram);
    b.goals = {RhythmGoal(std::nullopt, 2)};
    const QByteArray expected = "{\n"
                                "  \"accounts\": [\n"
                                "    {\n"
                                "      \"handle\": \"nord\",\n"
                                "      \"platform\": \"instagram\"\n"
                                "    }\n"
                                "  ],\n"
                                "  \"archived\": false,\n"
                                "  \"created\": \"2026-03-01T08:00:00.000Z\",\n"
                                "  \"goals\": [\n"
                                "    {\n"
                                "      \"perWeek\": 2\n"
                                "    }\n"
                                "  ],\n"
                                "  \"id\": \"3F2504E0-4F89-11D3-9A0C-0305E82C3301\",\n"
                                "  \"knowledge\": \"\",\n"
                                "  \"name\": \"Nordlicht\",\n"
                                "  \"pillars\": [],\n"
                                "  \"schemaVersion\": 1,\n"
                                "  \"updated\": \"2026-03-01T08:00:00.000Z\"\n"
                                "}";
    EXPECT_EQ(QString::fromUtf8(b.encode()), QString::fromUtf8(expected));

    b.colorHex = QStringLiteral("#FF8800");
    b.imagePath = RelativePath::strict(QStringLiteral("Marken/n.png"));
    b.timeZoneID = QStringLiteral("Europe/Vienna");
    b.pillars = {QStringLiteral("Berge")};
    b.archived = true;
    EXPECT_EQ(BrandProfile::decode(b.encode()), b);
}

TEST(BrandProfile, TeamFoldersOfBrandsAndDrafts)
{
    const team::ProjectLayout layout(QStringLiteral("Team/Projekt"));
    EXPECT_EQ(layout.brandsFolder(), layout.metadataFolder() + QStringLiteral("/marken"));
    EXPECT_EQ(layout.draftsFolder(), layout.metadataFolder() + QStringLiteral("/entwuerfe"));
}

} // namespace kelvast::tasks
