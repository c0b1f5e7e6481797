// The manual collections over a real collection store in the test's support
// folder and a library store whose files the tests set: dropped texts to
// library paths, adding with undo and toast, the add menu, drops onto the
// sidebar rows, the rename prompt, the removal dialog and the collection page.

#include "Quorvel/Components/AddToFolderMenu.h"
#include "Quorvel/Components/DeleteFolderDialog.h"
#include "Quorvel/Components/FolderPrompt.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/Components/LibraryReachLine.h"
#include "Quorvel/Components/PageBar.h"
#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/FolderViews/FolderPage.h"
#include "Quorvel/LibraryStore/DroppedLibraryPaths.h"
#include "Quorvel/LibraryViews/LibraryPartSources.h"
#include "Quorvel/MediaGrid/MediaGrid.h"
#include "Quorvel/MediaGrid/MediaPageHeader.h"
#include "Quorvel/OrganizeStores/FolderStore.h"
#include "Quorvel/Sidebar/ManualCollectionRows.h"
#include "Quorvel/Sidebar/Sidebar.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QThreadPool>
#include <QUndoStack>
#include <QUrl>

namespace quorvel::testing {

namespace detail_manualcollectionstest {

// The using-declarations make these setters callable from the tests, so folder, files, access and
// state change in plain calls on the test's thread instead of coming out of a scan.
class CollectionLibrary : public GroupLibrary {
public:
    using GroupLibrary::GroupLibrary;
    using LibraryStore::setFiles;
    using LibraryStore::setNeedsAccess;
    using LibraryStore::setState;
    // With empty bodies here and in recheckAccess(), a refresh or access check asked for by the
    // app cannot replace the files and state a test has just set. It also means that setting
    // another folder leaves the file list as it was.
    void refresh() override {}
    void recheckAccess() override {}
};

// Stands between the fixture and AppModel: the model gets its library store from
// makeLibraryStore(), and the tests steer that same store through the pointer kept here.
class CollectionServices : public SidebarServices {
public:
    // The path goes to the base and is kept here as well, because makeLibraryStore() needs it
    // later to fill in the store's environment.
    explicit CollectionServices(const QString& arrangementFile)
        : SidebarServices(arrangementFile), m_arrangement(arrangementFile)
    {}
    // Borrowed: the store belongs to whoever called makeLibraryStore(). It is null until that
    // call, and readyLibrary() dereferences it unchecked, so the store has to exist before a test
    // uses it.
    CollectionLibrary* collectionLibrary = nullptr;
    std::unique_ptr<LibraryStore> makeLibraryStore() override
    {
        LibraryStore::Environment environment = LibraryStore::Environment::standard();
        environment.arrangementFile = m_arrangement;
        // The listing function ignores its arguments and returns an empty scan, so no directory is
        // read and the only files in the store are those given to setFiles().
        environment.list = [](const QString&, const std::optional<QString>&) {
            return kelvast::LibraryScanner::Scan{};
        };
        auto made = std::make_unique<CollectionLibrary>(environment);
        // Both raw pointers are taken while `made` still owns the store. The return below moves
        // ownership to the caller and converts it to the base type, after which `made` can no
        // longer be asked.
        library = made.get();
        collectionLibrary = made.get();
        return made;
    }

private:
    QString m_arrangement;
};

// Keeps the order of the paths and does not drop duplicates. Only the listing is made up; no file
// is created on disk.
QList<kelvast::LibraryFile> collectionFiles(const QStringList& paths)
{
    QList<kelvast::LibraryFile> files;
    for (const QString& path : paths)
        files.append(sidebarFile(path));
    return files;
}

/// The menu's first action of that title.
QAction* collectionAction(const QMenu* menu, const QString& text)
{
    // A null menu skips the search and ends in the same failure as an unknown title, so callers
    // can pass the result of a lookup without checking it first.
    if (menu)
        for (QAction* entry : menu->actions())
            if (entry->text() == text)
                return entry;
    // ADD_FAILURE() records the failure and goes on, which a function with a return value needs,
    // since GoogleTest's fatal macros only work in void functions. The inert static action
    // returned below lets a chained trigger() or isEnabled() run without dereferencing null.
    ADD_FAILURE() << "no entry " << text.toStdString();
    static QAction none;
    return &none;
}

// A null folder gives an empty list, just as an empty collection does. A test that must tell a
// removed collection from an empty one has to look at the store's folder() itself.
QStringList itemTexts(const kelvast::LogicalFolder* folder)
{
    QStringList texts;
    if (folder)
        for (const kelvast::RelativePath& item : folder->items)
            texts << item.string();
    return texts;
}

const QString photoA = QStringLiteral("2026/Alpen/a.jpg");
// The space in the name matters: as a file URL the path reads `b%20c.jpg`, so it matches only when
// the URL has been decoded.
const QString photoB = QStringLiteral("2026/Alpen/b c.jpg");
const QString videoC = QStringLiteral("2026/Alpen/c.mov");
// Listed among the library's files but put into no adventure by readyLibrary(). That makes it a
// reference which exists yet is no recording, the case the mixed page test depends on.
const QString sidecar = QStringLiteral("2026/Alpen/a.xmp");

} // namespace detail_manualcollectionstest

using namespace detail_manualcollectionstest;

// Builds a fresh model for each test on top of a store file that outlives the single test. Tests
// change the stores through the model and then read them back by id, since the folder values they
// hold are copies.
class ManualCollectionsTest : public AppCoreTest {
protected:
    // The services must exist before the model, which is handed a raw pointer to them. The loop
    // that empties the store walks a copy of the folder list, because delete_() changes the list
    // it would otherwise be iterating over.
    void SetUp() override
    {
        AppCoreTest::SetUp();
        registerTestFonts();
        services = std::make_unique<CollectionServices>(tempPath(QStringLiteral("support/arrangement.json")));
        model = std::make_unique<AppModel>(services.get());
        // The store's file lies in the support folder of the whole run.
        for (const kelvast::LogicalFolder& left : QList<kelvast::LogicalFolder>(model->folders().list().folders))
            model->folders().delete_(left.id);
        // Runs whatever the deletions queued, so that no late notification about an older
        // collection arrives in the middle of the test body.
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The model goes before the services because it was built on a raw pointer to them.
        // Swapping the two resets would leave it pointing at freed memory while it is destroyed.
        model.reset();
        services.reset();
        AppCoreTest::TearDown();
    }
    // Used as a path only: the tests compare item URLs against it, for example root() + "/" +
    // photoA, while the files supposedly below it come from setFiles().
    QString root() const { return tempPath(QStringLiteral("Bibliothek")); }
    /// The library at `root()` with the Alps adventure (two photos, a video)
    /// and a sidecar, ready.
    void readyLibrary(const QString& title = QStringLiteral("Alpen"))
    {
        CollectionLibrary& library = *services->collectionLibrary;
        library.setFolder(root());
        // The sidecar is in the file list but not in the adventure below. A reference to it is
        // therefore found in the library without becoming an item of the grid.
        library.setFiles(collectionFiles({photoA, photoB, videoC, sidecar}));
        kelvast::Trip alpen =
            adventure(QStringLiteral("2026/Alpen"), title, {QStringLiteral("a.jpg"), QStringLiteral("b c.jpg")},
                      {QStringLiteral("c.mov")});
        // The year shows up in the edit menu, where this adventure is offered as "Alpen · 2026".
        alpen.year = 2026;
        for (const kelvast::LibraryFile& photo : alpen.photos)
            alpen.facts.insert(photo.path, kelvast::MediaFacts{});
        // The photos get default facts, while the video has its kind set explicitly. Without its
        // own entry the facts would not say that c.mov is a video.
        kelvast::MediaFacts video;
        video.kind = kelvast::MediaKind::video;
        alpen.facts.insert(alpen.videos.first().path, video);
        library.setTrips({alpen});
        // The state turns to ready only after folder, files and adventures are in place, so
        // anything that reacts to the change finds a complete library.
        library.setState(LibraryStore::State::ready);
        QCoreApplication::processEvents();
    }
    // Names are not checked for duplicates here or by the store, and one test creates "Gipfel"
    // three times. Identify a collection by the id of the returned value.
    kelvast::LogicalFolder collection(const QString& name, const QStringList& items = {})
    {
        const kelvast::LogicalFolder made = model->folders().create(name, std::nullopt);
        if (!items.isEmpty())
            model->folders().add(items, made.id);
        // Reads the collection again because `made` was returned before the items were added. The
        // result is a copy: later additions, renames or removals do not show in it, which is why
        // tests ask the store again.
        return *model->folders().list().folder(made.id);
    }
    // Asks the store at the moment of the call, so it shows the effect of an undo or removal that
    // a kept LogicalFolder copy would not.
    QStringList items(const QUuid& id) const { return itemTexts(model->folders().list().folder(id)); }

    // Declared before the model on purpose: members are destroyed in reverse order, so the model
    // still goes first if the fixture is destroyed without TearDown() having reset both.
    std::unique_ptr<CollectionServices> services;
    std::unique_ptr<AppModel> model;
};

// ---- dropped texts ------------------------------------------------------------------

TEST(DroppedLibraryPathsTest, KeepsExactlyTheLinesThatNameLibraryFilesInDropOrder)
{
    const QList<kelvast::LibraryFile> files = collectionFiles({photoA, photoB, videoC});
    const std::optional<QString> folder = QStringLiteral("/media/ich/SSD/Bibliothek");
    // Each row is one drop. An entry of `dropped` may itself hold several lines, which are split
    // before matching. A URL is decoded, normalised and made relative first:
    // `2026/Oslo/../Alpen/c.mov` becomes `2026/Alpen/c.mov` and matches. `Bibliothek2` shares only
    // the first letters of the folder's path, so a plain prefix test would accept it wrongly.
    const struct {
        const char* what;
        QStringList dropped;
        std::optional<QString> folder;
        QStringList kept;
    } cases[] = {
        {"a relative path of a library file", {photoA}, folder, {photoA}},
        {"a file URL inside the library, percent-encoded",
         {QStringLiteral("file:///media/ich/SSD/Bibliothek/2026/Alpen/b%20c.jpg")},
         folder,
         {photoB}},
        {"a file URL with /./",
         {QStringLiteral("file:///media/ich/SSD/Bibliothek/./2026/Alpen/a.jpg")},
         folder,
         {photoA}},
        {"a file URL with /../ back into the library",
         {QStringLiteral("file:///media/ich/SSD/Bibliothek/2026/Oslo/../Alpen/c.mov")},
         folder,
         {videoC}},
        {"a file URL outside the library", {QStringLiteral("file:///home/ich/Bilder/a.jpg")}, folder, {}},
        {"a file URL of a neighbour folder with the same start",
         {QStringLiteral("file:///media/ich/SSD/Bibliothek2/2026/Alpen/a.jpg")},
         folder,
         {}},
        {"a folder of the library", {QStringLiteral("2026/Alpen")}, folder, {}},
        {"a folder of the library as URL", {QStringLiteral("file:///media/ich/SSD/Bibliothek/2026/Alpen")}, folder, {}},
        {"an absolute path is no URL", {QStringLiteral("/media/ich/SSD/Bibliothek/2026/Alpen/a.jpg")}, folder, {}},
        {"the scheme is case-sensitive",
         {QStringLiteral("FILE:///media/ich/SSD/Bibliothek/2026/Alpen/a.jpg")},
         folder,
         {}},
        {"CR LF separated lines", {photoA + QStringLiteral("\r\n") + videoC}, folder, {photoA, videoC}},
        {"line separator, form feed, vertical tab, next line, paragraph separator",
         {photoA + QChar(0x2028) + videoC + QChar(0x0C) + photoB + QChar(0x0B) + photoA + QChar(0x85) + videoC
          + QChar(0x2029) + photoB},
         folder,
         {photoA, videoC, photoB, photoA, videoC, photoB}},
        {"empty lines and a lone CR",
         {QStringLiteral("\n\n") + photoA + QStringLiteral("\r\r") + videoC + "\n"},
         folder,
         {photoA, videoC}},
        {"the same path twice is kept twice", {photoA, photoA}, folder, {photoA, photoA}},
        {"no library folder: URLs stay and match nothing",
         {QStringLiteral("file:///media/ich/SSD/Bibliothek/2026/Alpen/a.jpg"), videoC},
         std::nullopt,
         {videoC}},
    };
    // The row's description is printed on a mismatch, since every row fails at the same source
    // line. The comparison covers order and duplicates too: this function does not merge repeats,
    // which is left to the adding step.
    for (const auto& row : cases)
        EXPECT_EQ(droppedLibraryPaths(row.dropped, files, row.folder), row.kept) << row.what;
}

// ---- adding --------------------------------------------------------------------------

TEST_F(ManualCollectionsTest, AddingSkipsWhatIsInItCountsTheRestAndUndoesToTheEarlierList)
{
    QUndoStack undo;
    model->setUndoManager(&undo);
    const kelvast::LogicalFolder gipfel = collection(QStringLiteral("Gipfel"), {photoA});

    // Four paths go in and two count: videoC and the first photoB are new, the second photoB
    // repeats one in the same call, and photoA is already in the collection. The return value is
    // the number of references added, not the number handed over.
    EXPECT_EQ(model->collectionChanges().addToFolder({photoB, videoC, photoB, photoA}, gipfel.id), 2);
    // New references go behind the existing ones in the order they were given.
    EXPECT_EQ(items(gipfel.id), (QStringList{photoA, photoB, videoC}));
    EXPECT_EQ(toastLine(*model), QStringLiteral("folder.badge.plus | 2 Verweise in „Gipfel“ | undo"));
    // Both references were added as one step, so a single undo takes the whole addition back
    // rather than one path at a time.
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.undoText(), QStringLiteral("Zu Sammlung hinzufügen"));
    undo.undo();
    EXPECT_EQ(items(gipfel.id), QStringList{photoA});
    EXPECT_EQ(undo.redoText(), QStringLiteral("Zu Sammlung hinzufügen"));
    undo.redo();
    EXPECT_EQ(items(gipfel.id), (QStringList{photoA, photoB, videoC}));
    // Leaves the collection at photoA alone again, so that videoC counts as new in the next call
    // and the toast for exactly one reference can be checked.
    undo.undo();

    EXPECT_EQ(model->collectionChanges().addToFolder({videoC}, gipfel.id), 1);
    EXPECT_EQ(toastLine(*model), QStringLiteral("folder.badge.plus | 1 Verweis in „Gipfel“ | undo"));

    // Nothing new, a gone collection, a text that is no library path: no
    // step, no toast.
    const std::optional<Toast> before = model->windowState().toast();
    // QUndoStack::count() includes steps that were undone but can still be redone, and a new step
    // discards those. The number is therefore saved here and compared later instead of being
    // written out.
    const int steps = undo.count();
    EXPECT_EQ(model->collectionChanges().addToFolder({photoA, videoC}, gipfel.id), 0);
    // A freshly created id belongs to no collection, so the call returns 0 and changes nothing.
    EXPECT_EQ(model->collectionChanges().addToFolder({photoB}, QUuid::createUuid()), 0);
    // An absolute path and one that climbs out of the library are both turned down as library
    // paths. Neither may end up as a reference, since references are joined to the library folder
    // to form a file's location.
    EXPECT_EQ(
        model->collectionChanges().addToFolder({QStringLiteral("/etc/passwd"), QStringLiteral("../a.jpg")}, gipfel.id),
        0);
    EXPECT_EQ(undo.count(), steps);
    EXPECT_EQ(model->windowState().toast(), before);
    EXPECT_EQ(items(gipfel.id), (QStringList{photoA, videoC}));
}

TEST_F(ManualCollectionsTest, TheAddMenuIsTitledByCountChecksFullCollectionsAndLeadsToANewOne)
{
    // The number appears only from two paths on. Zero and one share the plain title, and for zero
    // the disabled menu below tells the difference.
    EXPECT_EQ(AddToFolderMenu::title(0), QStringLiteral("Zu Sammlung hinzufügen"));
    EXPECT_EQ(AddToFolderMenu::title(1), QStringLiteral("Zu Sammlung hinzufügen"));
    EXPECT_EQ(AddToFolderMenu::title(12), QStringLiteral("12 zu Sammlung hinzufügen"));

    QMenu host;
    // Without paths there is nothing to add, so the submenu is disabled as a whole; its entries
    // are still built, as the later call with an empty list shows.
    EXPECT_FALSE(
        AddToFolderMenu::add(host, manualCollections(model->libraryPagesFaces()), {}, std::nullopt)->isEnabled());
    EXPECT_EQ(
        menuLines(AddToFolderMenu::add(host, manualCollections(model->libraryPagesFaces()), {photoA}, std::nullopt)),
        QStringList{QStringLiteral("Neue Sammlung …")})
        << "no divider without a collection";

    // "Voll" holds both paths that are about to be offered, "Leer" neither and "Halb" one of them.
    // Only a collection that already has all the offered paths gets the check mark, so "Halb"
    // stays unchecked.
    const kelvast::LogicalFolder voll = collection(QStringLiteral("Voll"), {photoA, photoB});
    collection(QStringLiteral("Leer"));
    const kelvast::LogicalFolder halb = collection(QStringLiteral("Halb"), {photoA});
    QMenu* menu =
        AddToFolderMenu::add(host, manualCollections(model->libraryPagesFaces()), {photoA, photoB}, std::nullopt);
    EXPECT_TRUE(menu->isEnabled());
    EXPECT_EQ(menu->title(), QStringLiteral("2 zu Sammlung hinzufügen"));
    EXPECT_EQ(menuLines(menu),
              (QStringList{QStringLiteral("✓ Voll"), QStringLiteral("Leer"), QStringLiteral("Halb"),
                           QStringLiteral("—"), QStringLiteral("Neue Sammlung …")}));
    // A checked collection is disabled as well, because choosing it could not add a reference.
    EXPECT_FALSE(collectionAction(menu, QStringLiteral("Voll"))->isEnabled());
    // No paths never checks, not even an empty collection.
    EXPECT_EQ(menuLines(AddToFolderMenu::add(host, manualCollections(model->libraryPagesFaces()), {},
                                             QStringLiteral("Sammeln"))),
              (QStringList{QStringLiteral("Voll"), QStringLiteral("Leer"), QStringLiteral("Halb"), QStringLiteral("—"),
                           QStringLiteral("Neue Sammlung …")}));

    // Both paths are handed on, but photoA is already in "Halb", so only photoB is appended.
    // "Voll" must stay untouched, which shows that the entry is tied to its own collection.
    collectionAction(menu, QStringLiteral("Halb"))->trigger();
    EXPECT_EQ(items(halb.id), (QStringList{photoA, photoB}));
    EXPECT_EQ(items(voll.id), (QStringList{photoA, photoB}));
    // The entry leaves a request in the window state that carries both paths along, so the
    // selection is not lost while the new collection is being named.
    collectionAction(menu, QStringLiteral("Neue Sammlung …"))->trigger();
    EXPECT_EQ(model->windowState().collectionSheet(),
              (CollectionSheet{CollectionSheet::Case::newManual, QString(), QStringList{photoA, photoB}}));
}

// ---- the sidebar rows ---------------------------------------------------------------

TEST_F(ManualCollectionsTest, TheSidebarListsTheCollectionsInStoreOrderWithTheirCounts)
{
    EXPECT_TRUE(ManualCollectionRows::rows(model->sidebarFaces()).isEmpty()) << "no block without a collection";
    // `weg.jpg` names nothing in the library, and no library has even been set up here. The row
    // must still count it, since the number comes from the references and not from the files
    // found.
    const kelvast::LogicalFolder gipfel = collection(QStringLiteral("Gipfel"), {photoA, QStringLiteral("weg.jpg")});
    const kelvast::LogicalFolder leer = collection(QStringLiteral("Leer"));
    Sidebar sidebar(model->sidebarFaces(), SidebarProviders{&ManualCollectionRows::rows, {}});
    const QList<SidebarRow>& rows = sidebar.model()->rows();
    const auto block = std::find_if(rows.cbegin(), rows.cend(),
                                    [](const SidebarRow& row) { return row.kind == SidebarRow::Kind::block; });
    // Fatal on purpose: the lines below dereference `block`, which would be the end iterator if no
    // block had been made.
    ASSERT_NE(block, rows.cend());
    EXPECT_EQ(block->title, QStringLiteral("Sammlungen"));
    ASSERT_EQ(block->children.size(), 2);
    EXPECT_EQ(block->children[0].title, QStringLiteral("Gipfel"));
    EXPECT_EQ(block->children[1].title, QStringLiteral("Leer"));
    const QModelIndex first = sidebar.model()->indexOf(SidebarSelection::logicalFolder(gipfel.id));
    ASSERT_TRUE(first.isValid());
    EXPECT_EQ(first.data(SidebarModel::CountRole).toInt(), 2) << "found or not";
    EXPECT_EQ(first.data(SidebarModel::SymbolRole).toString(), QStringLiteral("rectangle.stack"));
    // Compared as a QVariant rather than through toInt(), which would turn an absent value into 0
    // too. An empty collection must deliver a real zero.
    EXPECT_EQ(sidebar.model()->indexOf(SidebarSelection::logicalFolder(leer.id)).data(SidebarModel::CountRole), 0);

    // A rename and a new collection follow.
    model->folders().rename(leer.id, QStringLiteral("Wald"));
    collection(QStringLiteral("Meer"));
    // The sidebar takes up store changes through the event loop, so events have to run before the
    // rows are read again. The index is then looked up afresh by the collection's id.
    QCoreApplication::processEvents();
    const QModelIndex renamed = sidebar.model()->indexOf(SidebarSelection::logicalFolder(leer.id));
    EXPECT_EQ(renamed.data(Qt::DisplayRole).toString(), QStringLiteral("Wald"));
    // Three rows under the block: "Gipfel", the renamed "Wald" and the new "Meer". The rename must
    // not add a row of its own.
    EXPECT_EQ(sidebar.model()->rowCount(renamed.parent()), 3);

    // The context menu asks for the prompt and the removal.
    std::unique_ptr<QMenu> menu(sidebar.contextMenu(first));
    ASSERT_TRUE(menu);
    EXPECT_EQ(
        menuLines(menu.get()),
        (QStringList{QStringLiteral("Umbenennen …"), QStringLiteral("—"), QStringLiteral("Sammlung entfernen …")}));
    collectionAction(menu.get(), QStringLiteral("Umbenennen …"))->trigger();
    EXPECT_EQ(model->windowState().folderPrompt(), FolderPrompt::renaming(gipfel.id));
    // The prompt keeps the id as text without braces and in upper case, whereas QUuid::toString()
    // writes lower case. A caller that compares against the field has to convert in the same way.
    EXPECT_EQ(model->windowState().folderPrompt()->folderID, gipfel.id.toString(QUuid::WithoutBraces).toUpper());
    collectionAction(menu.get(), QStringLiteral("Sammlung entfernen …"))->trigger();
    // The menu entry only marks the collection for removal. It stays in the store until the dialog
    // is confirmed, which is why clearing the mark below is enough to back out.
    ASSERT_TRUE(sidebar.folderRemoval()->deleting());
    EXPECT_EQ(sidebar.folderRemoval()->deleting()->id, gipfel.id);
    sidebar.folderRemoval()->setDeleting(std::nullopt);
    EXPECT_TRUE(model->folders().list().folder(gipfel.id)) << "dismissed: nothing removed";
}

TEST_F(ManualCollectionsTest, ADropOnARowAddsEachLibraryPathOnceAndIsUndone)
{
    readyLibrary();
    QUndoStack undo;
    model->setUndoManager(&undo);
    const kelvast::LogicalFolder gipfel = collection(QStringLiteral("Gipfel"), {photoA});
    Sidebar sidebar(model->sidebarFaces(), SidebarProviders{&ManualCollectionRows::rows, {}});
    // The sidebar needs a size, has to be shown and must have its events processed before
    // visualRect() gives a usable position. The drag events below hit the row only through that
    // point.
    sidebar.resize(260, 900);
    sidebar.show();
    QCoreApplication::processEvents();
    const QModelIndex row = sidebar.model()->indexOf(SidebarSelection::logicalFolder(gipfel.id));
    ASSERT_TRUE(row.isValid());
    const QPoint centre = sidebar.list()->visualRect(row).center();
    QWidget* viewport = sidebar.list()->viewport();

    // Three library paths, one twice, as text and as a file URL.
    QMimeData data;
    // The data carries text and a URL at once, and both are used. photoA is already in the
    // collection and photoB appears twice, so of the four paths only videoC and photoB are added.
    data.setText(photoA + QStringLiteral("\n") + photoB + QStringLiteral("\n") + photoB);
    data.setUrls({QUrl::fromLocalFile(root() + QStringLiteral("/") + videoC)});
    // Enter, move and drop are sent to the list's viewport in the order Qt delivers them in a real
    // drag, since item views handle drag events there and not on the outer widget.
    QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    EXPECT_TRUE(move.isAccepted());
    // While the pointer is over the row, the model remembers the collection as drop target, and
    // the row's symbol changes with it. Both the drop and a refused move must clear the target, or
    // the row would stay highlighted.
    EXPECT_EQ(sidebar.model()->dropTarget(), gipfel.id);
    EXPECT_EQ(row.data(SidebarModel::SymbolRole).toString(), QStringLiteral("rectangle.stack.fill.badge.plus"));
    saveGrab(&sidebar, QStringLiteral("manual-collection-row-drop"), QSize(260, 900));
    QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_FALSE(sidebar.model()->dropTarget());
    // URLs come before text: videoC from the URL lands ahead of photoB from the text, and both
    // follow photoA, which was there first.
    EXPECT_EQ(items(gipfel.id), (QStringList{photoA, videoC, photoB}));
    EXPECT_EQ(toastLine(*model), QStringLiteral("folder.badge.plus | 2 Verweise in „Gipfel“ | undo"));
    QCoreApplication::processEvents();
    EXPECT_EQ(sidebar.model()->indexOf(SidebarSelection::logicalFolder(gipfel.id)).data(SidebarModel::CountRole), 3);
    undo.undo();
    EXPECT_EQ(items(gipfel.id), QStringList{photoA});

    // What names nothing of the library is refused; what is all in it is taken.
    QMimeData outside;
    outside.setUrls({QUrl::fromLocalFile(QStringLiteral("/home/ich/Bilder/a.jpg"))});
    // The text names a folder of the library, not a file, and the URL lies outside. Each part
    // fails for its own reason, so the drop as a whole has nothing to offer and is refused.
    outside.setText(QStringLiteral("2026/Alpen"));
    QDragMoveEvent refusedMove(centre, Qt::CopyAction, &outside, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &refusedMove);
    EXPECT_FALSE(refusedMove.isAccepted());
    EXPECT_FALSE(sidebar.model()->dropTarget());
    QDropEvent refused(centre, Qt::CopyAction, &outside, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &refused);
    EXPECT_FALSE(refused.isAccepted());
    QMimeData known;
    known.setText(photoA);
    const int steps = undo.count();
    // Accepting and adding are separate answers: the drop is taken because its path belongs to the
    // library, although the collection already has it. So it returns true while the undo stack and
    // the references stay the same.
    EXPECT_TRUE(ManualCollectionRows::drop(model->sidebarFaces(), known, gipfel.id));
    EXPECT_EQ(undo.count(), steps);
    EXPECT_EQ(items(gipfel.id), QStringList{photoA});
}

// ---- the prompt and the dialog -----------------------------------------------------

TEST_F(ManualCollectionsTest, TheRenamePromptFollowsTheRequestAndTheStoreTrims)
{
    FolderPromptModifier prompt(folderPromptSource(model->libraryPagesFaces(), &model->folders()));
    const kelvast::LogicalFolder gipfel = collection(QStringLiteral("Gipfel"));
    const kelvast::LogicalFolder wald = collection(QStringLiteral("Wald"));

    // The prompt follows the window state: setting the request loads the collection's current name
    // as the draft, before any dialog is made.
    model->windowState().setFolderPrompt(FolderPrompt::renaming(gipfel.id));
    EXPECT_EQ(prompt.name(), QStringLiteral("Gipfel"));
    // Made without a parent, so the unique_ptr is the dialog's only owner. The same dialog is used
    // for the rest of the test, across several requests.
    std::unique_ptr<QDialog> shown(prompt.makeDialog(nullptr));
    auto* dialog = qobject_cast<FolderPromptDialog*>(shown.get());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->titleLabel()->text(), QStringLiteral("Sammlung umbenennen"));
    EXPECT_EQ(dialog->messageLabel()->text(),
              QStringLiteral("Eine Sammlung enthält nur Verweise. Kopiert wird nichts."));
    EXPECT_EQ(dialog->field()->placeholderText(), QStringLiteral("Name"));
    EXPECT_EQ(dialog->field()->text(), QStringLiteral("Gipfel"));
    EXPECT_EQ(dialog->confirmButton()->text(), QStringLiteral("Umbenennen"));
    EXPECT_EQ(dialog->cancelButton()->text(), QStringLiteral("Abbrechen"));

    // The prompt moves to another collection: its name comes in.
    model->windowState().setFolderPrompt(FolderPrompt::renaming(wald.id));
    EXPECT_EQ(dialog->field()->text(), QStringLiteral("Wald"));

    // Blank keeps the old name; surrounding spaces go.
    dialog->field()->setText(QStringLiteral(" \n "));
    // QLineEdit::setText() does not emit textEdited as typing does. Handing the text over
    // explicitly makes sure the prompt's draft is the blank one when the button is clicked.
    prompt.setName(dialog->field()->text());
    dialog->confirmButton()->click();
    EXPECT_EQ(model->folders().list().folder(wald.id)->name, QStringLiteral("Wald"));
    // Confirming clears the request and the draft even though the name was kept, so the next
    // request starts from the collection's own name.
    EXPECT_FALSE(model->windowState().folderPrompt());
    EXPECT_EQ(prompt.name(), QString());
    model->windowState().setFolderPrompt(FolderPrompt::renaming(wald.id));
    prompt.setName(QStringLiteral("  Gipfel  "));
    // This time the prompt is committed directly, without the dialog's button. "  Gipfel  " is
    // stored as "Gipfel", a name the other collection already has; the two stay apart by their
    // ids.
    prompt.commit();
    EXPECT_EQ(model->folders().list().folder(wald.id)->name, QStringLiteral("Gipfel")) << "names need not be unique";

    // Cancel changes nothing; a gone collection starts empty and renames nothing.
    model->windowState().setFolderPrompt(FolderPrompt::renaming(gipfel.id));
    prompt.setName(QStringLiteral("Neu"));
    prompt.cancel();
    EXPECT_FALSE(model->windowState().folderPrompt());
    EXPECT_EQ(model->folders().list().folder(gipfel.id)->name, QStringLiteral("Gipfel"));
    // So does the dialog's own "Abbrechen".
    model->windowState().setFolderPrompt(FolderPrompt::renaming(gipfel.id));
    dialog->field()->setText(QStringLiteral("Neu"));
    prompt.setName(dialog->field()->text());
    dialog->cancelButton()->click();
    EXPECT_FALSE(model->windowState().folderPrompt());
    EXPECT_EQ(model->folders().list().folder(gipfel.id)->name, QStringLiteral("Gipfel"));
    const QUuid gone = QUuid::createUuid();
    model->windowState().setFolderPrompt(FolderPrompt::renaming(gone));
    EXPECT_EQ(prompt.name(), QString());
    prompt.setName(QStringLiteral("Neu"));
    prompt.commit();
    // Still two collections: committing for an unknown id must not create one called "Neu".
    EXPECT_EQ(model->folders().list().folders.size(), 2);
}

TEST_F(ManualCollectionsTest, TheRemovalDialogRemovesOnlyTheCollection)
{
    const kelvast::LogicalFolder gipfel = collection(QStringLiteral("Gipfel"), {photoA});
    // Declared before the dialog, so it is destroyed after it and outlives the dialog that was
    // given it as owner.
    QWidget owner;
    DeleteFolderDialog dialog(folderStoreRemoval(&model->folders()), &owner);
    // Setting a collection opens the message box at once; box() and removeButton() are read only
    // after this call.
    dialog.setDeleting(gipfel);
    ASSERT_TRUE(dialog.box());
    EXPECT_EQ(dialog.box()->text(), QStringLiteral("„Gipfel“ entfernen?"));
    EXPECT_EQ(dialog.box()->informativeText(),
              QStringLiteral("Nur die Sammlung und ihre Verweise verschwinden. Alle Aufnahmen bleiben, wo sie sind."));
    EXPECT_EQ(dialog.box()->buttonRole(dialog.removeButton()), QMessageBox::DestructiveRole);
    EXPECT_EQ(dialog.removeButton()->text(), QStringLiteral("Sammlung entfernen"));
    // Rejecting the box stands for closing it without choosing removal. It must also clear
    // deleting(), so that the same collection can be set again below and opens a new box.
    dialog.box()->reject();
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialog.deleting());
    EXPECT_TRUE(model->folders().list().folder(gipfel.id));

    dialog.setDeleting(gipfel);
    // The real button is clicked, so the test covers the way from the box to the store's removal
    // and not just the removal function.
    dialog.removeButton()->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialog.deleting());
    EXPECT_FALSE(model->folders().list().folder(gipfel.id));
    // Without a collection the title falls back to an empty name between the quotation marks
    // instead of failing.
    EXPECT_EQ(DeleteFolderDialog::title(std::nullopt), QStringLiteral("„“ entfernen?"));
}

// ---- the page -------------------------------------------------------------------------

TEST_F(ManualCollectionsTest, ThePageCountsEveryReferenceAndShowsOnlyTheEmptyStateWhenEmpty)
{
    readyLibrary();
    const struct {
        // The three numbers cover the three forms of the text: the empty state, the singular "1
        // Aufnahme" and the German thousands separator in "1.234 Aufnahmen".
        qsizetype references;
        const char* count;
    } cases[] = {{0, "0 Aufnahmen"}, {1, "1 Aufnahme"}, {1234, "1.234 Aufnahmen"}};
    for (const auto& row : cases) {
        QStringList references;
        // None of these paths is in the library, so every reference is missing. That is why the
        // number of missing rows equals the number of references and no grid is ever made.
        for (qsizetype i = 0; i < row.references; ++i)
            references << QStringLiteral("2026/Weg/%1.jpg").arg(i);
        const kelvast::LogicalFolder shown = collection(QStringLiteral("Gipfel"), references);
        FolderPage page(model->libraryPagesFaces(), model->mediaGridFaces(), &model->collectionFacts(),
                        &model->folders(), shown);
        page.resize(900, 500);
        page.show();
        QCoreApplication::processEvents();
        ASSERT_EQ(page.header()->facts().size(), 1);
        EXPECT_EQ(page.header()->facts().first().text, QString::fromUtf8(row.count));
        EXPECT_EQ(page.header()->facts().first().value, row.references);
        EXPECT_EQ(page.emptyState()->isVisible(), row.references == 0) << row.count;
        EXPECT_EQ(page.missingPill()->isVisible(), row.references > 0) << row.count;
        EXPECT_EQ(page.missingSection()->isVisible(), row.references > 0) << row.count;
        EXPECT_EQ(page.missingRows().size(), row.references);
        EXPECT_EQ(page.grid(), nullptr);
        if (row.references == 0) {
            EXPECT_EQ(page.emptyState()->titleLabel()->text(), QStringLiteral("Die Sammlung ist noch leer."));
            saveGrab(&page, QStringLiteral("folder-page-empty"), QSize(900, 400));
        } else {
            // The pill must write the number just as the header does. The text up to the first
            // space is reused: "1.234 Aufnahmen" gives "1.234", and the expected pill reads "1.234
            // nicht gefunden".
            EXPECT_EQ(page.missingPill()->text(),
                      QString::fromUtf8(row.count).section(QLatin1Char(' '), 0, 0) + QStringLiteral(" nicht gefunden"));
        }
    }
}

TEST_F(ManualCollectionsTest, ThePageShowsFoundRecordingsMissingReferencesAndCountsASidecar)
{
    readyLibrary();
    // Sets the three cases for the alert: photoA has one copy and is flagged, photoB has two and
    // is not, and videoC has no entry at all. An unknown count must not raise an alert.
    services->protection->setCopies(QHash<kelvast::RelativePath, qint64>{{*kelvast::RelativePath::make(photoA), 1},
                                                                         {*kelvast::RelativePath::make(photoB), 2}});
    // Six references fall into three groups: videoC, photoA and photoB are shown, the sidecar is
    // neither shown nor missing, and two paths lead nowhere. The header counts all six, while the
    // pill counts only the last two.
    const kelvast::LogicalFolder shown =
        collection(QStringLiteral("Beste Gipfel"),
                   {videoC, QStringLiteral("2026/Oslo/weg.jpg"), photoA, sidecar, photoB, QStringLiteral("alt.jpg")});
    FolderPage page(model->libraryPagesFaces(), model->mediaGridFaces(), &model->collectionFacts(), &model->folders(),
                    shown);
    page.resize(900, 900);
    page.show();
    QCoreApplication::processEvents();

    EXPECT_EQ(page.header()->title(), QStringLiteral("Beste Gipfel"));
    EXPECT_EQ(page.header()->facts().first().text, QStringLiteral("6 Aufnahmen"));
    EXPECT_EQ(page.header()->facts().first().help,
              QStringLiteral("Nur Verweise: kein zusätzlicher Platz auf der SSD oder in OneDrive"));
    EXPECT_EQ(page.missingPill()->text(), QStringLiteral("2 nicht gefunden"));
    EXPECT_EQ(page.missingPill()->style(), StatusPill::Style::alert);
    ASSERT_TRUE(page.grid());
    const QList<MediaItem> grid = page.shown().items;
    ASSERT_EQ(grid.size(), 3) << "the sidecar is neither shown nor missing";
    // The items follow the order of the references, so the video comes first although the library
    // lists its files differently.
    EXPECT_EQ(grid[0].id(), videoC);
    EXPECT_TRUE(grid[0].isVideo());
    EXPECT_EQ(grid[0].url(), root() + QStringLiteral("/") + videoC);
    EXPECT_EQ(grid[0].name(), QStringLiteral("c.mov"));
    EXPECT_FALSE(grid[0].alert()) << "no count";
    EXPECT_EQ(grid[1].id(), photoA);
    EXPECT_TRUE(grid[1].alert()) << "exactly one copy";
    EXPECT_EQ(grid[1].ratingKey(), photoA);
    EXPECT_FALSE(grid[2].alert()) << "two copies";
    // The missing references keep their order within the collection too; the row clicked below is
    // therefore the one for `2026/Oslo/weg.jpg`.
    EXPECT_EQ(page.shown().missing,
              (QList<kelvast::RelativePath>{*kelvast::RelativePath::make(QStringLiteral("2026/Oslo/weg.jpg")),
                                            *kelvast::RelativePath::make(QStringLiteral("alt.jpg"))}));
    ASSERT_EQ(page.missingRows().size(), 2);
    EXPECT_TRUE(page.missingNote()->isVisible());
    EXPECT_EQ(page.missingNote()->text(),
              QStringLiteral("Unter diesen Pfaden liegt gerade nichts, vielleicht "
                             "umbenannt oder verschoben. Der Verweis bleibt, bis du ihn "
                             "entfernst."));
    saveGrab(&page, QStringLiteral("folder-page-mixed"), QSize(900, 900));

    // "Verweis entfernen" removes that one reference; the grid's action removes its items.
    auto* remove = page.missingRows().first()->findChild<QAbstractButton*>();
    ASSERT_TRUE(remove);
    EXPECT_EQ(remove->text(), QStringLiteral("Verweis entfernen"));
    // The store and the page are both checked right after the click, without running the event
    // loop, so the removal has to reach the page directly. `remove` belongs to a row that is gone
    // by then and must not be used again.
    remove->click();
    EXPECT_EQ(items(shown.id), (QStringList{videoC, photoA, sidecar, photoB, QStringLiteral("alt.jpg")}));
    EXPECT_EQ(page.missingRows().size(), 1);
    EXPECT_EQ(page.missingPill()->text(), QStringLiteral("1 nicht gefunden"));

    // The grid's remove action (which the grid lends the model while it has a
    // selection) removes the references of the items it is handed.
    ASSERT_TRUE(page.grid()->actions().removeFromFolder);
    EXPECT_EQ(page.grid()->actions().removeTitle, QStringLiteral("Aus Sammlung entfernen"));
    EXPECT_FALSE(page.grid()->actions().setCover);
    // Hands over the first two items, videoC and photoA. The sidecar that lies between them in the
    // reference list has to stay, so removal must go by path and not by a range of positions.
    page.grid()->actions().removeFromFolder({page.shown().items[0], page.shown().items[1]});
    EXPECT_EQ(items(shown.id), (QStringList{sidecar, photoB, QStringLiteral("alt.jpg")}));
    EXPECT_EQ(toastLine(*model), QStringLiteral("minus.circle | 2 Verweise entfernt · die Dateien bleiben"));
    ASSERT_EQ(page.shown().items.size(), 1);
    EXPECT_EQ(page.shown().items.first().id(), photoB);
}

TEST_F(ManualCollectionsTest, OnThePoolThePageShowsWhatItFindsOnceTheReferencesAreResolved)
{
    readyLibrary();
    // Every resolution on the pool, as for a large library.
    model->collectionFacts().setInlineRecordings(0);
    // Not among the files readyLibrary() sets, so it counts as missing once the references are
    // resolved. Until then the page must not claim that it is.
    const QString later = QStringLiteral("2026/Alpen/d.jpg");
    const kelvast::LogicalFolder shown = collection(QStringLiteral("Gipfel"), {photoA, later});
    FolderPage page(model->libraryPagesFaces(), model->mediaGridFaces(), &model->collectionFacts(), &model->folders(),
                    shown);
    page.resize(900, 700);
    // Laid out, never painted: the pool is held below.
    page.setAttribute(Qt::WA_DontShowOnScreen);
    page.show();
    // At once: the name and the number of references; nothing found or missing yet.
    EXPECT_TRUE(page.isResolving());
    EXPECT_EQ(page.header()->title(), QStringLiteral("Gipfel"));
    EXPECT_EQ(page.header()->facts().first().text, QStringLiteral("2 Aufnahmen"));
    EXPECT_FALSE(page.missingPill()->isVisible());
    EXPECT_FALSE(page.missingSection()->isVisible());
    EXPECT_FALSE(page.emptyState()->isVisible());
    EXPECT_EQ(page.grid(), nullptr);

    // The wait asks for the grid as well as for the end of resolving, so the checks below start
    // only once the found items are on the page.
    ASSERT_TRUE(waitFor([&] { return !page.isResolving() && page.grid(); }));
    ASSERT_EQ(page.shown().items.size(), 1);
    EXPECT_EQ(page.shown().items.first().id(), photoA);
    EXPECT_EQ(page.shown().missing, QList<kelvast::RelativePath>{*kelvast::RelativePath::make(later)});
    EXPECT_TRUE(page.missingPill()->isVisible());
    EXPECT_EQ(page.missingPill()->text(), QStringLiteral("1 nicht gefunden"));
    EXPECT_EQ(page.missingRows().size(), 1);

    // Another library folder: nothing of the old one while it resolves.
    {
        // The pass waits while the page is looked at.
        HeldPool held;
        ASSERT_TRUE(held.isHolding());
        // Only the folder changes. The file list stays, as refresh() does nothing here, so photoA
        // is found again with a URL below the new folder.
        services->collectionLibrary->setFolder(tempPath(QStringLiteral("Andere")));
        ASSERT_TRUE(waitFor([&] { return page.isResolving(); }));
        EXPECT_FALSE(page.missingPill()->isVisible());
        EXPECT_TRUE(page.shown().items.isEmpty());
    }
    // The held pool was released at the end of the block above; waiting inside it would run into
    // the time limit, as no pass could finish there.
    ASSERT_TRUE(waitFor([&] { return !page.isResolving() && !page.shown().items.isEmpty(); }));
    // The URL proves that the items were resolved anew. Items kept from the earlier pass would
    // have the same id but still point below root().
    EXPECT_EQ(page.shown().items.first().url(), tempPath(QStringLiteral("Andere")) + QStringLiteral("/") + photoA);
}

TEST_F(ManualCollectionsTest, ValuesOfALibraryThatChangedMeanwhileAreDropped)
{
    readyLibrary();
    model->collectionFacts().setInlineRecordings(0);
    const QString later = QStringLiteral("2026/Alpen/d.jpg");
    const kelvast::LogicalFolder shown = collection(QStringLiteral("Gipfel"), {photoA, later});
    FolderPage page(model->libraryPagesFaces(), model->mediaGridFaces(), &model->collectionFacts(), &model->folders(),
                    shown);
    QList<qsizetype> missing;
    // Notes the number of missing references each time the page reports a result, so a short-lived
    // wrong state is caught even if the page corrects it later.
    QObject::connect(&page, &FolderPage::resolved, &page, [&] { missing.append(page.shown().missing.size()); });
    page.show();
    // The pass over the library as it was is done; its values wait in the
    // event queue when the file turns up.
    ASSERT_TRUE(kelvast::testing::waitForPools(kelvast::testing::defaultWaitMs));
    CollectionLibrary& library = *services->collectionLibrary;
    library.setFiles(collectionFiles({photoA, photoB, videoC, sidecar, later}));
    // Works on a copy of the adventure and sets it back as a whole. The new file has to be in the
    // file list, among the photos and in the facts, in the same way as readyLibrary() enters its
    // photos.
    kelvast::Trip alpen = library.trips().first();
    alpen.photos.append(sidebarFile(later));
    alpen.facts.insert(alpen.photos.last().path, kelvast::MediaFacts{});
    library.setTrips({alpen});

    ASSERT_TRUE(waitFor([&] { return !page.isResolving() && page.shown().items.size() == 2; }));
    // The first pass knew no d.jpg and had one missing reference. Had its result been taken, the
    // list would begin with 1; a single 0 shows that just the newer pass was reported.
    EXPECT_EQ(missing, QList<qsizetype>{0}) << "never the values of the library before the change";
    EXPECT_FALSE(page.missingPill()->isVisible());
    EXPECT_FALSE(page.missingSection()->isVisible());
}

TEST_F(ManualCollectionsTest, ThePageExplainsMissingReferencesWhileTheLibraryIsOffline)
{
    const kelvast::LogicalFolder shown = collection(QStringLiteral("Gipfel"), {photoA, videoC});
    CollectionLibrary& library = *services->collectionLibrary;
    library.setFolder(root());
    // No files or adventures are set, as readyLibrary() is not used here, so both references are
    // missing and the reason shown must come from the library's state.
    library.setState(LibraryStore::State::offline);
    FolderPage page(model->libraryPagesFaces(), model->mediaGridFaces(), &model->collectionFacts(), &model->folders(),
                    shown);
    page.resize(900, 600);
    page.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(page.missingRows().size(), 2) << "all missing while the files are not there";
    EXPECT_EQ(page.header()->facts().first().text, QStringLiteral("2 Aufnahmen"));
    EXPECT_EQ(page.grid(), nullptr);
    // While the library cannot be reached, this line takes the place of the note about renamed or
    // moved files, which would give the wrong reason.
    ASSERT_TRUE(page.reachLine());
    EXPECT_FALSE(page.missingNote()->isVisible());
    EXPECT_EQ(page.reachLine()->text(),
              QStringLiteral("Die SSD ist nicht angesteckt. Die Verweise bleiben, bis du sie selbst entfernst."));
    saveGrab(&page, QStringLiteral("folder-page-offline"), QSize(900, 500));
    // The sentence takes the section's width and is shown whole.
    const auto* reachText = page.reachLine()->findChild<QLabel*>(QStringLiteral("reachText"));
    ASSERT_TRUE(reachText);
    EXPECT_EQ(reachText->width(), page.missingSection()->width());
    // heightForWidth() gives the height the wrapped text needs at this width; a smaller label
    // would cut off the sentence.
    EXPECT_GE(reachText->height(), reachText->heightForWidth(reachText->width()));
    // The state is still offline at this point, so both reasons hold at once. The lacking
    // permission is the one the page then explains.
    library.setNeedsAccess(true);
    QCoreApplication::processEvents();
    ASSERT_TRUE(page.reachLine());
    EXPECT_EQ(page.reachLine()->text(),
              QStringLiteral("Quorvel darf die Bibliothek noch nicht lesen. Die Verweise "
                             "bleiben, bis du sie selbst entfernst."));
    // The access flag is not reset by the test; becoming ready is enough to remove the line and
    // bring the usual note back.
    library.setState(LibraryStore::State::ready);
    QCoreApplication::processEvents();
    EXPECT_FALSE(page.reachLine());
    EXPECT_TRUE(page.missingNote()->isVisible());
}

TEST_F(ManualCollectionsTest, TheEditMenuRenamesAssignsAnAdventureAndRemoves)
{
    readyLibrary();
    const kelvast::LogicalFolder shown = collection(QStringLiteral("Gipfel"), {photoA});
    FolderPage page(model->libraryPagesFaces(), model->mediaGridFaces(), &model->collectionFacts(), &model->folders(),
                    shown);
    page.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(page.editButton()->text(), QStringLiteral("Bearbeiten"));
    EXPECT_FALSE(page.editButton()->icon().isNull());
    EXPECT_EQ(page.editButton()->toolTip(), QStringLiteral("Umbenennen, einem Abenteuer zuordnen oder entfernen"));
    EXPECT_EQ(menuLines(page.editMenu()),
              (QStringList{QStringLiteral("Umbenennen …"), QStringLiteral("Abenteuer"), QStringLiteral("—"),
                           QStringLiteral("Sammlung entfernen …")}));
    EXPECT_EQ(menuLines(submenu(page.editMenu(), QStringLiteral("Abenteuer"))),
              (QStringList{QStringLiteral("Keins"), QStringLiteral("—"), QStringLiteral("Alpen · 2026")}));
    // isVisibleTo() asks whether the widget would be visible if the page were, so the result
    // depends on the widget's own hidden state and not on the window.
    EXPECT_FALSE(page.adventureFact()->isVisibleTo(&page)) << "no adventure";

    collectionAction(page.editMenu(), QStringLiteral("Umbenennen …"))->trigger();
    EXPECT_EQ(model->windowState().folderPrompt(), FolderPrompt::renaming(shown.id));

    // By the adventure's title, by the last part of a gone adventure's id, and gone again.
    collectionAction(submenu(page.editMenu(), QStringLiteral("Abenteuer")), QStringLiteral("Alpen · 2026"))->trigger();
    // The adventure is stored by its id, here its path in the library, and not by the title or
    // year that the menu shows.
    EXPECT_EQ(model->folders().list().folder(shown.id)->adventureID, QStringLiteral("2026/Alpen"));
    ASSERT_TRUE(page.adventureFact()->isVisibleTo(&page));
    EXPECT_EQ(page.adventureFact()->facts().first().text, QStringLiteral("Alpen"));
    EXPECT_EQ(page.adventureFact()->facts().first().symbol, QStringLiteral("mountain.2"));
    // No adventure has this id, so the text comes from the id itself: the trailing slash is
    // ignored and the last part, "Oslo", is shown.
    model->folders().setAdventure(shown.id, QStringLiteral("2025/Oslo/"));
    EXPECT_EQ(page.adventureFact()->facts().first().text, QStringLiteral("Oslo"));
    // An id made of slashes alone has no last part to show and gives an empty text.
    EXPECT_EQ(FolderPage::adventureText(QStringLiteral("//"), std::nullopt), QString());
    collectionAction(submenu(page.editMenu(), QStringLiteral("Abenteuer")), QStringLiteral("Keins"))->trigger();
    // "Keins" clears the stored id altogether rather than leaving an empty one, and the fact
    // disappears from the page with it.
    EXPECT_FALSE(model->folders().list().folder(shown.id)->adventureID);
    EXPECT_FALSE(page.adventureFact()->isVisibleTo(&page));

    collectionAction(page.editMenu(), QStringLiteral("Sammlung entfernen …"))->trigger();
    ASSERT_TRUE(page.folderRemoval()->box());
    // The menu entry has only opened the dialog so far; the collection leaves the store when its
    // button is clicked.
    page.folderRemoval()->removeButton()->click();
    EXPECT_FALSE(model->folders().list().folder(shown.id));
}

} // namespace quorvel::testing
