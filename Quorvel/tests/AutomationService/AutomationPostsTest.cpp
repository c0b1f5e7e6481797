// The assistant's post tools over the real stores: the exports no post uses
// yet with their previews, planning a post, changing, splitting and merging
// it, reading the post plan, hiding exports, and the post group's place in
// the dispatch.

#include "Quorvel/AutomationService/AutomationPosts.h"
#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/BrandService/BrandService.h"
#include "Quorvel/ExportWatch/ExportWatchStore.h"
#include "Quorvel/SettingsView/SettingsView.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "Quorvel/tests/StatusTestSupport.h"

#include "core/Json.h"
#include "tasks/FolderRepository.h"
#include "tasks/LocalMetadataStore.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

namespace quorvel::testing {
namespace detail_AutomationPostsTest {

using kelvast::JSONValue;
using kelvast::MCPContent;
using kelvast::tasks::BrandProfile;

// The result is the parsed object, or an empty object when the literal holds anything else, such
// as an array. A wrongly written literal therefore reaches the tool as a call without arguments
// and shows up as an unexpected answer, not as a failure here.
JSONValue::Object arguments(const char* json)
{
    // The value is kept in a local because objectValue() hands out a pointer that is tested and
    // then dereferenced; the object is copied out before the local goes away.
    const JSONValue value = JSONValue::parse(QByteArray(json));
    return value.objectValue() ? *value.objectValue() : JSONValue::Object();
}

// Content that holds no text, such as a preview image, gives an empty string, so a comparison with
// an expected sentence fails cleanly instead of reading the wrong variant member.
QString textOf(const MCPContent& content)
{
    const auto* text = std::get_if<MCPContent::Text>(&content.value);
    return text ? text->text : QString();
}

// Fixture that runs each test on a full AppModel over its own temporary library and export folder.
// Calls go through the model's automation entry point, while brands, exports and odd posts are set
// up directly in the stores. Brands reach the model after a reload, exports and posts at once.
class AutomationPostsTest : public AccessCoreTest {
protected:
    // The order matters: the ledger files go before the services and the model exist, so that
    // neither can read what an earlier test left. The library folder is set and marked ready
    // before brands and assignments are pointed at it.
    void SetUp() override
    {
        AccessCoreTest::SetUp();
        // The support folder outlives a test: each starts without a ledger.
        forgetLedger();
        services = std::make_unique<statustest::StatusServices>(tempPath(QStringLiteral("support/arrangement.json")));
        model = std::make_unique<AppModel>(services.get());
        library = folder(QStringLiteral("Bibliothek"));
        services->library->setFolder(library);
        services->library->setState(LibraryStore::State::ready);
        exports = folder(QStringLiteral("Exporte"));
        model->brands().useLibrary(library);
        model->assignments().setLibrary(library);
        // Runs the events posted during the setup, so that a test does not start with them still
        // waiting in the queue.
        QCoreApplication::processEvents();
    }
    // The model goes first because it was built on a raw pointer to the services. The ledger is
    // removed once both are gone, so neither can queue another write after the files are deleted.
    void TearDown() override
    {
        model.reset();
        services.reset();
        forgetLedger();
        AccessCoreTest::TearDown();
    }
    // Waiting comes first: a write still under way could put the file back after it was removed. A
    // file that does not exist is no problem, as the result of remove is ignored. Static, because
    // it touches the shared support files and nothing of the fixture.
    static void forgetLedger()
    {
        SupportFile::waitForWrites();
        QFile::remove(ExportWatchStore::ledgerFile());
        QFile::remove(ExportWatchStore::seenFile());
    }

    // Sends one tool call through the same dispatch the assistant uses and waits for its future.
    // The wait is checked with EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    kelvast::MCPToolResult call(const QString& tool, const JSONValue::Object& given = {})
    {
        QFuture<kelvast::MCPToolResult> answer =
            model->automation().handleToolCall(kelvast::MCPToolCall{tool, given, {}});
        EXPECT_TRUE(kelvast::testing::waitFor([&answer] { return answer.isFinished(); }));
        return answer.result();
    }
    // Gives the first content item alone and drops the error flag. Tests that must tell a refusal
    // from an answer use call() or update() instead.
    QString text(const QString& tool, const JSONValue::Object& given = {})
    {
        const kelvast::MCPToolResult result = call(tool, given);
        return result.content.isEmpty() ? QString() : textOf(result.content.first());
    }
    // Writes the brand straight into the library's brand folder through a repository of its own,
    // past the model. The model does not know the brand until its list is read again, which some
    // tests rely on and others settle with reloadBrands().
    BrandProfile addBrand(const QString& name, bool archived = false)
    {
        BrandProfile brand(QUuid::createUuid(), name, QDateTime::currentDateTimeUtc());
        brand.archived = archived;
        // The expected answers depend on this zone: 18:00 in a call is Berlin time, which in
        // December is 17:00 UTC.
        brand.timeZoneID = QStringLiteral("Europe/Berlin");
        kelvast::tasks::FolderRepository<BrandProfile>::solo(
            std::make_shared<kelvast::tasks::LocalMetadataStore>(BrandService::brandRootFor(library)))
            .create(brand);
        return brand;
    }
    // Needed after addBrand() wherever a tool must find the brand without reloading by itself, as
    // get_post_plan does. One call after several addBrand() calls is enough.
    void reloadBrands()
    {
        QFuture<void> reloaded = model->brands().reload();
        EXPECT_TRUE(kelvast::testing::waitFor([&reloaded] { return reloaded.isFinished(); }));
    }
    /// A watched export of `name` (a real JPEG when `picture`), recorded with
    /// its own content digest, in the adventure when one is named.
    QString addExport(const QString& name, const std::optional<QString>& adventure = std::nullopt, bool picture = false,
                      const QString& digest = QString())
    {
        ExportWatchStore& store = model->exportWatch();
        // A test may add many exports, but the folder is registered with the first one. If a test
        // has stopped watching the folder, the next call here would watch it again.
        if (!store.folders().contains(exports))
            store.add(exports);
        const QString path = exports + QLatin1Char('/') + name;
        // Without a picture no file is written: the ledger then names an export that is not on
        // disk. That is enough for the list's text lines and is the case in which no preview can
        // be made.
        if (picture) {
            QImage image(1200, 800, QImage::Format_RGB32);
            image.fill(QColor(40, 110, 160));
            image.save(path, "JPEG");
        }
        ExportWatchStore::ExportFacts facts;
        // The name stands in as digest unless one is given, so differently named exports have
        // different digests. Tests that look at digests can therefore expect the file name, as
        // with "eins.jpg" in the set of exports kept out.
        facts.digest = digest.isEmpty() ? name : digest;
        facts.pixels = kelvast::PixelSize{1200, 800};
        std::optional<kelvast::Trip> trip;
        // Without an adventure no trip at all is recorded, not a trip with an empty folder.
        if (adventure) {
            trip = kelvast::Trip();
            trip->folder = *adventure;
        }
        store.record(path, facts, std::nullopt, trip);
        // The reference has the form the tools take in "refs": the ID of the watched folder, a
        // colon, then the path inside it. Tests paste it into their JSON as it is.
        return QStringLiteral("%1:%2").arg(kelvast::tasks::ExportLedger::rootID(exports), name);
    }

    /// A planned carousel (a photo for one page) of the brand in the
    /// personal store, one export per page, at 18:00 on Christmas Eve, years ahead.
    kelvast::tasks::Assignment plannedPost(const QString& title, const BrandProfile& brand, int pages)
    {
        // The file names come from the lower-case title and the page index: "Gipfel" with two
        // pages gives gipfel-0.jpg and gipfel-1.jpg. Different titles keep the posts' exports
        // apart.
        QStringList list;
        for (int i = 0; i < pages; ++i)
            list << QStringLiteral(R"({"refs": ["%1"]})")
                        .arg(addExport(QStringLiteral("%1-%2.jpg").arg(title.toLower()).arg(i), std::nullopt, true));
        // All four values go into one arg() call, which fills the places in a single pass. A
        // percent sign followed by a digit inside an inserted value is then not taken for another
        // place.
        const QString body = QStringLiteral(R"({"brand": "%1", "format": "%2", "title": "%3",
            "post_at": "2037-12-24T18:00", "pages": [%4]})")
                                 .arg(brand.name, pages == 1 ? QStringLiteral("photo") : QStringLiteral("carousel"),
                                      title, list.join(QLatin1Char(',')));
        const kelvast::MCPToolResult made = call(QStringLiteral("create_post"), arguments(body.toUtf8().constData()));
        EXPECT_FALSE(made.isError) << textOf(made.content.first()).toStdString();
        // The post is read back from the service, so later comparisons start from what was really
        // planned. If planning failed, a default assignment is returned and the test goes on to
        // fail at its comparisons.
        return stored(title).value_or(kelvast::tasks::Assignment());
    }
    // Searches the service's list in memory, across all scopes, for the exact title in the same
    // case. The first match wins, so a test must not give two posts one title if it wants to tell
    // them apart.
    std::optional<kelvast::tasks::Assignment> stored(const QString& title) const
    {
        for (const AssignmentEntry& entry : model->assignments().entries())
            if (entry.assignment.title == title)
                return entry.assignment;
        return std::nullopt;
    }
    /// A copy of `post` under another id and title, only in the service's
    /// memory (never written), in `scope`.
    kelvast::tasks::Assignment unstoredCopy(kelvast::tasks::Assignment post, const QString& title,
                                            const AssignmentScope& scope = AssignmentScope::solo())
    {
        // The new ID makes the copy a post of its own; with the old one it would stand for the
        // original. Since put() is the only step, a tool can find the copy, but a later write to
        // the store finds nothing there to change.
        post.id = QUuid::createUuid();
        post.title = title;
        model->assignments().put(post, scope);
        return post;
    }
    /// A copy of `post` under another id and title, written to the
    /// personal store.
    kelvast::tasks::Assignment storedCopy(kelvast::tasks::Assignment post, const QString& title)
    {
        // Unlike unstoredCopy(), this waits until the store has taken the post. It is the way to
        // get states that create_post does not produce, such as a post being uploaded or one
        // already posted.
        post.id = QUuid::createUuid();
        post.title = title;
        QFuture<void> created = model->assignments().create(post, AssignmentScope::solo());
        EXPECT_TRUE(kelvast::testing::waitFor([&created] { return created.isFinished(); }));
        return post;
    }
    // Runs update_post and folds the error flag into the text. The prefix "Fehler: " is added
    // here, not by the tool, so one string comparison in a table covers both whether the call was
    // refused and what it said.
    QString update(const QString& body)
    {
        const kelvast::MCPToolResult result = call(QStringLiteral("update_post"), arguments(body.toUtf8().constData()));
        return (result.isError ? QStringLiteral("Fehler: ") : QString())
            + (result.content.isEmpty() ? QString() : textOf(result.content.first()));
    }

    // Declared before the model, so that it also outlives the model when members are destroyed in
    // reverse order.
    std::unique_ptr<statustest::StatusServices> services;
    std::unique_ptr<AppModel> model;
    // The folder that holds brands and assignments; both services of the model are pointed at it.
    QString library;
    // The watched folder in which addExport() places its files. It is not watched until the first
    // export is added.
    QString exports;
};

// Tool names are matched with their case, and the answer repeats the name just as it was given.
TEST_F(AutomationPostsTest, APostToolNameInAnotherCaseIsUnknown)
{
    const kelvast::MCPToolResult result = call(QStringLiteral("Create_Post"));
    EXPECT_TRUE(result.isError);
    EXPECT_EQ(textOf(result.content.first()), QStringLiteral("Unbekanntes Werkzeug Create_Post."));
}

TEST_F(AutomationPostsTest, TheBrandIsNamedAndFoundAfterOneReload)
{
    // Missing, empty and non-text values count as no brand. Blanks are not trimmed away: three
    // spaces are looked up as a name and fail as such. The rows leave out everything else a post
    // needs, so they also show that the brand is checked before format, time and pages.
    const struct {
        const char* json;
        const char* error;
    } rows[] = {
        {R"({})", "Es fehlt die Marke (brand). list_brands zeigt alle."},
        {R"({"brand": ""})", "Es fehlt die Marke (brand). list_brands zeigt alle."},
        {R"({"brand": 5})", "Es fehlt die Marke (brand). list_brands zeigt alle."},
        {R"({"brand": "   "})", "Keine Marke „   “."},
    };
    for (const auto& row : rows) {
        const kelvast::MCPToolResult result = call(QStringLiteral("create_post"), arguments(row.json));
        EXPECT_TRUE(result.isError) << row.json;
        EXPECT_EQ(textOf(result.content.first()), QString::fromUtf8(row.error)) << row.json;
    }
    // Added on disk since the last reading: the post tools find it after the
    // one reload, the plan reading (which does not reload) does not.
    addBrand(QStringLiteral("Nordlicht"));
    // This must stay ahead of postBrand() below: once that has reloaded the brands, the plan would
    // find the new one too.
    EXPECT_EQ(text(QStringLiteral("get_post_plan"), arguments(R"({"brand": "Nordlicht"})")),
              QStringLiteral("Keine Marke „Nordlicht“. list_brands zeigt alle."));
    // Called directly and not through create_post, so the lookup can be seen without planning a
    // post. The lower-case spelling also shows that names match without regard to case.
    QFuture<BrandProfile> found = AutomationPosts::postBrand(
        AutomationArguments(arguments(R"({"brand": "nordlicht"})")), model->automationLinks());
    ASSERT_TRUE(kelvast::testing::waitFor([&found] { return found.isFinished(); }));
    EXPECT_EQ(found.result().name, QStringLiteral("Nordlicht"));
}

// The ledger keeps its entries when the folder is no longer watched. Adding an export and then
// removing the folder proves that the request for a folder depends on the watched folders and not
// on an empty ledger.
TEST_F(AutomationPostsTest, WithoutAWatchedFolderTheListAsksForOne)
{
    addExport(QStringLiteral("a.jpg"));
    model->exportWatch().remove(exports);
    ASSERT_FALSE(model->exportWatch().ledger().entries.isEmpty());
    // The pane the answer names is the settings' own.
    EXPECT_EQ(text(QStringLiteral("list_unplanned_exports")),
              QStringLiteral("Es ist noch kein Export-Ordner eingerichtet. Der Nutzer wählt ihn in den Einstellungen "
                             "unter ")
                  + SettingsView::title(SettingsView::Pane::handoff)
                  + QStringLiteral(" › Export-Ordner beobachten, dann erkennt Quorvel dort neue Exporte."));
    // The answer above is built from the pane's title, so a renamed pane would pass there
    // unnoticed. This line pins the wording itself.
    EXPECT_EQ(SettingsView::title(SettingsView::Pane::handoff), QStringLiteral("Übergeben"));
    // The posting window opened once, on this first call.
    const std::optional<QDateTime> since = model->exportWatch().ledger().postingSince;
    // The first list call has set the start of the posting window. A second call must leave it
    // alone; if it moved with each call, exports seen in between could drop out of the window.
    ASSERT_TRUE(since);
    call(QStringLiteral("list_unplanned_exports"));
    EXPECT_EQ(model->exportWatch().ledger().postingSince, since);
}

TEST_F(AutomationPostsTest, TheListIsLimitedAndSaysWhenMoreWait)
{
    // Two digits with a leading zero give export-00.jpg to export-44.jpg: 45 exports, more than
    // the highest limit of 40.
    for (int i = 0; i < 45; ++i)
        addExport(QStringLiteral("export-%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
    // A whole number is brought into the range 1 to 40, so 0 gives 1 and 100 gives 40. Text and
    // fractions are not taken as a number, and the default of 24 applies instead of an error.
    const struct {
        const char* json;
        int shown;
    } rows[] = {
        {R"({"with_images": false, "limit": 0})", 1},
        {R"({"with_images": false, "limit": 100})", 40},
        {R"({"with_images": false, "limit": "10"})", 24},
        {R"({"with_images": false, "limit": 10.5})", 24},
    };
    for (const auto& row : rows) {
        const kelvast::MCPToolResult result = call(QStringLiteral("list_unplanned_exports"), arguments(row.json));
        EXPECT_FALSE(result.isError);
        // One heading plus one text item per export, as images are switched off. ASSERT stops here
        // because the checks below read the first item.
        ASSERT_EQ(result.content.size(), row.shown + 1) << row.json;
        EXPECT_TRUE(textOf(result.content.first()).startsWith(QStringLiteral("%1 von 45 ").arg(row.shown))) << row.json;
        EXPECT_TRUE(textOf(result.content.first()).endsWith(QStringLiteral(" Weitere mit adventure oder limit.")));
    }
    // Exactly as many as the limit: no further sentence.
    const kelvast::MCPToolResult exact =
        call(QStringLiteral("list_unplanned_exports"), arguments(R"({"with_images": false, "limit": 45})"));
    // A limit of 45 is cut to 40 as well: the heading and 40 lines make 41 items, and since five
    // exports still wait, the closing sentence stays.
    ASSERT_EQ(exact.content.size(), 41);
    EXPECT_EQ(textOf(exact.content.first()),
              QStringLiteral("40 von 45 neuen Exporten. Je Export: ref für "
                             "create_post, Abenteuer, Aufnahme, Format. Weitere mit "
                             "adventure oder limit."));
    // None of the 45 exports was recorded with an adventure, so the filter leaves nothing and the
    // answer is the plain sentence for an empty list, not an error.
    const kelvast::MCPToolResult one = call(QStringLiteral("list_unplanned_exports"),
                                            arguments(R"({"with_images": false, "adventure": "2026/Lofoten"})"));
    EXPECT_EQ(textOf(one.content.first()), QStringLiteral("Keine neuen Exporte, die noch in keinem Post stecken."));
}

TEST_F(AutomationPostsTest, PreviewsAreSmallJpegsAndOnlyForFilesThatAreThere)
{
    addExport(QStringLiteral("gipfel.jpg"), QStringLiteral("2026/Lofoten"), true);
    addExport(QStringLiteral("fehlt.jpg"), QStringLiteral("2026/Lofoten"));
    // Images are on by default and are switched off by the boolean false alone; the text "false"
    // is not read as one. Two exports are listed each time, but just one has a file, so at most
    // one image comes.
    const struct {
        const char* json;
        int images;
    } rows[] = {
        {R"({})", 1},
        {R"({"with_images": "false"})", 1},
        {R"({"with_images": false})", 0},
    };
    for (const auto& row : rows) {
        const kelvast::MCPToolResult result = call(QStringLiteral("list_unplanned_exports"), arguments(row.json));
        int images = 0;
        for (const MCPContent& content : result.content) {
            const auto* image = std::get_if<MCPContent::Image>(&content.value);
            if (!image)
                continue;
            ++images;
            EXPECT_EQ(image->mimeType, QStringLiteral("image/jpeg"));
            QBuffer buffer;
            buffer.setData(image->data);
            // The reader is held to JPEG, so the check covers the bytes themselves and not just
            // the MIME type the answer claims.
            QImageReader reader(&buffer, "JPEG");
            const QImage decoded = reader.read();
            ASSERT_FALSE(decoded.isNull());
            // The source is 1200 by 800, so the width is the side that has to meet the preview
            // size; the height follows from the proportions.
            EXPECT_EQ(std::max(decoded.width(), decoded.height()), AutomationPosts::previewPixels);
        }
        EXPECT_EQ(images, row.images) << row.json;
        // The heading counts exports, not pictures: the one without a file is still listed and
        // still counts.
        EXPECT_EQ(textOf(result.content.first()),
                  QStringLiteral("2 von 2 neuen Exporten. Je Export: ref für create_post, Abenteuer, Aufnahme, "
                                 "Format."));
    }
    // A folder no longer watched: the line stays, the picture goes.
    model->exportWatch().remove(exports);
    // Another folder has to be watched here. With none at all, the tool would answer with the
    // request to set one up and the list would not be reached.
    model->exportWatch().add(folder(QStringLiteral("Andere")));
    const kelvast::MCPToolResult unwatched = call(QStringLiteral("list_unplanned_exports"));
    // The heading and two lines, no image: gipfel.jpg is still on disk, but its folder is no
    // longer among the watched ones.
    EXPECT_EQ(unwatched.content.size(), 3);
}

// Follows create_post from a refused call to a carousel: what is stored, which defaults apply, and
// how a brand is found by name or by ID.
TEST_F(AutomationPostsTest, APostIsPlannedInThePersonalStore)
{
    const BrandProfile brand = addBrand(QStringLiteral("Nordlicht"));
    const BrandProfile old = addBrand(QStringLiteral("Früher"), true);
    reloadBrands();
    const QString first = addExport(QStringLiteral("eins.jpg"), std::nullopt, true);
    const QString second = addExport(QStringLiteral("zwei.jpg"), std::nullopt, true);
    const auto post = [&](const QString& body) {
        return call(QStringLiteral("create_post"), arguments(body.toUtf8().constData()));
    };

    const kelvast::MCPToolResult unknown = post(QStringLiteral(
        R"({"brand": "Nordlicht", "format": "photo", "post_at": "2037-12-24T18:00", "pages": [{"refs": ["x:nie.jpg"]}]})"));
    EXPECT_TRUE(unknown.isError);
    EXPECT_TRUE(textOf(unknown.content.first()).startsWith(QStringLiteral("Den Export „x:nie.jpg“ gibt es nicht")));
    // References are resolved before anything is stored, so an unknown export leaves no half-made
    // post behind.
    EXPECT_TRUE(model->assignments().entries().isEmpty());

    // No title is given here, which is why the stored post is called "Post".
    const QString photo = QStringLiteral(R"({"brand": "Nordlicht", "format": "photo", "post_at": "2037-12-24T18:00",
        "pages": [{"refs": ["%1"]}]})")
                              .arg(first);
    const kelvast::MCPToolResult made = post(photo);
    ASSERT_FALSE(made.isError) << textOf(made.content.first()).toStdString();
    ASSERT_EQ(model->assignments().entries().size(), 1);
    // A reference into the service's list, so its uses all come before the next create_post call,
    // which adds to that list.
    const AssignmentEntry& entry = model->assignments().entries().first();
    EXPECT_EQ(entry.scope, AssignmentScope::solo());
    EXPECT_EQ(entry.assignment.title, QStringLiteral("Post"));
    EXPECT_EQ(entry.assignment.brandID, brand.id);
    EXPECT_EQ(textOf(made.content.first()),
              QStringLiteral("Geplant: „Post“, Do., 18:00, 1 Seite (ID ")
                  + entry.assignment.id.toString(QUuid::WithoutBraces).toUpper()
                  + QStringLiteral("). Freigeben im Fenster unter Social › Postplan."));
    // The same call again is another post; exports another post uses are fine.
    post(photo);
    // Nothing is compared with earlier posts: the same arguments sent twice give two posts with
    // different IDs, both using the same export.
    ASSERT_EQ(model->assignments().entries().size(), 2);
    EXPECT_NE(model->assignments().entries()[0].id(), model->assignments().entries()[1].id());

    // The archived brand is found by its ID, and the blanks around the title are trimmed. The
    // panorama spans two pages, so three page entries give 1 + 2 + 1 = 4 pages in the answer. One
    // export may also stand on two pages of the same post.
    const kelvast::MCPToolResult carousel =
        post(QStringLiteral(
                 R"({"brand": "%1", "format": "carousel", "title": " Gipfel ", "post_at": "2037-12-25T09:30",
            "pages": [{"refs": ["%2"]}, {"refs": ["%3"], "layout": "panorama", "span": 2}, {"refs": ["%2"]}]})")
                 .arg(old.id.toString(QUuid::WithoutBraces), first, second));
    ASSERT_FALSE(carousel.isError) << textOf(carousel.content.first()).toStdString();
    EXPECT_TRUE(textOf(carousel.content.first()).startsWith(QStringLiteral("Geplant: „Gipfel“, Fr., 09:30, 4 Seiten")));
    // By name the same archived brand is not offered, so the name is answered as unknown although
    // the ID worked a moment ago.
    const kelvast::MCPToolResult byOldName = post(
        QStringLiteral(
            R"({"brand": "Früher", "format": "photo", "post_at": "2037-12-24T18:00", "pages": [{"refs": ["%1"]}]})")
            .arg(first));
    EXPECT_EQ(textOf(byOldName.content.first()), QStringLiteral("Keine Marke „Früher“."));
}

TEST_F(AutomationPostsTest, ThePlanDayIsReadWithoutOverflow)
{
    const QTimeZone berlin("Europe/Berlin");
    // The text is split at the dashes and empty parts are dropped, so doubled or trailing dashes
    // do no harm, but exactly three whole numbers must remain. 3000000000 does not fit a 32-bit
    // int and must be refused, not wrapped into some other month. 30 February has the right form
    // but is no date.
    const struct {
        const char* text;
        std::optional<QDate> day;
    } rows[] = {
        {"2026-3-5", QDate(2026, 3, 5)},     {"2026--03-05-", QDate(2026, 3, 5)},
        {"2026-03-05T10:00", std::nullopt},  {"05.03.2026", std::nullopt},
        {"2026-02-30", std::nullopt},        {"2026-99999999999999999999-1", std::nullopt},
        {"2026-3000000000-1", std::nullopt}, {"2026-3-5-7", std::nullopt},
    };
    for (const auto& row : rows) {
        const std::optional<QDateTime> read = AutomationPosts::planDay(QString::fromUtf8(row.text), berlin);
        // ASSERT guards the dereference of row.day below: past this line both are set or both are
        // empty.
        ASSERT_EQ(read.has_value(), row.day.has_value()) << row.text;
        if (read) {
            EXPECT_EQ(read->toTimeZone(berlin).date(), *row.day) << row.text;
            // The result is noon in the given zone, so the time is converted back before its date
            // and hour are compared.
            EXPECT_EQ(read->toTimeZone(berlin).time(), QTime(12, 0)) << row.text;
        }
    }
}

TEST_F(AutomationPostsTest, ThePostPlanListsEveryDayAndItsPosts)
{
    addBrand(QStringLiteral("Nordlicht"));
    reloadBrands();
    const QString ref = addExport(QStringLiteral("eins.jpg"), std::nullopt, true);
    const kelvast::MCPToolResult made =
        call(QStringLiteral("create_post"),
             arguments(QStringLiteral(R"({"brand": "Nordlicht", "format": "photo", "title": "Gipfel",
            "post_at": "2027-03-06T18:00", "pages": [{"refs": ["%1"]}]})")
                           .arg(ref)
                           .toUtf8()
                           .constData()));
    ASSERT_FALSE(made.isError) << textOf(made.content.first()).toStdString();
    const QString id = model->assignments().entries().first().id().toString(QUuid::WithoutBraces).toUpper();
    const QString plan =
        text(QStringLiteral("get_post_plan"), arguments(R"({"brand": "Nordlicht", "from": "2027-3-5", "days": 3})"));
    const QStringList lines = plan.split(QLatin1Char('\n'));
    // The heading, then two lines for each of the three days: the day and either its post or a
    // dash. 1 + 3 * 2 = 7. The indexes below rely on this count.
    ASSERT_EQ(lines.size(), 7) << plan.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Postplan Nordlicht (Europe/Berlin):"));
    EXPECT_EQ(lines[1], QStringLiteral("5. März"));
    EXPECT_EQ(lines[2], QStringLiteral("  –"));
    EXPECT_EQ(lines[3], QStringLiteral("6. März"));
    // Only the start and the end of the post's line are compared; the part between them is left
    // open here.
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("  Sa., 18:00 · Foto · ")));
    EXPECT_TRUE(lines[4].endsWith(QStringLiteral(" · Gipfel (ID ") + id + QLatin1Char(')')));
    EXPECT_EQ(lines[5], QStringLiteral("7. März"));
    // "days" is brought into the range 1 to 60, and text instead of a number gives the default of
    // 7. A start day that cannot be read is not an error either: the plan falls back to its
    // default start.
    const struct {
        const char* json;
        int days;
    } counts[] = {
        {R"({"brand": "Nordlicht", "days": 0})", 1},
        {R"({"brand": "Nordlicht", "days": 90})", 60},
        {R"({"brand": "Nordlicht", "days": "7"})", 7},
        {R"({"brand": "Nordlicht", "from": "05.03.2026"})", 7},
    };
    for (const auto& row : counts) {
        // For 90 days this is 1 + 2 * 60 = 121 lines. A day with a single post takes two lines as
        // well, so the count would be the same with one in range.
        const QStringList read = text(QStringLiteral("get_post_plan"), arguments(row.json)).split(QLatin1Char('\n'));
        // A day line, then "  –" for an empty day: the plan now has no posts.
        EXPECT_EQ(read.size(), 1 + 2 * row.days) << row.json;
    }
    // Unlike create_post, the plan has no message of its own for a missing brand: it looks up an
    // empty name and reports that.
    EXPECT_EQ(text(QStringLiteral("get_post_plan")), QStringLiteral("Keine Marke „“. list_brands zeigt alle."));
}

TEST_F(AutomationPostsTest, SkippedExportsAreKeptOutForGoodThroughTheStore)
{
    const QString ref = addExport(QStringLiteral("eins.jpg"));
    const QString other = addExport(QStringLiteral("zwei.jpg"));
    (void)SupportFile::waitForWrite(ExportWatchStore::ledgerFile());
    // Recording the exports has written the ledger already. With that file gone, a file found
    // further down can come only from the skip_exports calls.
    QFile::remove(ExportWatchStore::ledgerFile());
    // Unknown references and entries that are not text are passed over. When no known export is
    // left, the call is refused with one answer for all these cases.
    const struct {
        const char* json;
    } refused[] = {{R"({})"}, {R"({"refs": []})"}, {R"({"refs": ["x:nie.jpg", 4]})"}};
    for (const auto& row : refused) {
        const kelvast::MCPToolResult result = call(QStringLiteral("skip_exports"), arguments(row.json));
        EXPECT_TRUE(result.isError) << row.json;
        EXPECT_EQ(textOf(result.content.first()),
                  QStringLiteral("Keinen dieser Exporte gibt es. list_unplanned_exports zeigt alle."));
    }
    // The same reference twice plus an unknown one: the repeated one is counted each time and the
    // unknown one not at all, hence 2. The set in the ledger still holds one entry.
    const QString twice = QStringLiteral(R"({"refs": ["%1", "%1", "x:nie.jpg"]})").arg(ref);
    EXPECT_EQ(text(QStringLiteral("skip_exports"), arguments(twice.toUtf8().constData())),
              QStringLiteral("2 Exporte kommen nicht mehr als neu."));
    // What is kept is the content digest, not the reference. It reads like a file name here
    // because addExport() uses the name as digest.
    EXPECT_EQ(model->exportWatch().ledger().neverPost, QSet<QString>{QStringLiteral("eins.jpg")});
    // Written through the guarded support file: only by the instance that
    // holds the support folder's lock.
    (void)SupportFile::waitForWrite(ExportWatchStore::ledgerFile());
    EXPECT_EQ(QFile::exists(ExportWatchStore::ledgerFile()), SupportFile::instanceLockState() == LockState::held);
    const QString once = QStringLiteral(R"({"refs": ["%1"]})").arg(other);
    EXPECT_EQ(text(QStringLiteral("skip_exports"), arguments(once.toUtf8().constData())),
              QStringLiteral("1 Export kommt nicht mehr als neu."));
    // Both exports are now kept out, so the list is empty although the ledger still has them and
    // their folder is watched.
    const kelvast::MCPToolResult listed =
        call(QStringLiteral("list_unplanned_exports"), arguments(R"({"with_images": false})"));
    EXPECT_EQ(textOf(listed.content.first()), QStringLiteral("Keine neuen Exporte, die noch in keinem Post stecken."));
}

TEST_F(AutomationPostsTest, TwoEntriesOfOneReferenceAnswerTheFirst)
{
    // The watch keeps one entry per place; a ledger written by an earlier
    // version may hold two, and the first one counts.
    kelvast::tasks::ExportLedger stored;
    // Same folder and path, different digests: the digest is what tells later which of the two
    // entries answered.
    for (const char* digest : {"erster", "zweiter"}) {
        kelvast::tasks::ExportLedger::Entry entry;
        entry.ref = kelvast::tasks::ExportRef{QStringLiteral("ordner"),
                                              *kelvast::RelativePath::make(QStringLiteral("eins.jpg")),
                                              QString::fromUtf8(digest)};
        entry.firstSeen = QDateTime::currentDateTimeUtc();
        stored.entries << entry;
    }
    ASSERT_TRUE(SupportFile::save(kelvast::Json(stored), ExportWatchStore::ledgerFile()));
    // A store of its own, built after the save so that it reads the file just written. The
    // fixture's model has its own store and is not involved.
    const ExportWatchStore reread;
    // Makes sure that loading did not already drop the second entry; otherwise the lookup would
    // have nothing to choose from.
    ASSERT_EQ(reread.ledger().entries.size(), 2);
    const auto lookup = AutomationPosts::exportLookup(reread);
    ASSERT_TRUE(lookup(QStringLiteral("ordner:eins.jpg")));
    EXPECT_EQ(lookup(QStringLiteral("ordner:eins.jpg"))->contentHash, QStringLiteral("erster"));
    // References are compared as they stand: a trailing blank or a capital letter makes it another
    // reference, and the lookup answers empty.
    EXPECT_FALSE(lookup(QStringLiteral("ordner:eins.jpg ")));
    EXPECT_FALSE(lookup(QStringLiteral("Ordner:eins.jpg")));
}

TEST_F(AutomationPostsTest, UpdatePostTakesOnlyAPlannedInstagramPostOfThePersonalStore)
{
    const BrandProfile brand = addBrand(QStringLiteral("Nordlicht"));
    reloadBrands();
    const kelvast::tasks::Assignment post = plannedPost(QStringLiteral("Gipfel"), brand, 2);
    // Copies of one valid post, each changed in a single respect, so that every refusal below has
    // one clear cause: the scope here, the release state and the status further down.
    const kelvast::tasks::Assignment team =
        unstoredCopy(post, QStringLiteral("Teampost"), AssignmentScope::team(QUuid::createUuid()));
    kelvast::tasks::Assignment uploading = post;
    // The release is optional and empty on a planned post, so it has to be created before its
    // state can be set.
    uploading.release = kelvast::tasks::PostRelease();
    uploading.release->state = kelvast::tasks::PostJobState::uploading;
    storedCopy(uploading, QStringLiteral("Unterwegs"));
    kelvast::tasks::Assignment posted = post;
    posted.status = kelvast::tasks::AssignmentStatus::posted;
    storedCopy(posted, QStringLiteral("Erschienen"));

    // The post is named by the key "post"; "assignment" is not read, so the first row counts as
    // naming none. The title, the scope, the release and the status are checked before the change,
    // and an unknown brand also stops the call.
    const struct {
        const char* body;
        const char* answer;
    } rows[] = {
        {R"({"assignment": "Gipfel", "caption": "x"})", "Fehler: Es fehlt assignment (Titel oder ID)."},
        {R"({"post": "", "caption": "x"})", "Fehler: Es fehlt assignment (Titel oder ID)."},
        {R"({"post": "Teampost", "caption": "x"})", "Fehler: Team-Aufträge postet das Team über Edits."},
        {R"({"post": "Unterwegs", "caption": "x"})", "Fehler: Erst die Freigabe zurücknehmen."},
        {R"({"post": "Erschienen", "caption": "x"})",
         "Fehler: „Erschienen“ ist kein geplanter Instagram-Post. update_post ändert nur solche."},
        {R"({"post": "Gipfel", "brand": "Südwind"})", "Fehler: Keine Marke „Südwind“."},
        {R"({"post": "Nirgends"})", "Fehler: Kein Auftrag „Nirgends“. list_assignments zeigt Titel und IDs."},
    };
    for (const auto& row : rows)
        EXPECT_EQ(update(QString::fromUtf8(row.body)), QString::fromUtf8(row.answer)) << row.body;
    // None of the refused calls may leave a trace. An empty result from stored() would be unequal
    // as well, so this also shows that the posts are still there.
    EXPECT_EQ(stored(QStringLiteral("Gipfel")), post);
    EXPECT_EQ(stored(QStringLiteral("Teampost")), team);
}

TEST_F(AutomationPostsTest, UpdatePostMergesIntoAnotherPlannedPostOfTheBrand)
{
    const BrandProfile brand = addBrand(QStringLiteral("Nordlicht"));
    const BrandProfile other = addBrand(QStringLiteral("Südwind"));
    reloadBrands();
    // Two pages here and one in "Tal", so after the merge both the number of pages and their order
    // can be told apart.
    const kelvast::tasks::Assignment gipfel = plannedPost(QStringLiteral("Gipfel"), brand, 2);
    const kelvast::tasks::Assignment tal = plannedPost(QStringLiteral("Tal"), brand, 1);
    plannedPost(QStringLiteral("Küste"), other, 1);
    unstoredCopy(tal, QStringLiteral("Teampost"), AssignmentScope::team(QUuid::createUuid()));
    unstoredCopy(kelvast::tasks::Assignment(QUuid::createUuid(), QStringLiteral("Schnitt"),
                                            kelvast::tasks::AssignmentFormat::youtube, QDateTime::currentDateTimeUtc()),
                 QStringLiteral("Schnitt"));

    // One row for each reason a target is refused: the post itself, a team's post, another format,
    // another brand, and a title nobody has. The checks run on the target, since "Gipfel" is valid
    // in every row.
    const struct {
        const char* body;
        const char* answer;
    } refused[] = {
        {R"({"post": "Gipfel", "merge_in": "Gipfel"})",
         "Fehler: Ein Post lässt sich nicht mit sich selbst zusammenlegen."},
        {R"({"post": "Gipfel", "merge_in": "Teampost"})", "Fehler: „Teampost“ ist kein geplanter Instagram-Post."},
        {R"({"post": "Gipfel", "merge_in": "Schnitt"})", "Fehler: „Schnitt“ ist kein geplanter Instagram-Post."},
        {R"({"post": "Gipfel", "merge_in": "Küste"})", "Fehler: Die beiden Posts gehören zu verschiedenen Marken."},
        {R"({"post": "Gipfel", "merge_in": "Nirgends"})",
         "Fehler: Kein Auftrag „Nirgends“. list_assignments zeigt Titel und IDs."},
    };
    for (const auto& row : refused)
        EXPECT_EQ(update(QString::fromUtf8(row.body)), QString::fromUtf8(row.answer)) << row.body;
    EXPECT_EQ(stored(QStringLiteral("Gipfel")), gipfel);

    // A number is no post to merge into: the call is a change.
    EXPECT_EQ(update(QStringLiteral(R"({"post": "Gipfel", "merge_in": 5, "caption": "Oben"})")),
              QStringLiteral("Geändert: „Gipfel“, Do., 18:00."));
    // Given together with pages to split, only the merge is done.
    EXPECT_EQ(update(QStringLiteral(R"({"post": "Gipfel", "merge_in": "tal", "split_pages": [1]})")),
              QStringLiteral("„Gipfel“ liegt jetzt in „Tal“."));
    EXPECT_FALSE(stored(QStringLiteral("Gipfel")));
    const std::optional<kelvast::tasks::Assignment> merged = stored(QStringLiteral("Tal"));
    ASSERT_TRUE(merged);
    // Tal's own page comes first and Gipfel's two follow in their order: 1 + 2 = 3. The target
    // also keeps its time.
    ASSERT_EQ(merged->postPages.size(), 3);
    EXPECT_EQ(merged->postPages.first(), tal.postPages.first());
    EXPECT_EQ(merged->postPages.mid(1), gipfel.postPages);
    EXPECT_EQ(merged->postAt, tal.postAt);
    // Read from the store again, the merged post stays in the trash.
    QFuture<void> reloaded = model->assignments().reloadAll();
    ASSERT_TRUE(kelvast::testing::waitFor([&reloaded] { return reloaded.isFinished(); }));
    EXPECT_FALSE(stored(QStringLiteral("Gipfel")));
    EXPECT_TRUE(stored(QStringLiteral("Tal")));
}

TEST_F(AutomationPostsTest, UpdatePostSplitsPagesOffIntoANewPostADayLater)
{
    const BrandProfile brand = addBrand(QStringLiteral("Nordlicht"));
    reloadBrands();
    const kelvast::tasks::Assignment five = plannedPost(QStringLiteral("Fünf"), brand, 5);
    const kelvast::tasks::Assignment three = plannedPost(QStringLiteral("Drei"), brand, 3);

    // Pages count from 1, so 0 and 9 lie outside. In [9, "2"] the 9 is a whole number, which makes
    // the call a split, but no usable page remains. Taking all three pages of three is refused
    // because the post would be left empty.
    const struct {
        const char* body;
        const char* answer;
    } rows[] = {
        {R"({"post": "Fünf", "split_pages": [0]})", "Fehler: Wähl erst die Seiten, die ein eigener Post werden."},
        {R"({"post": "Fünf", "split_pages": [9, "2"]})", "Fehler: Wähl erst die Seiten, die ein eigener Post werden."},
        {R"({"post": "Drei", "split_pages": [1, 2, 3]})", "Fehler: Mindestens eine Seite bleibt im Post."},
        // No integer element: the call is a change.
        {R"({"post": "Drei", "split_pages": []})", "Geändert: „Drei“, Do., 18:00."},
        {R"({"post": "Drei", "split_pages": ["2"]})", "Geändert: „Drei“, Do., 18:00."},
    };
    for (const auto& row : rows)
        EXPECT_EQ(update(QString::fromUtf8(row.body)), QString::fromUtf8(row.answer)) << row.body;
    EXPECT_EQ(stored(QStringLiteral("Drei"))->postPages, three.postPages);

    // 3.5 is passed over, leaving pages 2 and 3, which are the indexes 1 and 2 in the list. Hence
    // mid(1, 2) for the new post, and the indexes 0, 3 and 4 for what stays.
    const QString answer = update(QStringLiteral(R"({"post": "Fünf", "split_pages": [2, 3.5, 3]})"));
    const std::optional<kelvast::tasks::Assignment> made = stored(QStringLiteral("Fünf · Teil 2"));
    ASSERT_TRUE(made) << answer.toStdString();
    EXPECT_EQ(answer,
              QStringLiteral("Neuer Post „Fünf · Teil 2“ (ID ") + made->id.toString(QUuid::WithoutBraces).toUpper()
                  + QStringLiteral(") mit 2 Seiten, Fr., 18:00."));
    EXPECT_EQ(made->postPages, five.postPages.mid(1, 2));
    // 86400 seconds is one day: Thursday, 24 December at 18:00 becomes Friday at 18:00. The clocks
    // do not change in between, so the local hour stays the same.
    EXPECT_EQ(made->postAt, five.postAt->addSecs(86400));
    const std::optional<kelvast::tasks::Assignment> kept = stored(QStringLiteral("Fünf"));
    ASSERT_TRUE(kept);
    // The extra parentheses keep the commas inside the braces from being read as further macro
    // arguments.
    EXPECT_EQ(kept->postPages,
              (QList<kelvast::tasks::PostPage>{five.postPages[0], five.postPages[3], five.postPages[4]}));
    EXPECT_EQ(kept->postAt, five.postAt);

    // The second write fails (the post is not in the store): the new post
    // stays, the post itself is unchanged, and the error is the answer.
    const kelvast::tasks::Assignment ghost = unstoredCopy(five, QStringLiteral("Geist"));
    const QString failed = update(QStringLiteral(R"({"post": "Geist", "split_pages": [1]})"));
    EXPECT_TRUE(failed.startsWith(QStringLiteral("Fehler: "))) << failed.toStdString();
    EXPECT_TRUE(stored(QStringLiteral("Geist · Teil 2")));
    // The copy in memory must still hold all five pages; a shortened one would no longer match the
    // store's answer.
    EXPECT_EQ(stored(QStringLiteral("Geist")), ghost);
}

TEST_F(AutomationPostsTest, UpdatePostChangesOnlyWhatTheCallNames)
{
    const BrandProfile brand = addBrand(QStringLiteral("Nordlicht"));
    const BrandProfile other = addBrand(QStringLiteral("Südwind"));
    reloadBrands();
    const kelvast::tasks::Assignment post = plannedPost(QStringLiteral("Gipfel"), brand, 2);

    // The title is matched without regard to case, while the answer uses the stored spelling.
    EXPECT_EQ(update(QStringLiteral(R"({"post": "gipfel", "caption": "Ganz oben."})")),
              QStringLiteral("Geändert: „Gipfel“, Do., 18:00."));
    std::optional<kelvast::tasks::Assignment> changed = stored(QStringLiteral("Gipfel"));
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->caption, QStringLiteral("Ganz oben."));
    // From here on the fields the call did not name are compared with the post as it was planned;
    // each must come through the update untouched.
    EXPECT_EQ(changed->format, post.format);
    EXPECT_EQ(changed->postAt, post.postAt);
    EXPECT_EQ(changed->postPages, post.postPages);
    EXPECT_EQ(changed->postOptions, post.postOptions);
    EXPECT_EQ(changed->brandID, brand.id);

    // The rules are checked on the whole post again; a refused call changes nothing.
    const QString tooLong = update(QStringLiteral(R"({"post": "Gipfel", "caption": "%1"})").arg(QString(2201, u'a')));
    EXPECT_TRUE(tooLong.startsWith(QStringLiteral("Fehler: "))) << tooLong.toStdString();
    EXPECT_EQ(stored(QStringLiteral("Gipfel"))->caption, QStringLiteral("Ganz oben."));

    // A "brand" moves the post; its time is then read in that brand's zone.
    EXPECT_EQ(update(QStringLiteral(R"({"post": "Gipfel", "brand": "Südwind", "post_at": "2037-12-27T08:15"})")),
              QStringLiteral("Geändert: „Gipfel“, So., 08:15."));
    EXPECT_EQ(stored(QStringLiteral("Gipfel"))->brandID, other.id);

    // Only the caption is sent, yet the call is refused: the rules look at the whole post, and a
    // post without a time does not pass until the call supplies one.
    kelvast::tasks::Assignment timeless = post;
    timeless.postAt.reset();
    unstoredCopy(timeless, QStringLiteral("Ohne Zeit"));
    EXPECT_EQ(update(QStringLiteral(R"({"post": "Ohne Zeit", "caption": "x"})")),
              QStringLiteral("Fehler: Es fehlt die Uhrzeit (post_at)."));
    // The post's own brand has to be known even when the call names none. As there is no name to
    // show, the answer gives the ID, in capitals and without braces.
    kelvast::tasks::Assignment orphan = post;
    orphan.brandID = QUuid::createUuid();
    unstoredCopy(orphan, QStringLiteral("Verwaist"));
    EXPECT_EQ(update(QStringLiteral(R"({"post": "Verwaist", "caption": "x"})")),
              QStringLiteral("Fehler: Keine Marke „") + orphan.brandID->toString(QUuid::WithoutBraces).toUpper()
                  + QStringLiteral("“."));
}

TEST_F(AutomationPostsTest, UpdatePostKeepsAPageWhoseExportLeftTheLedger)
{
    const BrandProfile brand = addBrand(QStringLiteral("Nordlicht"));
    reloadBrands();
    // An export the ledger no longer holds, still on the post's page.
    const kelvast::tasks::ExportRef gone{
        QStringLiteral("ordner"), *kelvast::RelativePath::make(QStringLiteral("weg.jpg")), QStringLiteral("weg")};
    // Built by hand and handed to the service, because create_post refuses a reference the ledger
    // does not know.
    kelvast::tasks::Assignment post(QUuid::createUuid(), QStringLiteral("Alt"), kelvast::tasks::AssignmentFormat::photo,
                                    QDateTime::currentDateTimeUtc());
    // Status, platform, brand and time together make this a planned Instagram post; without them
    // update_post would refuse it before it looked at the pages.
    post.status = kelvast::tasks::AssignmentStatus::planned;
    post.platform = kelvast::tasks::Platform::instagram;
    post.brandID = brand.id;
    // 17:00 UTC is 18:00 in Berlin in winter, the hour the answer below shows.
    post.postAt = QDateTime(QDate(2037, 12, 24), QTime(17, 0), Qt::UTC);
    post.postPages = {
        kelvast::tasks::PostPage({kelvast::tasks::PostItem{gone, {}}}, kelvast::tasks::PostLayoutKind::fill)};
    QFuture<void> created = model->assignments().create(post, AssignmentScope::solo());
    ASSERT_TRUE(kelvast::testing::waitFor([&created] { return created.isFinished(); }));

    // The call sends the page again by its reference. The ledger cannot resolve it, but the post
    // already carries that export, so it is accepted.
    EXPECT_EQ(update(QStringLiteral(R"({"post": "Alt", "pages": [{"refs": ["ordner:weg.jpg"]}], "caption": "Neu"})")),
              QStringLiteral("Geändert: „Alt“, Do., 18:00."));
    EXPECT_EQ(stored(QStringLiteral("Alt"))->caption, QStringLiteral("Neu"));
    // The whole reference is compared, content hash included, although the call gave just folder
    // and path. The hash must therefore have come from the post's own page.
    EXPECT_EQ(stored(QStringLiteral("Alt"))->postPages.first().items.first().ref, gone);
    // The counterpart: same folder, but an export that neither the ledger nor the post knows is
    // still refused.
    EXPECT_TRUE(update(QStringLiteral(R"({"post": "Alt", "pages": [{"refs": ["ordner:nie.jpg"]}]})"))
                    .startsWith(QStringLiteral("Fehler: Den Export „ordner:nie.jpg“ gibt es nicht")));
}

} // namespace detail_AutomationPostsTest
} // namespace quorvel::testing
