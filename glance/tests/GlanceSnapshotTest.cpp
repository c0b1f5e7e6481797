#include "glance/GlanceSnapshot.h"

#include <gtest/gtest.h>

#include <QHash>

#include <functional>
#include <random>

namespace kelvast {

namespace glance_snapshot_test {

QDateTime instant(const char* iso)
{
    const auto date = json::dateFromIso(QString::fromLatin1(iso));
    EXPECT_TRUE(date) << iso;
    return date.value_or(QDateTime());
}

QDateTime seconds(double value)
{
    return *json::dateFromSeconds1970(value);
}

Calendar zone(const char* id)
{
    return *Calendar::create(QString::fromLatin1(id));
}

GlanceAssignment assignment(const QString& id, const QString& title, std::optional<QDateTime> due)
{
    GlanceAssignment a;
    a.id = id;
    a.title = title;
    a.format = QStringLiteral("Reel");
    a.due = std::move(due);
    a.status = QStringLiteral("Geplant");
    return a;
}

GlancePost post(const QString& id, const QString& title, const QDateTime& scheduled)
{
    GlancePost p;
    p.id = id;
    p.title = title;
    p.format = QStringLiteral("Story");
    p.scheduled = scheduled;
    return p;
}

/// A snapshot with every field present.
GlanceSnapshot full()
{
    GlanceSnapshot s(seconds(1772600000.25));
    s.backup = GlanceBackup{GlanceSafety::safe, QStringLiteral("Alles liegt mindestens zweimal."),
                            QStringLiteral("In der Bibliothek und in OneDrive.")};
    s.release = GlanceRelease{QStringLiteral("EOS R5"), 1204, seconds(1772590000)};
    GlanceAssignment first = assignment(QStringLiteral("a1"), QStringLiteral("Hütte"), seconds(1772700000));
    first.isBlocked = true;
    first.person = QStringLiteral("Mara");
    first.stage = GlanceStage::inProgress;
    s.assignments = {first, assignment(QStringLiteral("a2"), QStringLiteral("Gipfel"), std::nullopt),
                     assignment(QStringLiteral("a3"), QStringLiteral("Tal"), seconds(1772800000.5))};
    GlancePost p = post(QStringLiteral("p1"), QStringLiteral("Sonnenaufgang"), seconds(1772650000));
    p.adventure = QStringLiteral("Alpen");
    p.stage = GlanceStage::ready;
    s.posts = {p, post(QStringLiteral("p2"), QStringLiteral("Abstieg"), seconds(1772750000))};
    s.copy = GlanceCopy{QStringLiteral("SD"), QStringLiteral("Bibliothek"), 10, 40, 1000, 4000, seconds(1772599990)};
    s.openShotWishes = 3;
    s.planWrittenAt = seconds(1772500000);
    s.cardTrail = GlanceTrail{{Trail::Mark{QStringLiteral("SD-Karte"), Trail::MarkState::done},
                               Trail::Mark{QStringLiteral("Bibliothek"), Trail::MarkState::single}},
                              QStringLiteral("frei")};
    s.usageMode = QStringLiteral("soloClients");
    s.workSetup = QStringLiteral(R"({"backupOnly":false,"kinds":[],"who":"solo"})");
    return s;
}

/// Every object of the text in the order it is written, for the key order.
void expectSortedKeys(const nlohmann::ordered_json& value, const std::string& where = "$")
{
    if (value.is_object()) {
        std::string previous;
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            EXPECT_TRUE(first || previous < it.key()) << where << ": " << previous << " before " << it.key();
            EXPECT_FALSE(it.value().is_null()) << where << "." << it.key();
            previous = it.key();
            first = false;
            expectSortedKeys(it.value(), where + "." + it.key());
        }
    } else if (value.is_array()) {
        for (size_t i = 0; i < value.size(); ++i)
            expectSortedKeys(value[i], where + "[" + std::to_string(i) + "]");
    }
}

} // namespace glance_snapshot_test

using namespace glance_snapshot_test;

TEST(GlanceSnapshotTest, FreshSnapshotEncodesToTheFiveKeys)
{
    const GlanceSnapshot fresh(seconds(1700000000));
    EXPECT_EQ(fresh.schemaVersion, 1);
    EXPECT_EQ(fresh.backup, (GlanceBackup{GlanceSafety::unknown, QString(), QString()}));
    EXPECT_EQ(fresh.encoded(),
              QByteArray(R"({"assignments":[],"backup":{"detail":"","safety":"unknown","title":""},"posts":[],)"
                         R"("schemaVersion":1,"writtenAt":1700000000})"));
    EXPECT_EQ(GlanceSnapshot(seconds(1700000000.5)).encoded(),
              QByteArray(R"({"assignments":[],"backup":{"detail":"","safety":"unknown","title":""},"posts":[],)"
                         R"("schemaVersion":1,"writtenAt":1700000000.5})"));
    EXPECT_EQ(GlanceSnapshot::fileName(), QStringLiteral("glance.json"));
}

TEST(GlanceSnapshotTest, NestedRecordsKeepTheirKeyOrderAndLeaveAbsentValuesOut)
{
    const QByteArray bytes = full().encoded();
    EXPECT_TRUE(bytes.contains(R"("copy":{"cardName":"SD","destination":"Bibliothek","doneBytes":1000,)"
                               R"("doneFiles":10,"totalBytes":4000,"totalFiles":40,"updatedAt":1772599990})"));
    EXPECT_TRUE(bytes.startsWith(R"({"assignments":[{"due":1772700000,"format":"Reel","id":"a1",)"
                                 R"("isBlocked":true,"person":"Mara","stage":"inProgress","status":"Geplant",)"
                                 R"("title":"Hütte"},{"format":"Reel","id":"a2","isBlocked":false,"status")"))
        << bytes.constData();
    EXPECT_TRUE(bytes.endsWith(R"("writtenAt":1772600000.25})"));
    EXPECT_FALSE(bytes.contains("null"));
    EXPECT_FALSE(bytes.contains('\n'));
    expectSortedKeys(nlohmann::ordered_json::parse(bytes.toStdString()));
}

TEST(GlanceSnapshotTest, ReadOutcomes)
{
    const QByteArray perfect = full().encoded();
    auto with = [&](const std::function<void(Json&)>& change) {
        Json value = Json::parse(perfect.toStdString());
        change(value);
        return json::compact(value);
    };
    using Kind = GlanceSnapshot::Read::Kind;
    struct Row {
        const char* what;
        std::optional<QByteArray> bytes;
        Kind kind;
    };
    const Row rows[] = {
        {"no bytes", std::nullopt, Kind::missing},
        {"empty bytes", QByteArray(""), Kind::unreadable},
        {"not JSON", QByteArray("{\"schemaVersion\":"), Kind::unreadable},
        {"an array", QByteArray("[]"), Kind::unreadable},
        {"perfect", perfect, Kind::loaded},
        {"schema 2", with([](Json& v) { v["schemaVersion"] = 2; }), Kind::newer},
        {"schema 2 without writtenAt", with([](Json& v) {
             v["schemaVersion"] = 2;
             v.erase("writtenAt");
         }),
         Kind::newer},
        {"schema 0", with([](Json& v) { v["schemaVersion"] = 0; }), Kind::loaded},
        {"schema -3", with([](Json& v) { v["schemaVersion"] = -3; }), Kind::loaded},
        {"schema as text", with([](Json& v) { v["schemaVersion"] = "1"; }), Kind::unreadable},
        {"schema 1.5", with([](Json& v) { v["schemaVersion"] = 1.5; }), Kind::unreadable},
        {"no schema", with([](Json& v) { v.erase("schemaVersion"); }), Kind::unreadable},
        {"no writtenAt", with([](Json& v) { v.erase("writtenAt"); }), Kind::unreadable},
        {"writtenAt as text", with([](Json& v) { v["writtenAt"] = "heute"; }), Kind::unreadable},
        {"writtenAt null", with([](Json& v) { v["writtenAt"] = nullptr; }), Kind::unreadable},
    };
    for (const Row& row : rows) {
        const GlanceSnapshot::Read read = GlanceSnapshot::read(row.bytes);
        EXPECT_EQ(read.kind, row.kind) << row.what;
        EXPECT_EQ(read.snapshot().has_value(), row.kind == Kind::loaded) << row.what;
    }
    EXPECT_EQ(GlanceSnapshot::read(perfect), GlanceSnapshot::Read::loaded(full()));
    EXPECT_EQ(GlanceSnapshot::read(with([](Json& v) { v["schemaVersion"] = 0; })).snapshot()->schemaVersion, 0);
}

TEST(GlanceSnapshotTest, DamageToOneFieldCostsOnlyThatField)
{
    struct Row {
        const char* what;
        std::function<void(Json&)> damage;
        std::function<void(GlanceSnapshot&)> expected;
    };
    const Row rows[] = {
        {"backup missing", [](Json& v) { v.erase("backup"); }, [](GlanceSnapshot& s) { s.backup = {}; }},
        {"backup a number", [](Json& v) { v["backup"] = 5; }, [](GlanceSnapshot& s) { s.backup = {}; }},
        {"unknown safety", [](Json& v) { v["backup"]["safety"] = "everything"; },
         [](GlanceSnapshot& s) { s.backup.safety = GlanceSafety::unknown; }},
        {"safety a number", [](Json& v) { v["backup"]["safety"] = 1; },
         [](GlanceSnapshot& s) { s.backup.safety = GlanceSafety::unknown; }},
        {"title not text", [](Json& v) { v["backup"]["title"] = 3; },
         [](GlanceSnapshot& s) { s.backup.title.clear(); }},
        {"detail missing", [](Json& v) { v["backup"].erase("detail"); },
         [](GlanceSnapshot& s) { s.backup.detail.clear(); }},
        {"release without files", [](Json& v) { v["release"].erase("files"); },
         [](GlanceSnapshot& s) { s.release.reset(); }},
        {"release files as text", [](Json& v) { v["release"]["files"] = "3"; },
         [](GlanceSnapshot& s) { s.release.reset(); }},
        {"release null", [](Json& v) { v["release"] = nullptr; }, [](GlanceSnapshot& s) { s.release.reset(); }},
        {"assignments an object", [](Json& v) { v["assignments"] = Json::object(); },
         [](GlanceSnapshot& s) { s.assignments.clear(); }},
        {"assignments missing", [](Json& v) { v.erase("assignments"); },
         [](GlanceSnapshot& s) { s.assignments.clear(); }},
        {"middle assignment without status", [](Json& v) { v["assignments"][1].erase("status"); },
         [](GlanceSnapshot& s) { s.assignments.removeAt(1); }},
        {"assignment id a number", [](Json& v) { v["assignments"][0]["id"] = 7; },
         [](GlanceSnapshot& s) { s.assignments.removeAt(0); }},
        {"assignment due as text", [](Json& v) { v["assignments"][0]["due"] = "morgen"; },
         [](GlanceSnapshot& s) { s.assignments.removeAt(0); }},
        {"assignment isBlocked as text", [](Json& v) { v["assignments"][0]["isBlocked"] = "ja"; },
         [](GlanceSnapshot& s) { s.assignments.removeAt(0); }},
        {"assignment person a number", [](Json& v) { v["assignments"][0]["person"] = 3; },
         [](GlanceSnapshot& s) { s.assignments.removeAt(0); }},
        {"assignment without isBlocked", [](Json& v) { v["assignments"][0].erase("isBlocked"); },
         [](GlanceSnapshot& s) { s.assignments[0].isBlocked = false; }},
        {"assignment stage unknown", [](Json& v) { v["assignments"][0]["stage"] = "readyToPost"; },
         [](GlanceSnapshot& s) { s.assignments[0].stage.reset(); }},
        {"assignment element not an object", [](Json& v) { v["assignments"][2] = "x"; },
         [](GlanceSnapshot& s) { s.assignments.removeAt(2); }},
        {"post stage unknown", [](Json& v) { v["posts"][0]["stage"] = "readyToPost"; },
         [](GlanceSnapshot& s) { s.posts[0].stage.reset(); }},
        {"post adventure a number", [](Json& v) { v["posts"][0]["adventure"] = 5; },
         [](GlanceSnapshot& s) { s.posts.removeAt(0); }},
        {"post without scheduled", [](Json& v) { v["posts"][1].erase("scheduled"); },
         [](GlanceSnapshot& s) { s.posts.removeAt(1); }},
        {"posts as text", [](Json& v) { v["posts"] = "x"; }, [](GlanceSnapshot& s) { s.posts.clear(); }},
        {"copy without updatedAt", [](Json& v) { v["copy"].erase("updatedAt"); },
         [](GlanceSnapshot& s) { s.copy.reset(); }},
        {"copy doneBytes as text", [](Json& v) { v["copy"]["doneBytes"] = "1"; },
         [](GlanceSnapshot& s) { s.copy.reset(); }},
        {"openShotWishes as text", [](Json& v) { v["openShotWishes"] = "3"; },
         [](GlanceSnapshot& s) { s.openShotWishes.reset(); }},
        {"planWrittenAt as text", [](Json& v) { v["planWrittenAt"] = "gestern"; },
         [](GlanceSnapshot& s) { s.planWrittenAt.reset(); }},
        {"cardTrail without summit", [](Json& v) { v["cardTrail"].erase("summit"); },
         [](GlanceSnapshot& s) { s.cardTrail.reset(); }},
        {"cardTrail mark state a number", [](Json& v) { v["cardTrail"]["marks"][0]["state"] = 1; },
         [](GlanceSnapshot& s) { s.cardTrail.reset(); }},
        {"cardTrail mark state unknown", [](Json& v) { v["cardTrail"]["marks"][0]["state"] = "half"; },
         [](GlanceSnapshot& s) { s.cardTrail->marks[0].state = Trail::MarkState::open; }},
        {"usageMode a number", [](Json& v) { v["usageMode"] = 1; }, [](GlanceSnapshot& s) { s.usageMode.reset(); }},
        {"workSetup an object", [](Json& v) { v["workSetup"] = Json::object(); },
         [](GlanceSnapshot& s) { s.workSetup.reset(); }},
        {"an unknown key",
         [](Json& v) {
             v["later"] = Json::array({1, 2});
         },
         [](GlanceSnapshot&) {}},
        {"a date as a whole float", [](Json& v) { v["release"]["releasedAt"] = 1772590000.0; }, [](GlanceSnapshot&) {}},
    };
    const QByteArray perfect = full().encoded();
    for (const Row& row : rows) {
        Json value = Json::parse(perfect.toStdString());
        row.damage(value);
        GlanceSnapshot expected = full();
        row.expected(expected);
        const GlanceSnapshot::Read read = GlanceSnapshot::read(json::compact(value));
        ASSERT_EQ(read.kind, GlanceSnapshot::Read::Kind::loaded) << row.what;
        EXPECT_EQ(*read.snapshot(), expected) << row.what;
    }
}

TEST(GlanceSnapshotTest, RandomSnapshotsRoundTrip)
{
    std::mt19937_64 random(20260304);
    auto chance = [&](int percent) { return int(random() % 100) < percent; };
    const char32_t pieces[] = {U'a',  U'Z',    U' ',  U'ä',      U'ß', U'„',      U'“',      U'…',
                               U'\n', U'\t',   U'"',  U'\\',     U'/', U'\u0301', U'\u00A0', U'\u200B',
                               U'😀',  U'🏔', U'中', U'\u0001', U'²', U'€'};
    auto text = [&] {
        QString s;
        const int length = int(random() % 12);
        for (int i = 0; i < length; ++i) {
            const char32_t c = pieces[random() % std::size(pieces)];
            s += QString::fromUcs4(&c, 1);
        }
        return s;
    };
    auto optionalText = [&]() -> std::optional<QString> {
        if (chance(50))
            return text();
        return std::nullopt;
    };
    auto date = [&] {
        // Whole seconds far out, or milliseconds within a few thousand years
        // (a double holds a millisecond exactly up to there).
        if (chance(20))
            return seconds(double(qint64(random() % 16000000000000ULL) - 8000000000000LL));
        const qint64 ms = qint64(random() % 200000000000000ULL) - 100000000000000LL;
        return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
    };
    auto number = [&] { return qint64(random()); };
    auto stage = [&]() -> std::optional<GlanceStage> {
        if (chance(50))
            return glanceStage::allCases()[qsizetype(random() % 6)];
        return std::nullopt;
    };
    for (int round = 0; round < 300; ++round) {
        GlanceSnapshot s(date());
        s.backup = GlanceBackup{GlanceSafety(random() % 4), text(), text()};
        if (chance(50))
            s.release = GlanceRelease{text(), number(), date()};
        for (int i = int(random() % 4); i > 0; --i) {
            GlanceAssignment a;
            a.id = text();
            a.title = text();
            a.format = text();
            if (chance(50))
                a.due = date();
            a.status = text();
            a.isBlocked = chance(50);
            a.person = optionalText();
            a.stage = stage();
            s.assignments.push_back(a);
        }
        for (int i = int(random() % 4); i > 0; --i) {
            GlancePost p;
            p.id = text();
            p.title = text();
            p.format = text();
            p.scheduled = date();
            p.adventure = optionalText();
            p.stage = stage();
            s.posts.push_back(p);
        }
        if (chance(50))
            s.copy = GlanceCopy{text(), text(), number(), number(), number(), number(), date()};
        if (chance(50))
            s.openShotWishes = number();
        if (chance(50))
            s.planWrittenAt = date();
        if (chance(50)) {
            GlanceTrail trail;
            for (int i = int(random() % 4); i > 0; --i)
                trail.marks.push_back(Trail::Mark{text(), Trail::MarkState(random() % 3)});
            trail.summit = text();
            s.cardTrail = trail;
        }
        s.usageMode = optionalText();
        s.workSetup = optionalText();

        const QByteArray bytes = s.encoded();
        const GlanceSnapshot::Read read = GlanceSnapshot::read(bytes);
        ASSERT_EQ(read, GlanceSnapshot::Read::loaded(s)) << bytes.constData();
        EXPECT_EQ(qHash(*read.snapshot()), qHash(s));
        EXPECT_EQ(read.snapshot()->encoded(), bytes);
        EXPECT_EQ(s.encoded(), bytes);
        expectSortedKeys(nlohmann::ordered_json::parse(bytes.toStdString()));
    }
}

TEST(GlanceSnapshotTest, AnInvalidDateCannotBeWritten)
{
    GlanceSnapshot s(seconds(1700000000));
    s.planWrittenAt = QDateTime();
    EXPECT_THROW(s.encoded(), GlanceEncodingError);
}

TEST(GlanceSnapshotTest, EqualityPlanAndAdoption)
{
    GlanceSnapshot a = full();
    GlanceSnapshot b = full();
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.writtenAt = b.writtenAt.addMSecs(1);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.hasSamePlan(b));
    b.posts[1].title += QStringLiteral("!");
    EXPECT_FALSE(a.hasSamePlan(b));
    b.posts = a.posts;
    b.assignments[0].isBlocked = false;
    EXPECT_FALSE(a.hasSamePlan(b));

    GlanceSnapshot fresh(seconds(1800000000));
    fresh.usageMode = QStringLiteral("backupOnly");
    fresh.adoptPlan(a);
    EXPECT_EQ(fresh.assignments, a.assignments);
    EXPECT_EQ(fresh.posts, a.posts);
    EXPECT_EQ(fresh.planWrittenAt, a.writtenAt);
    EXPECT_EQ(fresh.writtenAt, seconds(1800000000));
    EXPECT_EQ(fresh.usageMode, QStringLiteral("backupOnly"));
    EXPECT_FALSE(fresh.release);
}

TEST(GlanceSnapshotTest, ModeWords)
{
    struct Row {
        std::optional<QString> mode;
        bool backupOnly;
        bool forClients;
    };
    const Row rows[] = {
        {std::nullopt, false, false},
        {QStringLiteral("backupOnly"), true, false},
        {QStringLiteral("soloClients"), false, true},
        {QStringLiteral("teamClients"), false, true},
        {QStringLiteral("solo"), false, false},
        {QStringLiteral("BackupOnly"), false, false},
    };
    for (const Row& row : rows) {
        GlanceSnapshot s(seconds(0));
        s.usageMode = row.mode;
        EXPECT_EQ(s.isBackupOnly(), row.backupOnly);
        EXPECT_EQ(s.forClients(), row.forClients);
        EXPECT_EQ(s.nextItemTitle(),
                  row.forClients ? QStringLiteral("Nächste Abgabe") : QStringLiteral("Nächster Auftrag"));
        EXPECT_EQ(s.assignmentsHint(),
                  row.backupOnly ? std::optional(QStringLiteral("Quorvel sichert nur. Aufträge sind aus."))
                                 : std::nullopt);
    }
}

TEST(GlanceSnapshotTest, CopyProgressAndStall)
{
    const QDateTime at = seconds(1700000000);
    auto copy = [&](qint64 done, qint64 total) {
        return GlanceCopy{QStringLiteral("SD"), QStringLiteral("Bibliothek"), 0, 0, done, total, at};
    };
    EXPECT_EQ(copy(5, 0).fraction(), 0.0);
    EXPECT_EQ(copy(5, -1).fraction(), 0.0);
    EXPECT_EQ(copy(500, 100).fraction(), 1.0);
    EXPECT_EQ(copy(-5, 100).fraction(), 0.0);
    EXPECT_EQ(copy(25, 100).fraction(), 0.25);
    EXPECT_TRUE(copy(0, 1).isRunning(at.addSecs(119)));
    EXPECT_FALSE(copy(0, 1).isRunning(at.addSecs(120)));
    EXPECT_TRUE(copy(0, 1).isRunning(at.addSecs(-30)));

    GlanceAssignment a = assignment(QStringLiteral("a"), QStringLiteral("A"), at);
    EXPECT_FALSE(a.isOverdue(at));
    EXPECT_TRUE(a.isOverdue(at.addMSecs(1)));
    a.due.reset();
    EXPECT_FALSE(a.isOverdue(at.addDays(9)));
}

TEST(GlanceSnapshotTest, AssignmentsThisWeek)
{
    const Calendar berlin = zone("Europe/Berlin");
    struct Row {
        const char* what;
        const char* now;
        QList<std::pair<const char*, const char*>> assignments; // title, due (nullptr: none)
        QStringList kept;
    };
    const Row rows[] = {
        {"a Wednesday",
         "2026-03-04T12:00:00+01:00",
         {{"next Monday", "2026-03-09T00:00:00+01:00"},
          {"Sunday night", "2026-03-08T23:59:00+01:00"},
          {"no date", nullptr},
          {"last Friday", "2026-02-27T10:00:00+01:00"},
          {"Monday morning", "2026-03-02T08:00:00+01:00"},
          {"Zebra", "2026-03-05T09:00:00+01:00"},
          {"Äpfel", "2026-03-05T09:00:00+01:00"},
          {"Berg", "2026-03-05T09:00:00+01:00"}},
         {"last Friday", "Monday morning", "Berg", "Zebra", "Äpfel", "Sunday night"}},
        {"across New Year (ISO week 53)",
         "2026-12-31T10:00:00+01:00",
         {{"Saturday", "2027-01-02T18:00:00+01:00"},
          {"Monday", "2027-01-04T00:00:00+01:00"},
          {"week start", "2026-12-28T00:00:00+01:00"},
          {"last Sunday, overdue", "2026-12-27T23:59:00+01:00"}},
         {"last Sunday, overdue", "week start", "Saturday"}},
        {"the week clocks go forward",
         "2026-03-25T12:00:00+01:00",
         {{"Sunday late", "2026-03-29T23:30:00+02:00"}, {"Monday", "2026-03-30T00:00:00+02:00"}},
         {"Sunday late"}},
        {"the week clocks go back",
         "2026-10-21T12:00:00+02:00",
         {{"Sunday late", "2026-10-25T23:59:59+01:00"}, {"Monday", "2026-10-26T00:00:00+01:00"}},
         {"Sunday late"}},
    };
    for (const Row& row : rows) {
        GlanceSnapshot s(instant(row.now));
        int n = 0;
        for (const auto& [title, due] : row.assignments) {
            s.assignments.push_back(assignment(QString::number(++n), QString::fromUtf8(title),
                                               due ? std::optional(instant(due)) : std::nullopt));
        }
        QStringList kept;
        for (const GlanceAssignment& a : s.assignmentsThisWeek(instant(row.now), berlin))
            kept.push_back(a.title);
        EXPECT_EQ(kept, row.kept) << row.what;
    }

    // Full ties keep the order of the list.
    GlanceSnapshot ties(instant("2026-03-04T12:00:00+01:00"));
    const QDateTime due = instant("2026-03-05T09:00:00+01:00");
    ties.assignments = {assignment(QStringLiteral("x"), QStringLiteral("Gleich"), due),
                        assignment(QStringLiteral("y"), QStringLiteral("Gleich"), due)};
    const auto kept = ties.assignmentsThisWeek(instant("2026-03-04T12:00:00+01:00"), berlin);
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept[0].id, QStringLiteral("x"));
    EXPECT_EQ(kept[1].id, QStringLiteral("y"));

    // Havana skips midnight on 10 March 2024: the week still runs Monday to Monday.
    const Calendar havana = zone("America/Havana");
    GlanceSnapshot cuba(instant("2024-03-10T12:00:00-04:00"));
    cuba.assignments = {
        assignment(QStringLiteral("1"), QStringLiteral("Montag"), instant("2024-03-04T00:00:00-05:00")),
        assignment(QStringLiteral("2"), QStringLiteral("Sonntag"), instant("2024-03-10T23:00:00-04:00")),
        assignment(QStringLiteral("3"), QStringLiteral("nächster Montag"), instant("2024-03-11T00:00:00-04:00"))};
    QStringList cubaKept;
    for (const GlanceAssignment& a : cuba.assignmentsThisWeek(instant("2024-03-03T12:00:00-05:00"), havana))
        cubaKept.push_back(a.title);
    EXPECT_EQ(cubaKept, QStringList{});
    cubaKept.clear();
    for (const GlanceAssignment& a : cuba.assignmentsThisWeek(instant("2024-03-10T12:00:00-04:00"), havana))
        cubaKept.push_back(a.title);
    EXPECT_EQ(cubaKept, (QStringList{"Montag", "Sonntag"}));
}

TEST(GlanceSnapshotTest, NextPost)
{
    const QDateTime now = instant("2026-03-04T15:00:00+01:00");
    GlanceSnapshot s(now);
    EXPECT_EQ(s.nextPost(now), std::nullopt);
    s.posts = {post(QStringLiteral("1"), QStringLiteral("Jetzt"), now),
               post(QStringLiteral("2"), QStringLiteral("Später"), now.addSecs(7200)),
               post(QStringLiteral("3"), QStringLiteral("Zebra"), now.addSecs(3600)),
               post(QStringLiteral("4"), QStringLiteral("Äpfel"), now.addSecs(3600)),
               post(QStringLiteral("5"), QStringLiteral("Zebra"), now.addSecs(3600)),
               post(QStringLiteral("6"), QStringLiteral("Vorbei"), now.addSecs(-60))};
    EXPECT_EQ(s.nextPost(now)->id, QStringLiteral("3"));
    EXPECT_EQ(s.nextPost(now.addSecs(3600))->id, QStringLiteral("2"));
    EXPECT_EQ(s.nextPost(now.addSecs(7200)), std::nullopt);
    EXPECT_EQ(s.nextPost(now.addSecs(-61))->id, QStringLiteral("6"));
}

TEST(GlanceSnapshotTest, AgeNote)
{
    const Calendar berlin = zone("Europe/Berlin");
    const Calendar havana = zone("America/Havana");
    struct Row {
        const Calendar* calendar;
        const char* written;
        const char* now;
        std::optional<QString> note;
    };
    const Row rows[] = {
        {&berlin, "2026-03-04T14:45:00+01:00", "2026-03-04T15:00:00+01:00", std::nullopt},
        {&berlin, "2026-03-04T14:44:59+01:00", "2026-03-04T15:00:00+01:00", QStringLiteral("Stand 14:44")},
        {&berlin, "2026-03-03T23:59:00+01:00", "2026-03-04T00:30:00+01:00", QStringLiteral("Stand 03.03., 23:59")},
        {&berlin, "2026-03-04T16:00:00+01:00", "2026-03-04T15:00:00+01:00", std::nullopt},
        // The night clocks go back: 02:30 exists twice; both read 02:30.
        {&berlin, "2026-10-25T02:30:00+02:00", "2026-10-25T02:50:00+01:00", QStringLiteral("Stand 02:30")},
        // Havana's skipped midnight: 23:50 on Saturday is the day before 01:10.
        {&havana, "2024-03-09T23:50:00-05:00", "2024-03-10T01:10:00-04:00", QStringLiteral("Stand 09.03., 23:50")},
        // Its repeated midnight: the second 00:10 is the same day as the first.
        {&havana, "2024-11-03T00:10:00-04:00", "2024-11-03T00:10:00-05:00", QStringLiteral("Stand 00:10")},
    };
    for (const Row& row : rows) {
        const GlanceSnapshot s(instant(row.written));
        EXPECT_EQ(s.ageNote(instant(row.now), *row.calendar), row.note) << row.written << " " << row.now;
    }
}

TEST(GlanceSnapshotTest, CardAnswer)
{
    const Calendar berlin = zone("Europe/Berlin");
    const Calendar havana = zone("America/Havana");
    const QDateTime now = instant("2026-03-04T15:00:00+01:00");
    using State = Trail::MarkState;
    GlanceSnapshot s(now);
    EXPECT_EQ(s.cardAnswer(now, berlin),
              QStringLiteral("Noch ist keine Karte frei. Frei ist sie, wenn alles geprüft in der Bibliothek und in "
                             "OneDrive liegt."));

    s.cardTrail = GlanceTrail{{Trail::Mark{QStringLiteral("SD-Karte"), State::done},
                               Trail::Mark{QStringLiteral("Bibliothek"), State::single},
                               Trail::Mark{QStringLiteral("OneDrive"), State::open}},
                              QStringLiteral("frei")};
    s.release = GlanceRelease{QStringLiteral("NO NAME"), 1, instant("2026-03-04T14:05:00+01:00")};
    EXPECT_EQ(s.cardAnswer(now, berlin), QStringLiteral("Die Karte ist noch nicht frei. Als Nächstes: Bibliothek."));

    for (auto& mark : s.cardTrail->marks)
        mark.state = State::done;
    EXPECT_EQ(s.cardAnswer(now, berlin),
              QStringLiteral("Die Karte ist frei seit 14:05: 1 Datei, geprüft in Bibliothek und OneDrive."));

    s.cardTrail.reset();
    s.release = GlanceRelease{QStringLiteral(" Alpen \n"), 1234, instant("2026-03-03T09:00:00+01:00")};
    EXPECT_EQ(
        s.cardAnswer(now, berlin),
        QStringLiteral("„Alpen“ ist frei seit 03.03., 09:00: 1.234 Dateien, geprüft in Bibliothek und OneDrive."));

    // In Havana the release at 23:30 on the day before the skipped midnight
    // is yesterday for 01:30.
    s.release->releasedAt = instant("2024-03-09T23:30:00-05:00");
    EXPECT_EQ(
        s.cardAnswer(instant("2024-03-10T01:30:00-04:00"), havana),
        QStringLiteral("„Alpen“ ist frei seit 09.03., 23:30: 1.234 Dateien, geprüft in Bibliothek und OneDrive."));
}

TEST(GlanceSnapshotTest, RefreshDates)
{
    const Calendar berlin = zone("Europe/Berlin");
    const Calendar havana = zone("America/Havana");
    struct Row {
        const char* what;
        const Calendar* calendar;
        const char* now;
        QList<const char*> posts;
        QList<const char*> dates;
    };
    const Row rows[] = {
        {"Sunday night, no posts", &berlin, "2026-03-08T22:00:00+01:00", {}, {"2026-03-09T00:00:00+01:00"}},
        {"Wednesday with a post on Thursday and one past",
         &berlin,
         "2026-03-04T15:00:00+01:00",
         {"2026-03-05T10:00:00+01:00", "2026-03-04T09:00:00+01:00", "2026-03-04T15:00:00+01:00"},
         {"2026-03-05T00:00:00+01:00", "2026-03-05T10:00:00+01:00", "2026-03-09T00:00:00+01:00"}},
        {"a post at midnight counts once",
         &berlin,
         "2026-03-04T15:00:00+01:00",
         {"2026-03-05T00:00:00+01:00"},
         {"2026-03-05T00:00:00+01:00", "2026-03-09T00:00:00+01:00"}},
        {"New Year's Eve",
         &berlin,
         "2026-12-31T20:00:00+01:00",
         {},
         {"2027-01-01T00:00:00+01:00", "2027-01-04T00:00:00+01:00"}},
        {"before clocks go forward",
         &berlin,
         "2026-03-28T12:00:00+01:00",
         {},
         {"2026-03-29T00:00:00+01:00", "2026-03-30T00:00:00+02:00"}},
        {"on the day clocks go forward", &berlin, "2026-03-29T12:00:00+02:00", {}, {"2026-03-30T00:00:00+02:00"}},
        {"before clocks go back",
         &berlin,
         "2026-10-24T12:00:00+02:00",
         {},
         {"2026-10-25T00:00:00+02:00", "2026-10-26T00:00:00+01:00"}},
        {"the night clocks go back", &berlin, "2026-10-25T02:30:00+01:00", {}, {"2026-10-26T00:00:00+01:00"}},
        {"Havana: midnight skipped, the next time is 01:00",
         &havana,
         "2024-03-09T22:00:00-05:00",
         {},
         {"2024-03-10T01:00:00-04:00", "2024-03-11T00:00:00-04:00"}},
        {"Havana: midnight twice, the first one",
         &havana,
         "2024-11-02T22:00:00-04:00",
         {},
         {"2024-11-03T00:00:00-04:00", "2024-11-04T00:00:00-05:00"}},
        {"Havana: inside the repeated hour", &havana, "2024-11-03T00:30:00-04:00", {}, {"2024-11-04T00:00:00-05:00"}},
    };
    for (const Row& row : rows) {
        GlanceSnapshot s(instant(row.now));
        int n = 0;
        for (const char* scheduled : row.posts)
            s.posts.push_back(post(QString::number(++n), QStringLiteral("Post"), instant(scheduled)));
        QList<QDateTime> expected;
        for (const char* date : row.dates)
            expected.push_back(instant(date));
        EXPECT_EQ(s.refreshDates(instant(row.now), *row.calendar), expected) << row.what;
    }
}

TEST(GlanceSnapshotTest, WeekIsMondayToMondayWhateverTheCalendarsOwnRules)
{
    const Calendar sundayFirst = zone("Europe/Berlin").withFirstWeekday(Calendar::sunday).withMinimumDaysInFirstWeek(1);
    const auto week = GlanceWeek::interval(instant("2026-03-08T12:00:00+01:00"), sundayFirst);
    ASSERT_TRUE(week);
    EXPECT_EQ(week->start, instant("2026-03-02T00:00:00+01:00"));
    EXPECT_EQ(week->end, instant("2026-03-09T00:00:00+01:00"));
    EXPECT_FALSE(GlanceWeek::interval(QDateTime(), sundayFirst));
}

} // namespace kelvast
