// The crop field of an assignment's page and the crop preview offscreen,
// over a real model with a temporary library, a real assignment store and a
// real undo stack; the post preparation is a fake that publishes proposals
// when the test says so, and the pictures come from a counting fake cache.

#include "Quorvel/AssignmentViews/Detail/CropField.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AssignmentViews/Detail/BriefingCropPreview.h"
#include "Quorvel/AssignmentViews/Detail/ChooseOtherMenu.h"
#include "Quorvel/AssignmentViews/Detail/DetailGroup.h"
#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/Design/AppLook.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/StatusMark.h"
#include "Quorvel/PostPrep/PostPrepService.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include "core/RelativePath.h"
#include "tasks/Assignment.h"
#include "tasks/AssignmentFormat.h"
#include "tasks/Briefing.h"
#include "testsupport/TestHelpers.h"
#include "workflow/CropPlanner.h"

#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace quorvel::testing {

namespace detail_cropfieldtest {

using kelvast::CropProposal;
using kelvast::CropSuggestion;
using kelvast::RelativePath;
using kelvast::UnitRect;
using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentFormat;
using kelvast::tasks::BriefingCrop;

/// A post preparation that proposes only what the test publishes; each
/// request counts as a running search until its proposal is published or
/// the search ends.
class CropFieldFakePrep : public PostPrepService {
public:
    // A plain lookup by path. An empty result says only that there is no proposal; whether a
    // search is still running has to be read from working.
    std::optional<CropProposal> cropProposal(const QString& key) const override
    {
        const auto found = published.constFind(key);
        return found == published.cend() ? std::nullopt : std::optional(*found);
    }
    QSet<QString> working() const override { return searching; }
    // Notes the request and gives no answer, so the search runs until the test ends it. Searches
    // are kept under cropKey and proposals under the bare path, and the two kinds of key must not
    // be mixed up.
    void proposeCrops(const MediaItem& item, const QString& folder) override
    {
        requests.append(item.id());
        folders.append(folder);
        searching.insert(cropKey(item.id()));
        emit workingChanged();
    }
    void publish(const QString& path, const CropProposal& proposal)
    {
        // The proposal is in and the search is out before the first signal is sent. A listener to
        // proposalsChanged thus already finds the search finished and can settle a pending choice
        // at once.
        published.insert(path, proposal);
        searching.remove(cropKey(path));
        emit proposalsChanged();
        emit workingChanged();
    }
    // The search ends without a result, so workingChanged is the only signal; the proposals are
    // the same as before.
    void endSearch(const QString& path)
    {
        searching.remove(cropKey(path));
        emit workingChanged();
    }

    // Tests also write here directly. That sends no signal, so a field notices it only when it is
    // built or next looks the proposal up.
    QHash<QString, CropProposal> published;
    QSet<QString> searching;
    QStringList requests;
    QStringList folders;
};

class CropFieldServices : public SidebarServices {
public:
    using SidebarServices::SidebarServices;
    // Null until makePostPrep has run. It only points at the service; whoever receives the
    // unique_ptr owns it.
    CropFieldFakePrep* prep = nullptr;
    std::unique_ptr<PostPrepService> makePostPrep() override
    {
        auto made = std::make_unique<CropFieldFakePrep>();
        prep = made.get();
        return made;
    }
};

// Uses make and not strict, because some tests need a path with a control character, which make
// accepts and the field must then pass over. The result is dereferenced, so make has to accept the
// text.
RelativePath cropFieldPath(const QString& text)
{
    return *RelativePath::make(text);
}

/// A proposal for the photo with one crop per (format, rect).
CropProposal cropFieldProposal(const QString& path, const QList<std::pair<QString, UnitRect>>& crops)
{
    CropProposal proposal;
    proposal.file = path;
    // The crops are taken over in order and unchecked. A test leaves an aspect out to get a
    // proposal that has nothing for the field.
    for (const auto& [format, rect] : crops)
        proposal.crops.append(CropSuggestion{format, rect, false});
    return proposal;
}

// Each call draws a new id and stores nothing; the assignment service does not know the entry
// until `stored` creates it. That is enough to show a field, while adopting, removing and undoing
// need the stored entry.
AssignmentEntry cropFieldEntry(AssignmentFormat format, const QStringList& material,
                               const QList<BriefingCrop>& crops = {})
{
    AssignmentEntry entry{
        AssignmentScope::solo(),
        Assignment(QUuid::createUuid(), QStringLiteral("Alpen"), format, QDateTime::currentDateTimeUtc())};
    for (const QString& path : material)
        entry.assignment.material.append(cropFieldPath(path));
    entry.assignment.briefing.crops = crops;
    return entry;
}

// Shares of the picture's width and height: a strip 0.6 wide with 0.2 free on either side, at full
// height. The tall one below is 0.4 wide with 0.3 free. Both lie inside the picture, so clamping
// leaves them alone.
const UnitRect cropFieldPortrait{0.2, 0, 0.6, 1};
const UnitRect cropFieldTall{0.3, 0, 0.4, 1};

} // namespace detail_cropfieldtest

using namespace detail_cropfieldtest;

class CropFieldTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        registerTestFonts();
        services = std::make_unique<CropFieldServices>(tempPath(QStringLiteral("support/arrangement.json")));
        // The model is given plain pointers to the services and the undo stack, so both have to
        // outlive it; TearDown lets the model go first.
        model = std::make_unique<AppModel>(services.get());
        model->setUndoManager(&undo);
        // Takes the place of the model's picture loading. The picture is looked up when the
        // request comes in, so `pictures` has to be filled before a preview asks. A path that is
        // not in there is answered with an empty optional.
        model->previewImage = [this](const QString& path, double side, QObject* context, AppModel::ThumbnailDone done) {
            ++pictureRequests;
            askedSides.append(side);
            const QPointer<QObject> alive(context);
            const QImage picture = pictures.value(path);
            // The answer is queued and never given within the request, so tests can look at the
            // state in between. Qt drops the call if `context` is destroyed before it is
            // delivered.
            QMetaObject::invokeMethod(
                context,
                [alive, picture, done = std::move(done)] {
                    if (alive)
                        done(picture.isNull() ? std::nullopt : std::optional<QImage>(picture));
                },
                Qt::QueuedConnection);
        };
        QCoreApplication::processEvents();
        library = tempPath(QStringLiteral("Bibliothek"));
        QDir().mkpath(library);
        recordLibraryDisk(library);
        services->library->setFolder(library);
        services->library->setState(LibraryStore::State::ready);
        QCoreApplication::processEvents();
        // The store of the empty library is read to the end before a test begins, and the personal
        // scope must be listed as read. A first read can then not arrive in the middle of a test.
        const QFuture<void> settled = model->assignments().reloadAll();
        ASSERT_TRUE(waitFor([&settled] { return settled.isFinished(); }));
        ASSERT_TRUE(waitFor([this] { return model->assignments().readScopes().contains(AssignmentScope::solo()); }));
    }
    void TearDown() override
    {
        model.reset();
        services.reset();
        AppCoreTest::TearDown();
    }
    // Hands back the service's version of the entry, so a test goes on with what was really
    // stored. If creating fails, that is reported and the entry passed in is returned.
    AssignmentEntry stored(const AssignmentEntry& entry)
    {
        EXPECT_EQ(futureError(model->assignments().create(entry.assignment, entry.scope)), std::nullopt);
        return model->assignments().entry(entry.id()).value_or(entry);
    }
    /// The field in a shown window, handed each new version of its entry
    /// as the page does.
    CropField* place(QWidget& window, const AssignmentEntry& entry, const QString& aspect)
    {
        auto* column = new QVBoxLayout(&window);
        auto* field = new CropField(model->contentPlanFaces(), &model->postPrep(), entry, aspect, &window);
        column->addWidget(field);
        const QUuid id = entry.id();
        // An entry that was not stored is not found by its id, so its field keeps the version it
        // was built with. The field is the connection's context: once its window deletes it, the
        // connection is gone too, which the tests that place a field per round need.
        QObject::connect(&model->assignments(), &AssignmentService::entriesChanged, field, [this, field, id] {
            if (const std::optional<AssignmentEntry> current = model->assignments().entry(id))
                field->setEntry(*current);
        });
        window.resize(640, 240);
        window.show();
        return field;
    }
    // An unknown id gives an empty assignment instead of an error, so a wait for its crops goes on
    // until the service has them.
    Assignment current(const QUuid& id)
    {
        return model->assignments().entry(id).value_or(AssignmentEntry{}).assignment;
    }
    CropFieldFakePrep& prep() { return *services->prep; }
    // Pictures are asked for by absolute path, proposals by the path within the library. This
    // makes the first out of the second.
    QString file(const QString& path) const { return library + QLatin1Char('/') + path; }

    QUndoStack undo;
    std::unique_ptr<CropFieldServices> services;
    std::unique_ptr<AppModel> model;
    QString library;
    QHash<QString, QImage> pictures;
    int pictureRequests = 0;
    QList<double> askedSides;
};

// ---- the rules ------------------------------------------------------------------------

TEST_F(CropFieldTest, MaterialPhotosAreStrictPathsWithAPhotoExtensionInAnyCase)
{
    // Seven paths give three photos. The film, the PDF and the name without an extension fall out
    // by their extension, the one with the control character because it is not strict. The rest
    // keeps the material's order.
    const Assignment assignment =
        cropFieldEntry(AssignmentFormat::reel,
                       {QStringLiteral("A/clip.mov"), QStringLiteral("A/IMG_1.JPG"), QStringLiteral("A/notes.pdf"),
                        QStringLiteral("A/raw.CR3"), QStringLiteral("A/ohne"), QStringLiteral("A/bad\u0007.jpg"),
                        QStringLiteral("A/b.heic")})
            .assignment;
    QStringList photos;
    for (const RelativePath& photo : CropField::materialPhotos(assignment))
        photos.append(photo.string());
    EXPECT_EQ(photos,
              (QStringList{QStringLiteral("A/IMG_1.JPG"), QStringLiteral("A/raw.CR3"), QStringLiteral("A/b.heic")}));
}

TEST_F(CropFieldTest, TheSuggestionIsTheProposalsCropForTheAspectClampedIntoThePicture)
{
    const RelativePath photo = cropFieldPath(QStringLiteral("A/IMG_1.jpg"));
    // The 4:5 rectangle sticks out on the left, the right and at the bottom. Its width of 1.4 is
    // cut to 1, which leaves 0 as the only x. Its height of 0.8 fits and is kept, so the rectangle
    // moves up from 0.5 to 1 - 0.8 = 0.2 instead of losing its lower part.
    const CropProposal proposal = cropFieldProposal(
        photo.string(),
        {{QStringLiteral("9:16"), cropFieldTall}, {QStringLiteral("4:5"), UnitRect{-0.2, 0.5, 1.4, 0.8}}});
    const std::optional<BriefingCrop> crop = CropField::suggestionFor(proposal, photo, QStringLiteral("4:5"));
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->path(), photo);
    EXPECT_EQ(crop->aspect(), QStringLiteral("4:5"));
    EXPECT_DOUBLE_EQ(crop->rect().x, 0);
    EXPECT_DOUBLE_EQ(crop->rect().y, 0.2);
    EXPECT_DOUBLE_EQ(crop->rect().width, 1);
    EXPECT_DOUBLE_EQ(crop->rect().height, 0.8);
    EXPECT_FALSE(CropField::suggestionFor(proposal, photo, QStringLiteral("1:1"))) << "no crop for the aspect";
    EXPECT_FALSE(CropField::suggestionFor(std::nullopt, photo, QStringLiteral("4:5"))) << "no proposal";
}

// ---- what the field shows ---------------------------------------------------------------

TEST_F(CropFieldTest, TheFieldShowsTheFirstStateThatApplies)
{
    const QString photo = QStringLiteral("2026/Alpen/IMG_1.jpg");
    // Chosen crops of any aspect come before a suggestion, a suggestion before waiting, and
    // without a usable photo or a crop the field says that a photo is needed. The menu for another
    // photo is there only beside a crop or a suggestion.
    const struct Row {
        const char* name;
        QStringList material;
        QList<BriefingCrop> crops;
        bool proposal;
        CropField::Shown shown;
        bool menu;
    } rows[] = {
        {"only videos and documents",
         {QStringLiteral("2026/Alpen/clip.mov"), QStringLiteral("2026/Alpen/plan.pdf")},
         {},
         false,
         CropField::Shown::noPhoto,
         false},
        {"a path that is no strict path",
         {QStringLiteral("2026/Alpen/IMG\u0001.jpg")},
         {},
         false,
         CropField::Shown::noPhoto,
         false},
        {"a crop of another aspect",
         {photo},
         {BriefingCrop(cropFieldPath(photo), QStringLiteral("9:16"), cropFieldTall)},
         true,
         CropField::Shown::chosenCrops,
         true},
        {"a proposal for the first photo",
         {QStringLiteral("2026/Alpen/clip.mov"), photo},
         {},
         true,
         CropField::Shown::suggestion,
         true},
        {"a capital extension, no proposal yet",
         {QStringLiteral("2026/Alpen/IMG_1.JPG")},
         {},
         false,
         CropField::Shown::waiting,
         false},
    };
    for (const Row& row : rows) {
        // The rounds share one fake, so the proposal of the row before has to go. The one put in
        // offers both aspects: in the row with a chosen 9:16 crop a 4:5 suggestion is at hand, and
        // the crop must win all the same.
        prep().published.clear();
        if (row.proposal)
            prep().published.insert(
                photo,
                cropFieldProposal(
                    photo, {{QStringLiteral("4:5"), cropFieldPortrait}, {QStringLiteral("9:16"), cropFieldTall}}));
        QWidget window;
        CropField* field =
            place(window, cropFieldEntry(AssignmentFormat::photo, row.material, row.crops), QStringLiteral("4:5"));
        EXPECT_EQ(field->group()->titleLabel()->text(), QStringLiteral("Ausschnitt 4:5")) << row.name;
        EXPECT_EQ(field->shown(), row.shown) << row.name;
        EXPECT_EQ(field->chooseMenu() != nullptr, row.menu) << row.name;
        // isVisibleTo asks whether a part would show if the field did, so the result does not hang
        // on the window having reached the screen.
        EXPECT_EQ(field->noPhotoLabel()->isVisibleTo(field), row.shown == CropField::Shown::noPhoto) << row.name;
        EXPECT_EQ(field->busyIndicator()->isVisibleTo(field), row.shown == CropField::Shown::waiting) << row.name;
        EXPECT_EQ(field->adoptButton()->isVisibleTo(field), row.shown == CropField::Shown::suggestion) << row.name;
        EXPECT_EQ(field->chosenPreviews().size(), qsizetype(row.crops.size())) << row.name;
        EXPECT_EQ(field->suggestion().has_value(), row.shown == CropField::Shown::suggestion)
            << row.name << ": a chosen crop of another aspect hides the suggestion";
        if (row.shown == CropField::Shown::noPhoto) {
            EXPECT_EQ(field->noPhotoLabel()->text(),
                      QStringLiteral("Für einen Ausschnitt braucht es ein Foto im Material."));
        }
    }
}

TEST_F(CropFieldTest, TheSuggestionShowsItsPillTheAdoptButtonAndThePhotosOfTheMenu)
{
    const QString first = QStringLiteral("2026/Alpen/IMG_1.jpg");
    const QString second = QStringLiteral("2026/Alpen/R&D.jpg");
    // Only the first photo has a proposal, yet the menu further down lists the second as well: its
    // entries come from the photos in the material, not from the proposals.
    prep().published.insert(first, cropFieldProposal(first, {{QStringLiteral("4:5"), cropFieldPortrait}}));
    QWidget window;
    CropField* field =
        place(window, cropFieldEntry(AssignmentFormat::photo, {first, QStringLiteral("2026/Alpen/clip.mov"), second}),
              QStringLiteral("4:5"));
    ASSERT_EQ(field->shown(), CropField::Shown::suggestion);
    EXPECT_EQ(field->suggestionPill()->text(), QStringLiteral("Vorschlag"));
    EXPECT_EQ(field->suggestionPill()->style(), StatusPill::Style::neutral);
    EXPECT_EQ(field->suggestionPill()->pos(), QPoint(CropField::overlayInset, CropField::overlayInset));
    EXPECT_EQ(field->suggestionPreview()->crop(),
              BriefingCrop(cropFieldPath(first), QStringLiteral("4:5"), cropFieldPortrait));
    EXPECT_EQ(field->suggestionPreview()->pictureHeight(), CropField::previewHeight);
    EXPECT_EQ(field->adoptButton()->text(), QStringLiteral("Vorschlag übernehmen"));
    ChooseOtherMenu* menu = field->chooseMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->text(), QStringLiteral("Anderes wählen"));
    // The test owns the menu built here. In a menu's text a single & marks a shortcut letter, so
    // the name R&D.jpg needs two of them to be shown as it is.
    std::unique_ptr<QMenu> entries(menu->buildMenu());
    EXPECT_EQ(menuLines(entries.get()), (QStringList{QStringLiteral("IMG_1.jpg"), QStringLiteral("R&&D.jpg")}))
        << "photos only, in material order, the file name as plain text";
}

// ---- the proposal request ----------------------------------------------------------------

TEST_F(CropFieldTest, TheFirstPhotosProposalIsAskedForWhenShownAndWhenThatPhotoChanges)
{
    const QString first = QStringLiteral("2026/Alpen/IMG_1.jpg");
    const QString other = QStringLiteral("2026/Alpen/IMG_2.jpg");
    const AssignmentEntry entry = cropFieldEntry(AssignmentFormat::photo, {first, other});
    QWidget window;
    CropField* field = place(window, entry, QStringLiteral("4:5"));
    // The request starts from the event loop and not while the field is shown, hence the wait.
    // This delay is what lets a hide in between drop it, as checked at the end.
    ASSERT_TRUE(waitFor([this] { return prep().requests.size() == 1; }));
    EXPECT_EQ(prep().requests, QStringList{first});
    EXPECT_EQ(prep().folders, QStringList{library});
    EXPECT_EQ(field->shown(), CropField::Shown::waiting);

    // The same first photo asks nothing again; another one does.
    field->setEntry(entry);
    AssignmentEntry reordered = entry;
    // The same two photos in the other order. Only the first photo counts, so the swap is worth a
    // request, while the unchanged entry before it was not: two in total.
    reordered.assignment.material = {cropFieldPath(other), cropFieldPath(first)};
    field->setEntry(reordered);
    ASSERT_TRUE(waitFor([this] { return prep().requests.size() == 2; }));
    EXPECT_EQ(prep().requests, (QStringList{first, other}));

    // Hidden before the request starts: it is dropped; shown again, it is asked anew.
    field->hide();
    QCoreApplication::processEvents();
    const qsizetype before = prep().requests.size();
    // Shown and hidden within one turn of the event loop, so the request that was due finds the
    // field hidden.
    field->show();
    field->hide();
    QCoreApplication::processEvents();
    EXPECT_EQ(prep().requests.size(), before) << "a hidden field starts nothing";
    field->show();
    // The photo is the same as at the last request; being shown again is reason enough to ask.
    ASSERT_TRUE(waitFor([this, before] { return prep().requests.size() == before + 1; }));
}

// A request needs the library folder beside the item, so without one it cannot be made. The field
// goes on waiting and does not ask for a photo, because the material has one.
TEST_F(CropFieldTest, WithoutALibraryFolderNothingIsAskedAndThePhotoStaysWaiting)
{
    services->library->setFolder(std::nullopt);
    QWidget window;
    CropField* field = place(window, cropFieldEntry(AssignmentFormat::photo, {QStringLiteral("2026/Alpen/IMG_1.jpg")}),
                             QStringLiteral("4:5"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(prep().requests.isEmpty());
    EXPECT_EQ(field->shown(), CropField::Shown::waiting);

    // The folder coming back starts the request.
    services->library->setFolder(library);
    ASSERT_TRUE(waitFor([this] { return prep().requests.size() == 1; }));
}

TEST_F(CropFieldTest, WaitingTurnsIntoTheSuggestionWhenTheServicePublishes)
{
    const QString photo = QStringLiteral("2026/Alpen/IMG_1.jpg");
    QWidget window;
    CropField* field = place(window, cropFieldEntry(AssignmentFormat::reel, {photo}), QStringLiteral("9:16"));
    ASSERT_TRUE(waitFor([this] { return prep().requests.size() == 1; }));
    EXPECT_EQ(field->shown(), CropField::Shown::waiting);
    EXPECT_TRUE(field->busyIndicator()->isVisibleTo(field));

    // A proposal without the field's aspect keeps it waiting.
    prep().publish(photo, cropFieldProposal(photo, {{QStringLiteral("4:5"), cropFieldPortrait}}));
    // The search is over by now, and the field still waits: a proposal counts only through a crop
    // of the field's own aspect. The check follows publish directly, so the field must react
    // within the signal.
    EXPECT_EQ(field->shown(), CropField::Shown::waiting);
    prep().publish(photo, cropFieldProposal(photo, {{QStringLiteral("9:16"), cropFieldTall}}));
    EXPECT_EQ(field->shown(), CropField::Shown::suggestion);
    EXPECT_EQ(field->suggestion(), BriefingCrop(cropFieldPath(photo), QStringLiteral("9:16"), cropFieldTall));
    EXPECT_FALSE(field->busyIndicator()->isVisibleTo(field));
}

// ---- the actions ---------------------------------------------------------------------------

TEST_F(CropFieldTest, AdoptingReplacesTheCropOfThatPhotoAndAspectAndSetsOnlyAReelsProfile)
{
    const QString photo = QStringLiteral("2026/Alpen/IMG_1.jpg");
    // The profile is filled in for a reel that has none. A photo assignment stays without one, and
    // a reel that already has a profile keeps it.
    const struct Row {
        const char* name;
        AssignmentFormat format;
        QString aspect;
        std::optional<QString> profileBefore;
        std::optional<QString> profileAfter;
    } rows[] = {
        {"reel without profile", AssignmentFormat::reel, QStringLiteral("9:16"), std::nullopt,
         kelvast::tasks::SafeZoneProfileID::instagramReels()},
        {"photo without profile", AssignmentFormat::photo, QStringLiteral("4:5"), std::nullopt, std::nullopt},
        {"reel with its own profile", AssignmentFormat::reel, QStringLiteral("9:16"),
         kelvast::tasks::SafeZoneProfileID::tiktok(), kelvast::tasks::SafeZoneProfileID::tiktok()},
    };
    for (const Row& row : rows) {
        // insert replaces the proposal of the round before, so each row finds one crop of its own
        // aspect. It has to be in before the field is placed, as no signal is sent.
        prep().published.insert(photo, cropFieldProposal(photo, {{row.aspect, cropFieldTall}}));
        AssignmentEntry entry = cropFieldEntry(row.format, {photo, QStringLiteral("2026/Alpen/IMG_2.jpg")});
        // A crop of another photo and one of another aspect stay.
        const BriefingCrop otherPhoto(cropFieldPath(QStringLiteral("2026/Alpen/IMG_2.jpg")), row.aspect,
                                      cropFieldPortrait);
        // Each of the two neighbours differs from the adopted crop in one half of what identifies
        // it: the other photo with the same aspect, and the same photo with another aspect.
        const BriefingCrop otherAspect(cropFieldPath(photo), QStringLiteral("1:1"), cropFieldPortrait);
        entry.assignment.briefing.safeZoneProfile = row.profileBefore;
        entry = stored(entry);
        QWidget window;
        CropField* field = place(window, entry, row.aspect);
        ASSERT_EQ(field->shown(), CropField::Shown::suggestion) << row.name;
        // Copied before the click, because the field has no suggestion left once the crop is
        // chosen.
        const BriefingCrop suggested = *field->suggestion();

        field->adoptButton()->click();
        ASSERT_TRUE(waitFor([&] { return current(entry.id()).briefing.crops.size() == 1; })) << row.name;
        EXPECT_EQ(current(entry.id()).briefing.crops, QList<BriefingCrop>{suggested}) << row.name;
        EXPECT_EQ(current(entry.id()).briefing.safeZoneProfile, row.profileAfter) << row.name;
        EXPECT_EQ(undo.undoText(), QStringLiteral("Ausschnitt übernehmen")) << row.name;
        // The field learns of the change through entriesChanged, so its state is waited for
        // separately from the stored entry.
        ASSERT_TRUE(waitFor([&] { return field->shown() == CropField::Shown::chosenCrops; })) << row.name;

        // Adopting the same photo and aspect again (another rectangle) keeps one crop of them.
        QFuture<bool> prepared = model->changeAssignment(entry.id(), QStringLiteral("Vorbereiten"),
                                                         [otherPhoto, otherAspect](Assignment& a, const QString&) {
                                                             a.briefing.crops.append(otherPhoto);
                                                             a.briefing.crops.append(otherAspect);
                                                         });
        ASSERT_TRUE(waitFor([&prepared] { return prepared.isFinished(); })) << row.name;
        ASSERT_TRUE(prepared.result()) << row.name;
        const BriefingCrop again(cropFieldPath(photo), row.aspect, cropFieldPortrait);
        field->adopt(again);
        ASSERT_TRUE(waitFor([&] { return current(entry.id()).briefing.crops.contains(again); })) << row.name;
        // The earlier crop of this photo and aspect is taken out and the new one goes to the end:
        // the adopted one, otherPhoto, otherAspect become otherPhoto, otherAspect, again.
        // Replacing it in place would leave it first.
        EXPECT_EQ(current(entry.id()).briefing.crops, (QList<BriefingCrop>{otherPhoto, otherAspect, again}))
            << row.name;
        EXPECT_EQ(current(entry.id()).briefing.safeZoneProfile, row.profileAfter) << row.name;
    }
}

// Undo only has to take the crop out of the assignment. The proposal is still published and was
// merely hidden behind the chosen crop, so the suggestion returns without a new search.
TEST_F(CropFieldTest, UndoingTheAdoptionBringsTheSuggestionBack)
{
    const QString photo = QStringLiteral("2026/Alpen/IMG_1.jpg");
    prep().published.insert(photo, cropFieldProposal(photo, {{QStringLiteral("4:5"), cropFieldPortrait}}));
    const AssignmentEntry entry = stored(cropFieldEntry(AssignmentFormat::photo, {photo}));
    QWidget window;
    CropField* field = place(window, entry, QStringLiteral("4:5"));
    ASSERT_EQ(field->shown(), CropField::Shown::suggestion);
    field->adoptButton()->click();
    ASSERT_TRUE(waitFor([&] { return field->shown() == CropField::Shown::chosenCrops; }));
    ASSERT_EQ(field->chosenPreviews().size(), 1);
    // QUndoStack::undo does nothing on an empty stack, so the step has to be there before it is
    // called.
    ASSERT_TRUE(waitFor([&] { return undo.canUndo(); }));
    undo.undo();
    ASSERT_TRUE(waitFor([&] { return field->shown() == CropField::Shown::suggestion; }));
    EXPECT_TRUE(current(entry.id()).briefing.crops.isEmpty());
    EXPECT_EQ(current(entry.id()).briefing.safeZoneProfile, std::nullopt);
}

// Both crops belong to one photo, so removal must go by photo and aspect together; going by the
// photo alone would take them both.
TEST_F(CropFieldTest, RemovingOneOfTwoCropsOfAPhotoKeepsTheOtherAndTheProfile)
{
    const QString photo = QStringLiteral("2026/Alpen/IMG_1.jpg");
    const BriefingCrop portrait(cropFieldPath(photo), QStringLiteral("4:5"), cropFieldPortrait);
    const BriefingCrop tall(cropFieldPath(photo), QStringLiteral("9:16"), cropFieldTall);
    AssignmentEntry entry = cropFieldEntry(AssignmentFormat::reel, {photo}, {portrait, tall});
    entry.assignment.briefing.safeZoneProfile = kelvast::tasks::SafeZoneProfileID::instagramReels();
    entry = stored(entry);
    QWidget window;
    CropField* field = place(window, entry, QStringLiteral("9:16"));
    ASSERT_EQ(field->shown(), CropField::Shown::chosenCrops);
    ASSERT_EQ(field->chosenPreviews().size(), 2);
    EXPECT_EQ(field->chosenPreviews().at(1)->crop(), tall);

    // The remove buttons stand in the order of the previews, so index 1 is the 9:16 crop checked
    // just above.
    field->removeButtons().at(1)->click();
    ASSERT_TRUE(waitFor([&] { return current(entry.id()).briefing.crops.size() == 1; }));
    EXPECT_EQ(current(entry.id()).briefing.crops, QList<BriefingCrop>{portrait});
    // The profile stays although the 9:16 crop is gone: removing a crop does not take back what
    // adopting one may have set.
    EXPECT_EQ(current(entry.id()).briefing.safeZoneProfile, kelvast::tasks::SafeZoneProfileID::instagramReels());
    EXPECT_EQ(undo.undoText(), QStringLiteral("Ausschnitt entfernen"));
    ASSERT_TRUE(waitFor([&] { return field->chosenPreviews().size() == 1; }));
    EXPECT_EQ(field->chosenPreviews().first()->crop(), portrait);

    // The last one gone: back to waiting for the proposal of the first photo.
    field->removeButtons().first()->click();
    // No proposal is published in this test, so without crops there is nothing to suggest and the
    // field waits.
    ASSERT_TRUE(waitFor([&] { return field->shown() == CropField::Shown::waiting; }));
}

TEST_F(CropFieldTest, AMenuPhotoIsAdoptedOnceItsProposalHasTheAspectElseNothingChanges)
{
    const QString first = QStringLiteral("2026/Alpen/IMG_1.jpg");
    const QString second = QStringLiteral("2026/Alpen/IMG_2.jpg");
    prep().published.insert(first, cropFieldProposal(first, {{QStringLiteral("4:5"), cropFieldPortrait}}));
    const AssignmentEntry entry = stored(cropFieldEntry(AssignmentFormat::photo, {first, second}));
    QWidget window;
    CropField* field = place(window, entry, QStringLiteral("4:5"));
    // The field asks for the first photo even though a proposal for it is already there. Ending
    // that search leaves the ones below as the only ones running.
    ASSERT_TRUE(waitFor([this] { return prep().requests.size() == 1; }));
    prep().endSearch(first);

    // Its proposal has no crop of the field's aspect: nothing changes.
    std::unique_ptr<QMenu> entries(field->chooseMenu()->buildMenu());
    ASSERT_EQ(entries->actions().size(), 2);
    entries->actions().at(1)->trigger();
    // A photo without a proposal is remembered as the pending choice while its search runs; the
    // assignment is not touched yet.
    ASSERT_TRUE(waitFor([&] { return field->pendingChoice().has_value(); }));
    EXPECT_EQ(prep().requests.last(), second);
    prep().publish(second, cropFieldProposal(second, {{QStringLiteral("9:16"), cropFieldTall}}));
    EXPECT_FALSE(field->pendingChoice());
    // Gives an adoption that should not happen the time to show itself before the checks. The
    // empty undo stack also means that creating the entry left no undo step.
    QCoreApplication::processEvents();
    EXPECT_TRUE(current(entry.id()).briefing.crops.isEmpty());
    EXPECT_FALSE(undo.canUndo());

    // A search that ends without a proposal changes nothing either.
    const QString third = QStringLiteral("2026/Alpen/IMG_3.jpg");
    // The third photo is handed to the field alone and not stored, so the stored material still
    // has two.
    AssignmentEntry withThird = *model->assignments().entry(entry.id());
    withThird.assignment.material.append(cropFieldPath(third));
    field->setEntry(withThird);
    field->choose(third);
    ASSERT_TRUE(waitFor([&] { return field->pendingChoice().has_value(); }));
    // Only workingChanged is sent here, so a pending choice has to be dropped at the end of its
    // search as well, not just when a proposal arrives.
    prep().endSearch(third);
    EXPECT_FALSE(field->pendingChoice());

    // With a crop of the aspect it is adopted at once.
    prep().published.insert(second, cropFieldProposal(second, {{QStringLiteral("4:5"), cropFieldTall}}));
    // The new proposal replaces the 9:16 one published before and was put in without a signal, so
    // choose has to look it up itself.
    field->choose(second);
    ASSERT_TRUE(waitFor([&] { return !current(entry.id()).briefing.crops.isEmpty(); }));
    EXPECT_EQ(current(entry.id()).briefing.crops,
              QList<BriefingCrop>{BriefingCrop(cropFieldPath(second), QStringLiteral("4:5"), cropFieldTall)});
    EXPECT_EQ(undo.undoText(), QStringLiteral("Ausschnitt übernehmen"));
}

TEST_F(CropFieldTest, TheRemoveButtonNamesTheGermanUndoKeys)
{
    QObject owner;
    // The names of keys are Qt's own translated text: without the German translation the tooltip
    // would say Ctrl and not Strg. It is loaded before the field is built, so the tooltip is made
    // with it.
    ASSERT_TRUE(AppLook::loadQtTranslations(&owner)) << "Qt's German translations (qt6-translations-l10n)";
    const QString photo = QStringLiteral("2026/Alpen/IMG_1.jpg");
    QWidget window;
    CropField* field =
        place(window,
              cropFieldEntry(AssignmentFormat::photo, {photo},
                             {BriefingCrop(cropFieldPath(photo), QStringLiteral("4:5"), cropFieldPortrait)}),
              QStringLiteral("4:5"));
    ASSERT_EQ(field->removeButtons().size(), 1);
    QAbstractButton* remove = field->removeButtons().first();
    EXPECT_EQ(remove->toolTip(), QStringLiteral("Ausschnitt entfernen, das Original bleibt (Strg+Z)"));
    EXPECT_EQ(remove->accessibleName(), QStringLiteral("Ausschnitt entfernen"));
    // Over the picture's top-trailing corner (the preview lies at the
    // entry's origin), the symbol inset by 4.
    BriefingCropPreview* preview = field->chosenPreviews().first();
    ASSERT_EQ(remove->parentWidget(), preview->parentWidget());
    EXPECT_EQ(preview->pos(), QPoint(0, 0));
    // QRect::right is left + width - 1, so adding 1 gives the edge just past the button. The
    // picture's edge may lie between two pixels and is rounded down.
    EXPECT_EQ(remove->geometry().right() + 1, int(std::floor(preview->pictureRect().right())));
    EXPECT_EQ(remove->geometry().top(), 0);
    EXPECT_EQ(remove->size(), QSize(24, 24));
}

TEST_F(CropFieldTest, PicturesOfTheFourStates)
{
    const QString photo = QStringLiteral("2026/Alpen/IMG_1.jpg");
    const QString other = QStringLiteral("2026/Alpen/IMG_2.jpg");
    QImage landscape(600, 400, QImage::Format_RGB32);
    landscape.fill(QColor(70, 130, 110));
    QImage portrait(400, 600, QImage::Format_RGB32);
    portrait.fill(QColor(150, 110, 80));
    // The pictures go under absolute paths and the proposal below under the relative one, as each
    // fake is asked for them.
    pictures.insert(file(photo), landscape);
    pictures.insert(file(other), portrait);
    prep().published.insert(photo, cropFieldProposal(photo, {{QStringLiteral("4:5"), cropFieldPortrait}}));
    // `other` has no proposal, so a field with it as the first photo stays waiting, while `photo`
    // in front brings the suggestion. The chosen crops are 4:5 and 9:16 in a 4:5 field, and both
    // are shown.
    const struct Row {
        const char* name;
        AssignmentEntry entry;
        CropField::Shown shown;
    } rows[] = {
        {"crop-field-chosen",
         cropFieldEntry(AssignmentFormat::photo, {photo, other},
                        {BriefingCrop(cropFieldPath(photo), QStringLiteral("4:5"), cropFieldPortrait),
                         BriefingCrop(cropFieldPath(other), QStringLiteral("9:16"), UnitRect{0, 0.1, 1, 0.8})}),
         CropField::Shown::chosenCrops},
        {"crop-field-suggestion", cropFieldEntry(AssignmentFormat::photo, {photo, other}),
         CropField::Shown::suggestion},
        {"crop-field-waiting", cropFieldEntry(AssignmentFormat::photo, {other}), CropField::Shown::waiting},
        {"crop-field-no-photo", cropFieldEntry(AssignmentFormat::photo, {QStringLiteral("2026/Alpen/clip.mov")}),
         CropField::Shown::noPhoto},
    };
    for (const Row& row : rows) {
        QWidget window;
        Palette::fillWithPaper(&window);
        CropField* field = place(window, row.entry, QStringLiteral("4:5"));
        ASSERT_EQ(field->shown(), row.shown) << row.name;
        if (row.shown == CropField::Shown::chosenCrops) {
            // The pictures arrive queued, so a grab made right after place would catch previews
            // without them. Every preview has to have its picture, not just the first.
            ASSERT_TRUE(waitFor([&] {
                const QList<BriefingCropPreview*> previews = field->chosenPreviews();
                return std::all_of(previews.cbegin(), previews.cend(),
                                   [](const BriefingCropPreview* preview) { return preview->image().has_value(); });
            })) << row.name;
        }
        if (row.shown == CropField::Shown::suggestion) {
            ASSERT_TRUE(waitFor([&] { return field->suggestionPreview()->image().has_value(); })) << row.name;
        }
        const QImage picture = saveGrab(&window, QString::fromLatin1(row.name), QSize(520, 220));
        EXPECT_FALSE(picture.isNull()) << row.name;
    }
}

// ---- the crop preview --------------------------------------------------------------------

TEST_F(CropFieldTest, ThePreviewIsAsWideAsThePictureAndA3To2PlaceholderWithoutOne)
{
    const QString photo = QStringLiteral("2026/Alpen/IMG_1.jpg");
    // Only the size matters, so the pixels stay unset. At one byte per pixel the image takes 12
    // million bytes; a 32-bit format would take 48.
    pictures.insert(file(photo), QImage(4000, 3000, QImage::Format_Grayscale8));
    BriefingCropPreview preview(model->contentPlanFaces(),
                                BriefingCrop(cropFieldPath(photo), QStringLiteral("4:5"), cropFieldPortrait), 120);
    // The height is fixed and the width follows: 120 * 3 / 2 = 180 until the picture is there,
    // then 120 * 4000 / 3000 = 160.
    EXPECT_EQ(preview.pictureSize(), QSizeF(180, 120)) << "the 3:2 placeholder";
    preview.show();
    ASSERT_TRUE(waitFor([&] { return preview.image().has_value(); }));
    EXPECT_EQ(preview.pictureSize(), QSizeF(160, 120));
    EXPECT_EQ(preview.sizeHint().width(), 160);
    // One request, for the preview's constant side length and not for its height of 120.
    EXPECT_EQ(askedSides, QList<double>{BriefingCropPreview::pictureSide});
    EXPECT_EQ(preview.caption(), QStringLiteral("4:5 · IMG_1.jpg"));
    EXPECT_EQ(preview.accessibleName(), QStringLiteral("Ausschnitt 4:5 aus IMG_1.jpg"));
}

TEST_F(CropFieldTest, TheMaskDarkensExactlyWhatLiesOutsideTheCrop)
{
    const QString photo = QStringLiteral("2026/Alpen/IMG_1.jpg");
    const QColor fill(200, 120, 60);
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(fill);
    pictures.insert(file(photo), picture);
    // The expected shade is worked out with the palette's own blend, halfway between the fill and
    // the ink, so it follows a change of the ink colour.
    const QColor darkened = Palette::blend(fill, Palette::ink(), 0.5);
    const struct Row {
        const char* name;
        UnitRect rect;
        // At a height of 100 the 300 by 200 picture is drawn 150 wide, and the points are meant
        // for that size. The left half ends at x = 75, so 20 lies in the crop and 120 outside. A
        // rectangle without any area darkens the whole picture.
        QList<std::pair<QPoint, bool>> samples; // point, darkened
    } rows[] = {
        {"whole picture", UnitRect{0, 0, 1, 1}, {{{10, 10}, false}, {{75, 50}, false}, {{140, 90}, false}}},
        {"zero rect", UnitRect{0.5, 0.5, 0, 0}, {{{10, 10}, true}, {{75, 50}, true}, {{140, 90}, true}}},
        {"left half", UnitRect{0, 0, 0.5, 1}, {{{20, 50}, false}, {{120, 50}, true}}},
    };
    for (const Row& row : rows) {
        BriefingCropPreview preview(model->contentPlanFaces(),
                                    BriefingCrop(cropFieldPath(photo), QStringLiteral("4:5"), row.rect), 100);
        preview.show();
        ASSERT_TRUE(waitFor([&] { return preview.image().has_value(); })) << row.name;
        // No layout holds the preview, so it is given the size that fits the loaded picture by
        // hand before the grab.
        preview.resize(preview.sizeHint());
        const QImage grabbed = preview.grab().toImage();
        for (const auto& [point, dark] : row.samples) {
            // The points are in widget coordinates, the grabbed image in device pixels. At a ratio
            // of 2 the point (75, 50) is read at (150, 100).
            const QColor seen = grabbed.pixelColor(point * grabbed.devicePixelRatio());
            EXPECT_TRUE(nearColour(seen, dark ? darkened : fill, 8))
                << row.name << " at " << point.x() << "," << point.y() << ": " << seen.name().toStdString();
        }
    }
}

// Loading hangs on the photo's path alone; aspect and rectangle are drawn over the picture that is
// already there.
TEST_F(CropFieldTest, OnlyAnotherPhotoLoadsThePictureAgain)
{
    const QString photo = QStringLiteral("2026/Alpen/IMG_1.jpg");
    const QString other = QStringLiteral("2026/Alpen/IMG_2.jpg");
    pictures.insert(file(photo), QImage(300, 200, QImage::Format_RGB32));
    pictures.insert(file(other), QImage(200, 300, QImage::Format_RGB32));
    BriefingCropPreview preview(model->contentPlanFaces(),
                                BriefingCrop(cropFieldPath(photo), QStringLiteral("4:5"), cropFieldPortrait), 90);
    preview.show();
    ASSERT_TRUE(waitFor([&] { return preview.image().has_value(); }));
    EXPECT_EQ(pictureRequests, 1);
    preview.setCrop(BriefingCrop(cropFieldPath(photo), QStringLiteral("9:16"), cropFieldTall));
    QCoreApplication::processEvents();
    EXPECT_EQ(pictureRequests, 1) << "a new aspect and rectangle only repaint";

    // Another photo: the old picture stays until the new one is there.
    preview.setCrop(BriefingCrop(cropFieldPath(other), QStringLiteral("9:16"), cropFieldTall));
    // The request goes out within setCrop, while the answer is queued. In between the preview
    // keeps the 300 by 200 picture and does not fall back to the placeholder.
    EXPECT_EQ(pictureRequests, 2);
    EXPECT_EQ(preview.image()->size(), QSize(300, 200));
    ASSERT_TRUE(waitFor([&] { return preview.image()->size() == QSize(200, 300); }));
}

TEST_F(CropFieldTest, APreviewGoneWhileLoadingReceivesNothing)
{
    AppModel::ThumbnailDone held;
    // Ignores the context and keeps the callback instead of answering, so nothing here stops a
    // late answer. The callback handed over by the preview must itself notice that the preview is
    // gone.
    model->previewImage = [&held](const QString&, double, QObject*, AppModel::ThumbnailDone done) {
        held = std::move(done);
    };
    auto* preview = new BriefingCropPreview(
        model->contentPlanFaces(),
        BriefingCrop(cropFieldPath(QStringLiteral("2026/Alpen/IMG_1.jpg")), QStringLiteral("4:5"), cropFieldPortrait),
        90);
    preview->show();
    // The request is made within show, without a turn of the event loop.
    ASSERT_TRUE(held);
    delete preview;
    held(QImage(30, 20, QImage::Format_RGB32));
    SUCCEED() << "the answer reached no widget";

    // Without a library folder there is no picture to ask for.
    services->library->setFolder(std::nullopt);
    // Emptied so that a callback found here afterwards can only come from a new request.
    held = nullptr;
    BriefingCropPreview placeholder(
        model->contentPlanFaces(),
        BriefingCrop(cropFieldPath(QStringLiteral("2026/Alpen/IMG_1.jpg")), QStringLiteral("4:5"), cropFieldPortrait),
        90);
    placeholder.show();
    EXPECT_FALSE(held);
    // The 3:2 placeholder at this height: 90 * 3 / 2 = 135.
    EXPECT_EQ(placeholder.pictureSize(), QSizeF(135, 90));
}

} // namespace quorvel::testing
