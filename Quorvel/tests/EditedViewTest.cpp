// The edited pairs of one adventure: empty state, progress line, pairs with
// their versions, versions without original, and what a click opens.

#include "Quorvel/Components/Headers.h"
#include "Quorvel/Components/PlayBadge.h"
#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/EditedView/EditedView.h"
#include "Quorvel/tests/SidebarTestSupport.h"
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

RelativePath at(const QString& text)
{
    return *RelativePath::make(text);
}

/// An edited versions store whose state the test sets; it never builds.
class ShownEditedStore : public EditedStore {
public:
    using EditedStore::setIndex;
    using EditedStore::setProgress;
    using EditedStore::setReady;
    void refresh(const QString&, const QList<kelvast::LibraryFile>&, const QList<kelvast::Trip>&, qint64) override
    {
        ++refreshes;
    }
    int refreshes = 0;
};

class EditedViewServices : public SidebarServices {
public:
    using SidebarServices::SidebarServices;
    ShownEditedStore* edited = nullptr;
    std::unique_ptr<EditedStore> makeEdited() override
    {
        auto made = std::make_unique<ShownEditedStore>();
        edited = made.get();
        return made;
    }
};

EditedVersion version(const QString& path, std::optional<EditingTool> tool, const std::optional<QString>& original,
                      std::optional<MatchConfidence> confidence)
{
    return EditedVersion{at(path), EditVerdict::edited(tool),
                         original ? std::optional<RelativePath>(at(*original)) : std::nullopt, confidence};
}

EditedVersion originalRecord(const QString& path)
{
    return EditedVersion{at(path), EditVerdict::original(), std::nullopt, std::nullopt};
}

} // namespace detail_editedviewtest

using namespace detail_editedviewtest;

class EditedViewTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        services = std::make_unique<EditedViewServices>(tempPath(QStringLiteral("support/arrangement.json")));
        model = std::make_unique<AppModel>(services.get());
        alpen = adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"),
                          {QStringLiteral("DSC01234.ARW"), QStringLiteral("DSC01234-1.jpg"),
                           QStringLiteral("DSC01234-2.jpg"), QStringLiteral("Fremd.jpg"), QStringLiteral("DSC09.ARW")},
                          {QStringLiteral("DSC01234-Schnitt.mp4")});
        wald = adventure(QStringLiteral("2026/Wald"), QStringLiteral("Wald"),
                         {QStringLiteral("W1.ARW"), QStringLiteral("W1-1.jpg"), QStringLiteral("Allein.jpg")});
        services->library->setFolder(tempPath(QStringLiteral("Bibliothek")));
        services->library->setTrips({alpen, wald});
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        model.reset();
        services.reset();
        AppCoreTest::TearDown();
    }
    ShownEditedStore& store() { return *services->edited; }
    /// Three versions of one original and one stray version in each adventure.
    void showIndex()
    {
        const QString original = QStringLiteral("2026/Alpen/DSC01234.ARW");
        store().setIndex(kelvast::EditedVersionIndex({
            originalRecord(original),
            version(QStringLiteral("2026/Alpen/DSC01234-2.jpg"), EditingTool::lightroomClassic, original,
                    MatchConfidence::certain),
            version(QStringLiteral("2026/Alpen/DSC01234-1.jpg"), EditingTool::captureOne, original,
                    MatchConfidence::likely),
            version(QStringLiteral("2026/Alpen/DSC01234-Schnitt.mp4"), EditingTool::davinciResolve, original,
                    MatchConfidence::certain),
            originalRecord(QStringLiteral("2026/Alpen/DSC09.ARW")),
            version(QStringLiteral("2026/Alpen/Fremd.jpg"), std::nullopt, std::nullopt, std::nullopt),
            originalRecord(QStringLiteral("2026/Wald/W1.ARW")),
            version(QStringLiteral("2026/Wald/W1-1.jpg"), EditingTool::lightroom, QStringLiteral("2026/Wald/W1.ARW"),
                    MatchConfidence::certain),
            version(QStringLiteral("2026/Wald/Allein.jpg"), EditingTool::capcut, std::nullopt, std::nullopt),
        }));
        store().setReady(true);
    }
    QStringList viewerIds() const
    {
        QStringList ids;
        if (model->viewer())
            for (const MediaItem& item : model->viewer()->items)
                ids.append(item.id);
        return ids;
    }

    std::unique_ptr<EditedViewServices> services;
    std::unique_ptr<AppModel> model;
    kelvast::Trip alpen;
    kelvast::Trip wald;
};

TEST_F(EditedViewTest, AnAdventureWithoutVersionsShowsOnlyTheEmptyState)
{
    store().setReady(true);
    EditedPairsView view(*model, alpen);
    ASSERT_TRUE(view.emptyState());
    EXPECT_EQ(view.emptyState()->titleLabel()->text(), QStringLiteral("Hier ist noch nichts bearbeitet."));
    bool detailShown = false;
    for (QLabel* label : view.emptyState()->findChildren<QLabel*>())
        detailShown = detailShown
            || label->text() == QStringLiteral("Fassungen aus Lightroom, Capture One, DaVinci, Final Cut, Edits oder "
                                               "CapCut erkennt Quorvel an ihren Metadaten und legt sie neben ihr "
                                               "Original. Die Dateien bleiben, wo sie sind.");
    EXPECT_TRUE(detailShown);
    EXPECT_TRUE(view.rows().isEmpty());
    EXPECT_FALSE(view.progressRow());
    EXPECT_FALSE(view.unmatchedHeader());
    // Showing the page starts no build.
    const int refreshes = store().refreshes;
    saveGrab(&view, QStringLiteral("edited-pairs-empty"), QSize(760, 200));
    EXPECT_EQ(store().refreshes, refreshes);
}

TEST_F(EditedViewTest, TheFirstBuildShowsItsProgressAndNothingElse)
{
    store().setProgress(EditedStore::Progress{1200, 3480});
    EditedPairsView view(*model, alpen);
    ASSERT_TRUE(view.progressLabel());
    EXPECT_EQ(view.progressLabel()->text(), QStringLiteral("Ich sehe nach, was bearbeitet ist … 1.200 von 3.480"));
    EXPECT_FALSE(view.emptyState());
    EXPECT_TRUE(view.rows().isEmpty());

    // Later reports change the numbers; the end of the build shows the pairs.
    store().setProgress(EditedStore::Progress{1300, 3480});
    EXPECT_EQ(view.progressLabel()->text(), QStringLiteral("Ich sehe nach, was bearbeitet ist … 1.300 von 3.480"));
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
    EditedPairsView view(*model, alpen);
    view.resize(900, 700);
    EXPECT_FALSE(view.emptyState());
    EXPECT_FALSE(view.progressRow());
    ASSERT_EQ(view.rows().size(), 1);
    PairRow* row = view.rows().first();
    EXPECT_EQ(row->original(), at(QStringLiteral("2026/Alpen/DSC01234.ARW")));
    EXPECT_EQ(row->countLabel()->text(), QStringLiteral("3 Fassungen"));
    EXPECT_EQ(row->accessibleName(), QStringLiteral("DSC01234.ARW, 3 Fassungen"));
    ASSERT_EQ(row->versionTiles().size(), 3);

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
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(tiles[i].path);
        VersionTile* tile = row->versionTiles()[i];
        EXPECT_EQ(tile->version().path, at(QString::fromUtf8(tiles[i].path)));
        EXPECT_EQ(tile->pill()->text(), QString::fromUtf8(tiles[i].program));
        EXPECT_EQ(tile->pill()->style(), StatusPill::Style::neutral);
        EXPECT_EQ(tile->likelyLabel() != nullptr, tiles[i].likely);
        if (tile->likelyLabel()) {
            EXPECT_EQ(tile->likelyLabel()->text(), QStringLiteral("wahrscheinlich"));
        }
        EXPECT_EQ(tile->tile()->playBadge() != nullptr, tiles[i].video);
        EXPECT_EQ(tile->toolTip(), QString::fromUtf8(tiles[i].path));
        EXPECT_EQ(tile->tile()->accessibleName(), at(QString::fromUtf8(tiles[i].path)).name());
        EXPECT_EQ(tile->tile()->accessibleDescription(), QStringLiteral("Öffnet die Großansicht mit allen Fassungen"));
    }
    EXPECT_FALSE(row->originalTile()->playBadge());

    // Any of the four tiles opens the original and its versions, on itself.
    const QStringList family{QStringLiteral("2026/Alpen/DSC01234.ARW"), QStringLiteral("2026/Alpen/DSC01234-1.jpg"),
                             QStringLiteral("2026/Alpen/DSC01234-2.jpg"),
                             QStringLiteral("2026/Alpen/DSC01234-Schnitt.mp4")};
    QList<editedview::MediaTile*> clickable{row->originalTile()};
    for (VersionTile* tile : row->versionTiles())
        clickable.append(tile->tile());
    for (int i = 0; i < clickable.size(); ++i) {
        SCOPED_TRACE(i);
        model->setViewer(std::nullopt);
        QTest::mouseClick(clickable[i], Qt::LeftButton);
        ASSERT_TRUE(model->viewer());
        EXPECT_EQ(viewerIds(), family);
        EXPECT_EQ(model->viewer()->index, i);
    }
    EXPECT_TRUE(model->viewer()->items.last().isVideo);

    // The stray version of this adventure alone, opening only itself.
    ASSERT_TRUE(view.unmatchedHeader());
    EXPECT_EQ(view.unmatchedHeader()->titleLabel()->text(), QStringLiteral("Ohne Original"));
    EXPECT_EQ(view.unmatchedHeader()->detailLabel()->text(),
              QStringLiteral("Bearbeitet, aber Quorvel hat kein Original dazu gefunden."));
    ASSERT_EQ(view.unmatchedTiles().size(), 1);
    VersionTile* stray = view.unmatchedTiles().first();
    EXPECT_EQ(stray->version().path, at(QStringLiteral("2026/Alpen/Fremd.jpg")));
    EXPECT_EQ(stray->pill()->text(), QStringLiteral("bearbeitet"));
    QTest::mouseClick(stray->tile(), Qt::LeftButton);
    EXPECT_EQ(viewerIds(), QStringList{QStringLiteral("2026/Alpen/Fremd.jpg")});
    EXPECT_EQ(model->viewer()->index, 0);

    // Nothing of the other adventure.
    for (VersionTile* tile : view.findChildren<VersionTile*>())
        EXPECT_TRUE(tile->version().path.string().startsWith(QStringLiteral("2026/Alpen/")));
    saveGrab(&view, QStringLiteral("edited-pairs"), QSize(900, 700));
}

TEST_F(EditedViewTest, WithoutALibraryFolderTilesArePlaceholdersAndClicksDoNothing)
{
    showIndex();
    services->library->setFolder(std::nullopt);
    QCoreApplication::processEvents();
    EditedPairsView view(*model, alpen);
    ASSERT_EQ(view.rows().size(), 1);
    EXPECT_FALSE(view.rows().first()->originalTile()->thumbnail());
    QTest::mouseClick(view.rows().first()->originalTile(), Qt::LeftButton);
    EXPECT_FALSE(model->viewer());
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
        EXPECT_GE(badge.width(), int(c.symbol));
        EXPECT_TRUE(badge.testAttribute(Qt::WA_TransparentForMouseEvents));
    }
}

} // namespace quorvel::testing
