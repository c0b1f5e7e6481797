// The sidebar's rows, counts, the "Heute" badge, the adventure rows' signal
// and help, the "Marken" row and the "new" menu.

#include "Quorvel/Sidebar/Sidebar.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "testsupport/WaitAsserts.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>

#include <algorithm>
#include <functional>

namespace quorvel::testing {

namespace detail_sidebartest {

using Kind = SidebarRow::Kind;

/// The titles of the rows outside the adventure groups.
QStringList entryTitles(const QList<SidebarRow>& rows)
{
    // The realm switch gets a fixed mark in place of its title, and section rows are left out, so
    // the expected lists do not depend on the library's content.
    QStringList titles;
    for (const SidebarRow& row : rows)
        if (row.kind == Kind::realmSwitch)
            titles << QStringLiteral("<realm>");
        else if (row.kind != Kind::section)
            titles << row.title;
    return titles;
}

// Separators appear as a dash, so their position is compared as well. Checkmarks are not shown,
// only the texts.
QStringList menuTitles(const QMenu* menu)
{
    QStringList result;
    for (const QAction* action : menu->actions())
        result << (action->isSeparator() ? QStringLiteral("—") : action->text());
    return result;
}

} // namespace detail_sidebartest

using namespace detail_sidebartest;

using SidebarTest = SidebarModelTest;

// Each case sets mode, workspace and team anew on the same model, so nothing carries over from the
// case before. In the backup-only case the marketing workspace has no effect on the entries.
TEST_F(SidebarTest, EntriesFollowTheProfileTheWorkspaceAndTheTeam)
{
    using kelvast::UsageMode;
    using kelvast::Workspace;
    const struct {
        UsageMode mode;
        Workspace workspace;
        bool team;
        QStringList entries;
    } cases[]{
        {UsageMode::solo, Workspace::secure, false, {"Heute", "Ordnen"}},
        {UsageMode::solo, Workspace::marketing, false, {"Postplan", "Aufträge", "Marken"}},
        {UsageMode::backupOnly, Workspace::marketing, false, {"Heute", "Ordnen"}},
        {UsageMode::team, Workspace::secure, true, {"<realm>", "Heute", "Ordnen"}},
        {UsageMode::teamClients, Workspace::marketing, true, {"<realm>", "Postplan", "Aufträge", "Marken"}},
    };
    for (const auto& entry : cases) {
        model->setUsageMode(entry.mode);
        model->setWorkspace(entry.workspace);
        kelvast::team::TeamConnection connection;
        connection.id = QUuid::createUuid();
        // The realm switch depends on there being a connection at all, so an id is enough. The
        // empty list takes away the connection of an earlier case.
        services->team->setConnections(entry.team ? QList<kelvast::team::TeamConnection>{connection}
                                                  : QList<kelvast::team::TeamConnection>{});
        EXPECT_EQ(entryTitles(SidebarModel::rowsFor(model->sidebarFaces(), {})), entry.entries)
            << kelvast::toString(entry.mode).toStdString() << " " << int(entry.workspace);
    }
}

// Collects the rows of each combination of mode and workspace and looks up their symbols, since a
// wrong name would still draw something and go unnoticed on screen.
TEST_F(SidebarTest, EveryRowOfEveryProfileDrawsASymbolOfTheTable)
{
    // An unknown name would draw the table's stand-in dot instead of an icon.
    setTrips({adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"), {QStringLiteral("a.jpg")})});
    // The stock kind is added to the standard set, so that rows depending on it are walked too.
    kelvast::WorkSetup stock = kelvast::WorkSetup::standard();
    stock.kinds.insert(kelvast::WorkSetup::Kind::stock);
    model->setWorkSetup(stock);
    QStringList checked;
    // Calls itself for the children. It is a named std::function because a lambda declared with
    // auto cannot refer to itself in its own body.
    const std::function<void(const QList<SidebarRow>&)> check = [&](const QList<SidebarRow>& rows) {
        for (const SidebarRow& row : rows) {
            // A row without a symbol is allowed and is left out of the collected names.
            if (!row.symbol.isEmpty()) {
                EXPECT_TRUE(Symbols::has(row.symbol)) << row.title.toStdString() << ": " << row.symbol.toStdString();
                checked << row.symbol;
            }
            check(row.children);
        }
    };
    for (const kelvast::UsageMode mode : kelvast::allUsageModes)
        for (const kelvast::Workspace workspace : kelvast::allWorkspaces) {
            model->setUsageMode(mode);
            model->setWorkspace(workspace);
            check(SidebarModel::rowsFor(model->sidebarFaces(), {}));
        }
    // Guards the loop above, which would also pass if no row had a symbol. The two names prove
    // that rows from both workspaces were visited.
    EXPECT_TRUE(checked.contains(QStringLiteral("seal"))) << "the row \"Marken\" was among them";
    EXPECT_TRUE(checked.contains(QStringLiteral("sun.horizon")));
}

// The counts are read from the stores at the moment data() is called. The test changes a store and
// asks the same index again, with no rebuild in between.
TEST_F(SidebarTest, CountsAndBadgesReadTheirStores)
{
    model->setWorkspace(kelvast::Workspace::secure);
    SidebarModel rows(model->sidebarFaces());
    const QModelIndex organize = rows.indexOf(SidebarSelection::organize());
    const struct {
        int steps;
        // Zero gives an empty text, so no count is drawn, and thousands are separated by a dot:
        // 1234 becomes "1.234".
        QString text;
    } counts[]{{0, ""}, {1, "1"}, {1234, "1.234"}};
    for (const auto& entry : counts) {
        services->organize->steps = entry.steps;
        EXPECT_EQ(SidebarDelegate::countText(rows.data(organize, SidebarModel::CountRole).toInt()), entry.text);
    }
    // The colour: the alert wins; a selected row keeps its colours on the white pill.
    EXPECT_EQ(SidebarDelegate::countColour(true, true), Palette::alert());
    EXPECT_EQ(SidebarDelegate::countColour(false, true), Palette::alert());
    EXPECT_EQ(SidebarDelegate::countColour(true, false), Palette::inkMuted());
    EXPECT_EQ(SidebarDelegate::countColour(false, false), Palette::inkMuted());

    // Assignments: open ones counted; one overdue open one turns the badge to alert.
    model->setWorkspace(kelvast::Workspace::marketing);
    // The other workspace has other rows, so they are rebuilt directly and the assignments row is
    // looked up only afterwards.
    rows.rebuild();
    const QModelIndex assignments = rows.indexOf(SidebarSelection::assignments());
    const QDateTime past = QDateTime::currentDateTimeUtc().addDays(-1);
    // The third value is the due time and the fourth marks an archived assignment. posted, late
    // and lateArchived share the same past due time, so only status and archiving can make the
    // difference.
    AssignmentSummary posted{AssignmentStatus::posted, {}, past, false, false};
    AssignmentSummary open{AssignmentStatus::planned, {}, std::nullopt, false, false};
    AssignmentSummary late{AssignmentStatus::inProgress, {}, past, false, false};
    AssignmentSummary lateArchived{AssignmentStatus::inProgress, {}, past, true, false};
    services->assignments->setAssignments({posted, posted});
    // Both are past their due time, but posted ones are done: they neither count nor raise the
    // alert.
    EXPECT_EQ(rows.data(assignments, SidebarModel::CountRole).toInt(), 0);
    EXPECT_FALSE(rows.data(assignments, SidebarModel::AlertRole).toBool());
    services->assignments->setAssignments({posted, open, lateArchived});
    // The two are open and lateArchived. An archived assignment that is not posted still counts,
    // but its passed due time does not raise the alert.
    EXPECT_EQ(rows.data(assignments, SidebarModel::CountRole).toInt(), 2);
    EXPECT_FALSE(rows.data(assignments, SidebarModel::AlertRole).toBool());
    services->assignments->setAssignments({open, late});
    // One overdue assignment is enough, even next to one without a due time.
    EXPECT_TRUE(rows.data(assignments, SidebarModel::AlertRole).toBool());
}

// The progress text comes from the running copy alone, and the card badge stays off during it. The
// second half shows a row that cannot be selected and so offers no selection either.
TEST_F(SidebarTest, TheTodayRowShowsCopyProgressAndMarkenNeverSelects)
{
    // No copy and no card: nothing; a copy of 0 files counts over 1.
    SidebarModel rows(model->sidebarFaces());
    const QModelIndex today = rows.indexOf(SidebarSelection::today());
    EXPECT_EQ(rows.data(today, SidebarModel::ProgressTextRole).toString(), QString());
    EXPECT_FALSE(rows.data(today, SidebarModel::CardBadgeRole).toBool());
    QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
    const struct {
        qint64 done;
        qint64 total;
        // With no files the total is taken as 1, so 0 of 0 gives 0 percent instead of a division
        // by zero. 1 of 1000 is 0.1 percent but shows 1, so a copy that has begun does not read as
        // 0.
        QString text;
    } copies[]{{0, 0, "0 %"}, {3, 4, "75 %"}, {1, 1000, "1 %"}};
    for (const auto& copy : copies) {
        services->protection->setPhase(Protection::Phase::copying, QStringLiteral("Backup"),
                                       ProtectionPhaseCounts{copy.done, copy.total, 0, 0});
        EXPECT_EQ(rows.data(today, SidebarModel::ProgressTextRole).toString(), copy.text);
        EXPECT_FALSE(rows.data(today, SidebarModel::CardBadgeRole).toBool());
    }
    // The phase changes must also reach the view: without dataChanged the right text would be
    // ready but never repainted.
    EXPECT_FALSE(changed.isEmpty());
    services->protection->setPhase(Protection::Phase::idle);
    EXPECT_EQ(rows.data(today, SidebarModel::ProgressTextRole).toString(), QString());
    // Marken never selects.
    model->setWorkspace(kelvast::Workspace::marketing);
    rows.rebuild();
    // Searched by kind, because this row has no selection that indexOf could look for. If it were
    // missing, the result would equal the number of rows, which the next check catches.
    const int brands = int(std::find_if(rows.rows().cbegin(), rows.rows().cend(),
                                        [](const SidebarRow& row) { return row.kind == Kind::brands; })
                           - rows.rows().cbegin());
    ASSERT_LT(brands, rows.rows().size());
    EXPECT_FALSE(rows.flags(rows.index(brands, 0)).testFlag(Qt::ItemIsSelectable));
    // An invalid value here means there is nothing to ask for, even if something made the row
    // current despite its flags.
    EXPECT_FALSE(rows.data(rows.index(brands, 0), SidebarModel::SelectionRole).isValid());
}

// Covers three things an adventure row derives: the signal from its trail and the pointer, the
// help text from the profile's stages, and the cover path from folder and recordings.
TEST_F(SidebarTest, AdventureRowsShowTheirSignalAndHelp)
{
    kelvast::Trail single;
    single.marks = {{QStringLiteral("Sichern"), kelvast::Trail::MarkState::single}};
    kelvast::Trail open;
    open.marks = {{QStringLiteral("Sichern"), kelvast::Trail::MarkState::open}};
    using Signal = kelvast::Trail::SidebarSignal;
    const struct {
        const kelvast::Trail* trail;
        bool selected;
        bool hovered;
        // The single-copy sign is for a row at rest; selecting or hovering shows the trail in its
        // place. An open mark gives a row at rest no sign at all.
        Signal signal;
    } cases[]{{&single, false, false, Signal::singleCopy},
              {&single, true, false, Signal::trail},
              {&single, false, true, Signal::trail},
              {&open, false, false, Signal::none}};
    for (const auto& entry : cases)
        EXPECT_EQ(SidebarDelegate::signalOf(*entry.trail, entry.selected, entry.hovered), entry.signal);

    setTrips({adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"), {"a.jpg"})});
    SidebarModel rows(model->sidebarFaces());
    QCoreApplication::processEvents();
    const QModelIndex alpen = rows.indexOf(SidebarSelection::trip(QStringLiteral("2026/Alpen")));
    ASSERT_TRUE(alpen.isValid());
    // Not compared, no compare running: the way of stages.
    EXPECT_EQ(rows.data(alpen, Qt::ToolTipRole).toString(),
              QStringLiteral(
                  "Weg Sichern · Auswählen · Übergeben · Posten → Fertig: 0 von 4 erledigt, als Nächstes Sichern"));
    // This profile has saving as its only stage, so the way in the help shrinks from four stages
    // to one.
    model->setUsageMode(kelvast::UsageMode::backupOnly);
    rows.rebuild();
    EXPECT_TRUE(rows.data(alpen, Qt::ToolTipRole).toString().startsWith(QStringLiteral("Weg Sichern → Fertig: ")));
    // The cover: the adventure's own, in the library folder; none without
    // recordings or without a library folder (the rule square).
    EXPECT_EQ(rows.data(alpen, SidebarModel::CoverRole).toString(),
              tempPath(QStringLiteral("Bibliothek/2026/Alpen/a.jpg")));
    // Replaces the whole list, so Alpen has to be named again to stay. "Leer" has no recording and
    // thus nothing to take a cover from.
    setTrips({adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"), {"a.jpg"}),
              adventure(QStringLiteral("2026/Leer"), QStringLiteral("Leer"))});
    rows.rebuild();
    EXPECT_FALSE(rows.data(rows.indexOf(SidebarSelection::trip(QStringLiteral("2026/Leer"))), SidebarModel::CoverRole)
                     .isValid());
    // The cover path begins with the library folder. Without one, Alpen loses its cover although
    // its recording is still listed.
    services->library->setFolder(std::nullopt);
    rows.rebuild();
    EXPECT_FALSE(rows.data(rows.indexOf(SidebarSelection::trip(QStringLiteral("2026/Alpen"))), SidebarModel::CoverRole)
                     .isValid());
}

// One sidebar serves all profiles here: newMenu builds a menu from the current mode and workspace
// each time, so the menu has to be fetched again after a change.
TEST_F(SidebarTest, TheNewMenuFollowsTheProfileAndWorkspace)
{
    Sidebar sidebar(model->sidebarFaces());
    model->setUsageMode(kelvast::UsageMode::solo);
    model->setWorkspace(kelvast::Workspace::secure);
    std::unique_ptr<QMenu> menu(sidebar.newMenu());
    EXPECT_EQ(
        menuTitles(menu.get()),
        (QStringList{"Neues Abenteuer …", "Neuer Auftrag …", "Neue Sammlung …", "Marken …", "—", "Neue Gruppe …"}));
    EXPECT_EQ(sidebar.newMenuHelp(), QStringLiteral("Neu anlegen: Abenteuer, Auftrag, Sammlung, Marke oder Gruppe"));
    model->setWorkspace(kelvast::Workspace::marketing);
    menu.reset(sidebar.newMenu());
    EXPECT_TRUE(menuTitles(menu.get()).contains(QStringLiteral("Neues Projekt …")));
    model->setUsageMode(kelvast::UsageMode::backupOnly);
    menu.reset(sidebar.newMenu());
    // The workspace is still marketing, yet the entry says "Abenteuer" again and not "Projekt":
    // with backup only, the profile decides the word. The assignment and brand entries are gone as
    // well.
    EXPECT_EQ(menuTitles(menu.get()), (QStringList{"Neues Abenteuer …", "Neue Sammlung …", "—", "Neue Gruppe …"}));
    EXPECT_EQ(sidebar.newMenuHelp(), QStringLiteral("Neu anlegen: Abenteuer, Sammlung oder Gruppe"));

    // The items set their triggers.
    model->setUsageMode(kelvast::UsageMode::soloClients);
    model->setWorkspace(kelvast::Workspace::secure);
    menu.reset(sidebar.newMenu());
    // The workspace is back to secure, so here the word "Projekt" comes from the profile with
    // clients.
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Neues Projekt …"));
    menu->actions()[0]->trigger();
    EXPECT_TRUE(model->windowState().showsNewAdventure());
    menu->actions()[1]->trigger();
    ASSERT_TRUE(model->assignments().draft());
    // The draft must have an id of its own from the start, not a null one.
    EXPECT_FALSE(model->assignments().draft()->id.isNull());
    menu->actions()[2]->trigger();
    EXPECT_EQ(model->windowState().collectionSheet(), (CollectionSheet{CollectionSheet::Case::create, {}, {}}));
    menu->actions()[3]->trigger();
    EXPECT_TRUE(model->brands().showsSheet());
}

// Keeps two paths apart: a pick in the list is reported through onSelect, while a selection set
// from outside is only shown. Likewise a changed count updates one row without building the rows
// again.
TEST_F(SidebarTest, PickingARowAsksForItsSelectionAndACountChangeDoesNotRebuild)
{
    setTrips({adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"))});
    Sidebar sidebar(model->sidebarFaces());
    QCoreApplication::processEvents();
    QList<SidebarSelection> picked;
    sidebar.onSelect = [&picked](const SidebarSelection& selection) { picked << selection; };
    const QModelIndex alpen = sidebar.model()->indexOf(SidebarSelection::trip(QStringLiteral("2026/Alpen")));
    // Does what a click on the row does: it becomes the current row and the only selected one.
    // This must report exactly one pick.
    sidebar.list()->selectionModel()->setCurrentIndex(alpen, QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(picked, QList<SidebarSelection>{SidebarSelection::trip(QStringLiteral("2026/Alpen"))});
    // The root view's selection is shown without asking again.
    sidebar.setSelection(SidebarSelection::today());
    // Still the one pick from before. If showing a selection also reported it, the root view and
    // the sidebar would keep answering each other.
    EXPECT_EQ(picked.size(), 1);
    EXPECT_EQ(sidebar.list()->currentIndex(), sidebar.model()->indexOf(SidebarSelection::today()));

    const int builds = sidebar.model()->builds();
    QSignalSpy changed(sidebar.model(), &QAbstractItemModel::dataChanged);
    // Sends the signal by itself, with no change in the store, so the reaction to the signal is
    // all that is measured.
    emit model->protection().phaseChanged();
    EXPECT_EQ(sidebar.model()->builds(), builds);
    ASSERT_EQ(changed.size(), 1);
    // The first argument of dataChanged is the top left index, so the single update must start at
    // the today row.
    EXPECT_EQ(changed[0][0].value<QModelIndex>(), sidebar.model()->indexOf(SidebarSelection::today()));

    saveGrab(&sidebar, QStringLiteral("sidebar"), QSize(260, 520));
}

// Measures drawn pixels instead of asking for a colour, as the colour the delegate names could
// still be lost against the pill when the row is painted.
TEST_F(SidebarTest, TheCountOfTheSelectedRowStaysReadableOnItsPill)
{
    model->setWorkspace(kelvast::Workspace::secure);
    // Any count above zero would do; with zero the text is empty and there would be nothing to
    // measure.
    services->organize->steps = 88;
    Sidebar sidebar(model->sidebarFaces());
    sidebar.resize(260, 520);
    sidebar.show();
    const QModelIndex organize = sidebar.model()->indexOf(SidebarSelection::organize());
    ASSERT_TRUE(organize.isValid());
    // The darkest pixel in the trailing part of a row, where the count stands.
    const auto darkestOfCount = [&] {
        const QRect row = sidebar.list()->visualRect(organize);
        // A strip near the right edge, without the top and bottom 4 pixels, so that the row's
        // title and edges do not count. With right() at 259 it runs from x 211 to 246.
        const QRect trailing(row.right() - 48, row.top() + 4, 36, row.height() - 8);
        // The conversion gives a plain opaque format for reading pixels. The loops use the
        // picture's own size, which can exceed the strip's on a screen with a higher pixel ratio.
        const QImage picture =
            sidebar.list()->viewport()->grab(trailing).toImage().convertToFormat(QImage::Format_RGB32);
        // Starts at the brightest grey, so an empty picture gives 255 and cannot pass as readable
        // text.
        int darkest = 255;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                darkest = std::min(darkest, qGray(picture.pixel(x, y)));
        return darkest;
    };
    // The row has no height until the list is laid out, and the strip would then contain nothing.
    KELVAST_WAIT_TRUE(sidebar.list()->visualRect(organize).height() > 0);
    for (const bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "selected" : "not selected");
        sidebar.setSelection(selected ? SidebarSelection::organize() : SidebarSelection::today());
        // Drawn in the secondary text colour at most a little lighter (smoothing):
        // far darker than the white pill or the sidebar's ground.
        KELVAST_WAIT_TRUE(darkestOfCount() <= qGray(Palette::inkMuted().rgb()) + 40);
        // The second bound is taken from the background: the count must be more than 60 grey
        // levels darker than the well colour. If no count were drawn, the darkest pixel would be
        // part of the ground and fail.
        EXPECT_LT(darkestOfCount(), qGray(Palette::well().rgb()) - 60);
    }
}

} // namespace quorvel::testing
