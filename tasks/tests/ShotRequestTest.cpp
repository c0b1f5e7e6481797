/*
 * Checks how a wish for a shot is stored as JSON, read back, fulfilled, reopened and matched with
 * captured files. Encoding gives a fixed byte layout and leaves out unset optionals; decoding
 * insists on a valid id but replaces or drops other damaged values. Fulfilling and reopening
 * change date and person, and the date alone decides the state. Suggestions filter candidates by
 * capture time and adventure folder, sort them and then narrow them by place. Fixed examples come
 * first, and a seeded random run then checks the general rules.
 */
#include "tasks/ShotRequest.h"

#include "TasksTestSupport.h"

#include "tasks/TaskCoding.h"

#include "core/Unicode.h"

#include <QStringList>

#include <algorithm>
#include <functional>
#include <random>

#include <gtest/gtest.h>

namespace kelvast::tasks {

using testing::utc;

TEST(ShotRequest, WritesItsKeysAndReadsThemBack)
{
    ShotRequest r;
    r.id = testing::uuid("16fd2706-8baf-433b-82eb-8c7fada847da");
    r.text = QStringLiteral("Gipfelkreuz / Nebel");
    r.requestedBy = QStringLiteral("lena@x.de");
    r.place = QStringLiteral("Wien");
    r.adventureID = QStringLiteral("2026/Alpen");
    // The 125 milliseconds must survive the round trip, so the text carries three decimals.
    r.created = utc(2026, 3, 1, 8, 15, 30, 125);
    // Without an hour utc() means 09:00, as the expected text shows.
    r.fulfilledAt = utc(2026, 3, 2);
    r.fulfilledBy = QStringLiteral("kai@x.de");
    r.material = {*RelativePath::strict(QStringLiteral("2026/Alpen/a.jpg"))};
    // Compared byte for byte: keys in alphabetical order, two spaces of indent, slashes not
    // escaped, the id in upper case and no line break at the end. A change in any of these would
    // alter stored files whose content is the same.
    const QByteArray expected = "{\n"
                                "  \"adventureID\": \"2026/Alpen\",\n"
                                "  \"created\": \"2026-03-01T08:15:30.125Z\",\n"
                                "  \"fulfilledAt\": \"2026-03-02T09:00:00.000Z\",\n"
                                "  \"fulfilledBy\": \"kai@x.de\",\n"
                                "  \"id\": \"16FD2706-8BAF-433B-82EB-8C7FADA847DA\",\n"
                                "  \"material\": [\n"
                                "    \"2026/Alpen/a.jpg\"\n"
                                "  ],\n"
                                "  \"place\": \"Wien\",\n"
                                "  \"requestedBy\": \"lena@x.de\",\n"
                                "  \"schemaVersion\": 1,\n"
                                "  \"text\": \"Gipfelkreuz / Nebel\"\n"
                                "}";
    EXPECT_EQ(r.encode(), expected);
    EXPECT_EQ(ShotRequest::decode(expected), r);
    // Equal values must have equal hashes, or lookups in QSet and QHash would miss them.
    EXPECT_EQ(qHash(ShotRequest::decode(expected)), qHash(r));

    ShotRequest open = r;
    open.place.reset();
    open.adventureID.reset();
    open.fulfilledAt.reset();
    open.fulfilledBy.reset();
    open.material.clear();
    const QByteArray bytes = open.encode();
    // An unset optional leaves out its key instead of writing null. The search runs over the whole
    // text, so the remaining values must not contain these words either.
    for (const char* key : {"place", "adventureID", "fulfilledAt", "fulfilledBy"})
        EXPECT_FALSE(bytes.contains(key)) << key;
    EXPECT_EQ(ShotRequest::decode(bytes), open);
    // Unequal values may share a hash in general; the check works because both requests are fixed,
    // and it shows that the cleared fields enter the hash.
    EXPECT_NE(qHash(open), qHash(r));
}

TEST(ShotRequest, ReadsDamagedFieldsWithTheirDefaults)
{
    // The fields fail one by one, not the whole document. In the list, the number, the parent step
    // and the absolute path are dropped, while "2026//a.jpg" is kept as "2026/a.jpg".
    const ShotRequest r = ShotRequest::decode(R"({
        "id": "16fd2706-8baf-433b-82eb-8c7fada847da", "schemaVersion": 2, "requestedBy": " Lena@X.de ",
        "adventureID": "/2026", "material": [3, "../x", "/abs", "2026//a.jpg"], "text": 5, "created": "gestern"
    })");
    EXPECT_EQ(r.schemaVersion, 2);
    EXPECT_EQ(r.requestedBy, QStringLiteral("lena@x.de"));
    EXPECT_EQ(r.adventureID, std::nullopt);
    EXPECT_EQ(r.material, QList<RelativePath>{*RelativePath::strict(QStringLiteral("2026/a.jpg"))});
    EXPECT_EQ(r.text, QString());
    // The fallback lies in the far past, so that real capture times come after it when files are
    // suggested.
    EXPECT_EQ(r.created, QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc()));
    // A version above the current one is written back as read, so saving does not mark the file as
    // an older format.
    EXPECT_TRUE(r.encode().contains("\"schemaVersion\": 2"));
    EXPECT_EQ(ShotRequest::decode(R"({"id": "16FD2706-8BAF-433B-82EB-8C7FADA847DA"})").schemaVersion, 1);

    // The id has no fallback. A list, a missing id, text that is no UUID, null and JSON that
    // breaks off are each refused with a DecodingError.
    for (const char* bad : {"[]", "{}", R"({"id": "x"})", R"({"id": null})", "{\"id\":"})
        EXPECT_THROW(ShotRequest::decode(bad), DecodingError) << bad;
}

namespace detail_shotrequest_test {

// Reads the text as UTF-8, which names with umlauts need. The text must form a valid relative
// path, as the optional is dereferenced at once.
RelativePath shotPath(const char* text)
{
    return *RelativePath::strict(QString::fromUtf8(text));
}

// Turns paths into plain text so that expected lists can be written as strings and their order is
// compared too.
QStringList shotTexts(const QList<RelativePath>& paths)
{
    QStringList texts;
    for (const RelativePath& path : paths)
        texts.push_back(path.string());
    return texts;
}

} // namespace detail_shotrequest_test

TEST(ShotRequest, TheCreatingInitializerMakesAnOpenWish)
{
    const QUuid id = testing::uuid("16fd2706-8baf-433b-82eb-8c7fada847da");
    const ShotRequest r(id, QStringLiteral("  Gipfel im Nebel \n"), QStringLiteral(" \tLena@Example.DE\n"),
                        utc(2026, 3, 1, 8, 15, 30, 125));
    EXPECT_EQ(r.schemaVersion, ShotRequest::currentSchema);
    // Pins the number itself, as the line above would still hold after a change of currentSchema.
    EXPECT_EQ(ShotRequest::currentSchema, 1);
    EXPECT_EQ(r.id, id);
    // The wish's text keeps its spaces and line break, while the requester's address is trimmed
    // and put in lower case. Addresses entered in different ways thus compare equal.
    EXPECT_EQ(r.text, QStringLiteral("  Gipfel im Nebel \n"));
    EXPECT_EQ(r.requestedBy, QStringLiteral("lena@example.de"));
    EXPECT_EQ(r.created, utc(2026, 3, 1, 8, 15, 30, 125));
    EXPECT_EQ(r.place, std::nullopt);
    EXPECT_EQ(r.adventureID, std::nullopt);
    EXPECT_EQ(r.fulfilledAt, std::nullopt);
    EXPECT_EQ(r.fulfilledBy, std::nullopt);
    EXPECT_TRUE(r.material.isEmpty());
    EXPECT_FALSE(r.isFulfilled());
}

TEST(ShotRequest, FulfillingAddsNewPathsAndReplacesDateAndPersonReopeningKeepsTheMaterial)
{
    using detail_shotrequest_test::shotPath;
    ShotRequest r(QUuid::createUuid(), QStringLiteral("Hütte"), QStringLiteral("lena@x.de"), utc(2026, 3, 1));
    r.material = {shotPath("2026/Alpen/b.jpg")};

    // b.jpg is already there and a.jpg is given twice, so one path is added. It goes behind the
    // existing one, which gives b, a rather than a sorted list.
    r.fulfill({shotPath("2026/Alpen/a.jpg"), shotPath("2026/Alpen/b.jpg"), shotPath("2026/Alpen/a.jpg")},
              QStringLiteral("  Kai@X.de "), utc(2026, 3, 2));
    EXPECT_TRUE(r.isFulfilled());
    EXPECT_EQ(r.fulfilledAt, utc(2026, 3, 2));
    // fulfill() trims and lowers the address before it stores it.
    EXPECT_EQ(r.fulfilledBy, QStringLiteral("kai@x.de"));
    EXPECT_EQ(detail_shotrequest_test::shotTexts(r.material),
              (QStringList{QStringLiteral("2026/Alpen/b.jpg"), QStringLiteral("2026/Alpen/a.jpg")}));

    // A second fulfilment does not ask whether the wish is open.
    r.fulfill({shotPath("2026/Alpen/c.jpg")}, QStringLiteral("ben@x.de"), utc(2026, 3, 3));
    EXPECT_EQ(r.fulfilledAt, utc(2026, 3, 3));
    EXPECT_EQ(r.fulfilledBy, QStringLiteral("ben@x.de"));
    // c.jpg joins the two earlier files; the date and the person were replaced, but the material
    // grows.
    EXPECT_EQ(r.material.size(), 3);

    // Copied before reopening, so that the comparison does not look at the changed object twice.
    const QList<RelativePath> material = r.material;
    r.reopen();
    EXPECT_FALSE(r.isFulfilled());
    EXPECT_EQ(r.fulfilledAt, std::nullopt);
    EXPECT_EQ(r.fulfilledBy, std::nullopt);
    EXPECT_EQ(r.material, material);

    // Only the date decides whether a wish is fulfilled.
    r.fulfilledBy = QStringLiteral("kai@x.de");
    EXPECT_FALSE(r.isFulfilled());
}

TEST(ShotRequest, ReadsEachKeyOnItsOwn)
{
    // Goes into all cases, because decode() throws without a valid id and the other keys could
    // then not be tested.
    const QString id = QStringLiteral(R"("id": "16fd2706-8baf-433b-82eb-8c7fada847da")");
    const struct {
        const char* name;
        const char* members;
        std::function<void(const ShotRequest&)> check;
    } cases[] = {
        {"no created", "", [](const ShotRequest& r) { EXPECT_EQ(r.created, coding::distantPast()); }},
        {"material with a number, a parent step and an absolute path",
         R"("material": ["2026/a.jpg", 7, "../x", "/abs", "2026/./b.jpg"])",
         [](const ShotRequest& r) {
             // A "." step is removed and the path kept, while a ".." step costs the whole entry.
             EXPECT_EQ(detail_shotrequest_test::shotTexts(r.material),
                       (QStringList{QStringLiteral("2026/a.jpg"), QStringLiteral("2026/b.jpg")}));
         }},
        {"material with a control character", R"("material": ["2026/a\u0007.jpg", "2026/c.jpg"])",
         [](const ShotRequest& r) { EXPECT_EQ(r.material.size(), 1); }},
        {"material no list", R"("material": "2026/a.jpg")",
         [](const ShotRequest& r) { EXPECT_TRUE(r.material.isEmpty()); }},
        {"adventure with a leading slash", R"("adventureID": "/2026")",
         [](const ShotRequest& r) { EXPECT_EQ(r.adventureID, std::nullopt); }},
        {"adventure with a control character", R"("adventureID": "2026/Al\tpen")",
         [](const ShotRequest& r) { EXPECT_EQ(r.adventureID, std::nullopt); }},
        {"adventure stored normalised", R"("adventureID": "2026//./Alpen/")",
         [](const ShotRequest& r) { EXPECT_EQ(r.adventureID, QStringLiteral("2026/Alpen")); }},
        {"requester with capitals and spaces", R"("requestedBy": " \n Lena@Example.DE  ")",
         [](const ShotRequest& r) { EXPECT_EQ(r.requestedBy, QStringLiteral("lena@example.de")); }},
        {"fulfiller as stored", R"("fulfilledBy": " Kai@X.de ", "fulfilledAt": "2026-03-02T09:00:00.000Z")",
         [](const ShotRequest& r) {
             // Reading leaves the fulfiller as it was stored, unlike the requester, which is
             // trimmed and lowered on reading as well.
             EXPECT_EQ(r.fulfilledBy, QStringLiteral(" Kai@X.de "));
             EXPECT_TRUE(r.isFulfilled());
         }},
        {"no schema version", "", [](const ShotRequest& r) { EXPECT_EQ(r.schemaVersion, 1); }},
        {"schema version 2", R"("schemaVersion": 2)",
         [](const ShotRequest& r) {
             EXPECT_EQ(r.schemaVersion, 2);
             // Checks the full circle: the higher version is still there after another write and
             // read.
             EXPECT_EQ(ShotRequest::decode(r.encode()).schemaVersion, 2);
         }},
        {"id in lower case", "",
         [](const ShotRequest& r) {
             // Lower case is accepted on reading and upper case is written, so the text of the id
             // may change on saving while its value stays the same.
             EXPECT_EQ(r.id, testing::uuid("16FD2706-8BAF-433B-82EB-8C7FADA847DA"));
             EXPECT_TRUE(r.encode().contains("\"16FD2706-8BAF-433B-82EB-8C7FADA847DA\""));
         }},
        {"text untouched, place as stored", R"("text": "  Grat\n", "place": " Wien ")",
         [](const ShotRequest& r) {
             EXPECT_EQ(r.text, QStringLiteral("  Grat\n"));
             // The spaces stay in the stored place; they are trimmed later, when suggestions are
             // narrowed.
             EXPECT_EQ(r.place, QStringLiteral(" Wien "));
         }},
        {"unknown keys ignored, wrong types fall back", R"("neu": 1, "place": 5, "fulfilledAt": true)",
         [](const ShotRequest& r) {
             // A value of the wrong type counts as absent, so "fulfilledAt": true leaves the wish
             // open.
             EXPECT_EQ(r.place, std::nullopt);
             EXPECT_FALSE(r.isFulfilled());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString members = QString::fromUtf8(c.members);
        // The comma is added when there are members to follow, since JSON allows none before the
        // closing brace.
        const QString text = QStringLiteral("{") + id + (members.isEmpty() ? QString() : QStringLiteral(", ") + members)
            + QStringLiteral("}");
        c.check(ShotRequest::decode(text.toUtf8()));
    }
}

TEST(ShotRequest, SuggestsFilesCapturedAfterTheWishBelowItsAdventure)
{
    using detail_shotrequest_test::shotPath;
    const QDateTime created = utc(2026, 3, 1, 9);
    // An "e" followed by a combining accent. The place "CAFÉ" has a single composed letter
    // instead, so the two match after Unicode normalisation and not by comparing characters.
    const QString decomposedCafe = QStringLiteral("Cafe\u0301");
    // The test for time is strict: genau.jpg, taken at the very moment of the wish, drops out, as
    // do früh.jpg and the file without a time. AlpenTour shares the beginning of the folder's name
    // and "alpen" differs in case, so neither lies below "2026/Alpen". b.jpg stands before a.jpg
    // with the same time, so the sort by path has something to do.
    const QList<ShotCandidate> candidates = {
        {shotPath("2026/Alpen/spaet.jpg"), created.addSecs(60)},
        {shotPath("2026/Alpen/genau.jpg"), created},
        {shotPath("2026/Alpen/ohne-zeit.jpg"), std::nullopt},
        {shotPath("2026/Alpen/b.jpg"), created.addSecs(1)},
        {shotPath("2026/Alpen/a.jpg"), created.addSecs(1)},
        {shotPath("2026/AlpenTour/c.jpg"), created.addSecs(2)},
        {shotPath("2026/alpen/d.jpg"), created.addSecs(2)},
        {*RelativePath::strict(QStringLiteral("2026/Alpen/") + decomposedCafe + QStringLiteral(" Hütte.jpg")),
         created.addSecs(30)},
        {shotPath("2026/Alpen/WIEN-Blick.jpg"), created.addSecs(40)},
        {shotPath("2026/Alpen/Strasse.jpg"), created.addSecs(50)},
        {shotPath("2026/Alpen/früh.jpg"), created.addSecs(-5)},
    };
    // The place is trimmed of spaces and tabs and compared by full case folding, so "STRAßE" finds
    // "Strasse". It narrows the list when at least one path contains it. An empty place, or one
    // found nowhere, leaves the list as it is. A line break is not trimmed, so "wien\n" matches no
    // path and also leaves the full list.
    const struct {
        const char* name;
        std::optional<QString> adventure;
        std::optional<QString> place;
        QStringList expected;
    } cases[] = {
        {"under the adventure, by time then path",
         QStringLiteral("2026/Alpen"),
         std::nullopt,
         {"2026/Alpen/a.jpg", "2026/Alpen/b.jpg", "2026/Alpen/" + decomposedCafe + " Hütte.jpg",
          "2026/Alpen/WIEN-Blick.jpg", "2026/Alpen/Strasse.jpg", "2026/Alpen/spaet.jpg"}},
        {"without adventure every folder",
         std::nullopt,
         std::nullopt,
         {"2026/Alpen/a.jpg", "2026/Alpen/b.jpg", "2026/AlpenTour/c.jpg", "2026/alpen/d.jpg",
          "2026/Alpen/" + decomposedCafe + " Hütte.jpg", "2026/Alpen/WIEN-Blick.jpg", "2026/Alpen/Strasse.jpg",
          "2026/Alpen/spaet.jpg"}},
        {"a place only of spaces does not narrow",
         QStringLiteral("2026/Alpen"),
         QStringLiteral("  \t "),
         {"2026/Alpen/a.jpg", "2026/Alpen/b.jpg", "2026/Alpen/" + decomposedCafe + " Hütte.jpg",
          "2026/Alpen/WIEN-Blick.jpg", "2026/Alpen/Strasse.jpg", "2026/Alpen/spaet.jpg"}},
        {"a place found nowhere leaves the list",
         QStringLiteral("2026/Alpen"),
         QStringLiteral("Rom"),
         {"2026/Alpen/a.jpg", "2026/Alpen/b.jpg", "2026/Alpen/" + decomposedCafe + " Hütte.jpg",
          "2026/Alpen/WIEN-Blick.jpg", "2026/Alpen/Strasse.jpg", "2026/Alpen/spaet.jpg"}},
        {"a place in other letter case narrows",
         QStringLiteral("2026/Alpen"),
         QStringLiteral(" wien\t"),
         {"2026/Alpen/WIEN-Blick.jpg"}},
        {"a composed place finds a decomposed path",
         QStringLiteral("2026/Alpen"),
         QStringLiteral("CAFÉ"),
         {"2026/Alpen/" + decomposedCafe + " Hütte.jpg"}},
        {"full case folding", QStringLiteral("2026/Alpen"), QStringLiteral("STRAßE"), {"2026/Alpen/Strasse.jpg"}},
        {"a line break is not trimmed",
         QStringLiteral("2026/Alpen"),
         QStringLiteral("wien\n"),
         {"2026/Alpen/a.jpg", "2026/Alpen/b.jpg", "2026/Alpen/" + decomposedCafe + " Hütte.jpg",
          "2026/Alpen/WIEN-Blick.jpg", "2026/Alpen/Strasse.jpg", "2026/Alpen/spaet.jpg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShotRequest r(QUuid::createUuid(), QStringLiteral("Hütte"), QStringLiteral("lena@x.de"), created);
        // Adventure and place are set after construction, which leaves both empty.
        r.adventureID = c.adventure;
        r.place = c.place;
        EXPECT_EQ(detail_shotrequest_test::shotTexts(r.suggestions(candidates)), c.expected);
    }

    // Without "created" every candidate with a capture time passes the time test.
    const ShotRequest undated = ShotRequest::decode(R"({"id": "16fd2706-8baf-433b-82eb-8c7fada847da"})");
    // Of the 11 candidates the one without a capture time drops out, which leaves 10. With no
    // adventure set, the folder does not matter.
    EXPECT_EQ(undated.suggestions(candidates).size(), candidates.size() - 1);
}

TEST(ShotRequest, SuggestionsKeepTheirPromisesOnRandomLibraries)
{
    using detail_shotrequest_test::shotPath;
    // Two folders differ from the first by a suffix and by letter case, the near misses that a
    // careless prefix test would let through.
    const QStringList folders = {QStringLiteral("2026/Alpen"), QStringLiteral("2026/AlpenTour"),
                                 QStringLiteral("2026/alpen"), QStringLiteral("2025/Meer")};
    const QStringList names = {QStringLiteral("Wien.jpg"), QStringLiteral("wien-2.jpg"), QStringLiteral("Gipfel.jpg"),
                               QStringLiteral("Gi\u0301pfel.jpg"), QStringLiteral("z.jpg")};
    const QDateTime created = utc(2026, 3, 1, 9);
    // A fixed seed gives the same libraries on each run, so a failure can be repeated. The C++
    // standard fixes the numbers of mt19937 but not those of its distributions, which is why the
    // values below are taken with a remainder.
    std::mt19937 random(75);
    for (int round = 0; round < 200; ++round) {
        QList<ShotCandidate> candidates;
        // Gives 0 to 11 candidates, so empty libraries are covered too.
        const int count = int(random() % 12);
        for (int i = 0; i < count; ++i) {
            const QString text =
                folders[int(random() % folders.size())] + QLatin1Char('/') + names[int(random() % names.size())];
            std::optional<QDateTime> captured;
            // About one file in five has no capture time. The others lie -3 to +3 seconds from the
            // wish, a range small enough for frequent ties and for times equal to the wish. The
            // cast comes before the subtraction, because 0 - 3 would wrap around in the
            // generator's unsigned type.
            if (random() % 5 != 0)
                captured = created.addSecs(qint64(random() % 7) - 3);
            const RelativePath path = *RelativePath::strict(text);
            // The checks below look candidates up by path, so a second entry with the same path
            // but another time would make the lookup ambiguous.
            if (std::none_of(candidates.begin(), candidates.end(),
                             [&](const ShotCandidate& known) { return known.path == path; }))
                candidates.push_back({path, captured});
        }
        ShotRequest r(QUuid::createUuid(), QStringLiteral("x"), QStringLiteral("a@b.c"), created);
        if (random() % 2)
            r.adventureID = folders[int(random() % folders.size())];
        // Half of the wishes have a place; "WIEN" can match two of the names, while "nirgends"
        // matches none and must leave the list whole.
        if (random() % 2)
            r.place = random() % 2 ? QStringLiteral("WIEN") : QStringLiteral("nirgends");
        // The same wish without its place gives the list before narrowing, against which the
        // narrowed one is compared.
        ShotRequest unnarrowed = r;
        unnarrowed.place.reset();

        const QList<RelativePath> all = unnarrowed.suggestions(candidates);
        const QList<RelativePath> result = r.suggestions(candidates);
        // Every suggestion is a candidate captured after the wish, below its adventure.
        for (const RelativePath& path : result) {
            // Searches by path and time together, so a path whose file was taken too early or has
            // no time is not found.
            const auto found = std::find_if(candidates.begin(), candidates.end(), [&](const ShotCandidate& c) {
                return c.path == path && c.captured && *c.captured > created;
            });
            // An assertion and not an expectation: it ends the test at the first stray path
            // instead of going on with the remaining rounds.
            ASSERT_NE(found, candidates.end()) << path.string().toStdString();
            if (r.adventureID) {
                // The slash is part of the prefix; without it a file in "2026/AlpenTour" would
                // pass for "2026/Alpen".
                EXPECT_TRUE(path.string().startsWith(*r.adventureID + QLatin1Char('/')));
            }
        }
        // Ordered by capture time, then path; equal times by path.
        QDateTime previous;
        QString previousPath;
        for (const RelativePath& path : all) {
            const auto c = std::find_if(candidates.begin(), candidates.end(), [&](const ShotCandidate& k) {
                return k.path == path && k.captured && *k.captured > created;
            });
            if (previous.isValid()) {
                EXPECT_LE(previous, *c->captured);
                if (previous == *c->captured) {
                    // Ties follow the code points of the path, so the order does not depend on the
                    // language settings of the machine.
                    EXPECT_LE(unicode::compareCodePoints(previousPath, path.string()), 0);
                }
            }
            previous = *c->captured;
            previousPath = path.string();
        }
        // Narrowing keeps the order and never empties a non-empty list.
        EXPECT_EQ(result.isEmpty(), all.isEmpty());
        // Walks once through the full list and is not set back between paths. A path that came out
        // of order would be looked for behind its place, so the index would run to the end and the
        // check below would fail.
        qsizetype at = 0;
        for (const RelativePath& path : result) {
            while (at < all.size() && !(all[at] == path))
                ++at;
            EXPECT_LT(at, all.size());
        }
    }
}

} // namespace kelvast::tasks
