// The sheet "Wo deine Aufnahmen liegen": ticking adventures in and out of
// both scopes, the place cells, the copy-state pill, the folders only in
// OneDrive from the order check or the plan, "Holen" and its scopes, the
// refresh job keyed by the order check's input, and the sheet offscreen
// (saved as PNG under the build folder).

#include "Quorvel/Today/SyncDetailsSheet.h"
#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/KelvastApp/MenuBarPanel.h"
#include "Quorvel/SupportFile/AppNotices.h"
#include "Quorvel/Today/TodayView.h"
#include "Quorvel/tests/StatusTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include <QAbstractButton>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimeZone>
#include <QToolTip>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

namespace quorvel::testing {

namespace detail_syncdetailssheettest {

using Direction = kelvast::SyncScope::Direction;
using Scope = kelvast::SyncScope;
using Phase = Protection::Phase;

// Builds a trip whose photos are folder/p0.jpg, folder/p1.jpg and so on, each 1,500,000 bytes, so
// expected sizes follow from the count: two photos make 3 MB. The result of make is dereferenced
// unchecked, so the folder must form a valid relative path.
kelvast::Trip sheetTrip(const QString& folder, const QString& title, int photos)
{
    kelvast::Trip trip;
    trip.folder = folder;
    trip.title = title;
    for (int i = 0; i < photos; ++i)
        trip.photos.append(kelvast::LibraryFile{
            *kelvast::RelativePath::make(folder + QStringLiteral("/p%1.jpg").arg(i)), 1'500'000, std::nullopt});
    return trip;
}

// The file keeps its path on both sides, so source and destination are equal and the side in from
// alone says whether this is an upload (local) or a download (remote). The path must be valid, as
// make is dereferenced unchecked.
kelvast::Transfer sheetTransfer(kelvast::Side from, const QString& path, qint64 size)
{
    kelvast::Transfer transfer;
    transfer.from = from;
    transfer.source = *kelvast::RelativePath::make(path);
    transfer.destination = transfer.source;
    transfer.fingerprint.size = size;
    return transfer;
}

/// The night run as the model makes it, telling how many follow its changes.
class FollowedNight : public NightUploadService {
public:
    using NightUploadService::NightUploadService;
    // QObject::receivers is protected, which is why the count needs a subclass to reach it. It
    // takes the signal in the string form of SIGNAL and counts the connections to it.
    int followers() const { return receivers(SIGNAL(changed())); }
    /// A change of the run, as the run reports one.
    void report(const QString& activity) { setRunState(std::nullopt, 0, activity); }
};

// Swaps the night run for one the tests can count and trigger. The pointer does not own the run:
// it is null until makeNightUpload has been called and dangles once the receiver of the unique_ptr
// drops it.
class NightServices : public statustest::StatusServices {
public:
    using StatusServices::StatusServices;
    FollowedNight* night = nullptr;
    std::unique_ptr<NightUploadService> makeNightUpload(Protection& owner) override
    {
        auto made = std::make_unique<FollowedNight>(owner);
        // Taken before the return, because returning hands the ownership to the caller.
        night = made.get();
        return made;
    }
};

} // namespace detail_syncdetailssheettest

using namespace detail_syncdetailssheettest;
using namespace statustest;

// A scope without a folder set means every adventure, while a set names exactly the ones that are
// in. withIncluded has to switch between the two forms, and the cases cover both directions.
TEST(SyncDetailsTest, TickingChangesBothScopesAndStoresEveryAdventureAsNone)
{
    const QStringList all{QStringLiteral("2024/Island"), QStringLiteral("2024/Rom"), QStringLiteral("2025/Alpen")};
    const QString island = all.at(0);
    struct Case {
        const char* name;
        Scope scope;
        bool on;
        std::optional<QSet<QString>> folders;
    };
    // Unticking Island in "every adventure" has to write out the other two. Ticking it into {Rom,
    // Alpen} reaches all three, so the set is dropped. With 2019/Weg the result has four names
    // against three known adventures, so it stays a set and the unknown folder is not lost.
    const QList<Case> cases{
        {"every adventure, one unticked", Scope(Direction::both), false, QSet<QString>{all.at(1), all.at(2)}},
        {"the last one ticked again", Scope(Direction::both, QSet<QString>{all.at(1), all.at(2)}), true, std::nullopt},
        {"a set naming a folder that is gone stays a set",
         Scope(Direction::uploadOnly, QSet<QString>{all.at(1), all.at(2), QStringLiteral("2019/Weg")}), true,
         QSet<QString>{all.at(0), all.at(1), all.at(2), QStringLiteral("2019/Weg")}},
        {"ticking what is in already", Scope(Direction::both), true, std::nullopt},
    };
    // The direction is compared with the one that went in, so the uploadOnly case shows that
    // ticking leaves it alone.
    for (const Case& c : cases) {
        const Scope changed = SyncDetails::withIncluded(c.scope, island, c.on, all);
        EXPECT_EQ(changed.folders, c.folders) << c.name;
        EXPECT_EQ(changed.direction, c.scope.direction) << c.name;
    }
    // Each scope is tested on its own.
    const Scope every(Direction::both);
    // Names only Rom, so Island is outside it. Passing it once as the first and once as the second
    // scope shows that an adventure has to be in both to count as included.
    const Scope others(Direction::both, QSet<QString>{all.at(1)});
    EXPECT_TRUE(SyncDetails::included(island, every, every));
    EXPECT_FALSE(SyncDetails::included(island, others, every));
    EXPECT_FALSE(SyncDetails::included(island, every, others));
}

TEST(SyncDetailsTest, CellsPillAmountsAndCloudOnlyRows)
{
    // With a fraction the cell shows the bar: the note T7 is dropped, the text stays empty and the
    // description is just the place's name.
    EXPECT_EQ(SyncDetails::placeCell(QStringLiteral("Backup"), true, 0.5, QStringLiteral("T7")),
              (SyncDetails::PlaceCell{0.5, QString(), QStringLiteral("Backup")}));
    // Without a fraction the note takes the bar's place, and the description joins name and note
    // with a colon.
    EXPECT_EQ(SyncDetails::placeCell(QStringLiteral("Backup"), true, std::nullopt, QStringLiteral("nicht angesteckt")),
              (SyncDetails::PlaceCell{std::nullopt, QStringLiteral("nicht angesteckt"),
                                      QStringLiteral("Backup: nicht angesteckt")}));
    // The false flag wins over the missing note: the cell shows a dash, and the description says
    // in words why.
    EXPECT_EQ(SyncDetails::placeCell(QStringLiteral("OneDrive"), false, std::nullopt, QString()),
              (SyncDetails::PlaceCell{std::nullopt, QStringLiteral("–"), QStringLiteral("OneDrive: nicht verbunden")}));

    // A status nobody has filled in must read as not compared, never as two copies.
    kelvast::CopyStatus status;
    EXPECT_EQ(SyncDetails::pill(status),
              (SyncDetails::Pill{SyncDetails::Pill::Kind::notCompared, QStringLiteral("nicht verglichen")}));
    status.verdict = kelvast::CopyStatus::Verdict::notFullyCompared;
    EXPECT_EQ(SyncDetails::pill(status).text, QStringLiteral("nicht verglichen"));
    // The pill carries the number of files that exist once, grouped the German way: 1234 becomes
    // 1.234.
    status.verdict = kelvast::CopyStatus::Verdict::singleCopies;
    status.singleFiles = 1234;
    EXPECT_EQ(SyncDetails::pill(status),
              (SyncDetails::Pill{SyncDetails::Pill::Kind::singleCopies, QStringLiteral("1.234 nur einmal")}));
    status.verdict = kelvast::CopyStatus::Verdict::safe;
    EXPECT_EQ(SyncDetails::pill(status).kind, SyncDetails::Pill::Kind::safe);
    EXPECT_EQ(SyncDetails::pill(status).text, QStringLiteral("alles zweimal"));

    // Sizes count in decimal units, so 2,000,000 bytes are 2 MB, with a decimal comma where
    // needed. A single file is written as a word instead of the number 1.
    EXPECT_EQ(SyncDetails::amountText(1, 2'000'000), QStringLiteral("eine Datei · 2 MB"));
    EXPECT_EQ(SyncDetails::amountText(1234, 1'500'000), QStringLiteral("1.234 Dateien · 1,5 MB"));

    const QList<Protection::CloudOnlyFolder> planned{{QStringLiteral("2023/Lissabon"), 4, 8000}};
    // Without an order check: the plan's folders, without a status.
    EXPECT_EQ(SyncDetails::cloudOnlyRows(std::nullopt, planned),
              (QList<SyncDetails::CloudOnlyRow>{{QStringLiteral("2023/Lissabon"), 4, 8000, std::nullopt}}));
    // An order check with an empty list hides the section, whatever the plan says.
    EXPECT_TRUE(SyncDetails::cloudOnlyRows(OrganizeCloudSummary{}, planned).isEmpty());
    // The summary names a different folder than the plan does, so the one row expected below also
    // proves that the two sources are not merged.
    OrganizeCloudSummary summary;
    kelvast::OrganizeCloudCheck::CloudOnly group;
    group.path = QStringLiteral("Alt/Handy");
    group.files = 1;
    group.bytes = 300;
    summary.cloudOnly = {group};
    const QList<SyncDetails::CloudOnlyRow> rows = SyncDetails::cloudOnlyRows(summary, planned);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().path, QStringLiteral("Alt/Handy"));
    EXPECT_EQ(rows.first().status, group.status());

    // An empty set is not the same as no set: the backup scope here holds no adventure at all,
    // whereas leaving the set out would mean every adventure. Fetching one folder therefore backs
    // up nothing else and only downloads.
    const auto [backup, cloud] = SyncDetails::fetchScopes(QStringLiteral("2023/Lissabon"));
    EXPECT_EQ(backup, Scope(Direction::uploadOnly, QSet<QString>{}));
    EXPECT_EQ(cloud, Scope(Direction::downloadOnly, QSet<QString>{QStringLiteral("2023/Lissabon")}));
}

class SyncDetailsSheetTest : public StatusModelTest {
protected:
    // Call this before building the sheet. Island comes first with three photos (4.5 MB) and Rom
    // second with two (3 MB); the tests address them as rows 0 and 1.
    void withTrips()
    {
        readyLibrary();
        services->library->setTrips({sheetTrip(QStringLiteral("2024/Island"), QStringLiteral("Island"), 3),
                                     sheetTrip(QStringLiteral("2024/Rom"), QStringLiteral("Rom"), 2)});
    }
};

TEST_F(SyncDetailsSheetTest, TheTableTicksAdventuresInAndOutOfBothScopes)
{
    withTrips();
    Protection& protection = model->protection();
    // Narrows the backup scope alone. The cloud scope keeps every adventure, so Rom is in one
    // scope and out of the other.
    protection.setBackupScope(Scope(Direction::both, QSet<QString>{QStringLiteral("2024/Island")}));
    SyncDetailsSheet sheet(model->todayFaces());
    EXPECT_EQ(sheet.size(), QSize(SyncDetailsSheet::sheetWidth, SyncDetailsSheet::sheetHeight));
    TripPlacesList* list = sheet.adventures();
    TripPlacesModel* rows = list->tripModel();
    ASSERT_EQ(rows->rowCount(), 2);
    EXPECT_TRUE(rows->row(0).included);
    // In the cloud scope (every adventure) but not in the backup scope: left out.
    EXPECT_FALSE(rows->row(1).included);
    // The second line gives way to the warning when an adventure is left out; an included one
    // shows its folder there, as row 0 does.
    EXPECT_EQ(rows->row(1).secondLine, QStringLiteral("wird nicht gesichert"));
    EXPECT_EQ(rows->row(0).secondLine, QStringLiteral("2024/Island"));
    EXPECT_EQ(rows->row(1).checkLabel, QStringLiteral("Rom sichern"));
    EXPECT_EQ(rows->row(1).checkHelp, QStringLiteral("Wird nicht gesichert"));
    // Places without a fraction show why.
    EXPECT_EQ(rows->row(0).backup,
              (SyncDetails::PlaceCell{std::nullopt, QStringLiteral("noch nicht eingerichtet"),
                                      QStringLiteral("Backup: noch nicht eingerichtet")}));
    EXPECT_EQ(rows->row(0).oneDrive,
              (SyncDetails::PlaceCell{std::nullopt, QStringLiteral("nicht verbunden"),
                                      QStringLiteral("OneDrive: nicht verbunden")}));
    // What the list tells a screen reader: the title, the tick and the parts.
    const QModelIndex rom = rows->index(1);
    EXPECT_EQ(rom.data(Qt::AccessibleTextRole).toString(), QStringLiteral("Rom"));
    EXPECT_EQ(rom.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
    EXPECT_TRUE(rom.flags().testFlag(Qt::ItemIsUserCheckable));
    // The description is built from the tick's label, the second line, the size and both places'
    // descriptions. The 3 MB are Rom's two photos of 1,500,000 bytes.
    EXPECT_EQ(rom.data(Qt::AccessibleDescriptionRole).toString(),
              QStringLiteral("Rom sichern, wird nicht gesichert, 3 MB, Backup: noch nicht eingerichtet, "
                             "OneDrive: nicht verbunden"));
    EXPECT_EQ(sheet.pill()->text(), QStringLiteral("nicht verglichen"));
    EXPECT_EQ(sheet.pill()->style(), StatusPill::Style::neutral);

    // The rows come in after the sheet shows; the picture is taken once they are there.
    sheet.show();
    ASSERT_TRUE(waitFor([&] { return list->effects()->hasAppeared(); }));
    // The list is as tall as all its rows together, since the scrolling is left to the sheet's
    // scroll area.
    EXPECT_EQ(list->height(), 2 * TripPlacesDelegate::rowHeight);
    const QImage shot = saveGrab(&sheet, QStringLiteral("SyncDetailsSheet-table"), sheet.size());
    // The first row's hairline is drawn at full strength (an unpainted row
    // would leave the paper there).
    const QPoint hairline =
        list->viewport()->mapTo(&sheet, QPoint(list->width() / 2, TripPlacesDelegate::rowHeight - 1));
    // The point is the last pixel line of row 0 at half the list's width, mapped into the sheet
    // because the picture shows the whole sheet. The tolerance of 3 allows for small colour
    // differences.
    EXPECT_TRUE(nearColour(shot.pixelColor(hairline), Palette::hairline(), 3))
        << shot.pixelColor(hairline).name().toStdString();

    // The tick's help, and a click on it puts Rom into both scopes: every
    // adventure again.
    QHelpEvent help(QEvent::ToolTip, list->checkRect(1).center(),
                    list->viewport()->mapToGlobal(list->checkRect(1).center()));
    // sendEvent delivers before it returns, so the event may live on the stack and the tooltip
    // text can be read on the next line.
    QCoreApplication::sendEvent(list->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Wird nicht gesichert"));
    QToolTip::hideText();
    // A click beside the tick does nothing.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(rows->index(1)).center());
    // The set from the start of the test is still there, so the click in the middle of the row
    // changed no scope.
    EXPECT_TRUE(protection.backupScope().folders.has_value());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->checkRect(1).center());
    // Adding Rom to {Island} covers both adventures of the library, so the set is dropped. The
    // cloud scope had no set before and must not gain one.
    EXPECT_FALSE(protection.backupScope().folders.has_value());
    EXPECT_FALSE(protection.cloudScope().folders.has_value());
    EXPECT_TRUE(rows->included(1));
    // The tick already reads as set above, before the rows are rebuilt. The count is taken after
    // the click, so the wait below passes only if the rebuild comes later, from the event loop.
    const int builds = sheet.rebuildCount();
    ASSERT_TRUE(waitFor([&] { return sheet.rebuildCount() > builds; }));
    ASSERT_EQ(rows->rowCount(), 2);
    ASSERT_TRUE(rows->row(1).included);
    // Space on the current row takes Island out of both.
    ASSERT_EQ(rows->trip(0).folder, QStringLiteral("2024/Island"));
    // The key goes to the list's current row, so both focus and current index are set first.
    list->setFocus();
    list->setCurrentIndex(rows->index(0));
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(rows->index(0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
    // Neither scope had a set at this point, so unticking Island writes out what remains, {Rom},
    // in both.
    EXPECT_EQ(protection.backupScope().folders, QSet<QString>{QStringLiteral("2024/Rom")});
    EXPECT_EQ(protection.cloudScope().folders, QSet<QString>{QStringLiteral("2024/Rom")});
}

TEST_F(SyncDetailsSheetTest, RowsAreWorkedOutOnlyAsTheyArePaintedAndAgainAfterAChange)
{
    readyLibrary();
    QList<kelvast::Trip> trips;
    // Padding to three digits gives folders 2024/Reise 000 to 2024/Reise 399, so order by name and
    // order by number agree. The checks below rely on row 1 being 2024/Reise 001.
    for (int i = 0; i < 400; ++i)
        trips.append(sheetTrip(QStringLiteral("2024/Reise %1").arg(i, 3, 10, QLatin1Char('0')),
                               QStringLiteral("Reise %1").arg(i), 2));
    services->library->setTrips(trips);
    SyncDetailsSheet sheet(model->todayFaces());
    TripPlacesList* list = sheet.adventures();
    TripPlacesModel* rows = list->tripModel();
    ASSERT_EQ(rows->rowCount(), 400);
    // The list asks for the height of all 400 rows although few are in sight. That is why painting
    // has to keep to the visible part and must not work out every row.
    EXPECT_EQ(list->sizeHint().height(), 400 * TripPlacesDelegate::rowHeight);
    sheet.show();
    ASSERT_TRUE(waitFor([&] { return list->effects()->hasAppeared(); }));
    // repaint paints at once, so the count read next includes this pass.
    sheet.repaint();
    // Only the rows in sight: the sheet shows about a dozen of them.
    const int seen = rows->rowsWorkedOut();
    // The lower bound shows that rows were painted at all; without it, an empty list would pass
    // the upper bound of 30.
    EXPECT_GT(seen, 0);
    EXPECT_LT(seen, 30);
    // A change of the stores forgets them; they are worked out again from the new values.
    const int builds = sheet.rebuildCount();
    model->protection().setBackupScope(Scope(Direction::both, QSet<QString>{QStringLiteral("2024/Reise 001")}));
    ASSERT_TRUE(waitFor([&] { return sheet.rebuildCount() > builds; }));
    // Row 1 is in the new backup set and in the unrestricted cloud scope, so it is ticked; row 0
    // is missing from the set, and that is enough to leave it out.
    EXPECT_TRUE(rows->row(1).included);
    EXPECT_FALSE(rows->row(0).included);
    // Keeping a row in sight moves the sheet's scroll area, not the list.
    list->scrollTo(rows->index(300));
    QCoreApplication::processEvents();
    const QRect shown = list->visualRect(rows->index(300));
    // visualRect is in the list's own coordinates, which span all rows. Only after mapping into
    // the scroll area's viewport does it tell whether the row can be seen; top and bottom edge are
    // then both checked.
    const QPoint top = list->viewport()->mapTo(sheet.findChild<QScrollArea*>()->viewport(), shown.topLeft());
    EXPECT_GE(top.y(), 0);
    EXPECT_LE(top.y() + shown.height(), sheet.findChild<QScrollArea*>()->viewport()->height());
    // A wheel over the rows scrolls the sheet.
    QScrollBar* bar = sheet.findChild<QScrollArea*>()->verticalScrollBar();
    const int before = bar->value();
    // An angle delta of -120 is one wheel notch downwards, so the scroll bar's value has to grow.
    QWheelEvent wheel(QPointF(20, 20), list->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(list->viewport(), &wheel);
    EXPECT_GT(bar->value(), before);
}

TEST_F(SyncDetailsSheetTest, CloudOnlyFoldersAreFetchedOnlyWhileIdle)
{
    withTrips();
    StatusProtection& protection = *services->protection;
    // Both files come from the remote side and lie in a folder that is no adventure of the
    // library. No order check has run here, so the rows come from this plan.
    protection.setCloudPlan(kelvast::ListingPlan::of(
        kelvast::SyncPlan{{sheetTransfer(kelvast::Side::remote, QStringLiteral("2023/Lissabon/a.jpg"), 1000),
                           sheetTransfer(kelvast::Side::remote, QStringLiteral("2023/Lissabon/b.jpg"), 500)}}));
    SyncDetailsSheet sheet(model->todayFaces());
    QList<CloudOnlyRowView*> rows = sheet.cloudOnlyRows();
    ASSERT_EQ(rows.size(), 1);
    // The plan's files are added up per folder: 1000 and 500 bytes are 1500, shown rounded as 2
    // kB.
    EXPECT_EQ(rows[0]->amount(), QStringLiteral("2 Dateien · 2 kB"));
    ASSERT_TRUE(rows[0]->fetchButton()->isEnabled());
    saveGrab(&sheet, QStringLiteral("SyncDetailsSheet-cloudOnly"), sheet.size());
    // The rows are asked for again after the picture, so the click does not rest on pointers from
    // before it.
    rows = sheet.cloudOnlyRows();
    ASSERT_EQ(rows.size(), 1);
    rows[0]->fetchButton()->click();
    ASSERT_EQ(protection.securing.size(), 1);
    // The click asks for one run with the backup scope first and the cloud scope second. The empty
    // backup set keeps the run from copying any adventure to the backup.
    EXPECT_EQ(protection.securing[0].first, Scope(Direction::uploadOnly, QSet<QString>{}));
    EXPECT_EQ(protection.securing[0].second,
              Scope(Direction::downloadOnly, QSet<QString>{QStringLiteral("2023/Lissabon")}));

    // Every phase here is a busy one. The rows are looked up afresh at each poll, as the sheet may
    // have replaced them while the wait runs the event loop.
    for (const Phase phase : {Phase::hashing, Phase::listing, Phase::copying}) {
        protection.setPhase(phase, QStringLiteral("Backup"), {1, 2, 3, 4});
        ASSERT_TRUE(waitFor([&] {
            const QList<CloudOnlyRowView*> shown = sheet.cloudOnlyRows();
            return shown.size() == 1 && !shown[0]->fetchButton()->isEnabled();
        })) << int(phase);
        // Going back to idle and waiting for the button matters for the next round: otherwise the
        // button left disabled by the previous phase would satisfy the next wait straight away.
        protection.setPhase(Phase::idle);
        ASSERT_TRUE(waitFor([&] {
            const QList<CloudOnlyRowView*> shown = sheet.cloudOnlyRows();
            return shown.size() == 1 && shown[0]->fetchButton()->isEnabled();
        }));
    }
}

TEST_F(SyncDetailsSheetTest, AnEmptyLibraryShowsNoTableAndReturnCloses)
{
    readyLibrary();
    SyncDetailsSheet sheet(model->todayFaces());
    EXPECT_EQ(sheet.adventures()->tripModel()->rowCount(), 0);
    // The sheet has not been shown, so isVisible would be false for any child. isVisibleTo asks
    // whether the table would appear along with the sheet.
    EXPECT_FALSE(sheet.findChild<QWidget*>(QStringLiteral("adventures"))->isVisibleTo(&sheet));
    // Unlike the table, which exists but is hidden, these two sections are not created at all when
    // they have nothing to list.
    EXPECT_EQ(sheet.findChild<QWidget*>(QStringLiteral("nextUploads")), nullptr);
    EXPECT_EQ(sheet.findChild<QWidget*>(QStringLiteral("cloudOnly")), nullptr);
    saveGrab(&sheet, QStringLiteral("SyncDetailsSheet-empty"), sheet.size());
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(&sheet, &key);
    // A new QDialog's result is 0, which equals Rejected, so Accepted can only come from the key
    // press.
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

TEST_F(SyncDetailsSheetTest, TheNextUploadsAreListedWhileOneDriveIsConnected)
{
    withTrips();
    services->oneDrive->setState(kelvast::OneDriveService::State::connected);
    // A transfer from the local side is an upload. Its file has no rating here and ends up in the
    // group labelled Rest.
    services->protection->setCloudPlan(kelvast::ListingPlan::of(
        kelvast::SyncPlan{{sheetTransfer(kelvast::Side::local, QStringLiteral("2024/Island/p0.jpg"), 1'500'000)}}));
    SyncDetailsSheet sheet(model->todayFaces());
    ASSERT_NE(sheet.nextUploads(), nullptr);
    EXPECT_EQ(sheet.nextUploads()->lines(), QStringList{QStringLiteral("Rest · eine Datei · 1,5 MB")});
    EXPECT_EQ(sheet.nextUploads()->rowCount(), 1);
    // The group's stars are left at their default, which reads as zero and takes the plural; one
    // star takes the singular.
    kelvast::UploadPriority::Group rated;
    rated.tier = kelvast::UploadPriority::Tier::rated;
    EXPECT_EQ(NextUploadsList::tierLabel(rated), QStringLiteral("0 Sterne"));
    rated.stars = 1;
    EXPECT_EQ(NextUploadsList::tierLabel(rated), QStringLiteral("1 Stern"));
    // Eight groups against a limit of six: the list has to cut off and must not add a further line
    // for the remainder.
    QList<kelvast::UploadPriority::Group> many(8, rated);
    EXPECT_EQ(NextUploadsList(many, 6).lines().size(), 6);
}

TEST_F(SyncDetailsSheetTest, TheOrderCheckRefreshesWhileShownAndOnlyForANewKey)
{
    withTrips();
    // Atomic, so that the check may count on another thread while the test reads. The lambda holds
    // it by reference, so it must outlive each check.
    std::atomic<int> checks = 0;
    model->organizeCloud().check = [&checks](const OrganizeCloudModel::CheckInputs&) {
        ++checks;
        OrganizeCloudSummary summary;
        kelvast::OrganizeCloudCheck::CloudOnly group;
        group.path = QStringLiteral("Alt/Handy");
        group.files = 1;
        group.bytes = 300;
        summary.cloudOnly = {group};
        return summary;
    };
    // The check has its inputs: OneDrive connected and a compare of this
    // library with an OneDrive listing.
    services->oneDrive->setState(kelvast::OneDriveService::State::connected);
    services->protection->setPlannedLibrary(services->library->folder());
    services->protection->setLibraryInventory(kelvast::Listing{});
    services->protection->setDrive(kelvast::RemoteInventory{});
    services->protection->setLastChecked(QDateTime(QDate(2026, 3, 14), QTime(20, 15), QTimeZone::utc()));
    SyncDetailsSheet sheet(model->todayFaces());
    // Building the sheet must not start the check; showing it does so within the call, as no event
    // loop turn lies between show and the next expectation.
    EXPECT_EQ(sheet.refreshJob()->starts(), 0);
    sheet.show();
    EXPECT_EQ(sheet.refreshJob()->starts(), 1);
    // The rows follow the model's summary; the job hears of the finished
    // check a turn of the event loop later.
    ASSERT_TRUE(waitFor([&] { return sheet.cloudOnlyRows().size() == 1 && !sheet.refreshJob()->isRunning(); }));
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(sheet.cloudOnlyRows()[0]->amount(), QStringLiteral("eine Datei · 300 Byte"));

    // A change that leaves the key alone starts nothing.
    model->protection().setBackupScope(Scope(Direction::both, QSet<QString>{QStringLiteral("2024/Rom")}));
    // Two turns, so that a change that is queued and then queues a further step would still be
    // noticed before the count is read.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet.refreshJob()->starts(), 1);
    // A new key (another cloud scope) starts it again.
    model->protection().setCloudScope(Scope(Direction::both, QSet<QString>{QStringLiteral("2024/Rom")}));
    ASSERT_TRUE(waitFor([&] { return sheet.refreshJob()->starts() == 2; }));
    // Waits for the second check to end, so that hiding starts from a resting job and the final
    // count of 2 cannot still move because of it.
    ASSERT_TRUE(waitFor([&] { return checks == 2 && !sheet.refreshJob()->isRunning(); }));
    sheet.hide();
    EXPECT_FALSE(sheet.refreshJob()->isRunning());
    // Going back to every adventure changes the key once more. While the sheet is shown that would
    // start a check, so the unchanged counts below prove that a hidden sheet does not follow.
    model->protection().setCloudScope(Scope(Direction::both));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet.refreshJob()->starts(), 2);
    EXPECT_EQ(checks, 2);
}

TEST_F(SyncDetailsSheetTest, TheOrderChecksSurfaceTellsItsChangesWhileTheirContextLives)
{
    withTrips();
    std::atomic<int> checks = 0;
    model->organizeCloud().check = [&checks](const OrganizeCloudModel::CheckInputs&) {
        ++checks;
        return OrganizeCloudSummary{};
    };
    // The same surface the sheet is given, used here without any view, so the test sees its
    // notifications directly.
    CloudOrderModel* order = model->todayFaces().cloudOrder;
    ASSERT_NE(order, nullptr);
    // Without OneDrive there is nothing to check.
    EXPECT_FALSE(order->cloudOrderKey());
    services->oneDrive->setState(kelvast::OneDriveService::State::connected);
    services->protection->setPlannedLibrary(services->library->folder());
    services->protection->setLibraryInventory(kelvast::Listing{});
    services->protection->setDrive(kelvast::RemoteInventory{});
    services->protection->setLastChecked(QDateTime(QDate(2026, 3, 14), QTime(20, 15), QTimeZone::utc()));
    ASSERT_TRUE(order->cloudOrderKey());
    // Both ways of asking must give the same key, or a refresh through the surface would be judged
    // by other inputs than the model's own.
    EXPECT_EQ(order->cloudOrderKey(), model->organizeCloud().key());

    auto context = std::make_unique<QObject>();
    int told = 0;
    // The context bounds the connection's life: once it is destroyed, the callback with its
    // reference to told must not run again.
    order->connectCloudOrderChanges(context.get(), [&told] { ++told; });
    QFuture<std::optional<OrganizeCloudSummary>> first = order->refreshCloudOrder();
    // The check starting, its summary and its end.
    ASSERT_TRUE(waitFor([&] { return first.isFinished() && !model->organizeCloud().isChecking(); }));
    // A lower bound, because the exact number of notifications is not part of the promise.
    ASSERT_TRUE(waitFor([&] { return told >= 2; }));
    EXPECT_TRUE(model->organizeCloud().summary());
    EXPECT_EQ(checks, 1);

    // Read after the first check has fully ended, so none of its late notifications can be
    // mistaken for one sent after the context is gone.
    const int before = told;
    context.reset();
    // A new compare time gives a new key, so the second refresh really runs the check. Without
    // that, a silent callback would prove nothing.
    services->protection->setLastChecked(QDateTime(QDate(2026, 3, 15), QTime(8, 0), QTimeZone::utc()));
    QFuture<std::optional<OrganizeCloudSummary>> second = order->refreshCloudOrder();
    ASSERT_TRUE(waitFor([&] { return checks == 2 && second.isFinished() && !model->organizeCloud().isChecking(); }));
    EXPECT_EQ(told, before) << "nothing is told once the context is gone";
}

class NightFollowTest : public StatusModelTest {
protected:
    // Calls the setup of AccessCoreTest directly and passes over that of StatusModelTest, because
    // services and model are built here around NightServices instead.
    void SetUp() override
    {
        AccessCoreTest::SetUp();
        auto made = std::make_unique<NightServices>(tempPath(QStringLiteral("support/arrangement.json")));
        // Kept before the move, since services owns the object afterwards. The pointer holds as
        // long as services is not replaced.
        night = made.get();
        services = std::move(made);
        model = std::make_unique<AppModel>(services.get());
        // Lets anything queued while the model was built run now, so it does not disturb the
        // counts in the test.
        QCoreApplication::processEvents();
    }
    NightServices* night = nullptr;
};

TEST_F(NightFollowTest, ViewsFollowTheNightRunOnlyWhileTheyLive)
{
    readyLibrary();
    services->library->setTrips({sheetTrip(QStringLiteral("2024/Island"), QStringLiteral("Island"), 3)});
    FollowedNight& run = *night->night;
    // The model itself may follow the run, so the views are measured against this baseline and not
    // against zero.
    const int before = run.followers();
    // Each entry is a factory, so every round gets a new view that can be destroyed on its own.
    const struct {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> make;
    } views[]{
        {"sheet", [&] { return std::unique_ptr<QWidget>(new SyncDetailsSheet(model->todayFaces())); }},
        {"tray panel", [&] { return std::unique_ptr<QWidget>(new MenuBarPanel(&model->today())); }},
        {"today page",
         [&] { return std::unique_ptr<QWidget>(new TodayView(model->todayFaces(), &AppNotices::shared())); }},
    };
    int round = 0;
    for (const auto& view : views) {
        // Three rounds per view, so that a connection left behind would add up and show in the
        // count after the loop.
        for (int i = 0; i < 3; ++i) {
            std::unique_ptr<QWidget> shown = view.make();
            shown->show();
            QCoreApplication::processEvents();
            EXPECT_GT(run.followers(), before) << view.name;
            if (auto* sheet = qobject_cast<SyncDetailsSheet*>(shown.get())) {
                // The open sheet reads the stores again after a change of the run.
                const int builds = sheet->rebuildCount();
                // The running number makes each activity text different from the last, so no
                // report can be taken for a repeat of the same state.
                run.report(QStringLiteral("Runde %1").arg(++round));
                EXPECT_TRUE(waitFor([&] { return sheet->rebuildCount() > builds; })) << view.name;
            } else {
                run.report(QStringLiteral("Runde %1").arg(++round));
            }
            // A change still queued when the view goes reaches nothing.
            run.report(QStringLiteral("Runde %1").arg(++round));
        }
        // All three views of this kind are destroyed by now. A higher count means that a view
        // connected something that outlives it.
        EXPECT_EQ(run.followers(), before) << view.name;
        // One more change with no view alive, followed by two turns of the event loop, so that a
        // leftover queued call would run here, inside the test.
        run.report(QStringLiteral("Runde %1").arg(++round));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
}

} // namespace quorvel::testing
