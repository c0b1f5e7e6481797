// The assistant's library tools through the dispatch of the central model:
// the list of adventures, browsing with previews, opening an adventure,
// rating within the budget, the collection tools and planning a new
// adventure, over real stores in a temporary library with real JPEGs.

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AutomationService/AutomationService.h"
#include "Quorvel/OrganizeStores/CollectionStore.h"
#include "Quorvel/OrganizeStores/FolderStore.h"
#include "Quorvel/OrganizeStores/PlannedAdventureStore.h"
#include "Quorvel/Ratings/Ratings.h"
#include "Quorvel/SupportFile/AppNotices.h"
#include "Quorvel/Thumbnails/ThumbnailCache.h"
#include "Quorvel/WorkflowStore/WorkflowStore.h"
#include "Quorvel/tests/StatusTestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <limits>

namespace quorvel::testing {
namespace detail_AutomationLibraryToolsTest {

using kelvast::JSONValue;
using kelvast::MCPContent;

const QString altTag = QStringLiteral("0a1b2c3d4e5f");

// A text whose value is not an object yields an empty object. A tool then sees a call without
// arguments, so a slip in a test's JSON shows up as a "missing" answer.
JSONValue::Object altArguments(const QByteArray& json)
{
    const JSONValue value = JSONValue::parse(json);
    return value.objectValue() ? *value.objectValue() : JSONValue::Object();
}

QDateTime altDate(const char* iso)
{
    // The trailing Z in the test dates makes them UTC. A text that is not an ISO date gives an
    // invalid QDateTime and no error.
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

/// The model's services with a clock the test moves.
class ALTServices : public statustest::StatusServices {
public:
    using StatusServices::StatusServices;
    // The start lies in 2026, which is also the year create_adventure falls back to when a call
    // gives no usable year or start date.
    QDateTime clock = altDate("2026-03-01T12:00:00Z");
    std::unique_ptr<AutomationService> makeAutomation() override
    {
        // Everything but the time comes from the standard environment, so the tests run the real
        // service and steer only its clock.
        AutomationService::Environment environment = AutomationService::Environment::standard();
        // The clock is read at each call, so assigning to `clock` takes effect at once, also for a
        // service already made. The lambda points into this object, which therefore has to outlive
        // the automation.
        environment.now = [this] { return clock; };
        return std::make_unique<AutomationService>(environment);
    }
};

kelvast::NewAdventure altNewAdventure(const QString& title)
{
    kelvast::NewAdventure adventure;
    adventure.title = title;
    return adventure;
}

void altRemoveStores()
{
    // These files lie at fixed places given by the stores and not in the paths a test chooses, so
    // what one test saves could be loaded by the next. Removing a file that does not exist merely
    // returns false, which is ignored here.
    QFile::remove(FolderStore::file());
    QFile::remove(CollectionStore::file());
    QFile::remove(PlannedAdventureStore::file());
}

// The fixture runs the tools through the model's dispatch, with real stores, a real thumbnail
// cache and files on disk. The clock, the window and the attention state are replaced, which makes
// the rating window and the openings countable.
class AutomationLibraryToolsTest : public AccessCoreTest {
protected:
    void SetUp() override
    {
        AccessCoreTest::SetUp();
        AppNotices::shared().clearForTesting();
        // The old files have to be gone before the model is made below, or it could start with
        // collections or plans left by another test.
        altRemoveStores();
        services = std::make_unique<ALTServices>(tempPath(QStringLiteral("support/arrangement.json")));
        model = std::make_unique<AppModel>(services.get());
        model->openMainWindow = [this] { ++windowOpened; };
        // The application counts as inactive throughout, so a tool that asks for attention opens
        // the window, and windowOpened can count such calls.
        model->attention.isActive = [] { return false; };
        cache = std::make_unique<ThumbnailCache>(tempPath(QStringLiteral("thumbs")));
        // The hook notes the side that was asked for and then serves the picture from the real
        // cache. The small inner lambda only adapts the cache's callback to the type the model
        // expects.
        model->previewImage = [this](const QString& path, double side, QObject* context,
                                     AutomationLibraryModel::ThumbnailDone done) {
            requestedSides << side;
            cache->image(path, side, context, [done](std::optional<QImage> image) { done(image); });
        };
        library = folder(QStringLiteral("Bibliothek"));
    }
    void TearDown() override
    {
        // The model goes first because it holds a pointer to the services and a hook that uses the
        // cache.
        model.reset();
        services.reset();
        cache.reset();
        // Writes may still be under way after the stores are gone. Removing the files before these
        // end could let a late write put one back for the next test.
        SupportFile::waitForWrites();
        altRemoveStores();
        AppNotices::shared().clearForTesting();
        AccessCoreTest::TearDown();
    }

    kelvast::LibraryFile file(const QString& path)
    {
        // The size is read from disk, so the file has to be written before this is called. For a
        // missing file QFileInfo reports 0. The path must be a valid relative one, because the
        // result of make is dereferenced unchecked.
        kelvast::LibraryFile made;
        made.path = *kelvast::RelativePath::make(path);
        made.size = QFileInfo(QDir(library).filePath(path)).size();
        return made;
    }
    /// A real JPEG of the size in the library folder.
    kelvast::LibraryFile jpeg(const QString& path, int width = 640, int height = 480)
    {
        // QImage::save does not create folders, so the parent folder has to exist first.
        QDir().mkpath(QFileInfo(QDir(library).filePath(path)).path());
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor(40, 120, 200));
        EXPECT_TRUE(image.save(QDir(library).filePath(path), "JPG", 90));
        return file(path);
    }
    /// A file no reader renders.
    kelvast::LibraryFile garbage(const QString& path)
    {
        QDir().mkpath(QFileInfo(QDir(library).filePath(path)).path());
        QFile out(QDir(library).filePath(path));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        // The content is not a video at all, so no preview can be made of it. That gives the
        // browse tests a recording that has a text line but no picture.
        out.write("not a recording");
        return file(path);
    }
    static void dated(kelvast::Trip& trip, const kelvast::LibraryFile& file, const char* iso,
                      kelvast::MediaKind kind = kelvast::MediaKind::photo)
    {
        // Passing a null date still records facts, only without a capture time. That differs from
        // a file for which this is never called: it has no facts and hence no kind either.
        kelvast::MediaFacts facts;
        facts.kind = kind;
        if (iso)
            facts.captured = altDate(iso);
        trip.facts.insert(file.path, facts);
    }

    /// Alpen: three photos (one undated) and a video nothing can render;
    /// Leer: one photo without any date; Tag: two photos of one day.
    void standardLibrary()
    {
        // By date the four recordings stand as A3 (undated), A1 on the 10th, V1 on the 11th and A2
        // on the 12th. This is neither the order of the names nor that of the lists below, so a
        // test can see that sorting happened.
        kelvast::Trip alpen;
        alpen.folder = QStringLiteral("2026/Alpen");
        alpen.title = QStringLiteral("Alpen");
        const auto a1 = jpeg(QStringLiteral("2026/Alpen/A1.jpg"), 800, 400);
        const auto a2 = jpeg(QStringLiteral("2026/Alpen/A2.jpg"));
        const auto a3 = jpeg(QStringLiteral("2026/Alpen/A3.jpg"));
        const auto v1 = garbage(QStringLiteral("2026/Alpen/V1.mp4"));
        alpen.photos = {a1, a2, a3};
        alpen.videos = {v1};
        dated(alpen, a1, "2026-02-10T09:00:00Z");
        dated(alpen, a2, "2026-02-12T18:30:00Z");
        dated(alpen, a3, nullptr);
        dated(alpen, v1, "2026-02-11T08:00:00Z", kelvast::MediaKind::video);

        kelvast::Trip leer;
        leer.folder = QStringLiteral("2025/Leer");
        leer.title = QStringLiteral("Leer");
        // No facts are recorded for B1. It is counted as a photo of its adventure, yet a rule on
        // the kind does not match it.
        leer.photos = {jpeg(QStringLiteral("2025/Leer/B1.jpg"))};

        kelvast::Trip tag;
        tag.folder = QStringLiteral("2025/Tag");
        tag.title = QStringLiteral("Tag");
        const auto c1 = jpeg(QStringLiteral("2025/Tag/C1.jpg"));
        const auto c2 = jpeg(QStringLiteral("2025/Tag/C2.jpg"));
        tag.photos = {c1, c2};
        dated(tag, c1, "2025-06-01T10:00:00Z");
        dated(tag, c2, "2025-06-01T11:00:00Z");

        QList<kelvast::LibraryFile> files = alpen.photos + alpen.videos + leer.photos + tag.photos;
        QFile sidecar(QDir(library).filePath(QStringLiteral("2026/Alpen/A1.xmp")));
        // A fatal assertion leaves only this helper, not the test that called it. Callers
        // therefore wrap the call in ASSERT_NO_FATAL_FAILURE, or they would go on with a library
        // that was never set.
        ASSERT_TRUE(sidecar.open(QIODevice::WriteOnly));
        sidecar.close();
        // The sidecar is in the library's file list but belongs to no adventure's photos or
        // videos, which the test of add_to_collection relies on.
        files << file(QStringLiteral("2026/Alpen/A1.xmp"));
        useLibrary(files, {alpen, leer, tag});
    }
    void useLibrary(const QList<kelvast::LibraryFile>& files, const QList<kelvast::Trip>& trips)
    {
        // Files, trips and folder are in place before the state turns to ready, so whoever reacts
        // to that state finds a complete library.
        services->library->setFiles(files);
        services->library->setTrips(trips);
        recordLibraryDisk(library);
        services->library->setFolder(library);
        services->library->setState(LibraryStore::State::ready);
        // The first round lets the model react to the new library, which may start reading
        // ratings. Those reads are waited for, and the second round delivers what they queued, so
        // that a test starts from settled ratings.
        QCoreApplication::processEvents();
        model->ratings().waitForReads();
        QCoreApplication::processEvents();
    }

    kelvast::MCPToolResult call(const QString& tool, const QByteArray& json = "{}")
    {
        // The call takes the same entrance as a request of the assistant, so argument checks and
        // the budget apply. Setting a rating straight on the store, as some tests do, goes round
        // both.
        QFuture<kelvast::MCPToolResult> answer =
            model->automation().handleToolCall(kelvast::MCPToolCall{tool, altArguments(json), altTag});
        EXPECT_TRUE(kelvast::testing::waitFor([&answer] { return answer.isFinished(); }));
        // result() would block on a future that has not finished. After a timeout, already
        // reported above, an empty result is returned so that the test can end.
        return answer.isFinished() && answer.resultCount() ? answer.result() : kelvast::MCPToolResult{};
    }
    static QString textOf(const MCPContent& content)
    {
        const auto* text = std::get_if<MCPContent::Text>(&content.value);
        return text ? text->text : QStringLiteral("(kein Text)");
    }
    /// The first text; a failure is marked so no expectation of an answer
    /// passes on an error, and the other way round.
    QString text(const QString& tool, const QByteArray& json = "{}")
    {
        const kelvast::MCPToolResult result = call(tool, json);
        return (result.isError ? QStringLiteral("FEHLER: ") : QString())
            + (result.content.isEmpty() ? QString() : textOf(result.content.first()));
    }
    QString error(const QString& tool, const QByteArray& json = "{}")
    {
        const kelvast::MCPToolResult result = call(tool, json);
        // This mirrors text(): here an answer that is not an error gets the mark. A test that
        // expects a failure can then compare the bare sentence.
        return (result.isError ? QString() : QStringLiteral("KEIN FEHLER: "))
            + (result.content.isEmpty() ? QString() : textOf(result.content.first()));
    }
    /// The texts of a browse answer, images as "[Bild]".
    QStringList browseLines(const QByteArray& json)
    {
        const kelvast::MCPToolResult result = call(QStringLiteral("browse"), json);
        QStringList lines;
        // A failure becomes a line of its own before the error's text, so the table of cases can
        // describe answers and errors in one list.
        if (result.isError)
            lines << QStringLiteral("FEHLER");
        for (const MCPContent& content : result.content)
            lines << (std::holds_alternative<MCPContent::Image>(content.value) ? QStringLiteral("[Bild]")
                                                                               : textOf(content));
        return lines;
    }
    std::optional<qint64> ratingOf(const QString& path)
    {
        // An empty result means that no rating is known. After the tool has set 0 the tests expect
        // this too, and not the number 0.
        const auto effective = model->ratings().effective(path);
        return effective ? std::optional<qint64>(effective->value) : std::nullopt;
    }
    // The service's own formatting is used for the expected dates, so the comparisons do not
    // depend on the time zone the tests run in.
    QString dayTime(const char* iso) { return AutomationService::dateTimeText(altDate(iso)); }

    std::unique_ptr<ALTServices> services;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<ThumbnailCache> cache;
    QString library;
    QList<double> requestedSides;
    int windowOpened = 0;
};

// ---- list_adventures ---------------------------------------------------------------

TEST_F(AutomationLibraryToolsTest, ListsPlannedAdventuresFirstThenEachAdventureOnce)
{
    ASSERT_NO_FATAL_FAILURE(standardLibrary());
    kelvast::AdventurePlan later;
    later.title = QStringLiteral("Später");
    later.year = 2026;
    later.folder = QStringLiteral("2026/Später");
    // This adventure is planned but not in the library, so it gets a line of its own with "noch
    // leer". The second plan has the folder of the trip 2025/Tag and must not add a line.
    kelvast::AdventurePlan became;
    became.title = QStringLiteral("Tag");
    became.year = 2025;
    became.folder = QStringLiteral("2025/Tag");
    model->plannedAdventures().plan(later, altNewAdventure(QStringLiteral("Später")), library);
    model->plannedAdventures().plan(became, altNewAdventure(QStringLiteral("Tag")), library);

    const QStringList lines = text(QStringLiteral("list_adventures")).split(QLatin1Char('\n'));
    // One open plan and three trips make four lines. A fifth would mean that 2025/Tag was listed
    // both as a plan and as a trip.
    ASSERT_EQ(lines.size(), 4) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("2026/Später · Später · noch leer"));
    // The part before the comma is the day, without the time. The range runs from the earliest to
    // the latest known date: A3 has none and does not widen it, but is still counted among the
    // three photos.
    const QString alpenDates = AutomationService::dateTimeText(altDate("2026-02-10T09:00:00Z")).section(u',', 0, 0)
        + QChar(0x2013) + AutomationService::dateTimeText(altDate("2026-02-12T18:30:00Z")).section(u',', 0, 0);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("2026/Alpen · Alpen · ") + alpenDates
                                    + QStringLiteral(" · 3 Fotos, 1 Videos · dran: ")))
        << lines[1].toStdString();
    // Only the start of the line is compared, because the stage at its end depends on the model's
    // summary. The next test checks that part.
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("2025/Leer · Leer · ohne Datum · 1 Fotos, 0 Videos · dran: ")))
        << lines[2].toStdString();
    // Both photos were taken on one day. The range is still written with both ends, the same day
    // twice.
    const QString day = AutomationService::dateTimeText(altDate("2025-06-01T10:00:00Z")).section(u',', 0, 0);
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("2025/Tag · Tag · ") + day + QChar(0x2013) + day))
        << lines[3].toStdString();
}

TEST_F(AutomationLibraryToolsTest, AdventureLineNamesTheDoneStagesInStageOrder)
{
    // An empty library answers an empty text.
    EXPECT_EQ(text(QStringLiteral("list_adventures")), QString());
    ASSERT_NO_FATAL_FAILURE(standardLibrary());
    for (const kelvast::Trip& trip : model->library().trips()) {
        // The expectation is computed from the model's own summary, so the test checks how the
        // line is worded and ordered and not which stages are done.
        const kelvast::StageSummary summary = model->stageSummary(trip);
        // The title is searched with its separators on both sides, so it cannot match inside a
        // folder name. If no line fits, value(0) gives an empty string and the checks below fail
        // without a crash.
        const QString line = text(QStringLiteral("list_adventures"))
                                 .split(QLatin1Char('\n'))
                                 .filter(QStringLiteral(" · ") + trip.title + QStringLiteral(" · "))
                                 .value(0);
        QStringList done;
        // The walk over all stages fixes the order of the expected words, whatever order the
        // summary holds its done stages in.
        for (kelvast::WorkflowStage stage : kelvast::allWorkflowStages)
            if (summary.done.count(stage))
                done << kelvast::label(stage);
        EXPECT_TRUE(line.contains(QStringLiteral(" · dran: ") + kelvast::label(summary.current)));
        // Without a finished stage the whole part is left out, instead of a "fertig:" with nothing
        // behind it.
        if (done.isEmpty())
            EXPECT_FALSE(line.contains(QStringLiteral("fertig"))) << line.toStdString();
        else
            EXPECT_TRUE(line.endsWith(QStringLiteral(" · fertig: ") + done.join(QStringLiteral(", "))));
    }
    // The words are the fixed ones, in stage order.
    EXPECT_EQ(kelvast::label(kelvast::WorkflowStage::secure) + QStringLiteral(", ")
                  + kelvast::label(kelvast::WorkflowStage::select),
              QStringLiteral("Sichern, Auswählen"));
}

// ---- browse ----------------------------------------------------------------------------

TEST_F(AutomationLibraryToolsTest, BrowseArgumentsTable)
{
    ASSERT_NO_FATAL_FAILURE(standardLibrary());
    // These ratings go straight to the store and use up none of the assistant's budget. With one
    // at 3, one at -1 and two unrated files, the filters below each have something to keep and
    // something to drop.
    model->ratings().set(3, QStringLiteral("2026/Alpen/A1.jpg"));
    model->ratings().set(-1, QStringLiteral("2026/Alpen/A2.jpg"));
    // Sorted by date, undated first: A3, A1, V1, A2.
    const QString a3 = QStringLiteral("2026/Alpen/A3.jpg · unbewertet · ");
    // The undated A3 above ends in a separator with nothing behind it, while dated lines carry day
    // and time there.
    const QString a1 = QStringLiteral("2026/Alpen/A1.jpg · ★★★ · ") + dayTime("2026-02-10T09:00:00Z");
    const QString v1 = QStringLiteral("2026/Alpen/V1.mp4 · unbewertet · ") + dayTime("2026-02-11T08:00:00Z");
    const QString a2 = QStringLiteral("2026/Alpen/A2.jpg · Ausschuss · ") + dayTime("2026-02-12T18:30:00Z");
    const QString image = QStringLiteral("[Bild]");
    // The answer is the complete list of lines: the header, then one text for each recording,
    // followed by "[Bild]" where a preview could be made. V1 never has one.
    struct Case {
        const char* arguments;
        QStringList answer;
    };
    // Whole numbers out of range are pulled in: limit 0 and -1 act as 1, offset -3 as 0. Values of
    // the wrong type or spelling, such as 5.5, "3" or "Photo", act as if absent. The header shows
    // offset + 1 to offset + shown, so offset 9 with no hits gives "10–9", and the largest 64-bit
    // offset must not overflow when 1 is added. An unrated file counts as 0: min_rating 0 keeps
    // three and drops only the -1, and unrated together with min_rating 3 finds nothing.
    const QList<Case> cases{
        {R"({"id":"2026/Alpen"})",
         {QStringLiteral("Alpen: 4 passende Aufnahmen, gezeigt 1–4."), a3, image, a1, image, v1, a2, image}},
        {R"({"id":"2026/Alpen","limit":0})", {QStringLiteral("Alpen: 4 passende Aufnahmen, gezeigt 1–1."), a3, image}},
        {R"({"id":"2026/Alpen","limit":-1})", {QStringLiteral("Alpen: 4 passende Aufnahmen, gezeigt 1–1."), a3, image}},
        {R"({"id":"2026/Alpen","limit":100,"offset":3})",
         {QStringLiteral("Alpen: 4 passende Aufnahmen, gezeigt 4–4."), a2, image}},
        {R"({"id":"2026/Alpen","limit":5.5,"offset":-3})",
         {QStringLiteral("Alpen: 4 passende Aufnahmen, gezeigt 1–4."), a3, image, a1, image, v1, a2, image}},
        {R"({"id":"2026/Alpen","offset":9})", {QStringLiteral("Alpen: 4 passende Aufnahmen, gezeigt 10–9.")}},
        {R"({"id":"2026/Alpen","offset":9223372036854775807})",
         {QStringLiteral("Alpen: 4 passende Aufnahmen, gezeigt 9223372036854775808–9223372036854775807.")}},
        {R"({"id":"2026/Alpen","kind":"Photo","limit":1})",
         {QStringLiteral("Alpen: 4 passende Aufnahmen, gezeigt 1–1."), a3, image}},
        {R"({"id":"2026/Alpen","kind":"video"})", {QStringLiteral("Alpen: 1 passende Aufnahmen, gezeigt 1–1."), v1}},
        {R"({"id":"2026/Alpen","kind":"photo","min_rating":1})",
         {QStringLiteral("Alpen: 1 passende Aufnahmen, gezeigt 1–1."), a1, image}},
        {R"({"id":"2026/Alpen","min_rating":0})",
         {QStringLiteral("Alpen: 3 passende Aufnahmen, gezeigt 1–3."), a3, image, a1, image, v1}},
        {R"({"id":"2026/Alpen","min_rating":-1,"limit":24})",
         {QStringLiteral("Alpen: 4 passende Aufnahmen, gezeigt 1–4."), a3, image, a1, image, v1, a2, image}},
        {R"({"id":"2026/Alpen","min_rating":"3"})",
         {QStringLiteral("Alpen: 4 passende Aufnahmen, gezeigt 1–4."), a3, image, a1, image, v1, a2, image}},
        {R"({"id":"2026/Alpen","unrated":true,"min_rating":3})",
         {QStringLiteral("Alpen: 0 passende Aufnahmen, gezeigt 1–0.")}},
        {R"({"id":"2026/Alpen","unrated":true})",
         {QStringLiteral("Alpen: 2 passende Aufnahmen, gezeigt 1–2."), a3, image, v1}},
        {R"({"id":7})", {QStringLiteral("FEHLER"), QStringLiteral("Es fehlt die Abenteuer-ID (id).")}},
        {R"({"id":"2026/alpen"})",
         {QStringLiteral("FEHLER"), QStringLiteral("Kein Abenteuer „2026/alpen“. list_adventures zeigt alle IDs.")}},
    };
    // None of the cases changes anything, so their order is free and a failing row does not
    // disturb the ones after it.
    for (const Case& c : cases)
        EXPECT_EQ(browseLines(c.arguments), c.answer) << c.arguments;
}

TEST_F(AutomationLibraryToolsTest, BrowsePreviewsAreJpegsOfAtMost220Pixels)
{
    ASSERT_NO_FATAL_FAILURE(standardLibrary());
    model->ratings().set(2, QStringLiteral("2025/Tag/C1.jpg"));
    const kelvast::MCPToolResult result = call(QStringLiteral("browse"), R"({"id":"2025/Tag"})");
    ASSERT_FALSE(result.isError);
    // Two photos give five entries: the header at 0, texts at 1 and 3, pictures at 2 and 4. The
    // loop below relies on these places.
    ASSERT_EQ(result.content.size(), 5);
    EXPECT_EQ(textOf(result.content[1]), QStringLiteral("2025/Tag/C1.jpg · ★★ · ") + dayTime("2025-06-01T10:00:00Z"));
    for (int index : {2, 4}) {
        const auto* image = std::get_if<MCPContent::Image>(&result.content[index].value);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->mimeType, QStringLiteral("image/jpeg"));
        QBuffer buffer;
        buffer.setData(image->data);
        // No format is named, so the reader finds it from the bytes. The check thus looks at the
        // data itself and not at the stated MIME type.
        QImageReader reader(&buffer);
        EXPECT_EQ(reader.format(), QByteArray("jpeg"));
        const QImage decoded = reader.read();
        ASSERT_FALSE(decoded.isNull());
        // The longer side is exactly 220: a photo of 640 by 480 is scaled down to a width of 220,
        // with its proportions kept.
        EXPECT_EQ(std::max(decoded.width(), decoded.height()), 220);
    }
    // The cache is asked for the final size straight away, instead of delivering a larger picture
    // that is reduced afterwards.
    for (double side : requestedSides)
        EXPECT_EQ(side, 220);
}

TEST_F(AutomationLibraryToolsTest, BrowseWithoutLibraryFolderFailsAfterTheLookup)
{
    ASSERT_NO_FATAL_FAILURE(standardLibrary());
    // The trips stay known and only the folder is gone. The adventure is therefore still found,
    // and the error names the missing library and not an unknown ID.
    services->library->setFolder(std::nullopt);
    EXPECT_EQ(error(QStringLiteral("browse"), R"({"id":"2026/Alpen"})"), QStringLiteral("Keine Bibliothek gewählt."));
}

// ---- open ------------------------------------------------------------------------------

TEST_F(AutomationLibraryToolsTest, OpenShowsTheAdventureAndKeepsTheStageOnABadStage)
{
    ASSERT_NO_FATAL_FAILURE(standardLibrary());
    const kelvast::Trip alpen = *model->library().trip(QStringLiteral("2026/Alpen"));
    // The stage is read before the first call, since that call must answer with it when the stage
    // it was given is of no use.
    const QString current = kelvast::label(model->stageSummary(alpen).current);
    // Stage 5 does not exist. The adventure opens all the same, the answer names the current
    // stage, and no chosen stage is stored for it.
    EXPECT_EQ(text(QStringLiteral("open"), R"({"id":"2026/Alpen","stage":5})"),
              QStringLiteral("Alpen ist im Fenster von Quorvel offen (") + current + QStringLiteral(")."));
    EXPECT_FALSE(model->workflow().shownStage().contains(QStringLiteral("2026/Alpen")));
    EXPECT_EQ(windowOpened, 1);
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::trip(QStringLiteral("2026/Alpen")));

    // Stage 3 is valid and is remembered. The call after it passes "2" as a string, which is
    // ignored, so the stage stays at "Übergeben" and does not move to the second one.
    EXPECT_EQ(text(QStringLiteral("open"), R"({"id":"2026/Alpen","stage":3})"),
              QStringLiteral("Alpen ist im Fenster von Quorvel offen (Übergeben)."));
    EXPECT_EQ(text(QStringLiteral("open"), R"({"id":"2026/Alpen","stage":"2"})"),
              QStringLiteral("Alpen ist im Fenster von Quorvel offen (Übergeben)."));
    EXPECT_EQ(model->workflow().shownStage().value(QStringLiteral("2026/Alpen")), kelvast::WorkflowStage::handoff);
    // Three calls succeeded, each with the application inactive, so the window was opened three
    // times. The unknown ID below fails before that point and leaves the number as it is.
    EXPECT_EQ(windowOpened, 3);
    EXPECT_EQ(error(QStringLiteral("open"), R"({"id":"2026/Nirgends"})"),
              QStringLiteral("Kein Abenteuer „2026/Nirgends“. list_adventures zeigt alle IDs."));
    EXPECT_EQ(windowOpened, 3);
}

// ---- rate --------------------------------------------------------------------------------

TEST_F(AutomationLibraryToolsTest, RatingBudgetAllowsTwentyThenAsksAndStartsAfreshOnAccept)
{
    ASSERT_NO_FATAL_FAILURE(standardLibrary());
    // The same photo gets the same rating in each loop. The budget counts accepted calls, not
    // changes, so repeating this one is enough to use it up.
    const QByteArray rateA1 = R"({"id":"2026/Alpen","path":"2026/Alpen/A1.jpg","rating":3})";
    // Failed checks never count.
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(error(QStringLiteral("rate"), R"({"id":"2026/Alpen","path":"2025/Tag/C1.jpg","rating":3})"),
                  QStringLiteral("Diese Aufnahme gehört nicht zu Alpen. browse zeigt die Pfade."));
    // The time is noted after the 30 failed calls, so the budget's window starts with the first
    // rating that counts.
    const QDateTime start = services->clock;
    // The stamps lie at 0 to 19 seconds, one second apart, so that later exactly one of them can
    // drop out of the window.
    for (int i = 0; i < 20; ++i) {
        services->clock = start.addSecs(i);
        EXPECT_EQ(text(QStringLiteral("rate"), rateA1), QStringLiteral("★★★ gesetzt.")) << i;
    }
    EXPECT_EQ(ratingOf(QStringLiteral("2026/Alpen/A1.jpg")), 3);

    // At 299 seconds the oldest stamp is still inside the 300-second window. All 20 count, and
    // this call, the 21st, has to ask first.
    services->clock = start.addSecs(299);
    EXPECT_EQ(text(QStringLiteral("rate"), R"({"id":"2026/Alpen","path":"2026/Alpen/A2.jpg","rating":-1})"),
              AutomationService::waitingAnswer());
    // The waiting rating must not have been written yet; it is made only when the user agrees.
    EXPECT_EQ(ratingOf(QStringLiteral("2026/Alpen/A2.jpg")), std::nullopt);
    ASSERT_TRUE(model->automation().confirmation());
    EXPECT_EQ(model->automation().confirmation()->confirmTitle, QStringLiteral("Weiter bewerten"));
    // The message names the file, the adventure and the outcome in words, so the user can judge
    // the one rating that is waiting and not just the number of earlier ones.
    EXPECT_EQ(model->automation().confirmation()->message.plain(),
              QStringLiteral("Claude hat in den letzten 5 Minuten schon 20 Aufnahmen bewertet und möchte "
                             "„2026/Alpen/A2.jpg“ in „Alpen“ ändern: Als Ausschuss markiert. Bewertungen schreibt "
                             "Quorvel nur in eigene XMP-Dateien, Aufnahmen bleiben unberührt. Prüf, ob du das so "
                             "wolltest."));
    // Another waiting question: nothing placed, nothing rated.
    EXPECT_EQ(text(QStringLiteral("rate"), R"({"id":"2026/Alpen","path":"2026/Alpen/A3.jpg","rating":5})"),
              AutomationService::alreadyWaitingAnswer());
    EXPECT_EQ(ratingOf(QStringLiteral("2026/Alpen/A3.jpg")), std::nullopt);

    // Exactly 300 s after the oldest stamp that stamp has left the window.
    services->clock = start.addSecs(300);
    // Declining does not reset the budget. One place is free only because the clock moved on: the
    // stamps at 1 to 19 seconds are still inside.
    model->automation().setConfirmation(std::nullopt); // declined
    // Removing a rating counts like setting one. This call takes the free place, the window holds
    // 20 again, and the next rating has to ask.
    EXPECT_EQ(text(QStringLiteral("rate"), R"({"id":"2026/Alpen","path":"2026/Alpen/A3.jpg","rating":0})"),
              QStringLiteral("Bewertung entfernt."));
    EXPECT_EQ(text(QStringLiteral("rate"), R"({"id":"2026/Alpen","path":"2026/Alpen/A2.jpg","rating":-1})"),
              AutomationService::waitingAnswer());
    model->automation().confirmPending();
    // The accepted rating is carried out later and not within confirmPending, so both the value
    // and the notice are waited for.
    ASSERT_TRUE(waitFor([this] { return ratingOf(QStringLiteral("2026/Alpen/A2.jpg")) == -1; }));
    ASSERT_TRUE(waitFor([] { return !AppNotices::shared().infos().isEmpty(); }));
    EXPECT_TRUE(AppNotices::shared().infos().last().contains(
        QStringLiteral("Claude hat „2026/Alpen/A2.jpg“ bewertet: Als Ausschuss markiert.")));
    // Accepted: another 20 pass.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(text(QStringLiteral("rate"), rateA1), QStringLiteral("★★★ gesetzt.")) << i;
    // The clock has stood still since the acceptance, so the 20 calls above passed because the
    // budget was emptied and not because stamps grew old. The accepted rating took none of the new
    // places, and the 21st call asks again.
    EXPECT_EQ(text(QStringLiteral("rate"), rateA1), AutomationService::waitingAnswer());
}

TEST_F(AutomationLibraryToolsTest, RateChecksAndSentences)
{
    ASSERT_NO_FATAL_FAILURE(standardLibrary());
    // The bytes are read before the first rating, and the file is closed again when the lambda
    // returns. Should the reading fail, the empty array would not match the photo later, so the
    // test cannot pass by accident.
    const QByteArray originalBytes = [this] {
        QFile in(QDir(library).filePath(QStringLiteral("2026/Alpen/A1.jpg")));
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }();
    struct Case {
        const char* arguments;
        QString answer;
    };
    // The rows run in order on one photo: five refusals, then 3, then -1, then 0. The last one
    // removes the rating, which the check after the loop expects. Fractions and strings are
    // refused and not rounded or converted, and a missing path gets the same sentence as a path
    // from elsewhere.
    const QList<Case> cases{
        {R"({"path":"2026/Alpen/A1.jpg","rating":3})", QStringLiteral("FEHLER: Es fehlt die Abenteuer-ID (id).")},
        {R"({"id":"2026/Alpen","rating":3})",
         QStringLiteral("FEHLER: Diese Aufnahme gehört nicht zu Alpen. browse zeigt die Pfade.")},
        {R"({"id":"2026/Alpen","path":"2026/Alpen/A1.jpg","rating":2.5})",
         QStringLiteral("FEHLER: rating muss zwischen -1 und 5 liegen.")},
        {R"({"id":"2026/Alpen","path":"2026/Alpen/A1.jpg","rating":"3"})",
         QStringLiteral("FEHLER: rating muss zwischen -1 und 5 liegen.")},
        {R"({"id":"2026/Alpen","path":"2026/Alpen/A1.jpg","rating":6})",
         QStringLiteral("FEHLER: rating muss zwischen -1 und 5 liegen.")},
        {R"({"id":"2026/Alpen","path":"2026/Alpen/A1.jpg","rating":3})", QStringLiteral("★★★ gesetzt.")},
        {R"({"id":"2026/Alpen","path":"2026/Alpen/A1.jpg","rating":-1})", QStringLiteral("Als Ausschuss markiert.")},
        {R"({"id":"2026/Alpen","path":"2026/Alpen/A1.jpg","rating":0})", QStringLiteral("Bewertung entfernt.")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(QStringLiteral("rate"), c.arguments), c.answer) << c.arguments;
    EXPECT_EQ(ratingOf(QStringLiteral("2026/Alpen/A1.jpg")), std::nullopt);
    QFile in(QDir(library).filePath(QStringLiteral("2026/Alpen/A1.jpg")));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // The photo must be the same byte for byte after three successful ratings, because these are
    // written beside it and not into it.
    EXPECT_EQ(in.readAll(), originalBytes);
}

// ---- collections ------------------------------------------------------------------------

TEST_F(AutomationLibraryToolsTest, CollectionToolsEdgeCases)
{
    ASSERT_NO_FATAL_FAILURE(standardLibrary());
    EXPECT_TRUE(text(QStringLiteral("list_collections"))
                    .startsWith(QStringLiteral("Noch keine Sammlung. create_collection legt eine von Hand an. "
                                               "Vorschläge mit Regel: ")));

    // Leer's photo has no facts and so no kind: five photos match.
    kelvast::SmartCollection photos;
    // This collection works by rule and is put straight into the store. It has the same name as
    // the manual one created next, so the tests can see which of the two a name leads to in each
    // tool.
    photos.id = QUuid::createUuid();
    photos.name = QStringLiteral("Fotos");
    photos.groups = {kelvast::RuleGroup({kelvast::CollectionRule::kind(kelvast::MediaChoice::photo)})};
    model->collections().upsert(photos);

    const QString created = text(QStringLiteral("create_collection"), R"({"name":"Fotos"})");
    ASSERT_TRUE(created.startsWith(QStringLiteral("Sammlung „Fotos“ angelegt. ID "))) << created.toStdString();
    // The ID is taken from the store to build the expected answer. It is written without braces
    // and in capitals, as in the lists further down.
    const QUuid manualID = model->folders().list().folders.first().id;
    EXPECT_EQ(created,
              QStringLiteral("Sammlung „Fotos“ angelegt. ID ") + manualID.toString(QUuid::WithoutBraces).toUpper()
                  + QStringLiteral(". Sie enthält nur Verweise."));
    text(QStringLiteral("create_collection"), R"({"name":"Auswahl"})");

    struct Case {
        const char* tool;
        const char* arguments;
        QString answer;
    };
    // The five hits are A1, A2, A3, C1 and C2.
    const QString six = QStringLiteral("Fotos: 5 Treffer, gezeigt ");
    // The rows build on each other. Paging is pulled into range as in browse: limit 0 gives "1–1",
    // offset 50 names 51 as the start. Adding A1 twice stores one reference and reports one as
    // present; the sidecar counts as foreign, and the 5, not being a string, is not counted at
    // all. For add_to_collection the target "Fotos" means the manual collection while "from" takes
    // the rule's hits: the first run adds 5, the second finds all 5 there.
    const QList<Case> cases{
        // The name of both lists the smart one.
        {"collection_items", R"({"collection":"fotos","limit":0})", six + QStringLiteral("1–1.")},
        {"collection_items", R"({"collection":"Fotos","limit":1000,"offset":-5})", six + QStringLiteral("1–5.")},
        {"collection_items", R"({"collection":"Fotos","offset":50})", QStringLiteral("Fotos: keine Treffer ab 51.")},
        {"collection_items", R"({"collection":"Fotos","offset":9223372036854775807})",
         QStringLiteral("Fotos: keine Treffer ab 9223372036854775808.")},
        {"collection_items", R"({"collection":"Fotos","offset":"2","limit":2.5})", six + QStringLiteral("1–5.")},
        {"collection_items", R"({"collection":"Auswahl","offset":3,"limit":1})", QStringLiteral("Auswahl ist leer.")},
        {"collection_items", R"({"collection":""})", QStringLiteral("FEHLER: Es fehlt die Sammlung (ID oder Name).")},
        {"collection_items", R"({"collection":"Keine"})",
         QStringLiteral("FEHLER: Keine Sammlung „Keine“. list_collections zeigt alle.")},
        {"create_collection", R"({"name":" \t "})", QStringLiteral("FEHLER: Es fehlt der Name.")},
        {"create_collection", R"({"name":"X","adventure":"2030/Nichts"})",
         QStringLiteral("FEHLER: Kein Abenteuer „2030/Nichts“. list_adventures zeigt alle IDs.")},
        // A sidecar is no recording; the repeated path counts as already there.
        {"add_to_collection",
         R"({"collection":"Auswahl","paths":["2026/Alpen/A1.jpg","2026/Alpen/A1.jpg","2026/Alpen/A1.xmp",5]})",
         QStringLiteral("1 Verweise in „Auswahl“ gelegt, 1 waren schon drin, 1 Pfade gehören nicht zur Bibliothek. "
                        "Kopiert wurde nichts.")},
        {"add_to_collection", R"({"collection":"Auswahl","paths":["2026/Alpen/A1.xmp"]})",
         QStringLiteral("FEHLER: Keine passenden Aufnahmen. paths (relativ zur Bibliothek) oder from angeben.")},
        {"add_to_collection", R"({"collection":"Auswahl","from":""})",
         QStringLiteral("FEHLER: Es fehlt die Sammlung (ID oder Name).")},
        {"add_to_collection", R"({"collection":"Nichts","paths":["2026/Alpen/A1.jpg"]})",
         QStringLiteral("FEHLER: Keine Sammlung von Hand „Nichts“. list_collections zeigt alle.")},
        {"add_to_collection", R"({"collection":"Fotos","from":"Fotos"})",
         QStringLiteral("5 Verweise in „Fotos“ gelegt. Kopiert wurde nichts.")},
        {"add_to_collection", R"({"collection":"Fotos","from":"Fotos"})",
         QStringLiteral("0 Verweise in „Fotos“ gelegt, 5 waren schon drin. Kopiert wurde nichts.")},
    };
    // The header line of each answer; the hit lines are counted below.
    for (const Case& c : cases)
        EXPECT_EQ(text(QString::fromLatin1(c.tool), c.arguments).section(QLatin1Char('\n'), 0, 0), c.answer)
            << c.tool << " " << c.arguments;
    // One line break means a header and one hit, so the limit of 0 was raised to 1 in the list too
    // and not just in the header.
    EXPECT_EQ(text(QStringLiteral("collection_items"), R"({"collection":"Fotos","limit":0})").count(QLatin1Char('\n')),
              1);
    const QStringList all =
        text(QStringLiteral("collection_items"), R"({"collection":"Fotos","limit":1000})").split(QLatin1Char('\n'));
    ASSERT_EQ(all.size(), 6);
    // Here the newest recording comes first and undated ones come last, the reverse of browse.
    // Each line also ends with its adventure, because a collection may reach across several.
    EXPECT_EQ(all[1],
              QStringLiteral("2026/Alpen/A2.jpg · unbewertet · ") + dayTime("2026-02-12T18:30:00Z")
                  + QStringLiteral(" · 2026/Alpen"));
    EXPECT_EQ(all[5], QStringLiteral("2026/Alpen/A3.jpg · unbewertet · ohne Datum · 2026/Alpen"));

    // The manual collection ignores paging and lists every reference.
    model->folders().add({QStringLiteral("2026/Alpen/Weg.jpg")},
                         model->folders().folder(QStringLiteral("Auswahl"))->id);
    // The reference was added to the store without a file being made. Removing the path makes sure
    // nothing lies there, so the entry must be listed as not found and not dropped.
    QFile::remove(QDir(library).filePath(QStringLiteral("2026/Alpen/Weg.jpg")));
    EXPECT_EQ(text(QStringLiteral("collection_items"), R"({"collection":"Auswahl","limit":1,"offset":1})"),
              QStringLiteral("Auswahl:\n2026/Alpen/A1.jpg\n2026/Alpen/Weg.jpg · nicht gefunden"));

    const QStringList lines = text(QStringLiteral("list_collections")).split(QLatin1Char('\n'));
    // The two manual collections come first, in the order they were created, and the one with a
    // rule follows.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0],
              QStringLiteral("Fotos · von Hand · 5 Aufnahmen · ID ")
                  + manualID.toString(QUuid::WithoutBraces).toUpper());
    // The two recordings include the missing one. It stays part of the count and is named
    // separately behind it.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Auswahl · von Hand · 2 Aufnahmen · 1 nicht gefunden · ID ")));
    EXPECT_EQ(lines[2],
              QStringLiteral("Fotos · mit Regel: ") + photos.summary() + QStringLiteral(" · 5 Treffer · ID ")
                  + photos.id.toString(QUuid::WithoutBraces).toUpper());
}

TEST_F(AutomationLibraryToolsTest, CreateCollectionAcceptsAPlannedAdventureAndNamesIt)
{
    ASSERT_NO_FATAL_FAILURE(standardLibrary());
    const auto plan = kelvast::AdventurePlanner::plan(QStringLiteral("Später"), 2026, library);
    ASSERT_TRUE(plan);
    // The plan is stored but no folder is made, so the library has no trip for 2026/Später. The
    // tool must therefore look among the planned adventures as well as the trips.
    model->plannedAdventures().plan(*plan, altNewAdventure(QStringLiteral("Später")), library);
    EXPECT_TRUE(text(QStringLiteral("create_collection"), R"({"name":"Ideen","adventure":"2026/Später"})")
                    .startsWith(QStringLiteral("Sammlung „Ideen“ angelegt.")));
    EXPECT_TRUE(text(QStringLiteral("list_collections")).contains(QStringLiteral(" · Abenteuer 2026/Später · ID ")));
}

// ---- create_adventure -------------------------------------------------------------------

TEST_F(AutomationLibraryToolsTest, CreateAdventurePlansAndAsksBeforeMakingFolders)
{
    ASSERT_NO_FATAL_FAILURE(standardLibrary());
    // A dry run works with the library offline, since it only describes. The folder 2025 is
    // reported as present because the standard library put files below it, and the start date
    // decides the year, not the clock's 2026.
    services->library->setState(LibraryStore::State::offline);
    const QString dry =
        text(QStringLiteral("create_adventure"), R"({"title":"Winter","start":"2025-12-30","dry_run":true})");
    EXPECT_EQ(dry,
              QStringLiteral("Abenteuer „Winter“ in 2025/Winter:\n• gibt es schon: 2025\n• neu: 2025/Winter\n"
                             "• neu: 2025/Winter/fotos\n• neu: 2025/Winter/videos\n"
                             "Angelegt ist noch nichts. Ohne dry_run legt create_adventure nur die neuen, "
                             "leeren Ordner an."));
    // The number 1 is not the boolean true, so this counts as a real request and is stopped by the
    // offline library. A call that does not clearly ask for a dry run gets the stricter checks.
    EXPECT_EQ(error(QStringLiteral("create_adventure"), R"({"title":"Winter","dry_run":1})"),
              QStringLiteral("Die Bibliothek ist nicht erreichbar (SSD angesteckt?). Angelegt wurde nichts."));
    services->library->setState(LibraryStore::State::ready);
    EXPECT_EQ(error(QStringLiteral("create_adventure"), R"({"title":"  "})"),
              QStringLiteral("Der Name taugt nicht als Ordnername."));

    // A German date is no date: the year is the clock's.
    EXPECT_TRUE(text(QStringLiteral("create_adventure"), R"({"title":"Winter","start":"30.12.2025","dry_run":true})")
                    .startsWith(QStringLiteral("Abenteuer „Winter“ in 2026/Winter:")));

    // A file stands where a sub-folder should be: it stays as it is.
    QDir().mkpath(QDir(library).filePath(QStringLiteral("2025/Winter")));
    // A file now has the name of the planned photo folder. The year and the adventure's folder
    // exist as well, so `videos` is the only one left to create.
    QFile blocker(QDir(library).filePath(QStringLiteral("2025/Winter/fotos")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("meins");
    blocker.close();
    EXPECT_EQ(text(QStringLiteral("create_adventure"), R"({"title":"Winter","start":"2025-12-30","team":true})"),
              AutomationService::waitingAnswer());
    ASSERT_TRUE(model->automation().confirmation());
    EXPECT_EQ(model->automation().confirmation()->title.plain(),
              QStringLiteral("Claude möchte das Abenteuer „Winter“ anlegen"));
    // The question counts only what will really be made: one folder, not the four of the plan.
    EXPECT_EQ(model->automation().confirmation()->message.plain(),
              QStringLiteral("in „2025/Winter“ entstehen 1 leere Ordner: „2025/Winter/videos“. Vorhandene Ordner und "
                             "Aufnahmen bleiben unberührt."));
    EXPECT_EQ(model->automation().confirmation()->confirmTitle, QStringLiteral("Anlegen"));
    // While a question waits, another adventure is turned away and the first proposal stays in
    // place, which the outcome below confirms by naming „Winter“.
    EXPECT_EQ(text(QStringLiteral("create_adventure"), R"({"title":"Sommer"})"),
              AutomationService::alreadyWaitingAnswer());
    model->automation().confirmPending();
    ASSERT_TRUE(waitFor([] { return !AppNotices::shared().infos().isEmpty(); }));
    // The notice names the folder that was left out, because the user would otherwise expect it.
    // The sentence about the team project comes from "team":true and is missing for „Alpen“ below.
    EXPECT_EQ(
        AppNotices::shared().infos().last(),
        QStringLiteral("Abenteuer „Winter“ angelegt: 1 leere Ordner in 2025/Winter, ausgelassen: 2025/Winter/fotos. "
                       "Das Team-Projekt "
                       "verbindest du beim Abenteuer unter „Bearbeiten“. Aufnahmen wurden nicht angefasst."));
    EXPECT_TRUE(QFileInfo(QDir(library).filePath(QStringLiteral("2025/Winter/videos"))).isDir());
    QFile kept(QDir(library).filePath(QStringLiteral("2025/Winter/fotos")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The blocking file keeps its content: it is neither replaced by a folder nor emptied.
    EXPECT_EQ(kept.readAll(), QByteArray("meins"));
    ASSERT_TRUE(model->plannedAdventures().list().adventure(QStringLiteral("2025/Winter")));
    EXPECT_TRUE(model->plannedAdventures().list().adventure(QStringLiteral("2025/Winter"))->team);
    // The new adventure has no recordings and is no trip of the library yet, so the page for
    // prepared adventures is chosen.
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::prepared(QStringLiteral("2025/Winter")));

    // Everything there already: zero new folders, an empty quotation.
    QDir().mkpath(QDir(library).filePath(QStringLiteral("2026/Alpen/fotos")));
    QDir().mkpath(QDir(library).filePath(QStringLiteral("2026/Alpen/videos")));
    EXPECT_TRUE(text(QStringLiteral("create_adventure"), R"({"title":"Alpen","year":2026,"dry_run":true})")
                    .startsWith(QStringLiteral("Abenteuer „Alpen“ in 2026/Alpen:\n• gibt es schon: 2026\n"
                                               "• gibt es schon: 2026/Alpen\n• gibt es schon: 2026/Alpen/fotos\n"
                                               "• gibt es schon: 2026/Alpen/videos\n")));
    // Even with nothing to create the tool asks, because accepting still records the adventure and
    // opens its page.
    EXPECT_EQ(text(QStringLiteral("create_adventure"), R"({"title":"Alpen","year":2026})"),
              AutomationService::waitingAnswer());
    // With an empty list the quotation would have nothing to show, so it reads „(leer)“ beside the
    // count of 0.
    EXPECT_EQ(model->automation().confirmation()->message.plain(),
              QStringLiteral("in „2026/Alpen“ entstehen 0 leere Ordner: „(leer)“. Vorhandene Ordner und Aufnahmen "
                             "bleiben unberührt."));
    // The notices still hold the sentence about „Winter“. Waiting for a non-empty list would end
    // at once, so the wait looks for the start of the new sentence.
    model->automation().confirmPending();
    ASSERT_TRUE(
        waitFor([] { return AppNotices::shared().infos().last().startsWith(QStringLiteral("Abenteuer „Alpen“")); }));
    EXPECT_EQ(AppNotices::shared().infos().last(),
              QStringLiteral("Abenteuer „Alpen“ angelegt: 0 leere Ordner in 2026/Alpen. Aufnahmen wurden nicht "
                             "angefasst."));
    // The library has that adventure: its page opens.
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::trip(QStringLiteral("2026/Alpen")));
}

TEST_F(AutomationLibraryToolsTest, CreateAdventureDeclinedMakesNothingAndAVanishedFolderIsLeftOut)
{
    ASSERT_NO_FATAL_FAILURE(standardLibrary());
    EXPECT_EQ(text(QStringLiteral("create_adventure"), R"({"title":"Herbst","year":2027})"),
              AutomationService::waitingAnswer());
    model->automation().setConfirmation(std::nullopt); // declined
    // Not even the folder of the year may appear, since the proposal only reads the disk. The
    // store of planned adventures has to stay without an entry too.
    EXPECT_FALSE(QFileInfo::exists(QDir(library).filePath(QStringLiteral("2027"))));
    EXPECT_FALSE(model->plannedAdventures().list().adventure(QStringLiteral("2027/Herbst")));

    // Between proposal and consent a file takes the place of a planned folder.
    EXPECT_EQ(text(QStringLiteral("create_adventure"), R"({"title":"Herbst","year":2027})"),
              AutomationService::waitingAnswer());
    // The proposal was made when none of these folders existed. Creating the adventure's folder
    // and a file called `videos` now makes the plan out of date before the user agrees.
    QDir().mkpath(QDir(library).filePath(QStringLiteral("2027/Herbst")));
    QFile blocker(QDir(library).filePath(QStringLiteral("2027/Herbst/videos")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The action has to look at the disk again when it runs. If it relied on the state at the time
    // of the question, it would report a folder that could not be made.
    model->automation().confirmPending();
    ASSERT_TRUE(waitFor([] { return !AppNotices::shared().infos().isEmpty(); }));
    const QString sentence = AppNotices::shared().infos().last();
    EXPECT_TRUE(sentence.contains(QStringLiteral(", ausgelassen: 2027/Herbst/videos."))) << sentence.toStdString();
    // The file is still a file: what appeared in the meantime is reported as left out and not
    // overwritten.
    EXPECT_TRUE(QFileInfo(QDir(library).filePath(QStringLiteral("2027/Herbst/videos"))).isFile());
}

} // namespace detail_AutomationLibraryToolsTest
} // namespace quorvel::testing
