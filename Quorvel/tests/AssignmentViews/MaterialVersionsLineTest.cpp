// The line of edited versions under an assignment's material offscreen: the
// headline, the tiles and the "+N" box, and a click that opens the viewer on
// the version's family, over a model whose edited-versions index the test
// sets and a library whose adventures it names.

#include "Quorvel/AssignmentViews/Material/MaterialVersionsLine.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Design/Appear.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/TileButtonStyle.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/EditedTestSupport.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include "core/EditingTool.h"
#include "core/RelativePath.h"
#include "library/EditedVersionIndex.h"
#include "library/MediaClassifier.h"
#include "library/TripCatalog.h"
#include "tasks/Assignment.h"
#include "tasks/AssignmentFormat.h"

#include <QDir>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>

namespace quorvel::testing {

namespace detail_materialversionslinetest {

using kelvast::EditedVersion;
using kelvast::EditingTool;
using kelvast::RelativePath;
using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentFormat;

// Builds a carousel entry in the personal scope. The paths are appended as given, with no sorting
// and no check for repeats, so a test can pass one photo twice and see what the line makes of it.
AssignmentEntry versionsLineEntry(const QStringList& material)
{
    AssignmentEntry entry{AssignmentScope::solo(),
                          Assignment(QUuid::createUuid(), QStringLiteral("Alpen"), AssignmentFormat::carousel,
                                     QDateTime::currentDateTimeUtc())};
    for (const QString& path : material)
        entry.assignment.material.append(editedPath(path));
    return entry;
}

/// `count` versions made in Lightroom Classic of the original, named
/// "<stem>-v01.jpg" and so on in the folder "bearbeitet".
QList<EditedVersion> versionsLineSeries(const QString& original, int count)
{
    // Numbers start at 1 and are padded to two digits, so three versions of "2026/Alpen/IMG_1.jpg"
    // end in "IMG_1-v01.jpg", "-v02.jpg" and "-v03.jpg". Up to 99 the path order is therefore also
    // the number order.
    QList<EditedVersion> made;
    const RelativePath path = editedPath(original);
    for (int i = 1; i <= count; ++i)
        made.append(editedVersion(
            QStringLiteral("2026/Alpen/bearbeitet/%1-v%2.jpg").arg(path.stem()).arg(i, 2, 10, QLatin1Char('0')),
            EditingTool::lightroomClassic, original, std::nullopt));
    return made;
}

} // namespace detail_materialversionslinetest

using namespace detail_materialversionslinetest;

// Holds the services, a model over them and an empty library folder marked as ready. Tests feed
// the line through setVersions() and build it with place(). No edited file has to exist on disk,
// because the versions are just records in the index.
class MaterialVersionsLineTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        registerTestFonts();
        // The services come first because the model takes a raw pointer to them. Pending events
        // are run once after the model is built and again after the library is set, so a test
        // starts with nothing queued from either step.
        services = std::make_unique<EditedViewServices>(tempPath(QStringLiteral("support/arrangement.json")));
        model = std::make_unique<AppModel>(services.get());
        QCoreApplication::processEvents();
        library = tempPath(QStringLiteral("Bibliothek"));
        QDir().mkpath(library);
        services->library->setFolder(library);
        services->library->setState(LibraryStore::State::ready);
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The model goes before the services, since it was built on a raw pointer to them.
        model.reset();
        services.reset();
        AppCoreTest::TearDown();
    }
    // Replaces the whole index rather than adding to it: a second call drops the records of the
    // first, and an empty list leaves no versions at all.
    void setVersions(const QList<EditedVersion>& records)
    {
        services->edited->setIndex(kelvast::EditedVersionIndex(records));
    }
    /// The line in a shown window, below a fixed label.
    MaterialVersionsLine* place(QWidget& window, const AssignmentEntry& entry)
    {
        // The window is the parent of the layout, the label and the line. The returned pointer is
        // thus borrowed and dies with the window, which the tests keep on the stack.
        auto* column = new QVBoxLayout(&window);
        // With no margins and no spacing, the layout's height hint is just the label's 20 plus
        // whatever the line asks for. The first test relies on this sum.
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* above = new QLabel(QStringLiteral("Material"), &window);
        above->setFixedHeight(20);
        column->addWidget(above);
        auto* line = new MaterialVersionsLine(model->contentPlanFaces(), entry, &window);
        column->addWidget(line);
        // The stretch takes the spare part of the window's 160 pixels, so the line is not pulled
        // taller than it wants to be.
        column->addStretch(1);
        window.resize(900, 160);
        window.show();
        return line;
    }

    std::unique_ptr<EditedViewServices> services;
    std::unique_ptr<AppModel> model;
    QString library;
};

TEST_F(MaterialVersionsLineTest, WithoutVersionsThereIsNoLineAndNoHeight)
{
    // The index is not empty here: it knows the photo as an original. An original alone must not
    // count as a version of itself.
    setVersions({originalRecord(QStringLiteral("2026/Alpen/IMG_1.jpg"))});
    QWidget window;
    MaterialVersionsLine* line = place(window, versionsLineEntry({QStringLiteral("2026/Alpen/IMG_1.jpg")}));
    EXPECT_TRUE(line->versions().isEmpty());
    EXPECT_FALSE(line->isVisibleTo(&window));
    // A layout leaves hidden widgets out of its hint, so a hidden line adds nothing to the label's
    // 20. A line that was merely empty but still shown could add height here.
    EXPECT_EQ(window.layout()->sizeHint().height(), 20) << "only the label above takes room";

    // A version found later shows the line; gone again, it hides.
    setVersions(versionsLineSeries(QStringLiteral("2026/Alpen/IMG_1.jpg"), 1));
    // Read without waiting: a new index has to reach a line that already exists within the
    // setIndex() call. The height below is polled instead, as it may settle later.
    EXPECT_TRUE(line->isVisibleTo(&window));
    EXPECT_EQ(line->headline()->text(), QStringLiteral("1 Fassung zum Material"));
    EXPECT_TRUE(
        waitFor([&window] { return window.layout()->sizeHint().height() > 20 + MaterialVersionsLine::tileHeight; }));
    setVersions({});
    EXPECT_FALSE(line->isVisibleTo(&window));
}

TEST_F(MaterialVersionsLineTest, TheHeadlineCountsTheVersionsAndNamesTheProgramsInPathOrder)
{
    // Sorted by path in code-point order, the Edits export ("E") comes before
    // the Lightroom files ("b"), although the material names the first photo first.
    setVersions({
        editedVersion(QStringLiteral("2026/Alpen/bearbeitet/IMG_1-LR.jpg"), EditingTool::lightroomClassic,
                      QStringLiteral("2026/Alpen/IMG_1.jpg"), std::nullopt),
        editedVersion(QStringLiteral("2026/Alpen/bearbeitet/IMG_2-LR.jpg"), EditingTool::lightroomClassic,
                      QStringLiteral("2026/Alpen/IMG_2.jpg"), std::nullopt),
        editedVersion(QStringLiteral("2026/Alpen/Edits/IMG_2.jpg"), EditingTool::edits,
                      QStringLiteral("2026/Alpen/IMG_2.jpg"), std::nullopt),
        editedVersion(QStringLiteral("2026/Alpen/bearbeitet/IMG_9.jpg"), std::nullopt,
                      QStringLiteral("2026/Alpen/IMG_9.jpg"), std::nullopt),
    });
    QWidget window;
    MaterialVersionsLine* line =
        place(window,
              versionsLineEntry({QStringLiteral("2026/Alpen/IMG_1.jpg"), QStringLiteral("2026/Alpen/IMG_2.jpg"),
                                 QStringLiteral("2026/Alpen/IMG_1.jpg")}));
    // Four records go in and three come out. The version of IMG_9 is dropped because the material
    // does not name that photo, and naming IMG_1 twice does not double its version.
    QStringList paths;
    for (const EditedVersion& version : line->versions())
        paths.append(version.path.string());
    EXPECT_EQ(
        paths,
        (QStringList{QStringLiteral("2026/Alpen/Edits/IMG_2.jpg"), QStringLiteral("2026/Alpen/bearbeitet/IMG_1-LR.jpg"),
                     QStringLiteral("2026/Alpen/bearbeitet/IMG_2-LR.jpg")}))
        << "each original once, versions of other files left out";
    EXPECT_EQ(line->headline()->text(), QStringLiteral("3 Fassungen zum Material"));
    // Two of the three versions share a program, which is named once. The order follows the sorted
    // versions, so the program of the first path leads.
    EXPECT_EQ(line->programs()->text(), QStringLiteral("Edits · Lightroom Classic"));

    ASSERT_EQ(line->tiles().size(), 3);
    // Index 1 is the first photo's version, because the tiles run in the same sorted order as
    // versions(). The tooltip puts the file name first, the accessible name the program.
    TileButton* tile = line->tiles().at(1);
    EXPECT_EQ(tile->size(), QSize(MaterialVersionsLine::tileWidth, MaterialVersionsLine::tileHeight));
    EXPECT_EQ(tile->cornerRadius(), MaterialVersionsLine::tileRadius);
    EXPECT_FALSE(tile->showsFocusRing());
    EXPECT_EQ(tile->toolTip(), QStringLiteral("IMG_1-LR.jpg · Lightroom Classic"));
    EXPECT_EQ(tile->accessibleName(), QStringLiteral("Lightroom Classic, IMG_1-LR.jpg"));
    EXPECT_EQ(tile->accessibleDescription(), QStringLiteral("Öffnet die Großansicht mit Original und Fassungen"));
    EXPECT_FALSE(line->moreBox()->isVisibleTo(line));
}

TEST_F(MaterialVersionsLineTest, TenTilesAtMostAndABoxForTheRest)
{
    const QString photo = QStringLiteral("2026/Alpen/IMG_1.jpg");
    // An empty `box` means that the "+N" box must be hidden. The rows with 10 and 12 versions sit
    // on both sides of the limit: 10 fill the tiles exactly, 12 leave 12 - 10 = 2 for the box.
    const struct Row {
        int versions;
        bool library;
        qsizetype tiles;
        QString box;
    } rows[] = {
        {12, true, 10, QStringLiteral("+2")}, {10, true, 10, QString()}, {1, true, 1, QString()},
        {12, false, 0, QStringLiteral("+2")}, {3, false, 0, QString()},
    };
    for (const Row& row : rows) {
        // Without a library folder there are no tiles, but the headline stays. The box still
        // counts from the limit and not from the tiles shown: 12 versions give "+2", not "+12",
        // and 3 versions give no box.
        services->library->setFolder(row.library ? std::optional<QString>(library) : std::nullopt);
        setVersions(versionsLineSeries(photo, row.versions));
        // Declared inside the loop, so every row gets a new line built after its folder and index
        // are set, and the line of the row before is already gone.
        QWidget window;
        MaterialVersionsLine* line = place(window, versionsLineEntry({photo}));
        const std::string name = std::to_string(row.versions) + (row.library ? " with library" : " without library");
        EXPECT_TRUE(line->isVisibleTo(&window)) << name << ": the headline shows";
        EXPECT_EQ(line->tiles().size(), row.tiles) << name;
        EXPECT_EQ(line->moreBox()->isVisibleTo(line), !row.box.isEmpty()) << name;
        if (!row.box.isEmpty()) {
            EXPECT_EQ(line->moreBox()->text(), row.box) << name;
            EXPECT_EQ(line->moreBox()->size(), QSize(MaterialVersionsLine::moreSide, MaterialVersionsLine::moreSide))
                << name;
        }
    }
    // The count is written with German digit grouping, so 1234 becomes "1.234".
    EXPECT_EQ(MaterialVersionsLine::headlineText(1234), QStringLiteral("1.234 Fassungen zum Material"));
}

TEST_F(MaterialVersionsLineTest, AClickOpensTheViewerOnTheFamilyAtTheClickedVersion)
{
    const QString original = QStringLiteral("2026/Alpen/IMG_1.jpg");
    const QString first = QStringLiteral("2026/Alpen/bearbeitet/IMG_1-a.jpg");
    const QString second = QStringLiteral("2026/Alpen/bearbeitet/IMG_1-b.jpg");
    const QString stray = QStringLiteral("Anderswo/IMG_1-c.jpg");
    setVersions({originalRecord(original), editedVersion(first, EditingTool::lightroomClassic, original, std::nullopt),
                 editedVersion(second, EditingTool::edits, original, std::nullopt),
                 editedVersion(stray, EditingTool::captureOne, original, std::nullopt)});
    // An empty adventure first: the first adventure holding the file counts.
    kelvast::Trip empty = adventure(QStringLiteral("2025/Leer"), QStringLiteral("Leer"));
    kelvast::Trip alps = adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"),
                                   {QStringLiteral("IMG_1.jpg"), QStringLiteral("bearbeitet/IMG_1-a.jpg"),
                                    QStringLiteral("bearbeitet/IMG_1-b.jpg")});
    for (const kelvast::LibraryFile& file : alps.photos)
        alps.facts.insert(file.path, kelvast::MediaFacts{});
    services->library->setTrips({empty, alps});

    QWidget window;
    MaterialVersionsLine* line = place(window, versionsLineEntry({original}));
    // Three tiles, although the adventure holds two of the versions: the line goes by the index
    // alone. Membership in an adventure matters only on a click.
    ASSERT_EQ(line->tiles().size(), 3);
    // Digits sort before letters, so both "2026/…" paths precede "Anderswo/…". The stray file is
    // therefore last, at index 2.
    ASSERT_EQ(line->versions().at(1).path.string(), second);
    line->tiles().at(1)->click();
    const std::optional<ViewerState>& viewer = model->windowState().viewer();
    ASSERT_TRUE(viewer);
    QStringList ids;
    for (const MediaItem& item : viewer->items)
        ids.append(item.id());
    EXPECT_EQ(ids, (QStringList{original, first, second})) << "the family, without the file outside the adventure";
    // The clicked tile has index 1, but the viewer's list starts with the original, which has no
    // tile. The second version therefore sits at 2 there.
    EXPECT_EQ(viewer->index, 2);
    EXPECT_EQ(viewer->items.at(2).url(), library + QLatin1Char('/') + second);

    // A version that lies in no adventure: the click does nothing.
    model->windowState().setViewer(std::nullopt);
    // The viewer was cleared just before, so a viewer left over from the first click cannot be
    // taken for an effect of this one.
    ASSERT_EQ(line->versions().at(2).path.string(), stray);
    line->tiles().at(2)->click();
    EXPECT_FALSE(model->windowState().viewer());
    // open() reports by its return value whether a viewer was opened. This path is neither in the
    // index nor in an adventure.
    EXPECT_FALSE(line->open(editedPath(QStringLiteral("2026/Alpen/fehlt.jpg"))));
}

TEST_F(MaterialVersionsLineTest, PictureOfTheLine)
{
    const QString photo = QStringLiteral("2026/Alpen/IMG_2041.jpg");
    setVersions(versionsLineSeries(photo, 12));
    QWidget window;
    Palette::fillWithPaper(&window);
    MaterialVersionsLine* line = place(window, versionsLineEntry({photo}));
    // The grab is 110 high while place() made the window 160, so the picture is cut down to the
    // line and little below it. Twelve versions bring the full ten tiles and the "+2" box into it.
    const QImage picture = saveGrab(&window, QStringLiteral("material-versions-line"), QSize(900, 110));
    EXPECT_FALSE(picture.isNull());
    EXPECT_EQ(line->programs()->text(), QStringLiteral("Lightroom Classic"));
}

} // namespace quorvel::testing
