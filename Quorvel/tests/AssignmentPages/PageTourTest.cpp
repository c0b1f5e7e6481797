// The tour of the whole window: every page of the sidebar and every sheet the
// menus open, in every usage mode, with a library of hostile content (names
// of 200 characters without a break, emoji, right-to-left text, thousands of
// files, a pair of adventures the merge hint offers, a caption of one long
// word, long collection names and due dates) and with an empty one, at the
// window's minimum size, its first size and a large one, the pages that
// have an inspector with and without it. Each page must come without a
// crash or an endless layout, fit the window's width, show its primary
// buttons whole and every text whole or cut with "…".

#include "Quorvel/AdventurePage/AdventureMergeHint.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AssignmentPages/AssignmentDetailPage.h"
#include "Quorvel/Components/PageBar.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/ExportWatch/ExportWatchStore.h"
#include "Quorvel/KelvastApp/DetailColumn.h"
#include "Quorvel/KelvastApp/KelvastCommands.h"
#include "Quorvel/KelvastApp/MainWindow.h"
#include "Quorvel/KelvastApp/RootView.h"
#include "Quorvel/OrganizeStores/OrganizeHistoryStore.h"
#include "Quorvel/PostPlanPage/PostPlanPage.h"
#include "Quorvel/Sidebar/Sidebar.h"
#include "Quorvel/Sidebar/SidebarModel.h"
#include "Quorvel/tests/HostileLibraryTestSupport.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/TextFitTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QTest>
#include <QTimeZone>
#include <QTimer>
#include <QTreeView>

#include "testsupport/WaitAsserts.h"
#include <gtest/gtest.h>

namespace quorvel::testing {

namespace detail_pagetourtest {

using kelvast::UsageMode;

/// Bounds how deeply resize and layout requests nest inside one another.
/// Laying out a window nests them as deep as its widget tree; a layout that
/// feeds back into itself nests them without end, until the stack runs out.
/// Past the bound the guard swallows the event, which ends such a loop, and
/// notes the receiver, so the test fails instead of the program.
class LayoutNesting : public QObject {
public:
    static constexpr int bound = 160;
    LayoutNesting() { qApp->installEventFilter(this); }
    ~LayoutNesting() override { qApp->removeEventFilter(this); }
    int deepest() const { return m_deepest; }
    /// The class and name of the first receiver past the bound; empty while none.
    const QString& overflow() const { return m_overflow; }
    void reset()
    {
        m_deepest = 0;
        m_overflow.clear();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Resize && event->type() != QEvent::LayoutRequest)
            return false;
        // The second pass of an event this guard sends on itself.
        if (m_passing.contains(event))
            return false;
        if (m_depth >= bound) {
            if (m_overflow.isEmpty())
                m_overflow =
                    QString::fromLatin1(watched->metaObject()->className()) + QLatin1Char(' ') + watched->objectName();
            return true;
        }
        m_passing.insert(event);
        ++m_depth;
        m_deepest = std::max(m_deepest, m_depth);
        QCoreApplication::sendEvent(watched, event);
        --m_depth;
        m_passing.remove(event);
        return true;
    }

private:
    QSet<QEvent*> m_passing;
    int m_depth = 0;
    int m_deepest = 0;
    QString m_overflow;
};

QString modeName(UsageMode mode)
{
    return kelvast::toString(mode);
}

using hostile::longWord;

const QString emojiName = hostile::emojiName();
const QString rightToLeftName = hostile::rightToLeftName();
constexpr int bigAdventureFiles = 2000;

/// The adventures of the hostile library: long, emoji, right-to-left names,
/// one adventure of thousands of files and two the merge hint offers for
/// each other, named with a long word.
QList<kelvast::Trip> hostileTrips()
{
    QStringList photos;
    for (int i = 0; i < bigAdventureFiles; ++i)
        photos << QStringLiteral("DSC_%1.JPG").arg(i, 5, 10, QLatin1Char('0'));
    return {
        adventure(QStringLiteral("2026/") + longWord(QStringLiteral("Ordner")), longWord(QStringLiteral("Abenteuer")),
                  {QStringLiteral("A.JPG")}),
        adventure(QStringLiteral("2026/Emoji"), emojiName, {QStringLiteral("B.JPG")}, {QStringLiteral("C.MOV")}),
        adventure(QStringLiteral("2026/RTL"), rightToLeftName, {QStringLiteral("D.JPG")}),
        adventure(QStringLiteral("2026/Viele"), QStringLiteral("Tausend Bilder"), photos),
        adventure(QStringLiteral("2026/Leer"), QStringLiteral("Noch leer")),
        adventure(QStringLiteral("2026/Paar eins"), hostile::mergeFirstName(), {QStringLiteral("E.JPG")}),
        adventure(QStringLiteral("2026/Paar zwei"), hostile::mergeSecondName(), {QStringLiteral("F.JPG")}),
    };
}

/// Whether the adventure of `folder` is one of the pair the merge hint offers.
bool inMergePair(const QString& folder)
{
    return folder == QStringLiteral("2026/Paar eins") || folder == QStringLiteral("2026/Paar zwei");
}

/// A shoot as a camera card brings it: twelve photos over nine days from
/// one camera and two videos, each with its capture time.
kelvast::Trip shootTrip()
{
    kelvast::Trip trip = adventure(QStringLiteral("2025/Island Ringstraße"), QStringLiteral("Island Ringstraße"));
    const auto add = [&trip](const QString& name, bool video, int day, int hour) {
        const kelvast::RelativePath path = *kelvast::RelativePath::make(trip.folder + QLatin1Char('/') + name);
        (video ? trip.videos : trip.photos).append(kelvast::LibraryFile{path, 10, std::nullopt});
        kelvast::MediaFacts facts;
        facts.kind = video ? kelvast::MediaKind::video : kelvast::MediaKind::photo;
        facts.captured = QDateTime(QDate(2025, 6, day), QTime(hour, 0));
        facts.camera = QStringLiteral("Sony A7 IV");
        trip.facts.insert(path, facts);
    };
    for (int i = 0; i < 12; ++i)
        add(QStringLiteral("DSC0%1.JPG").arg(1001 + i), false, 1 + i * 8 / 11, 10);
    add(QStringLiteral("C0001.MOV"), true, 3, 12);
    add(QStringLiteral("C0002.MOV"), true, 4, 9);
    return trip;
}

/// What "Ordnen" shows once it has run: a cleanup and checks in the months
/// with the longest names, late in the day.
kelvast::OrganizeHistory organizeHistory()
{
    using Entry = kelvast::OrganizeHistory::Entry;
    kelvast::OrganizeHistory history;
    const QTimeZone zone = QTimeZone::systemTimeZone();
    Entry run(QUuid::createUuid(), QDateTime(QDate(2026, 9, 30), QTime(23, 59), zone), Entry::Kind::run, 74);
    run.moved = 1500;
    run.done = 12;
    history.entries << run;
    for (const int month : {9, 12}) {
        Entry check(QUuid::createUuid(), QDateTime(QDate(2026, month, 28), QTime(22, 58), zone), Entry::Kind::check,
                    88);
        check.openSteps = 1500;
        check.openBytes = 2'500'000'000;
        history.entries << check;
    }
    return history;
}

struct Size {
    const char* name;
    QSize size;
};
const Size windowSizes[] = {{"minimum", QSize(MainWindow::minimumWidth, MainWindow::minimumHeight)},
                            {"first", QSize(MainWindow::defaultWidth, MainWindow::defaultHeight)},
                            {"2400x1350", QSize(2400, 1350)}};

/// The faults of the primary buttons in `root`: a button narrower than its
/// text needs, or cut by the edge of something around it.
QStringList primaryButtonFaults(const QWidget* root)
{
    QStringList faults;
    for (const PrimaryButton* button : root->findChildren<PrimaryButton*>()) {
        if (!reallyShown(button))
            continue;
        if (button->width() < button->sizeHint().width())
            faults << QStringLiteral("„%1“ is %2 wide, needs %3")
                          .arg(button->text())
                          .arg(button->width())
                          .arg(button->sizeHint().width());
        else if (!wholeAcross(button))
            faults << QStringLiteral("„%1“ is cut at the side").arg(button->text());
    }
    return faults;
}

/// The items of the page bar narrower than they need: a bar too narrow
/// for all of them squeezes the ones that cannot give way.
QStringList squeezedBarItems(const PageBar* bar)
{
    QStringList faults;
    for (const QWidget* item : bar->itemRow()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!reallyShown(item))
            continue;
        const int needed = std::max(item->minimumSizeHint().width(), item->minimumWidth());
        if (item->width() < needed)
            faults << QStringLiteral("%1 %2 is %3 wide, needs %4")
                          .arg(QString::fromLatin1(item->metaObject()->className()), item->objectName())
                          .arg(item->width())
                          .arg(needed);
    }
    return faults;
}

/// The width the scroll area gives its content once laid out: the
/// viewport's, or the content's minimum when that is wider.
int settledContentWidth(const QScrollArea& area)
{
    const QWidget* content = area.widget();
    const int minimum = std::max(content->minimumSizeHint().width(), content->minimumWidth());
    return std::min(std::max(area.viewport()->width(), minimum), content->maximumWidth());
}

} // namespace detail_pagetourtest

using namespace detail_pagetourtest;

class PageTourTest : public SidebarModelTest, public ::testing::WithParamInterface<kelvast::UsageMode> {
protected:
    void SetUp() override
    {
        SidebarModelTest::SetUp();
        registerTestFonts();
        defaults().setBool(QStringLiteral("onboardingDone"), true);
        // The post plan shows the exports of the ledger the model reads when
        // it is made, the sidebar the collections of their file; both lie in
        // the run's support folder, where an earlier test of this program
        // may have left them.
        model.reset();
        forgetStoredFiles();
        model = std::make_unique<AppModel>(services.get());
    }
    void TearDown() override
    {
        window.reset();
        SidebarModelTest::TearDown();
        forgetStoredFiles();
    }
    static void forgetStoredFiles()
    {
        QFile::remove(ExportWatchStore::ledgerFile());
        QFile::remove(ExportWatchStore::seenFile());
        QFile::remove(CollectionStore::file());
    }
    void open(const QSize& size)
    {
        model->setUsageMode(GetParam());
        window = std::make_unique<MainWindow>(model.get());
        window->resize(size);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_NE(window->rootView(), nullptr);
    }
    /// The sidebar row that picks `selection`; invalid when none does.
    QModelIndex rowOf(const SidebarSelection& selection) const
    {
        SidebarModel* rows = window->rootView()->sidebar()->model();
        QModelIndexList pending{QModelIndex()};
        while (!pending.isEmpty()) {
            const QModelIndex parent = pending.takeFirst();
            for (int i = 0; i < rows->rowCount(parent); ++i) {
                const QModelIndex index = rows->index(i, 0, parent);
                const QVariant tag = index.data(SidebarModel::SelectionRole);
                if (tag.isValid() && tag.value<SidebarSelection>() == selection)
                    return index;
                pending << index;
            }
        }
        return {};
    }
    /// Every selection a sidebar row offers, in the sidebar's order.
    QList<SidebarSelection> sidebarSelections() const
    {
        QList<SidebarSelection> found;
        SidebarModel* rows = window->rootView()->sidebar()->model();
        QModelIndexList pending{QModelIndex()};
        while (!pending.isEmpty()) {
            const QModelIndex parent = pending.takeFirst();
            for (int i = 0; i < rows->rowCount(parent); ++i) {
                const QModelIndex index = rows->index(i, 0, parent);
                const QVariant tag = index.data(SidebarModel::SelectionRole);
                if (tag.isValid() && !found.contains(tag.value<SidebarSelection>()))
                    found << tag.value<SidebarSelection>();
                pending << index;
            }
        }
        return found;
    }
    /// Picks the row as a click does (the list's current row) and waits for its page.
    void pick(const SidebarSelection& selection)
    {
        const QModelIndex index = rowOf(selection);
        ASSERT_TRUE(index.isValid());
        SidebarList* list = window->rootView()->sidebar()->list();
        list->scrollTo(index);
        const QRect row = list->visualRect(index);
        const auto arrived = [&] {
            return window->rootView()->selection() == selection && window->detailColumn()->page();
        };
        if (row.isValid() && list->viewport()->rect().contains(row.center()))
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        // A row the click did not reach (scrolled away, or the click went
        // to the list's focus first) is chosen as the keyboard does.
        if (!waitFor(arrived, 2000))
            list->setCurrentIndex(index);
        KELVAST_WAIT_TRUE(arrived());
    }

    /// A brand, assignments and collections named with the hostile names:
    /// the assignments due this week in every status (those of the emoji
    /// title on a day of the longest short form), the planned ones with a
    /// caption of one long word, one of them planned for the brand's
    /// Instagram; the brand has a weekly goal it misses.
    void addHostileContent()
    {
        const QString library = tempPath(QStringLiteral("Bibliothek"));
        QDir().mkpath(library);
        model->brands().useLibrary(library);
        ASSERT_EQ(futureError(model->brands().reload()), std::nullopt);
        QFuture<std::optional<kelvast::tasks::BrandProfile>> made =
            model->brands().createBrand(longWord(QStringLiteral("Marke")));
        ASSERT_EQ(futureError(made), std::nullopt);
        ASSERT_TRUE(made.result());
        brand = made.result()->id;
        QFuture<bool> goals = model->brands().updateBrand(*brand, [](kelvast::tasks::BrandProfile& profile) {
            profile.goals = {kelvast::tasks::RhythmGoal(std::nullopt, 5)};
            profile.accounts = {
                kelvast::tasks::BrandAccount(kelvast::tasks::Platform::instagram, QStringLiteral("gipfelsonne"))};
        });
        ASSERT_EQ(futureError(goals), std::nullopt);
        const QStringList titles{longWord(QStringLiteral("Auftrag")), emojiName, rightToLeftName};
        QList<AssignmentEntry> entries;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        int i = 0;
        for (const kelvast::tasks::AssignmentStatus status : kelvast::tasks::allAssignmentStatuses) {
            for (const QString& title : titles) {
                AssignmentEntry entry{AssignmentScope::solo(), {}};
                entry.assignment.id = QUuid::createUuid();
                entry.assignment.title = title;
                entry.assignment.status = status;
                entry.assignment.brandID = brand;
                entry.assignment.created = now;
                entry.assignment.due =
                    title == emojiName ? hostile::longDueDate(now.date().year() - (i % 2)) : now.addDays(i % 7 - 3);
                entry.assignment.adventureID = QStringLiteral("2026/Emoji");
                if (status == kelvast::tasks::AssignmentStatus::planned)
                    entry.assignment.caption = hostile::captionWord();
                // One post planned on the brand's Instagram: the feed's one tile.
                if (status == kelvast::tasks::AssignmentStatus::planned && title == emojiName) {
                    entry.assignment.platform = kelvast::tasks::Platform::instagram;
                    entry.assignment.postAt = now.addDays(2);
                }
                entries << entry;
                ++i;
            }
        }
        services->assignments->setEntries(entries);
        firstAssignment = entries.first().assignment.id;
        for (const QString& name : hostile::collectionNames()) {
            kelvast::SmartCollection collection;
            collection.id = QUuid::createUuid();
            collection.name = name;
            model->collections().upsert(collection);
        }
    }
    /// Neither hostile collections nor any an earlier test left.
    void forgetCollections()
    {
        const QList<kelvast::SmartCollection> stored = model->collections().list().collections;
        for (const kelvast::SmartCollection& collection : stored)
            model->collections().remove(collection.id);
    }
    static QString selectionName(const SidebarSelection& selection)
    {
        return QString::number(int(selection.which)) + QLatin1Char(' ') + selection.folder.left(40)
            + selection.id.toString(QUuid::WithoutBraces);
    }
    /// The page on screen once laid out: no endless layout, its content
    /// within the width it is given, its primary buttons whole, every text
    /// in the window whole or cut with "…". An adventure of the merge pair
    /// shows its hint first.
    void checkPage(LayoutNesting& nesting, const QString& where)
    {
        SCOPED_TRACE(where.toStdString());
        Page* page = window->detailColumn()->page();
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->widget(), nullptr);
        const std::optional<SidebarSelection> shown = window->rootView()->selection();
        if (shown && shown->which == SidebarSelection::Case::trip && inMergePair(shown->folder)) {
            KELVAST_WAIT_TRUE(page->findChild<AdventureMergeHint*>()
                              && page->findChild<AdventureMergeHint*>()->isVisible());
        }
        KELVAST_WAIT_TRUE(page->isVisible() && page->viewport()->width() > 0
                          && page->widget()->width() == settledContentWidth(*page));
        EXPECT_TRUE(nesting.overflow().isEmpty()) << "layout without end at " << nesting.overflow().toStdString();
        nesting.reset();
        EXPECT_LE(page->widget()->width(), page->viewport()->width())
            << "wider than its page: " << widestPart(page->widget(), page->viewport()->width()).toStdString();
        EXPECT_EQ(primaryButtonFaults(page).join(QStringLiteral("; ")).toStdString(), "");
        // A bar item the page made anew as an answer came in (the organize
        // page's bar follows its check) is laid out a moment later, its
        // label with it; an item or label that stays cut still fails.
        KELVAST_WAIT_EQ(squeezedBarItems(page->bar()).join(QStringLiteral("; ")).toStdString(), std::string());
        KELVAST_WAIT_EQ(cutTexts(window.get()).join(QStringLiteral("; ")).toStdString(), std::string());
        EXPECT_LE(window->minimumSizeHint().width(), MainWindow::minimumWidth);
    }
    /// The innermost shown widget below `root` that needs more than `width`.
    static QString widestPart(const QWidget* root, int width)
    {
        const QWidget* found = root;
        for (bool deeper = true; deeper;) {
            deeper = false;
            // What the widget's own margins leave for its children.
            if (const QLayout* layout = found->layout())
                width -= layout->contentsMargins().left() + layout->contentsMargins().right();
            for (const QWidget* child : found->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (child->isVisible() && std::max(child->minimumSizeHint().width(), child->minimumWidth()) > width
                    && !child->isWindow()) {
                    found = child;
                    deeper = true;
                    break;
                }
            }
        }
        QString text;
        if (const auto* label = qobject_cast<const QLabel*>(found))
            text = QStringLiteral(" „") + label->text().left(40) + QStringLiteral("“");
        return QString::fromLatin1(found->metaObject()->className()) + QLatin1Char(' ') + found->objectName() + text
            + QStringLiteral(" needs ") + QString::number(found->minimumSizeHint().width());
    }

    /// The board, the list and the week calendar of "Aufträge" in turn: each
    /// fits; the board shows all its columns from "Idee" on and the
    /// calendar all seven days up to Sa and So.
    void checkAssignmentViews(LayoutNesting& nesting)
    {
        for (const char* name : {"boardCommand", "listCommand", "calendarCommand"}) {
            SCOPED_TRACE(name);
            QAction* action = command(QString::fromLatin1(name));
            if (!action)
                continue;
            action->trigger();
            Page* page = window->detailColumn()->page();
            if (QString::fromLatin1(name) == QStringLiteral("boardCommand")) {
                KELVAST_WAIT_TRUE(!page->findChildren<QWidget*>(QStringLiteral("assignmentColumn")).isEmpty());
            } else if (QString::fromLatin1(name) == QStringLiteral("calendarCommand")) {
                KELVAST_WAIT_TRUE(page->findChildren<QWidget*>(QStringLiteral("calendarDayCell")).size() >= 7);
            }
            ASSERT_NO_FATAL_FAILURE(checkPage(nesting, QString::fromLatin1(name)));
            for (const QString& part : {QStringLiteral("assignmentColumn"), QStringLiteral("calendarDayCell")})
                for (const QWidget* shown : page->findChildren<QWidget*>(part))
                    if (reallyShown(shown)) {
                        EXPECT_TRUE(wholeAcross(shown)) << part.toStdString() << " cut at the side";
                    }
        }
        if (QAction* board = command(QStringLiteral("boardCommand")))
            board->trigger();
    }

    /// The post plan in each of its modes, back in the week at the end.
    void checkPostPlanModes(LayoutNesting& nesting)
    {
        auto* plan = window->detailColumn()->page()->findChild<PostPlanPage*>();
        ASSERT_NE(plan, nullptr);
        for (const PostPlanMode mode : PostPlanModes::all()) {
            SCOPED_TRACE(PostPlanModes::toString(mode).toStdString());
            plan->setMode(mode);
            ASSERT_NO_FATAL_FAILURE(checkPage(nesting, QStringLiteral("post plan")));
        }
        plan->setMode(PostPlanMode::week);
    }

    /// Each hostile assignment's page, opened twice: both times the same
    /// arrangement, the one the page's width asks for; the property column
    /// keeps the page's margin to the window's edge.
    void checkAssignmentPages(LayoutNesting& nesting)
    {
        if (!kelvast::profile(GetParam()).shows(kelvast::ModeProfile::Area::assignments))
            return;
        for (const AssignmentEntry& entry : services->assignments->entries()) {
            if (entry.assignment.status != kelvast::tasks::AssignmentStatus::planned)
                continue;
            SCOPED_TRACE(entry.assignment.title.left(30).toStdString());
            std::optional<bool> firstWide;
            for (int round = 0; round < 2; ++round) {
                window->rootView()->setSelection(SidebarSelection::today());
                KELVAST_WAIT_EQ(window->detailColumn()->shownPage().kind, DetailPage::Kind::today);
                window->rootView()->setSelection(SidebarSelection::assignment(entry.assignment.id));
                KELVAST_WAIT_EQ(window->detailColumn()->shownPage().kind, DetailPage::Kind::assignmentDetail);
                Page* page = window->detailColumn()->page();
                auto* detail = page->findChild<AssignmentDetailPage*>();
                ASSERT_NE(detail, nullptr);
                KELVAST_WAIT_TRUE(detail->frame() && detail->propertyBlock() && reallyShown(detail->propertyBlock()));
                ASSERT_NO_FATAL_FAILURE(checkPage(nesting, QStringLiteral("assignment")));
                KELVAST_WAIT_TRUE(detail->isWide() == (detail->width() >= AssignmentDetailPage::wideFrom));
                if (firstWide) {
                    EXPECT_EQ(detail->isWide(), *firstWide) << "the second opening differs from the first";
                }
                firstWide = detail->isWide();
                const int right = detail->propertyBlock()->mapTo(page->viewport(), QPoint(0, 0)).x()
                    + detail->propertyBlock()->width();
                EXPECT_LE(right, page->viewport()->width() - 24) << "the property column touches the edge";
            }
        }
    }
    /// The adventure page once laid out is no wider than its viewport, also
    /// in the modes that post, beside the inspector at the window's first
    /// size, where the header's stepper takes its compact form.
    void checkAdventureWidth(Page& page)
    {
        KELVAST_WAIT_TRUE(page.widget()->width() == settledContentWidth(page));
        const int width = page.widget()->width();
        const int viewport = page.viewport()->width();
        EXPECT_LE(width, viewport) << "wider than its page: " << widestPart(page.widget(), viewport).toStdString();
    }
    /// The menu command of that name, shown and enabled; null otherwise.
    QAction* command(const QString& name) const
    {
        for (QAction* action : window->findChildren<QAction*>(name))
            if (action->isVisible() && action->isEnabled())
                return action;
        return nullptr;
    }
    /// Opens each sheet the menus offer in this mode, checks it and closes it.
    void openEverySheet(LayoutNesting& nesting)
    {
        const char* names[] = {"newAdventureCommand",  "newAssignmentCommand",  "pairPhoneCommand",
                               "newCollectionCommand", "brandsCommand",         "unsplashCommand",
                               "syncDetailsCommand",   "departureCheckCommand", "tourCommand",
                               "whatsNewCommand",      "shortcutsCommand",      "setupCommand"};
        int opened = 0;
        for (const char* name : names) {
            SCOPED_TRACE(name);
            QAction* action = command(QString::fromLatin1(name));
            if (!action)
                continue;
            bool shown = false;
            ASSERT_NO_FATAL_FAILURE(openSheet(nesting, action, shown));
            opened += shown ? 1 : 0;
        }
        // The help sheets and the new-item sheets exist in every mode.
        EXPECT_GE(opened, 4);
    }
    /// Triggers the command; when a window comes up, checks and closes it
    /// (`shown`). Some commands open nothing in some states (the departure
    /// check without a second place).
    void openSheet(LayoutNesting& nesting, QAction* action, bool& shown)
    {
        const QWidgetList before = QApplication::topLevelWidgets();
        QSet<QWidget*> known;
        for (QWidget* widget : before)
            if (widget->isVisible())
                known.insert(widget);
        QPointer<QWidget> sheet;
        QStringList faults;
        bool checked = false;
        // A sheet may run its own event loop: the look happens from a timer
        // either way, and closing it ends that loop.
        QTimer look;
        look.setInterval(20);
        // Its texts are looked at until they show whole; a sheet lays out
        // parts it makes as answers come in a moment later.
        QElapsedTimer textsWaited;
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (checked)
                return;
            if (!sheet)
                for (QWidget* widget : QApplication::topLevelWidgets())
                    if (widget->isVisible() && !known.contains(widget) && widget->windowType() != Qt::ToolTip
                        && widget->windowType() != Qt::Popup)
                        sheet = widget;
            if (!sheet || !sheet->isVisible() || sheet->width() <= 0)
                return;
            if (QLayout* layout = sheet->layout())
                layout->activate();
            if (!textsWaited.isValid())
                textsWaited.start();
            const QStringList texts = cutTexts(sheet);
            if (!texts.isEmpty() && !textsWaited.hasExpired(kelvast::testing::defaultWaitMs / 4))
                return;
            faults << texts;
            faults << primaryButtonFaults(sheet);
            if (sheet->minimumSizeHint().width() > window->width())
                faults << QStringLiteral("needs %1, the window is %2 wide")
                              .arg(sheet->minimumSizeHint().width())
                              .arg(window->width());
            checked = true;
            if (auto* dialog = qobject_cast<QDialog*>(sheet.data()))
                dialog->reject();
            else
                sheet->close();
            // A sheet that stays up against a plain close (the setup journey
            // ends only through "Später") is left as a user leaves it: with
            // Escape. Hidden without its answer, it would come back with the
            // next window and cover every sheet of the next size.
            if (sheet && sheet->isVisible())
                QTest::keyClick(sheet, Qt::Key_Escape);
        });
        look.start();
        action->trigger();
        // A command that opens nothing in this state is given up on when no
        // window has come after a while; one that came is waited for.
        QElapsedTimer triggered;
        triggered.start();
        waitFor([&] { return checked || (!sheet && triggered.hasExpired(4000)); });
        look.stop();
        shown = checked;
        if (!checked) {
            if (sheet)
                sheet->close();
            return;
        }
        EXPECT_EQ(faults.join(QStringLiteral("; ")).toStdString(), "")
            << (sheet ? sheet->metaObject()->className() : "");
        EXPECT_TRUE(nesting.overflow().isEmpty()) << "layout without end at " << nesting.overflow().toStdString();
        nesting.reset();
        KELVAST_WAIT_TRUE(!sheet || !sheet->isVisible());
    }

    std::optional<QUuid> brand;
    QUuid firstAssignment;

    std::unique_ptr<MainWindow> window;
};

// At the window's first size the inspector leaves an adventure page less
// than its header's wide form needs; picked from "Heute", the page comes
// with the inspector in one step.
TEST_P(PageTourTest, AnAdventurePickedInTheSidebarOpensItsPageWithAndWithoutTheInspector)
{
    LayoutNesting nesting;
    const QList<kelvast::Trip> trips = hostileTrips() << shootTrip();
    setTrips(trips);
    const QSize sizes[] = {QSize(MainWindow::defaultWidth, MainWindow::defaultHeight), QSize(2400, 1350)};
    for (const QSize& size : sizes) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
        for (const bool inspector : {true, false}) {
            SCOPED_TRACE(inspector ? "inspector" : "no inspector");
            model->setShowsInspector(inspector);
            ASSERT_NO_FATAL_FAILURE(open(size));
            for (const bool fromToday : {false, true}) {
                SCOPED_TRACE(fromToday ? "from Heute" : "from the adventure before");
                for (const kelvast::Trip& trip : trips) {
                    SCOPED_TRACE(trip.title.left(30).toStdString());
                    if (fromToday) {
                        ASSERT_NO_FATAL_FAILURE(pick(SidebarSelection::today()));
                        KELVAST_WAIT_EQ(window->detailColumn()->shownPage().kind, DetailPage::Kind::today);
                    }
                    ASSERT_NO_FATAL_FAILURE(pick(SidebarSelection::trip(trip.folder)));
                    KELVAST_WAIT_EQ(window->detailColumn()->shownPage().kind, DetailPage::Kind::adventure);
                    Page* page = window->detailColumn()->page();
                    if (inMergePair(trip.folder)) {
                        KELVAST_WAIT_TRUE(page->findChild<AdventureMergeHint*>()
                                          && page->findChild<AdventureMergeHint*>()->isVisible());
                    }
                    KELVAST_WAIT_TRUE(page->isVisible() && page->bar()->width() == page->viewport()->width());
                    ASSERT_NO_FATAL_FAILURE(checkAdventureWidth(*page));
                    KELVAST_WAIT_EQ(cutTexts(window.get()).join(QStringLiteral("; ")).toStdString(), std::string());
                    EXPECT_EQ(window->detailColumn()->isInspectorShown(), inspector);
                    EXPECT_TRUE(nesting.overflow().isEmpty()) << nesting.overflow().toStdString();
                    nesting.reset();
                }
            }
            window.reset();
        }
    }
}

// Every workspace the mode offers has its own sidebar: "Heute", "Ordnen"
// and the adventures on the one, the post plan and "Aufträge" on the other.
TEST_P(PageTourTest, EveryPageAndSheetHoldsWithHostileContentAndEmptyAtEverySize)
{
    LayoutNesting nesting;
    for (const bool hostile : {true, false}) {
        SCOPED_TRACE(hostile ? "hostile library" : "empty library");
        // The history only in memory: the support folder is the whole
        // run's, and what another test left there is not looked at.
        if (hostile) {
            setTrips(hostileTrips());
            ASSERT_NO_FATAL_FAILURE(addHostileContent());
            model->organizeHistory().setHistory(organizeHistory());
        } else {
            setTrips({});
            services->assignments->setEntries({});
            forgetCollections();
            model->organizeHistory().setHistory({});
        }
        // A library read to its end: "Heute" shows all it has for one (the
        // setup line, the recent adventures).
        services->library->setState(LibraryStore::State::ready);
        for (const Size& size : windowSizes) {
            SCOPED_TRACE(size.name);
            ASSERT_NO_FATAL_FAILURE(open(size.size));
            KELVAST_WAIT_EQ(window->size(), size.size);
            for (const kelvast::Workspace workspace : kelvast::profile(GetParam()).workspaces) {
                SCOPED_TRACE(kelvast::toString(workspace).toStdString());
                model->setWorkspace(workspace);
                const bool marketing = workspace == kelvast::Workspace::marketing;
                KELVAST_WAIT_TRUE(rowOf(SidebarSelection::assignments()).isValid() == marketing
                                  && rowOf(SidebarSelection::today()).isValid() == !marketing);
                const QList<SidebarSelection> selections = sidebarSelections();
                ASSERT_GE(selections.size(), 2);
                for (const SidebarSelection& selection : selections) {
                    ASSERT_NO_FATAL_FAILURE(pick(selection));
                    ASSERT_NO_FATAL_FAILURE(checkPage(nesting, selectionName(selection)));
                    if (selection.which == SidebarSelection::Case::assignments) {
                        ASSERT_NO_FATAL_FAILURE(checkAssignmentViews(nesting));
                    }
                    if (selection.which == SidebarSelection::Case::postPlan) {
                        ASSERT_NO_FATAL_FAILURE(checkPostPlanModes(nesting));
                    }
                    // A page with an inspector once more beside it, where the
                    // window leaves room for both.
                    if (DetailPage::hasInspector(selection) && size.size.width() > MainWindow::minimumWidth) {
                        SCOPED_TRACE("inspector");
                        model->setShowsInspector(true);
                        KELVAST_WAIT_TRUE(window->detailColumn()->isInspectorShown());
                        ASSERT_NO_FATAL_FAILURE(checkPage(nesting, selectionName(selection)));
                        model->setShowsInspector(false);
                        KELVAST_WAIT_TRUE(!window->detailColumn()->isInspectorShown());
                    }
                }
            }
            model->setWorkspace(kelvast::Workspace::secure);
            // The sheets show what the library holds; the empty one adds
            // nothing to them.
            if (hostile) {
                ASSERT_NO_FATAL_FAILURE(checkAssignmentPages(nesting));
                ASSERT_NO_FATAL_FAILURE(openEverySheet(nesting));
            }
            window.reset();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryUsageMode, PageTourTest, ::testing::ValuesIn(kelvast::allUsageModes),
                         [](const ::testing::TestParamInfo<kelvast::UsageMode>& info) {
                             return modeName(info.param).toStdString();
                         });

} // namespace quorvel::testing
