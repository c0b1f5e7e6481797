#include "library/CollectionRule.h"
#include "library/LibraryDocument.h"
#include "library/SmartCollection.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace kelvast;

static RelativePath rulePath(const char* text)
{
    return *RelativePath::make(QString::fromUtf8(text));
}

static CollectionHit ruleHit(const char* path, MediaKind kind, std::optional<QDateTime> captured = std::nullopt,
                             const char* stage = nullptr, bool edited = false)
{
    MediaFacts facts{kind,         captured,
                     Device::sony, QStringLiteral("Sony A7 IV"),
                     edited,       stage ? std::optional<QString>(QString::fromUtf8(stage)) : std::nullopt};
    return CollectionHit{LibraryFile{rulePath(path), 1, std::nullopt}, QStringLiteral("2026/Alpen"), facts};
}

TEST(CollectionRuleTest, MatchTable)
{
    const QDateTime day = QDateTime::fromSecsSinceEpoch(1'772'357'400, Qt::UTC);
    CollectionContext ctx;
    ctx.ratings = {{QStringLiteral("r5.jpg"), 5},
                   {QStringLiteral("r0.jpg"), 0},
                   {QStringLiteral("rej.jpg"), -1},
                   {QStringLiteral("r1.jpg"), 1}};
    ctx.dimensions = {{rulePath("r5.jpg"), PixelSize{4000, 6000}}, {rulePath("r0.jpg"), PixelSize{0, 0}}};
    ctx.usage = {{rulePath("r5.jpg"), 2}};
    ctx.posted = {rulePath("r5.jpg")};
    ctx.durations = {{rulePath("v60.mp4"), 60.0}, {rulePath("v90.mp4"), 90.0}};

    const CollectionHit r5 = ruleHit("r5.jpg", MediaKind::photo, day, "Auswahl");
    const CollectionHit r0 = ruleHit("r0.jpg", MediaKind::photo);
    const CollectionHit rej = ruleHit("rej.jpg", MediaKind::photo);
    const CollectionHit none = ruleHit("none.ARW", MediaKind::photo, std::nullopt, nullptr, true);
    const CollectionHit v60 = ruleHit("v60.mp4", MediaKind::video, day.addSecs(60));
    const CollectionHit v90 = ruleHit("v90.mp4", MediaKind::video);
    const CollectionHit vUnread = ruleHit("vx.mp4", MediaKind::video);

    struct Case {
        CollectionRule rule;
        const CollectionHit* hit;
        bool expected;
    };
    const Case cases[] = {
        {CollectionRule::rating(RatingCondition::atLeast(0)), &none, true},
        {CollectionRule::rating(RatingCondition::atLeast(0)), &r0, true},
        {CollectionRule::rating(RatingCondition::atLeast(0)), &rej, false},
        {CollectionRule::rating(RatingCondition::atLeast(4)), &r5, true},
        {CollectionRule::rating(RatingCondition::exactly(0)), &none, false},
        {CollectionRule::rating(RatingCondition::exactly(0)), &r0, true},
        {CollectionRule::rating(RatingCondition::unrated()), &none, true},
        {CollectionRule::rating(RatingCondition::unrated()), &r0, true},
        {CollectionRule::rating(RatingCondition::unrated()), &r5, false},
        {CollectionRule::rating(RatingCondition::rejected()), &rej, true},
        {CollectionRule::rating(RatingCondition::rejected()), &none, false},
        {CollectionRule::rating(RatingCondition::notRejected()), &none, true},
        {CollectionRule::rating(RatingCondition::notRejected()), &rej, false},
        {CollectionRule::adventure(QStringLiteral("2026/Alpen")), &r5, true},
        {CollectionRule::adventure(QStringLiteral("2026/alpen")), &r5, false},
        {CollectionRule::stage(QStringLiteral("  auswahl ")), &r5, true},
        {CollectionRule::stage(QString()), &r0, false},
        {CollectionRule::camera(QStringLiteral("sony a7 iv")), &r5, true},
        {CollectionRule::kind(MediaChoice::video), &v60, true},
        {CollectionRule::kind(MediaChoice::photo), &v60, false},
        {CollectionRule::orientation(PixelSize::Orientation::portrait), &r5, true},
        {CollectionRule::orientation(PixelSize::Orientation::square), &r0, false}, // a size without orientation
        {CollectionRule::orientation(PixelSize::Orientation::portrait), &none, false},
        {CollectionRule::captured(day, std::nullopt), &r5, true},
        {CollectionRule::captured(std::nullopt, day), &v60, false},
        {CollectionRule::captured(std::nullopt, std::nullopt), &r0, false},
        {CollectionRule::posted(true), &r5, true},
        {CollectionRule::posted(false), &r0, true},
        {CollectionRule::usedInTask(true), &r5, true},
        {CollectionRule::usedInTask(false), &r0, true},
        {CollectionRule::singleCopy(true), &r0, false}, // copy counts not known yet
        {CollectionRule::edited(true), &none, true}, // the facts decide without an index
        {CollectionRule::fileType(FileType::raw), &none, true},
        {CollectionRule::fileType(FileType::jpeg), &r5, true},
        {CollectionRule::fileType(FileType::video), &v60, true},
        {CollectionRule::device(Device::sony), &r5, true},
        {CollectionRule::device(Device::canon), &r5, false},
        {CollectionRule::duration(std::nullopt, 60.0), &v60, true},
        {CollectionRule::duration(std::nullopt, 60.0), &v90, false},
        {CollectionRule::duration(std::nullopt, std::nullopt), &vUnread, false},
        {CollectionRule::duration(std::nullopt, std::nullopt), &r5, false},
        {CollectionRule::inOneDrive(false), &r5, false}, // listing not known yet
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.rule.matches(*c.hit, ctx), c.expected)
            << c.rule.label(QTimeZone(0)).toStdString() << " / " << c.hit->file.path.string().toStdString();

    ctx.copies = QHash<RelativePath, qint64>{{rulePath("r5.jpg"), 2}};
    EXPECT_TRUE(CollectionRule::singleCopy(true).matches(r0, ctx));
    EXPECT_FALSE(CollectionRule::singleCopy(false).matches(r0, ctx));
    EXPECT_TRUE(CollectionRule::singleCopy(false).matches(r5, ctx));
    ctx.oneDrive = QSet<RelativePath>{rulePath("r5.jpg")};
    EXPECT_TRUE(CollectionRule::inOneDrive(true).matches(r5, ctx));
    EXPECT_TRUE(CollectionRule::inOneDrive(false).matches(r0, ctx));
    ctx.edited = QSet<RelativePath>{rulePath("r0.jpg")};
    EXPECT_TRUE(CollectionRule::edited(true).matches(r0, ctx));
    EXPECT_FALSE(CollectionRule::edited(true).matches(none, ctx));
    EXPECT_EQ(fileTypeOf(rulePath("a.HEIC")), FileType::jpeg);
    EXPECT_EQ(fileTypeOf(rulePath("a.xmp")), std::nullopt);
    EXPECT_EQ(fileTypeOf(rulePath("a")), std::nullopt);
}

TEST(CollectionRuleTest, Titles)
{
    const QTimeZone utc(0);
    struct Case {
        CollectionRule rule;
        const char* title;
    };
    const Case cases[] = {
        {CollectionRule::rating(RatingCondition::atLeast(4)), "Sterne ≥ 4"},
        {CollectionRule::rating(RatingCondition::exactly(1)), "genau 1 Stern"},
        {CollectionRule::rating(RatingCondition::exactly(5)), "genau 5 Sterne"},
        {CollectionRule::rating(RatingCondition::rejected()), "Ausschuss"},
        {CollectionRule::rating(RatingCondition::notRejected()), "kein Ausschuss"},
        {CollectionRule::rating(RatingCondition::unrated()), "unbewertet"},
        {CollectionRule::adventure(QStringLiteral("2026/Alpen")), "Alpen"},
        {CollectionRule::adventure(QStringLiteral("//")), "Abenteuer"},
        {CollectionRule::stage(QString()), "Etappe"},
        {CollectionRule::camera(QString()), "Kameramodell"},
        {CollectionRule::kind(MediaChoice::photo), "Foto"},
        {CollectionRule::orientation(PixelSize::Orientation::landscape), "Querformat"},
        {CollectionRule::captured(std::nullopt, std::nullopt), "beliebige Aufnahmezeit"},
        {CollectionRule::singleCopy(false), "mindestens zweimal gesichert"},
        {CollectionRule::edited(false), "Original"},
        {CollectionRule::device(Device::apple), "iPhone"},
        {CollectionRule::duration(90, 600), "1:30–10:00"},
        {CollectionRule::duration(std::nullopt, 60), "bis 1:00"},
        {CollectionRule::duration(15, std::nullopt), "ab 0:15"},
        {CollectionRule::duration(std::nullopt, 3600), "bis 60:00"},
        {CollectionRule::duration(-5, std::nullopt), "ab 0:00"},
        {CollectionRule::duration(std::nullopt, std::nullopt), "beliebige Länge"},
        {CollectionRule::inOneDrive(false), "fehlt in OneDrive"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.rule.label(utc), QString::fromUtf8(c.title));
    const QDateTime day = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    EXPECT_TRUE(CollectionRule::captured(day, std::nullopt).label(utc).startsWith(QStringLiteral("aufgenommen ab ")));
    EXPECT_TRUE(CollectionRule::captured(day, day).label(utc).contains(QStringLiteral("–")));
    EXPECT_EQ(clockText(1e300), clockText(9.3e18)); // no overflow for absurd bounds
}

TEST(CollectionRuleTest, StoredFormRoundTripsAndRejectsUnknown)
{
    for (CollectionRule::Field field : CollectionRule::allFields) {
        const CollectionRule rule = defaultRule(field);
        EXPECT_EQ(rule.field, field);
        EXPECT_EQ(CollectionRule::fromJson(rule.toJson()), rule) << toString(field).toStdString();
        EXPECT_EQ(collectionFieldFromString(toString(field)), field);
    }
    const QDateTime day = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    const CollectionRule captured = CollectionRule::captured(day, std::nullopt);
    EXPECT_EQ(captured.toJson()["from"].get<QString>(), QStringLiteral("2026-03-01T09:00:00Z"));
    EXPECT_FALSE(captured.toJson().contains("to"));
    EXPECT_EQ(CollectionRule::fromJson(captured.toJson()), captured);
    EXPECT_EQ(CollectionRule::fromJson(Json::parse(R"({"type":"rating","mode":"atLeast"})")),
              CollectionRule::rating(RatingCondition::atLeast(0)));
    EXPECT_EQ(CollectionRule::fromJson(Json::parse(R"({"type":"duration","max":60.5})")),
              CollectionRule::duration(std::nullopt, 60.5));
    try {
        CollectionRule::fromJson(Json::parse(R"({"type":"color"})"));
        FAIL();
    } catch (const DecodingError& e) {
        EXPECT_EQ(e.detail(), QStringLiteral("Unbekannte Regel color"));
    }
    try {
        CollectionRule::fromJson(Json::parse(R"({"type":"rating","mode":"most"})"));
        FAIL();
    } catch (const DecodingError& e) {
        EXPECT_EQ(e.detail(), QStringLiteral("Unbekannte Sterne-Regel most"));
    }
    for (const char* bad :
         {R"({"type":"posted"})", R"({"type":"device","device":"Sony"})", R"({"type":"kind","kind":"audio"})",
          R"({"type":"captured","from":"2026-03-01T09:00:00.5Z"})", R"({"mode":"exactly"})"})
        EXPECT_THROW(CollectionRule::fromJson(Json::parse(bad)), DecodingError) << bad;
}

TEST(SmartCollectionTest, MembershipHitsCountAndSummary)
{
    const QDateTime day = QDateTime::fromSecsSinceEpoch(1'772'357'400, Qt::UTC);
    Trip trip;
    trip.folder = QStringLiteral("2026/Alpen");
    auto add = [&trip](const char* path, MediaKind kind, std::optional<QDateTime> captured) {
        const LibraryFile f{rulePath(path), 1, std::nullopt};
        (kind == MediaKind::photo ? trip.photos : trip.videos).push_back(f);
        trip.facts.insert(f.path, MediaFacts{kind, captured, std::nullopt, std::nullopt, false, std::nullopt});
    };
    add("2026/Alpen/b.jpg", MediaKind::photo, day);
    add("2026/Alpen/a.jpg", MediaKind::photo, day);
    add("2026/Alpen/old.jpg", MediaKind::photo, day.addDays(-1));
    add("2026/Alpen/undated.jpg", MediaKind::photo, std::nullopt);
    add("2026/Alpen/v.mp4", MediaKind::video, day);
    add("2026/Alpen/v2.mp4", MediaKind::video, day);
    trip.videos.push_back(LibraryFile{rulePath("2026/Alpen/nofacts.mp4"), 1, std::nullopt});
    CollectionContext ctx({trip}, {{QStringLiteral("2026/Alpen/v.mp4"), 4}}, {}, {}, {}, std::nullopt, std::nullopt);
    EXPECT_EQ(ctx.candidates.size(), 6);
    EXPECT_FALSE(ctx.deferred);
    EXPECT_EQ(ctx.recordings(), 7);

    // Made deferred, the same facts lack only the candidates and the
    // composed ratings until completed (a decomposed "ü" in a rating's path).
    const QString decomposed = QStringLiteral("2026/Alpen/Mu\u0308nchen.jpg");
    CollectionContext later({trip}, {{QStringLiteral("2026/Alpen/v.mp4"), 4}, {decomposed, 2}}, {}, {}, {},
                            std::nullopt, std::nullopt, CollectionContext::Making::deferred);
    EXPECT_TRUE(later.deferred);
    EXPECT_TRUE(later.candidates.isEmpty());
    EXPECT_EQ(later.recordings(), 7);
    later.complete();
    EXPECT_FALSE(later.deferred);
    EXPECT_EQ(later.candidates, ctx.candidates);
    EXPECT_EQ(later.trips.size(), 1);
    EXPECT_EQ(later.rating(rulePath("2026/Alpen/v.mp4")), 4);
    EXPECT_EQ(later.rating(*RelativePath::make(QStringLiteral("2026/Alpen/M\u00fcnchen.jpg"))), 2);
    later.complete();
    EXPECT_EQ(later.candidates.size(), 6) << "a second completion changes nothing";

    SmartCollection all{QUuid::createUuid(), QStringLiteral("Alle"), {RuleGroup{}}};
    EXPECT_EQ(all.count(ctx), 6);
    EXPECT_EQ(all.summary(), QStringLiteral("alle Aufnahmen"));
    QStringList order;
    for (const CollectionHit& h : all.hits(ctx))
        order << h.file.path.name();
    EXPECT_EQ(order,
              (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("v.mp4"),
                           QStringLiteral("v2.mp4"), QStringLiteral("old.jpg"), QStringLiteral("undated.jpg")}));

    const SmartCollection videos = CollectionSuggestion::all()[1].makeCollection();
    EXPECT_EQ(videos.count(ctx), 1);
    EXPECT_EQ(videos.hits(ctx)[0].file.path.name(), QStringLiteral("v.mp4"));
    EXPECT_EQ(videos.summary(), QStringLiteral("Video · Sterne ≥ 4"));
    SmartCollection either{
        QUuid::createUuid(),
        QString(),
        {RuleGroup({CollectionRule::kind(MediaChoice::photo), CollectionRule::kind(MediaChoice::video)})}};
    EXPECT_EQ(either.summary(), QStringLiteral("Foto oder Video"));
    EXPECT_NE(videos.id, CollectionSuggestion::all()[1].makeCollection().id);
    EXPECT_TRUE(CollectionSuggestion::all()[3].makeCollection().needsDimensions());
    EXPECT_EQ(CollectionSuggestion::all().size(), 5);
}

TEST(SmartCollectionTest, DocumentReadsLenientlyAndKeepsVersion)
{
    const QByteArray stored = R"({
      "schemaVersion": 2,
      "collections": [
        {"id": "1B4E28BA-2FA1-11D2-883F-0016D3CCA427", "name": "Reel",
         "groups": [{"anyOf": [{"type": "color"}, {"type": "kind", "kind": "video"}]}, {"anyOf": [{"type":"posted"}]}]},
        {"name": "ohne id"},
        {"id": "2B4E28BA-2FA1-11D2-883F-0016D3CCA427"}
      ]
    })";
    const SmartCollectionList list = SmartCollectionList::fromJson(LibraryDocument::decode(stored));
    EXPECT_EQ(list.schemaVersion, 2);
    ASSERT_EQ(list.collections.size(), 2);
    const SmartCollection& reel = list.collections[0];
    ASSERT_EQ(reel.groups.size(), 2);
    EXPECT_EQ(reel.groups[0].anyOf, QList<CollectionRule>{CollectionRule::kind(MediaChoice::video)});
    EXPECT_EQ(reel.groups[0].skippedRules, 1);
    EXPECT_EQ(reel.skippedRules(), 2);
    EXPECT_EQ(reel.groups[0], RuleGroup({CollectionRule::kind(MediaChoice::video)}));
    EXPECT_EQ(list.collections[1].name, QString());

    const SmartCollectionList again =
        SmartCollectionList::fromJson(LibraryDocument::decode(LibraryDocument::encode(list.toJson())));
    EXPECT_EQ(again, list);
    EXPECT_EQ(again.collections[0].skippedRules(), 0);
    EXPECT_EQ(again.schemaVersion, 2);
    EXPECT_EQ(SmartCollectionList::fromJson(Json::object()).schemaVersion, 1);
    EXPECT_THROW(SmartCollectionList::fromJson(Json::array()), DecodingError);

    SmartCollectionList edits = list;
    SmartCollection changed = list.collections[1];
    changed.name = QStringLiteral("Neu");
    edits.upsert(changed);
    EXPECT_EQ(edits.collections[1].name, QStringLiteral("Neu"));
    edits.collections.push_back(changed);
    edits.remove(changed.id);
    EXPECT_EQ(edits.collections.size(), 1);
    EXPECT_FALSE(edits.collection(changed.id));
}
