// The edited pairs of one adventure: empty state, progress line, pairs with
// their versions, versions without original, and what a click opens.

#include "Quorvel/EditedView/EditedView.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/Components/PlayBadge.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/TextLines.h"
#include "Quorvel/tests/EditedTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include <QLabel>
#include <QTest>

namespace quorvel::testing {

namespace detail_editedviewtest {

using kelvast::EditedVersion;
using kelvast::EditingTool;
using kelvast::EditVerdict;
using kelvast::MatchConfidence;
using kelvast::RelativePath;

} // namespace detail_editedviewtest

using namespace detail_editedviewtest;

// Each test starts with two adventures, a library folder and a store that has neither index nor
// readiness yet. A test sets the store's state itself, mostly through showIndex(), and then builds
// an EditedPairsView for one adventure.
class EditedViewTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        services = std::make_unique<EditedViewServices>(tempPath(QStringLiteral("support/arrangement.json")));
        // The model takes a raw pointer to the services, so they must exist first and outlive it.
        model = std::make_unique<AppModel>(services.get());
        alpen = adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"),
                          {QStringLiteral("DSC01234.ARW"), QStringLiteral("DSC01234-1.jpg"),
                           QStringLiteral("DSC01234-2.jpg"), QStringLiteral("Fremd.jpg"), QStringLiteral("DSC09.ARW")},
                          {QStringLiteral("DSC01234-Schnitt.mp4")});
        // A second adventure with its own pair and its own stray version, so a view that failed to
        // filter by adventure would show too much.
        wald = adventure(QStringLiteral("2026/Wald"), QStringLiteral("Wald"),
                         {QStringLiteral("W1.ARW"), QStringLiteral("W1-1.jpg"), QStringLiteral("Allein.jpg")});
        services->library->setFolder(tempPath(QStringLiteral("Bibliothek")));
        services->library->setTrips({alpen, wald});
        // Delivers events already queued after the folder and the trips were set, before a test
        // builds a view.
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The model goes first because it still points at the services; the order of the members
        // gives the same sequence if destruction is left to them.
        model.reset();
        services.reset();
        AppCoreTest::TearDown();
    }
    // Valid only after makeEdited() has filled the pointer, and until TearDown() resets the
    // services.
    ShownEditedStore& store() { return *services->edited; }
    /// Three versions of one original and one stray version in each adventure.
    void showIndex()
    {
        const QString original = QStringLiteral("2026/Alpen/DSC01234.ARW");
        // The records are deliberately not in path order: version -2 comes before -1, so a test
        // that expects -1 first proves the sorting. DSC09.ARW has no version pointing at it and
        // must not produce a row. Fremd.jpg and Allein.jpg have no original, which makes them the
        // stray versions.
        store().setIndex(kelvast::EditedVersionIndex({
            originalRecord(original),
            editedVersion(QStringLiteral("2026/Alpen/DSC01234-2.jpg"), EditingTool::lightroomClassic, original,
                          MatchConfidence::certain),
            editedVersion(QStringLiteral("2026/Alpen/DSC01234-1.jpg"), EditingTool::captureOne, original,
                          MatchConfidence::likely),
            editedVersion(QStringLiteral("2026/Alpen/DSC01234-Schnitt.mp4"), EditingTool::davinciResolve, original,
                          MatchConfidence::certain),
            originalRecord(QStringLiteral("2026/Alpen/DSC09.ARW")),
            editedVersion(QStringLiteral("2026/Alpen/Fremd.jpg"), std::nullopt, std::nullopt, std::nullopt),
            originalRecord(QStringLiteral("2026/Wald/W1.ARW")),
            editedVersion(QStringLiteral("2026/Wald/W1-1.jpg"), EditingTool::lightroom,
                          QStringLiteral("2026/Wald/W1.ARW"), MatchConfidence::certain),
            editedVersion(QStringLiteral("2026/Wald/Allein.jpg"), EditingTool::capcut, std::nullopt, std::nullopt),
        }));
        store().setReady(true);
    }
    // Gives the ids in viewer order, and an empty list when no viewer is open, so a comparison
    // fails plainly instead of dereferencing nothing.
    QStringList viewerIds() const
    {
        QStringList ids;
        if (model->windowState().viewer())
            for (const MediaItem& item : model->windowState().viewer()->items)
                ids.append(item.id());
        return ids;
    }

    std::unique_ptr<EditedViewServices> services;
    std::unique_ptr<AppModel> model;
    kelvast::Trip alpen;
    kelvast::Trip wald;
};

TEST_F(EditedViewTest, AnAdventureWithoutVersionsShowsOnlyTheEmptyState)
{
    // Ready with no index set means the search is over and found nothing; that is what separates
    // this case from a first build still running.
    store().setReady(true);
    EditedPairsView view(model->libraryPagesFaces(), model->edited(), alpen);
    // An assertion rather than an expectation, because the following lines dereference the result.
    ASSERT_TRUE(view.emptyState());
    EXPECT_EQ(view.emptyState()->titleLabel()->text(), QStringLiteral("Hier ist noch nichts bearbeitet."));
    const bool detailShown = view.emptyState()->detailText()->text()
        == QStringLiteral("Fassungen aus Lightroom, Capture One, DaVinci, Final Cut, Edits oder "
                          "CapCut erkennt Quorvel an ihren Metadaten und legt sie neben ihr "
                          "Original. Die Dateien bleiben, wo sie sind.");
    EXPECT_TRUE(detailShown);
    EXPECT_TRUE(view.rows().isEmpty());
    EXPECT_EQ(view.list()->model()->rowCount(), 0);
    EXPECT_FALSE(view.progressRow());
    EXPECT_FALSE(view.unmatchedHeader());
    // Showing the page starts no build.
    const int refreshes = store().refreshes;
    saveGrab(&view, QStringLiteral("edited-pairs-empty"), QSize(760, 200));
    EXPECT_FALSE(view.list()->isVisible());
    // The count was taken after the view was constructed, so this comparison covers laying out and
    // painting the page.
    EXPECT_EQ(store().refreshes, refreshes);
}

TEST_F(EditedViewTest, TheFirstBuildShowsItsProgressAndNothingElse)
{
    // Readiness stays unset here, so the view has progress to report but no result yet. The
    // numbers are above 1000 to show the grouping: 1200 must read as 1.200.
    store().setProgress(EditedStore::Progress{1200, 3480});
    EditedPairsView view(model->libraryPagesFaces(), model->edited(), alpen);
    ASSERT_TRUE(view.progressLabel());
    EXPECT_EQ(view.progressLabel()->text(), QStringLiteral("Ich sehe nach, was bearbeitet ist … 1.200 von 3.480"));
    EXPECT_FALSE(view.emptyState());
    EXPECT_TRUE(view.rows().isEmpty());

    // Later reports change the numbers; the end of the build shows the pairs.
    store().setProgress(EditedStore::Progress{1300, 3480});
    // The same view object is checked again, so the label has to follow the store without the page
    // being rebuilt.
    EXPECT_EQ(view.progressLabel()->text(), QStringLiteral("Ich sehe nach, was bearbeitet ist … 1.300 von 3.480"));
    // Index and readiness arrive while progress is still set. The pair must appear at once, and
    // the progress line must wait until progress is cleared.
    showIndex();
    EXPECT_EQ(view.rows().size(), 1);
    EXPECT_TRUE(view.progressRow()); // the last index stays under the line while building
    store().setProgress(std::nullopt);
    EXPECT_FALSE(view.progressRow());
    EXPECT_FALSE(view.emptyState());
    EXPECT_EQ(view.rows().size(), 1);
}

TEST_F(EditedViewTest, APairShowsItsVersionsAndEveryTileOpensTheWholeFamily)
{
    showIndex();
    EditedPairsView view(model->libraryPagesFaces(), model->edited(), alpen);
    // The geometry checks and the clicks below rely on the layout at 900 by 700 that this grab
    // produces.
    saveGrab(&view, QStringLiteral("edited-pairs"), QSize(900, 700));
    EXPECT_FALSE(view.emptyState());
    EXPECT_FALSE(view.progressRow());
    // The adventure has two originals in the index, but DSC09.ARW has no versions, so one row
    // remains.
    ASSERT_EQ(view.rows().size(), 1);
    const PairRow row = view.rows().first();
    EXPECT_EQ(row.original, editedPath(QStringLiteral("2026/Alpen/DSC01234.ARW")));
    EXPECT_EQ(row.countText(), QStringLiteral("3 Fassungen"));
    // The row is one element for screen readers; its tiles tell what a click does.
    editedview::PairsList* list = view.list();
    // Row 0 of the list model is the pair; the accessible texts are read through the model, as a
    // screen reader would get them.
    const QModelIndex first = list->model()->index(0, 0);
    EXPECT_EQ(first.data(Qt::AccessibleTextRole).toString(), QStringLiteral("DSC01234.ARW, 3 Fassungen"));
    EXPECT_EQ(first.data(Qt::AccessibleDescriptionRole).toString(),
              QStringLiteral("Öffnet die Großansicht mit allen Fassungen"));
    ASSERT_EQ(row.versionTiles().size(), 3);

    // Versions sorted by path; the program named, "wahrscheinlich" only for a likely match.
    const struct {
        const char* path;
        const char* program;
        bool likely;
        bool video;
    } tiles[] = {
        {"2026/Alpen/DSC01234-1.jpg", "Capture One", true, false},
        {"2026/Alpen/DSC01234-2.jpg", "Lightroom Classic", false, false},
        {"2026/Alpen/DSC01234-Schnitt.mp4", "DaVinci Resolve", false, true},
    };
    // The table above is in path order, so position i must match on both sides; '1' sorts before
    // '2', and both sort before 'S'.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(tiles[i].path);
        const VersionTile tile = row.versionTiles()[i];
        EXPECT_EQ(tile.version.path, editedPath(QString::fromUtf8(tiles[i].path)));
        EXPECT_EQ(tile.pillText(), QString::fromUtf8(tiles[i].program));
        EXPECT_EQ(tile.showsLikely(), tiles[i].likely);
        EXPECT_EQ(tile.tile().isVideo(), tiles[i].video);
        EXPECT_EQ(tile.toolTip(), QString::fromUtf8(tiles[i].path));
    }
    EXPECT_FALSE(row.originalTile().isVideo());

    // Four tiles painted side by side on the row's well: the original first,
    // then the versions in one line at 900 points.
    const QList<editedview::Placed> placed = list->tiles(0);
    ASSERT_EQ(placed.size(), 4);
    // The original's tile carries no version, which tells it apart from the three that follow.
    EXPECT_FALSE(placed[0].version);
    for (const editedview::Placed& tile : placed) {
        EXPECT_EQ(tile.picture.size(), QSize(180, 120));
        // Looks the tile up again from its own centre, so painting and hit testing must agree on
        // where it lies.
        EXPECT_EQ(list->tileAt(tile.picture.center())->tile, tile.tile);
    }
    // Equal tops on the first and last version mean the line did not wrap. Four pictures of 180
    // take 720 of the 900 points, which leaves 180 for margins and gaps.
    EXPECT_EQ(placed[1].picture.top(), placed[3].picture.top());
    EXPECT_LT(placed[0].picture.right(), placed[1].picture.left());
    const QImage shown = list->viewport()->grab().toImage();
    const QRect well = list->visualRect(first);
    // Samples 8 points in from the row's left edge at half height, a spot that has to lie beside
    // the pictures for the background to show.
    EXPECT_EQ(shown.pixelColor(well.left() + 8, well.center().y()).rgb(), Palette::well().rgb());

    // Any of the four tiles opens the original and its versions, on itself.
    const QStringList family{QStringLiteral("2026/Alpen/DSC01234.ARW"), QStringLiteral("2026/Alpen/DSC01234-1.jpg"),
                             QStringLiteral("2026/Alpen/DSC01234-2.jpg"),
                             QStringLiteral("2026/Alpen/DSC01234-Schnitt.mp4")};
    for (int i = 0; i < placed.size(); ++i) {
        SCOPED_TRACE(i);
        // Closes the viewer before each click; otherwise the one opened by the previous tile would
        // satisfy the assertion even if this click did nothing.
        model->windowState().setViewer(std::nullopt);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, placed[i].picture.center());
        ASSERT_TRUE(model->windowState().viewer());
        EXPECT_EQ(viewerIds(), family);
        // The tiles are placed in the same order as the family, so the position clicked is the
        // position opened: tile 2 is DSC01234-2.jpg and must give index 2.
        EXPECT_EQ(model->windowState().viewer()->index, i);
    }
    // The viewer is still open from the last click in the loop, and its last item is the mp4.
    EXPECT_TRUE(model->windowState().viewer()->items.last().isVideo());
    // Between the tiles nothing opens; a press that ends elsewhere opens nothing.
    model->windowState().setViewer(std::nullopt);
    // QRect::right() is the last column inside the picture, so adding 4 lands in the gap as long
    // as the gap is at least 4 wide.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint(placed[1].picture.right() + 4, placed[1].picture.center().y()));
    // Press and release are sent separately to different tiles. The press must be remembered, and
    // the release must forget it without opening either tile.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, placed[1].picture.center());
    EXPECT_EQ(list->pressedTile(), placed[1].tile);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, placed[2].picture.center());
    EXPECT_FALSE(model->windowState().viewer());
    EXPECT_FALSE(list->pressedTile());

    // The stray version of this adventure alone, opening only itself.
    ASSERT_TRUE(view.unmatchedHeader());
    EXPECT_EQ(view.unmatchedHeader()->titleLabel()->text(), QStringLiteral("Ohne Original"));
    EXPECT_EQ(view.unmatchedHeader()->detailLabel()->text(),
              QStringLiteral("Bearbeitet, aber Quorvel hat kein Original dazu gefunden."));
    EXPECT_TRUE(view.unmatchedHeader()->isVisible());
    EXPECT_GE(view.unmatchedHeader()->geometry().top(), well.bottom() + 24);
    ASSERT_EQ(view.unmatchedTiles().size(), 1);
    const VersionTile stray = view.unmatchedTiles().first();
    EXPECT_EQ(stray.version.path, editedPath(QStringLiteral("2026/Alpen/Fremd.jpg")));
    // This record names no tool, so the pill falls back to the general word.
    EXPECT_EQ(stray.pillText(), QStringLiteral("bearbeitet"));
    // The argument is a row of the list, not a position among the stray versions: the pair is row
    // 0 and the stray tiles are found at row 2.
    const QList<editedview::Placed> strayPlaced = list->tiles(2);
    ASSERT_EQ(strayPlaced.size(), 1);
    EXPECT_GE(strayPlaced[0].picture.top(), view.unmatchedHeader()->geometry().bottom() + 16);
    // No viewer is open at this point, so the one checked next can only come from this click.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, strayPlaced[0].picture.center());
    EXPECT_EQ(viewerIds(), QStringList{QStringLiteral("2026/Alpen/Fremd.jpg")});
    EXPECT_EQ(model->windowState().viewer()->index, 0);

    // Nothing of the other adventure.
    for (int r = 0; r < list->model()->rowCount(); ++r)
        for (const editedview::Placed& tile : list->tiles(r))
            EXPECT_TRUE(tile.tile.path.string().startsWith(QStringLiteral("2026/Alpen/")));
}

TEST_F(EditedViewTest, ReturnOpensTheCurrentRowsOriginal)
{
    showIndex();
    EditedPairsView view(model->libraryPagesFaces(), model->edited(), alpen);
    saveGrab(&view, QStringLiteral("edited-pairs-keys"), QSize(900, 700));
    view.list()->setFocus();
    // Return acts on the current row, so one has to be set before the key is sent. A key press has
    // no position that could pick a tile, which is why the viewer is expected at index 0, the
    // original.
    view.list()->setCurrentIndex(view.list()->model()->index(0, 0));
    QTest::keyClick(view.list(), Qt::Key_Return);
    ASSERT_TRUE(model->windowState().viewer());
    EXPECT_EQ(model->windowState().viewer()->index, 0);
    EXPECT_EQ(viewerIds().first(), QStringLiteral("2026/Alpen/DSC01234.ARW"));
}

TEST_F(EditedViewTest, PicturesAreAskedForOnlyForTilesOnScreen)
{
    // Thirty originals, each with one version: far more rows than fit.
    QStringList photos;
    QList<EditedVersion> records;
    for (int i = 0; i < 30; ++i) {
        // Pads the number to two digits, so 7 becomes IMG07 and path order equals numeric order;
        // row 29 is then IMG29.
        const QString stem = QStringLiteral("IMG%1").arg(i, 2, 10, QLatin1Char('0'));
        photos << stem + QStringLiteral(".ARW") << stem + QStringLiteral("-1.jpg");
        const QString original = QStringLiteral("2026/Viele/") + stem + QStringLiteral(".ARW");
        records << originalRecord(original)
                << editedVersion(QStringLiteral("2026/Viele/") + stem + QStringLiteral("-1.jpg"),
                                 EditingTool::lightroom, original, MatchConfidence::certain);
    }
    const kelvast::Trip viele = adventure(QStringLiteral("2026/Viele"), QStringLiteral("Viele"), photos);
    // Passes the two adventures from SetUp() again together with the new one, so the list handed
    // over is complete.
    services->library->setTrips({alpen, wald, viele});
    QCoreApplication::processEvents();
    store().setIndex(kelvast::EditedVersionIndex(records));
    store().setReady(true);

    EditedPairsView view(model->libraryPagesFaces(), model->edited(), viele);
    // At a height of 500 only a few rows fit, because a picture alone is 120 high.
    saveGrab(&view, QStringLiteral("edited-pairs-many"), QSize(900, 500));
    ASSERT_EQ(view.rows().size(), 30);
    // SetUp() has set the folder, so it can be dereferenced here.
    const QString folder = *services->library->folder();
    // True when both tiles of the row have been requested. Requests are recorded by full URL, so
    // each relative path is first resolved against the library folder.
    const auto asked = [&](int row) {
        bool all = true;
        for (const editedview::Placed& tile : view.list()->tiles(row))
            all = all && view.list()->askedPictures().contains(*tile.tile.path.url(folder));
        return all;
    };
    EXPECT_TRUE(asked(0));
    EXPECT_FALSE(asked(29));
    // With two tiles to a row, fewer than 12 requests means fewer than six rows, out of 60 tiles
    // in all.
    EXPECT_LT(view.list()->askedPictures().size(), 12);

    view.list()->scrollToBottom();
    // The image is thrown away; the grab is there to paint the viewport at its new position, so
    // that the rows now visible ask for their pictures.
    view.list()->viewport()->grab();
    EXPECT_TRUE(asked(29));
    // The set keeps earlier requests, so the limit doubles to cover the first screen and the last.
    // Loading the rows scrolled past would exceed it.
    EXPECT_LT(view.list()->askedPictures().size(), 24);
}

TEST_F(EditedViewTest, WithoutALibraryFolderTilesArePlaceholdersAndClicksDoNothing)
{
    showIndex();
    // The folder is removed after the index was set, so the pairs are still known but their paths
    // can no longer be turned into files.
    services->library->setFolder(std::nullopt);
    QCoreApplication::processEvents();
    EditedPairsView view(model->libraryPagesFaces(), model->edited(), alpen);
    const QImage shown = saveGrab(&view, QStringLiteral("edited-pairs-no-folder"), QSize(900, 700));
    ASSERT_EQ(view.rows().size(), 1);
    const QList<editedview::Placed> placed = view.list()->tiles(0);
    ASSERT_FALSE(placed.isEmpty());
    EXPECT_TRUE(view.list()->askedPictures().isEmpty());
    // Tile positions are in viewport coordinates, while the image shows the whole view, so the
    // point has to be mapped before its pixel is read. The click below goes to the viewport and
    // uses the unmapped point.
    const QPoint centre = view.list()->viewport()->mapTo(&view, placed[0].picture.center());
    // The centre of the tile must show the plain placeholder colour, with no picture over it.
    EXPECT_EQ(shown.pixelColor(centre).rgb(), Palette::paper().rgb());
    QTest::mouseClick(view.list()->viewport(), Qt::LeftButton, {}, placed[0].picture.center());
    EXPECT_FALSE(model->windowState().viewer());
}

TEST_F(EditedViewTest, ThePlayBadgeComesInThreeSizes)
{
    const struct {
        PlayBadge::Size size;
        double symbol;
    } cases[] = {{PlayBadge::Size::small, 10}, {PlayBadge::Size::regular, 11}, {PlayBadge::Size::large, 14}};
    for (const auto& c : cases) {
        PlayBadge badge(c.size);
        EXPECT_EQ(PlayBadge::symbolSize(c.size), c.symbol);
        // The static size and the width of a real badge must agree, so code that places a badge by
        // boxSide() matches the widget.
        EXPECT_EQ(PlayBadge::boxSide(c.size), badge.width());
        EXPECT_GE(badge.width(), int(c.symbol));
        // With this attribute, mouse events pass to what lies beneath, so a badge on a picture
        // does not swallow the click.
        EXPECT_TRUE(badge.testAttribute(Qt::WA_TransparentForMouseEvents));
    }
}

} // namespace quorvel::testing
