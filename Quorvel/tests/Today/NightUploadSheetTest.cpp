// The night run sheet, the night status card and the night row over a
// central model whose night run service and protection the tests set, with
// the clock in Europe/Berlin: the pill and finish figures, the checklist
// face and its footer, the running face's pause menu and figures, the
// report, the card and the row on the today page, and the sheet presented
// by the main window. Every face is saved as PNG under the build folder.

#include "Quorvel/Today/NightUploadSheet.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/StatusMark.h"
#include "Quorvel/KelvastApp/MainWindow.h"
#include "Quorvel/KelvastApp/MainWindowSheets.h"
#include "Quorvel/Sidebar/SidebarModel.h"
#include "Quorvel/Today/NightUploadViews.h"
#include "Quorvel/Today/TodayView.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "core/GermanFormat.h"
#include "platform/WebAuthSession.h"
#include "testsupport/WaitAsserts.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

namespace quorvel::testing {

namespace detail_nightuploadsheettest {

// The one zone behind the service's environment, the view clock, the evaluated checks and the
// expected dates. If one of them used the machine's own zone, a figure such as "22:00" would come
// out differently on a machine set elsewhere.
QTimeZone nightSheetBerlin()
{
    return QTimeZone("Europe/Berlin");
}

/// 21:30 on a Wednesday in Berlin.
QDateTime nightSheetNow()
{
    // The same instant comes back on each call, so time stands still during a test. A pause does
    // not run out by itself, and expected clock times can be written down as plain strings.
    return QDateTime(QDate(2026, 10, 14), QTime(21, 30), nightSheetBerlin());
}

// A protection the tests steer by hand. The using lines make the base's setters callable from the
// tests, and startCompare counts the call without passing it on to the base, so a press on the
// button starts no real comparison and leaves the phase as it was.
class NightSheetProtection : public Protection {
public:
    using Protection::Protection;
    using Protection::setLastChecked;
    using Protection::setPhase;
    // Raised once for each startCompare call, which lets a test tell a single press from a double
    // start.
    int compares = 0;
    void startCompare() override { ++compares; }
};

// A night service whose run state is set from outside. Just the estimate, pausing and resuming are
// replaced; starting, stopping, clearing the log and the watcher's tick still run the base code,
// so those steps of a test exercise the real service.
class NightSheetNight : public NightUploadService {
public:
    using NightUploadService::NightUploadService;
    using NightUploadService::setPausedUntil;
    using NightUploadService::setRunState;
    // Handed out as it stands by finishEstimate. Without a value the faces leave out the finish
    // figure. Assigning it tells nobody, so a test sets it before setRunState or refreshes the
    // widget afterwards.
    std::optional<QString> estimate;
    // The times asked for, in order of the calls. Tests compare them with full dates, because the
    // pill's text alone would not tell today's 22:00 from tomorrow's.
    QList<QDateTime> pauses;
    int resumes = 0;
    std::optional<QString> finishEstimate() const override { return estimate; }
    // Records the request and then sets the paused state directly, without the base's own pause.
    // The views therefore still turn to their paused look.
    void pause(const QDateTime& until) override
    {
        pauses.append(until);
        setPausedUntil(until);
    }
    // Counts calls from the tests as well as from buttons. A test that resumes once by hand and
    // once by a click has to expect 2.
    void resumeNow() override
    {
        ++resumes;
        setPausedUntil(std::nullopt);
    }
};

// Supplies the model with the steerable services and keeps a plain pointer to each of them. Tests
// reach the objects through these pointers while the model is the owner.
class NightSheetServices : public AppServices {
public:
    // Not owned. Null until the model has asked for its protection, and no longer valid once the
    // model is destroyed.
    NightSheetProtection* protection = nullptr;
    NightSheetNight* night = nullptr;

    std::unique_ptr<VolumeMonitor> makeVolumeMonitor() override { return std::make_unique<SetVolumesMonitor>(); }
    std::unique_ptr<Protection> makeProtection(LibraryStore& store, kelvast::OneDriveService& oneDrive) override
    {
        auto made = std::make_unique<NightSheetProtection>(store, oneDrive);
        // The pointer is taken before the unique_ptr is returned, since afterwards ownership has
        // gone to the caller. The object itself stays at the same address.
        protection = made.get();
        return made;
    }
    std::unique_ptr<NightUploadService> makeNightUpload(Protection& owner) override
    {
        // Each question the service puts to the machine gets a fixed answer here, so a run behaves
        // the same on a laptop on battery as on a build server.
        NightUploadService::Environment environment;
        // The same instant the views get through NightViewClock in SetUp. If the two clocks
        // differed, the service and the texts on screen would disagree about today and tomorrow.
        environment.now = [] { return nightSheetNow(); };
        environment.timeZone = [] { return nightSheetBerlin(); };
        // A default-built token, so a run in a test does not ask the system to stay awake through
        // this function.
        environment.keepAwake = [](const QString&) { return kelvast::platform::SleepGuard::Token(); };
        environment.onMains = [] { return true; };
        // No value stands for an unknown amount of free space. The real disk of the machine
        // therefore has no say in whether a run goes on.
        environment.availableBytes = [](const QString&) -> std::optional<qint64> { return std::nullopt; };
        auto made = std::make_unique<NightSheetNight>(owner, environment);
        night = made.get();
        return made;
    }
};

/// A run log started an hour ago with `events` events, one a minute.
kelvast::NightLog nightSheetLog(qint64 plannedBytes, int events = 2)
{
    // The run starts at 20:30, one hour before the fixed now. The count of 40 is the one
    // nightSheetFinished later records, so a finished log matches its plan.
    kelvast::NightLog log(nightSheetNow().addSecs(-3600), 40, plannedBytes);
    // Event 1 falls on 20:30, event 2 on 20:31 and event 20 on 20:49. Up to 61 events stay at or
    // before the fixed now; more would lie in the future.
    for (int i = 0; i < events; ++i)
        log.note(QStringLiteral("Ereignis %1").arg(i + 1), nightSheetNow().addSecs(-3600 + 60 * i));
    return log;
}

// A log that has ended: the whole plan of 40 and 1000 bytes is recorded, then the outcome is set
// at 21:30. The outcome and the failed names are independent, so a run can be done and still have
// names in its list, which the pill shows as an alert.
kelvast::NightLog nightSheetFinished(const kelvast::NightLog::Outcome& outcome, const QStringList& failed = {})
{
    kelvast::NightLog log = nightSheetLog(1000);
    log.record(40, 1000, failed);
    log.finish(outcome, nightSheetNow());
    return log;
}

/// A check with the given amount and, optionally, one more item.
kelvast::NightCheck nightSheetCheck(qint64 neededBytes, std::optional<kelvast::NightCheck::Organize> organize = {},
                                    bool onPower = true)
{
    // The file count follows the bytes: 12 with something to move, 0 with nothing. The two amounts
    // thus agree, and a check for 0 bytes is a plain "everything is there". The last value is the
    // speed: 4000000000 bytes at 2e6 a second take 2000 seconds, about 33 minutes.
    kelvast::NightCheck::Input input(onPower, true, QStringLiteral("Die SSD"), true, 500000000000, neededBytes,
                                     neededBytes > 0 ? 12 : 0, false, 2e6);
    // Set after construction because the constructor does not take it. Without a value the check
    // gets no item about order, so callers add that item by passing a state.
    input.organize = organize;
    return kelvast::NightCheck::evaluate(input, nightSheetNow(), nightSheetBerlin());
}

// Searches the whole tree below the widget by object name and takes hidden labels too. An empty
// list therefore means that no such label exists, not that it is out of sight.
QStringList nightSheetLabels(const QWidget* widget, const QString& name)
{
    QStringList texts;
    for (const QLabel* label : widget->findChildren<QLabel*>(name))
        texts.append(label->text());
    return texts;
}

// Captions and values together in one list, hidden or not. That suits questions such as whether
// "Dauer" is there at all; what is really readable is measured by nightSheetReadValues.
QStringList nightSheetFigureLabels(const KPIStrip* strip)
{
    QStringList texts;
    for (QWidget* figure : strip->figures())
        for (const QLabel* label : figure->findChildren<QLabel*>())
            texts.append(label->text());
    return texts;
}

/// What the user reads of each figure's value, " | " between them: its
/// lines joined by spaces, or a note where a value is hidden, has no size,
/// is cut with "…", has a line wider than the label, is lower than its
/// lines or reaches beyond its strip.
std::string nightSheetReadValues(const KPIStrip* strip)
{
    // One entry is added per figure, including those that fail a check, so the result keeps its
    // places and a failed comparison shows which figure is at fault.
    QStringList texts;
    for (QWidget* figure : strip->figures()) {
        const QLabel* value = figure->findChild<QLabel*>(QStringLiteral("value"));
        // isVisible is true just when the ancestors are shown as well, so a strip not yet on
        // screen counts as not shown. The size test catches labels that the layout has not given
        // any room yet.
        if (!value || !value->isVisible() || value->width() <= 0 || value->height() <= 0) {
            texts << QStringLiteral("(not shown)");
            continue;
        }
        // Measured with the label's own font, so the result depends on the fonts registered in
        // SetUp.
        const QFontMetricsF metrics(value->font());
        const QStringList lines = value->text().split(QLatin1Char('\n'));
        // U+2026 in the text means the widget shortened the value itself. Such a text would fit
        // its label and pass the width test below, so it is caught on its own.
        bool whole = !value->text().contains(QChar(0x2026));
        // The value may be broken over several lines, and the widest one decides. Text widths are
        // fractions while widget widths are whole pixels; the half pixel keeps a line of 80.4 in a
        // label of 80 from counting as cut.
        for (const QString& line : lines)
            whole = whole && metrics.horizontalAdvance(line) <= value->width() + 0.5;
        whole = whole && value->height() + 0.5 >= metrics.height() * double(lines.size());
        // The label can be wide enough and still stick out of the strip, so its place is checked
        // in the strip's own coordinates. QRect::right() is one less than the true edge: in a
        // strip of 400 a label ending at 401 still passes, one ending at 402 does not.
        const QRect inStrip(value->mapTo(strip, QPoint(0, 0)), value->size());
        whole = whole && inStrip.right() < strip->width() + 1;
        // Line breaks become spaces, so the expected text does not depend on where a value was
        // wrapped. A cut value keeps its raw text behind the note, which makes the failure message
        // useful.
        texts << (whole ? lines.join(QLatin1Char(' ')) : QStringLiteral("(cut: ") + value->text() + QLatin1Char(')'));
    }
    return texts.join(QStringLiteral(" | ")).toStdString();
}

} // namespace detail_nightuploadsheettest

using namespace detail_nightuploadsheettest;

// Gives each test a fresh model over steerable services. Tests change the state through night()
// and services->protection and then look at widgets built from the model's faces.
class NightUploadSheetTest : public AppCoreTest {
protected:
    // The order matters: the base fixture first, then the fonts and the view clock, before any
    // widget measures text or formats a time, and the services before the model that is given a
    // pointer to them. The last line handles events queued while the model was built, so a test
    // starts from a settled state.
    void SetUp() override
    {
        AppCoreTest::SetUp();
        registerTestFonts();
        NightViewClock::set([] { return nightSheetNow(); }, [] { return nightSheetBerlin(); });
        services = std::make_unique<NightSheetServices>();
        model = std::make_unique<AppModel>(services.get());
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The model goes first because it was built on a plain pointer to the services and owns
        // the two objects they point to. From here on night() must not be called.
        model.reset();
        services.reset();
        // The clock is shared by the views of the whole process, so it is emptied here. Otherwise
        // the next fixture would still live on this October evening.
        NightViewClock::set({}, {});
        AppCoreTest::TearDown();
    }
    // Follows the pointer stored by makeNightUpload, so it needs a living model that has already
    // created its night service.
    NightSheetNight& night() { return *services->night; }

    // Declared before the model so that it is destroyed after it, even without the resets in
    // TearDown.
    std::unique_ptr<NightSheetServices> services;
    std::unique_ptr<AppModel> model;
};

// Calls the pill function directly, with no widget involved. The log decides first: none, ended or
// going. For a log without an outcome a pause comes before the percentage.
TEST_F(NightUploadSheetTest, PillFollowsTheRunLog)
{
    using Style = StatusPill::Style;
    const QDateTime now = nightSheetNow();
    const QTimeZone zone = nightSheetBerlin();
    const kelvast::NightLog running = nightSheetLog(1000);
    // The percentage of a going run stays between 1 and 99 at the edges: 0.004 would round to 0
    // but shows 1, and 0.996 would round to 100 but shows 99. The paused case also has fraction
    // 0.5 and does not show it; 21:30 plus 3 hours gives 00:30, near enough to need no weekday.
    const struct {
        const char* name;
        std::optional<kelvast::NightLog> log;
        double fraction;
        std::optional<QDateTime> paused;
        NightViews::Pill pill;
    } cases[]{
        {"no log", std::nullopt, 0, std::nullopt, {QStringLiteral("vorher prüfen"), Style::neutral, std::nullopt}},
        {"begun", running, 0.004, std::nullopt, {QStringLiteral("Lädt · 1 %"), Style::running, std::nullopt}},
        {"half", running, 0.5, std::nullopt, {QStringLiteral("Lädt · 50 %"), Style::running, std::nullopt}},
        {"almost", running, 0.996, std::nullopt, {QStringLiteral("Lädt · 99 %"), Style::running, std::nullopt}},
        {"paused 3 hours",
         running,
         0.5,
         now.addSecs(3 * 3600),
         {QStringLiteral("Pausiert bis 00:30"), Style::neutral, QStringLiteral("pause.fill")}},
        {"stopped",
         nightSheetFinished(kelvast::NightLog::Outcome::stopped()),
         1,
         std::nullopt,
         {QStringLiteral("angehalten"), Style::neutral, std::nullopt}},
        {"gave up",
         nightSheetFinished(kelvast::NightLog::Outcome::gaveUp(QStringLiteral("OneDrive ist voll."))),
         1,
         std::nullopt,
         {QStringLiteral("nicht alles angekommen"), Style::alert, std::nullopt}},
        {"done with failures",
         nightSheetFinished(kelvast::NightLog::Outcome::done(), {QStringLiteral("a.jpg")}),
         1,
         std::nullopt,
         {QStringLiteral("nicht alles angekommen"), Style::alert, std::nullopt}},
        {"done",
         nightSheetFinished(kelvast::NightLog::Outcome::done()),
         1,
         std::nullopt,
         {QStringLiteral("fertig"), Style::ok, QStringLiteral("checkmark")}},
    };
    // The name is printed on a mismatch, since the cases share one line and could not be told
    // apart by its number.
    for (const auto& c : cases)
        EXPECT_EQ(NightViews::pill(c.log, c.fraction, c.paused, now, zone), c.pill) << c.name;

    // Beyond 20 hours the pause shows the weekday too.
    const QString later = NightViews::pauseTime(now.addSecs(25 * 3600), now, zone);
    // 25 hours after Wednesday 21:30 is Thursday 22:30, so the text begins with "Do". Just the two
    // ends are compared, which leaves the punctuation between them open.
    EXPECT_TRUE(later.startsWith(QStringLiteral("Do"))) << later.toStdString();
    EXPECT_TRUE(later.endsWith(QStringLiteral("22:30"))) << later.toStdString();
}

TEST_F(NightUploadSheetTest, FinishFigureOpenBytesAndProgressValue)
{
    EXPECT_EQ(NightViews::finishFigure(std::nullopt), std::nullopt);
    // The caption takes the words and the value the time. With "etwa" the word stays with the
    // value, as in "etwa Fr., 14:05", so the reader sees beside the time that it is rough.
    EXPECT_EQ(NightViews::finishFigure(QStringLiteral("fertig gegen 05:30")),
              (KPI{QStringLiteral("Fertig gegen"), QStringLiteral("05:30"), KPI::Tone::plain}));
    EXPECT_EQ(NightViews::finishFigure(QStringLiteral("fertig etwa Fr., 14:05")),
              (KPI{QStringLiteral("Fertig"), QStringLiteral("etwa Fr., 14:05"), KPI::Tone::plain}));
    // 1000 planned less 250 uploaded leaves 750. With 1500 uploaded the difference would be -500
    // and is held at 0; this happens when more is sent than was planned at the start.
    EXPECT_EQ(NightViews::openBytes(1000, 250), 750);
    EXPECT_EQ(NightViews::openBytes(1000, 1500), 0) << "never negative";
    // Rounded to the nearest, 0.996 would be spoken as 100 percent before the end. The full figure
    // is kept for a fraction of exactly 1.
    EXPECT_EQ(NightViews::progressValue(0.996), QStringLiteral("99 Prozent"));
    EXPECT_EQ(NightViews::progressValue(0.5), QStringLiteral("50 Prozent"));
    EXPECT_EQ(NightViews::progressValue(1), QStringLiteral("100 Prozent"));
}

// The row has two uses and an empty state. Without a log it offers a night run, if enough waits
// and OneDrive is connected; with a finished log it points to the report; while a run goes it is
// left out.
TEST_F(NightUploadSheetTest, RowReportsTheLastNightOrOffersOne)
{
    const QDateTime now = nightSheetNow();
    // The offer begins at 2000000000 bytes exactly: one byte less gives no row, the next line's
    // amount does.
    EXPECT_FALSE(NightViews::rowContent(std::nullopt, 1999999999, true, now));
    const std::optional<NightViews::RowContent> offer = NightViews::rowContent(std::nullopt, 2000000000, true, now);
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->title, kelvast::GermanFormat::bytes(2000000000) + QStringLiteral(" warten auf OneDrive"));
    EXPECT_EQ(offer->detail, QStringLiteral("Über Nacht hochladen, mit Wächter"));
    EXPECT_EQ(offer->button, QStringLiteral("Über Nacht …"));
    EXPECT_FALSE(NightViews::rowContent(std::nullopt, 50000000000, false, now)) << "OneDrive not connected";
    EXPECT_FALSE(NightViews::rowContent(nightSheetLog(1000), 50000000000, true, now)) << "a run goes: the card shows";
    const kelvast::NightLog done = nightSheetFinished(kelvast::NightLog::Outcome::done());
    // Nothing waits and OneDrive is not connected, yet the row is there. The report looks back on
    // a night that has ended, so the conditions of the offer do not apply to it.
    const std::optional<NightViews::RowContent> report = NightViews::rowContent(done, 0, false, now);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->title, done.headline());
    EXPECT_EQ(report->detail, done.detail(now));
    EXPECT_EQ(report->button, QStringLiteral("Bericht"));
}

TEST_F(NightUploadSheetTest, PreflightWithoutComparisonOffersTheComparison)
{
    NightUploadSheet sheet(model->todayFaces());
    sheet.show();
    // Lets the layout and the work queued by show() happen first. Sizes and faces read before that
    // may still be those of an unlaid window.
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet.width(), NightUploadSheet::sheetWidth);
    EXPECT_EQ(sheet.header()->height(), NightSheetHeader::rowHeight);
    EXPECT_EQ(sheet.header()->pill()->text(), QStringLiteral("vorher prüfen"));
    ASSERT_EQ(sheet.face(), NightUploadSheet::Face::preflight);
    NightPreflight* face = sheet.preflight();
    ASSERT_TRUE(face);
    EXPECT_EQ(face->libraryName(), QStringLiteral("Die SSD")) << "no library folder";
    EXPECT_FALSE(face->check());
    EXPECT_EQ(nightSheetLabels(face, QStringLiteral("faceTitle")),
              QStringList{QStringLiteral("Noch nicht verglichen.")});
    // The footer may grow with its content, so the constant is a lower bound and not the exact
    // height.
    EXPECT_GE(face->body()->footer()->height(), NightSheetBody::footerHeight);
    ASSERT_TRUE(face->actionButton());
    EXPECT_EQ(face->actionButton()->text(), QStringLiteral("Jetzt vergleichen"));
    saveGrab(&sheet, QStringLiteral("NightUploadSheet-not-compared"));
    face->actionButton()->click();
    // The click reaches the protection, where it is counted and goes no further. The phase is
    // therefore unchanged, and the test has to set the comparing phase itself.
    EXPECT_EQ(services->protection->compares, 1);

    // While comparing there is nothing to press.
    services->protection->setPhase(Protection::Phase::hashing);
    QCoreApplication::processEvents();
    // Asked for again because a change of phase can replace the face; the pointer from before must
    // not be used after the event loop has run.
    face = sheet.preflight();
    ASSERT_TRUE(face);
    EXPECT_EQ(nightSheetLabels(face, QStringLiteral("faceTitle")), QStringList{QStringLiteral("Vergleicht erst …")});
    EXPECT_FALSE(face->actionButton());
    EXPECT_TRUE(face->findChild<ActivitySpinner*>(QStringLiteral("spinner")));
    saveGrab(&sheet, QStringLiteral("NightUploadSheet-comparing"));
}

TEST_F(NightUploadSheetTest, PreflightChecklistAndStartButton)
{
    NightUploadSheet sheet(model->todayFaces());
    sheet.show();
    QCoreApplication::processEvents();
    NightPreflight* face = sheet.preflight();
    ASSERT_TRUE(face);
    // The order check started on show rebuilds the face when it answers:
    // only after that do the faces shown here stay.
    ASSERT_TRUE(waitFor([face] { return !face->isRefreshing(); }));

    // Everything is in OneDrive: no figures, no start, the checklist stays.
    face->present(nightSheetCheck(0), true);
    // A finished comparison with 0 bytes to move is another face than no comparison at all: the
    // title changes and the action button is gone, while the checklist remains.
    EXPECT_EQ(nightSheetLabels(face, QStringLiteral("faceTitle")),
              QStringList{QStringLiteral("Alles ist schon in OneDrive.")});
    EXPECT_FALSE(face->actionButton());
    auto* checklist = face->findChild<NightRows*>(QStringLiteral("checklist"));
    ASSERT_TRUE(checklist);
    // One row per item of the check. The next line rules out that the comparison passes with 0
    // rows for 0 items.
    EXPECT_EQ(checklist->rows().size(), face->check()->items.size());
    EXPECT_FALSE(face->check()->items.isEmpty());
    saveGrab(&sheet, QStringLiteral("NightUploadSheet-nothing-needed"));

    // Something to move: the figures and an enabled start.
    face->present(nightSheetCheck(4000000000), true);
    // Found anew after present, since the face without anything to move had no such figures to
    // keep.
    auto* figures = face->findChild<KPIStrip*>(QStringLiteral("figures"));
    ASSERT_TRUE(figures);
    const QStringList labels = nightSheetFigureLabels(figures);
    EXPECT_TRUE(labels.contains(QStringLiteral("Nach OneDrive")));
    EXPECT_TRUE(labels.contains(QStringLiteral("Dateien")));
    EXPECT_TRUE(labels.contains(QStringLiteral("Dauer")));
    ASSERT_TRUE(face->actionButton());
    EXPECT_EQ(face->actionButton()->text(), QStringLiteral("Jetzt starten"));
    EXPECT_TRUE(face->actionButton()->isEnabled());
    saveGrab(&sheet, QStringLiteral("NightUploadSheet-preflight"));

    // A busy controller disables it; so does a blocked item.
    face->present(nightSheetCheck(4000000000), false);
    // The second argument of present says whether a start is possible at present. The check is the
    // same as above, so the disabled button comes from this argument alone.
    EXPECT_FALSE(face->actionButton()->isEnabled());
    face->present(nightSheetCheck(4000000000, kelvast::NightCheck::Organize::checking()), true);
    // Makes sure the check really holds a blocked item. The second argument is true again, so the
    // button can then be disabled for no other reason than the block.
    bool blocked = false;
    for (const kelvast::NightCheck::Item& item : face->check()->items)
        blocked = blocked || item.state == kelvast::NightCheck::State::blocked;
    ASSERT_TRUE(blocked);
    EXPECT_FALSE(face->actionButton()->isEnabled());
    const QList<QLabel*> symbols = face->findChildren<QLabel*>(QStringLiteral("symbol"));
    QStringList names;
    // The symbol's name is read from a property of the label, as the drawn picture itself cannot
    // be compared by name. Both names must turn up: one blocked item does not change the marks of
    // the items that are fine.
    for (const QLabel* symbol : symbols)
        names.append(symbol->property("symbol").toString());
    EXPECT_TRUE(names.contains(QStringLiteral("xmark.octagon.fill")));
    EXPECT_TRUE(names.contains(QStringLiteral("checkmark.circle.fill")));
    saveGrab(&sheet, QStringLiteral("NightUploadSheet-blocked"));

    // Starting takes the check shown and turns to the running face.
    face->present(nightSheetCheck(4000000000), true);
    // Starting is not replaced in the test service, so this click runs the base service, which
    // writes the log read below.
    face->actionButton()->click();
    QCoreApplication::processEvents();
    ASSERT_TRUE(night().log());
    // The amount equals the one passed to present. The model itself has no such comparison, so it
    // can just have come from the check on screen.
    EXPECT_EQ(night().log()->plannedBytes, 4000000000);
    EXPECT_EQ(sheet.face(), NightUploadSheet::Face::running);
    EXPECT_TRUE(sheet.running());
}

TEST_F(NightUploadSheetTest, LongFiguresOfTheChecklistAndTheRunAreReadInFull)
{
    // The checklist's face at the sheet's width, without a model whose live
    // state would build it anew while the test waits for its layout.
    QWidget frame;
    // The width is fixed so that a long value cannot pass by making the window wider; it has to
    // wrap or fit.
    frame.setFixedWidth(NightUploadSheet::sheetWidth);
    auto* column = new QVBoxLayout(&frame);
    column->setContentsMargins(0, 0, 0, 0);
    // Built with empty faces and no model behind it, so nothing but present changes what it shows.
    auto* face = new NightPreflight(TodayFaces{}, {}, &frame);
    column->addWidget(face);
    frame.show();
    // Long nights: 17 hours, finished today; and over a day, finished tomorrow.
    const struct {
        // The same 123456000000 bytes at two speeds: at 2e6 a second 61728 seconds, about 17
        // hours, and at 1e6 a second 123456 seconds, about 34 hours. The finish label is longer or
        // shorter accordingly.
        const char* name;
        double bytesPerSecond;
    } nights[]{{"seventeen hours", 2e6}, {"more than a day", 1e6}};
    for (const auto& night : nights) {
        SCOPED_TRACE(night.name);
        kelvast::NightCheck::Input input(true, true, QStringLiteral("Die SSD"), true, 900000000000, 123456000000,
                                         123456, false, night.bytesPerSecond);
        const kelvast::NightCheck check = kelvast::NightCheck::evaluate(input, nightSheetNow(), nightSheetBerlin());
        // Must hold before the label is used: the expected value below takes finishFigure's result
        // without asking whether there is one.
        ASSERT_TRUE(check.finishLabel);
        face->present(check, true);
        auto* figures = face->findChild<KPIStrip*>(QStringLiteral("figures"));
        ASSERT_TRUE(figures);
        // Built with the same formatters as the face, so the test checks that the values are
        // readable and not how numbers are written.
        QStringList expected{kelvast::GermanFormat::bytes(check.neededBytes),
                             kelvast::GermanFormat::number(check.neededFiles),
                             kelvast::GermanFormat::duration(check.seconds)};
        expected << NightViews::finishFigure(check.finishLabel)->value;
        // Confirms that the duration has the long form with "etwa". If the formatter dropped the
        // word, the test would still pass but no longer try the long text it is meant for.
        ASSERT_TRUE(expected[2].startsWith(QStringLiteral("etwa "))) << expected[2].toStdString();
        // Waits instead of checking once, because wrapping and label sizes settle over several
        // turns of the event loop.
        KELVAST_WAIT_EQ(nightSheetReadValues(figures), expected.join(QStringLiteral(" | ")).toStdString());
        EXPECT_EQ(frame.width(), NightUploadSheet::sheetWidth);
        EXPECT_LE(figures->width(), NightUploadSheet::sheetWidth - 48) << "no value widens the face";
        // A figure that is still coming in carries a graphics effect. Waiting until none is left
        // gives a picture with the figures fully drawn.
        KELVAST_WAIT_TRUE(std::all_of(figures->figures().cbegin(), figures->figures().cend(),
                                      [](const QWidget* figure) { return !figure->graphicsEffect(); }));
        // QString::number writes 2e6 as "2e+06" and 1e6 as "1e+06", so the two nights get
        // different file names.
        saveGrab(&frame, QStringLiteral("NightUploadSheet-long-figures-") + QString::number(night.bytesPerSecond));
    }

    // The running face of the sheet with its longest figures.
    model->windowState().setShowsNightUpload(true);
    NightUploadSheet sheet(model->todayFaces());
    sheet.show();
    // Set before setRunState, whose notice makes the sheet read the estimate. In the other order
    // the sheet could be built without the third figure.
    night().estimate = QStringLiteral("fertig etwa Fr., 14:05");
    night().setRunState(nightSheetLog(987654321000), 123456789000, QStringLiteral("Lädt nach OneDrive …"));
    KELVAST_WAIT_TRUE(sheet.running());
    // 987654321000 planned less 123456789000 uploaded leaves 864197532000 open. All three values
    // are long at once, which is the tightest case for the strip.
    KELVAST_WAIT_EQ(
        nightSheetReadValues(sheet.running()->figures()),
        (QStringList{kelvast::GermanFormat::bytes(123456789000),
                     kelvast::GermanFormat::bytes(987654321000 - 123456789000), QStringLiteral("etwa Fr., 14:05")}
             .join(QStringLiteral(" | "))
             .toStdString()));
    EXPECT_EQ(sheet.width(), NightUploadSheet::sheetWidth);
}

TEST_F(NightUploadSheetTest, OpenOrganizeSelectsThePageAndClosesTheSheet)
{
    // Switched on first, so that finding it off at the end shows that the press cleared it.
    model->windowState().setShowsNightUpload(true);
    NightUploadSheet sheet(model->todayFaces());
    sheet.show();
    QCoreApplication::processEvents();
    // finished is sent when a dialog closes by whatever way, so the count of 1 at the end also
    // shows that it did not close twice.
    QSignalSpy closed(&sheet, &QDialog::finished);
    NightPreflight* face = sheet.preflight();
    ASSERT_TRUE(face);
    // The order check started on show rebuilds the face when it answers:
    // only after that do the faces shown here stay.
    ASSERT_TRUE(waitFor([face] { return !face->isRefreshing(); }));
    face->present(nightSheetCheck(4000000000, kelvast::NightCheck::Organize::open(3)), true);
    saveGrab(&sheet, QStringLiteral("NightUploadSheet-organize-warning"));
    // The grab runs the event loop, which may rebuild the face from the
    // live state: the warning is shown again before it is pressed.
    face = sheet.preflight();
    ASSERT_TRUE(face);
    face->present(nightSheetCheck(4000000000, kelvast::NightCheck::Organize::open(3)), true);
    auto* open = face->findChild<QAbstractButton*>(QStringLiteral("openOrganize"));
    ASSERT_TRUE(open);
    EXPECT_EQ(open->text(), QStringLiteral("Ordnen öffnen"));
    open->click();
    // One press has three effects that belong together: the page is requested, the flag is cleared
    // and the dialog closes. With the flag left on, the model would still count the sheet as open.
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::organize());
    EXPECT_FALSE(model->windowState().showsNightUpload());
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(NightUploadSheetTest, OrderCheckIsRenewedOnShowAndAfterEachComparison)
{
    NightUploadSheet sheet(model->todayFaces());
    sheet.show();
    QCoreApplication::processEvents();
    NightPreflight* face = sheet.preflight();
    ASSERT_TRUE(face);
    // The first order check comes from showing the sheet, before any comparison date has changed.
    EXPECT_EQ(face->refreshes(), 1);
    // The count is read straight after the setter, with no turn of the event loop between, so the
    // sheet has to react to the date within the call.
    services->protection->setLastChecked(nightSheetNow());
    EXPECT_EQ(sheet.preflight()->refreshes(), 2);
    services->protection->setLastChecked(nightSheetNow());
    EXPECT_EQ(sheet.preflight()->refreshes(), 2) << "the same date starts nothing";
    // A later date stands for a new comparison. What counts is the change of the date and not the
    // call, which is why the repeated date above left the count at 2.
    services->protection->setLastChecked(nightSheetNow().addSecs(60));
    EXPECT_EQ(sheet.preflight()->refreshes(), 3);
}

TEST_F(NightUploadSheetTest, RunningFaceFiguresPauseMenuAndStop)
{
    // The estimate and the run state are in place before the sheet is built, so its first face is
    // already the running one with three figures.
    night().estimate = QStringLiteral("fertig gegen 05:30");
    night().setRunState(nightSheetLog(1000), 500, QStringLiteral("Lädt nach OneDrive …"));
    model->windowState().setShowsNightUpload(true);
    NightUploadSheet sheet(model->todayFaces());
    sheet.show();
    QCoreApplication::processEvents();
    NightRunning* face = sheet.running();
    ASSERT_TRUE(face);
    EXPECT_EQ(sheet.header()->pill()->text(), QStringLiteral("Lädt · 50 %"));
    // Time-bound texts are renewed by this timer. It belongs to the shown face, so a closed sheet
    // does not keep it going.
    EXPECT_TRUE(face->timer().isActive()) << "the second timer runs while the face shows";
    const QStringList labels = nightSheetFigureLabels(face->figures());
    EXPECT_TRUE(labels.contains(QStringLiteral("In OneDrive")));
    EXPECT_TRUE(labels.contains(QStringLiteral("Noch offen")));
    EXPECT_TRUE(labels.contains(QStringLiteral("Fertig gegen")));
    EXPECT_TRUE(labels.contains(QStringLiteral("05:30")));
    EXPECT_EQ(face->track()->accessibleName(), QStringLiteral("Über Nacht hochladen"));
    EXPECT_EQ(face->track()->accessibleDescription(), QStringLiteral("50 Prozent"));
    EXPECT_EQ(face->activity()->text(), QStringLiteral("Lädt nach OneDrive …"));
    EXPECT_EQ(face->activitySymbol()->property("symbol").toString(), QStringLiteral("eye"));
    EXPECT_EQ(face->stopButton()->toolTip(), QStringLiteral("Den Lauf beenden. Der Rest kommt beim nächsten Sichern."));
    EXPECT_EQ(face->closeButton()->text(), QStringLiteral("Schließen, läuft weiter"));
    EXPECT_FALSE(face->resumeButton());
    saveGrab(&sheet, QStringLiteral("NightUploadSheet-running"));

    // More uploaded than planned: "Noch offen" shows zero.
    night().setRunState(nightSheetLog(1000), 1500, QString());
    QCoreApplication::processEvents();
    face = sheet.running();
    EXPECT_TRUE(nightSheetFigureLabels(face->figures()).contains(kelvast::GermanFormat::bytes(0)));
    EXPECT_EQ(face->activity()->text(), QStringLiteral("Schaut nach …"));

    // The menu at 21:30: 20:00 is tomorrow's, 22:00 today's.
    ASSERT_TRUE(face->pauseMenu());
    EXPECT_EQ(menuLines(face->pauseMenu()),
              (QStringList{QStringLiteral("18:00"), QStringLiteral("20:00"), QStringLiteral("22:00")}));
    // The entries are reached by position: 0 is 18:00, 1 is 20:00 and 2 is 22:00, as checked just
    // above. Another order in the menu would make the dates below wrong.
    face->pauseMenu()->actions()[1]->trigger();
    ASSERT_EQ(night().pauses.size(), 1);
    // At 21:30 today's 20:00 has passed, so the pause runs to 20:00 on the 15th. Taking today's
    // would set a pause that is already over.
    EXPECT_EQ(night().pauses[0], QDateTime(QDate(2026, 10, 15), QTime(20, 0), nightSheetBerlin()));
    QCoreApplication::processEvents();
    // Called by the test and not by a button, and it raises resumes to 1. The menu is needed a
    // second time and is not offered while the run is paused.
    night().resumeNow();
    QCoreApplication::processEvents();
    sheet.running()->pauseMenu()->actions()[2]->trigger();
    ASSERT_EQ(night().pauses.size(), 2);
    // 22:00 is still half an hour away, so the date stays the 14th. Together with the pause above,
    // both sides of the day's change are covered.
    EXPECT_EQ(night().pauses[1], QDateTime(QDate(2026, 10, 14), QTime(22, 0), nightSheetBerlin()));
    QCoreApplication::processEvents();

    // Paused: another hint, "Jetzt weiter", and the pause symbol.
    face = sheet.running();
    ASSERT_TRUE(face->isPaused());
    EXPECT_EQ(sheet.header()->pill()->text(), QStringLiteral("Pausiert bis 22:00"));
    EXPECT_EQ(sheet.header()->pill()->symbol(), QStringLiteral("pause.fill"));
    EXPECT_FALSE(face->pauseMenuButton());
    EXPECT_EQ(face->activitySymbol()->property("symbol").toString(), QStringLiteral("pause.circle"));
    EXPECT_TRUE(face->hint()->text().contains(QStringLiteral("Arbeiten kannst du ganz normal.")));
    ASSERT_TRUE(face->resumeButton());
    EXPECT_EQ(face->closeButton()->text(), QStringLiteral("Schließen"));
    saveGrab(&sheet, QStringLiteral("NightUploadSheet-paused"));
    face->resumeButton()->click();
    // One resume from the direct call above and one from this click.
    EXPECT_EQ(night().resumes, 2);
    QCoreApplication::processEvents();

    // "Anhalten" ends the run; the sheet shows the report.
    sheet.running()->stopButton()->click();
    // Stopping runs the base service: the log stays and gets an outcome. This keeps the sheet open
    // on the report, where a cleared log would lead back to the checklist.
    QCoreApplication::processEvents();
    ASSERT_TRUE(night().log());
    ASSERT_TRUE(night().log()->outcome);
    EXPECT_EQ(night().log()->outcome->kind, kelvast::NightLog::Outcome::Kind::stopped);
    EXPECT_EQ(sheet.face(), NightUploadSheet::Face::report);
    EXPECT_EQ(sheet.header()->pill()->text(), QStringLiteral("angehalten"));
}

TEST_F(NightUploadSheetTest, TheRunningFiguresStayOnScreenAndTheSidebarShowsTheRunsShare)
{
    night().setRunState(nightSheetLog(1000), 500, QStringLiteral("Lädt nach OneDrive …"));
    model->windowState().setShowsNightUpload(true);
    NightUploadSheet sheet(model->todayFaces());
    sheet.show();
    NightRunning* face = sheet.running();
    ASSERT_TRUE(face);
    // A value that is hidden or has no width counts as an empty text, so the comparison below
    // holds just for values the user can see.
    const auto values = [&] {
        QStringList texts;
        for (QWidget* figure : face->figures()->figures())
            if (const QLabel* value = figure->findChild<QLabel*>(QStringLiteral("value")))
                texts << (value->isVisible() && value->width() > 0 ? value->text() : QString());
        return texts;
    };
    // Once they came in, the figures are drawn without an entrance effect.
    const auto settled = [&] {
        for (QWidget* figure : face->figures()->figures())
            if (!figure->isVisible() || figure->graphicsEffect())
                return false;
        return true;
    };
    KELVAST_WAIT_TRUE(settled());
    // Two values and not three, since this test sets no estimate: 500 uploaded and 1000 - 500 =
    // 500 open.
    KELVAST_WAIT_EQ(values(), (QStringList{kelvast::GermanFormat::bytes(500), kelvast::GermanFormat::bytes(500)}));
    // QPointer turns null when its widget is deleted. A new figure that happened to get the old
    // address would still be told apart from the one kept here.
    QList<QPointer<QWidget>> shown;
    for (QWidget* figure : face->figures()->figures())
        shown << figure;

    // The count moves on: the same figures show the new values, they do
    // not come in again from blank.
    night().setRunState(nightSheetLog(1000), 600, QStringLiteral("Lädt nach OneDrive …"));
    // The face must be the same object, not an equal one. A rebuilt face would bring its figures
    // in from blank again with each step of the count.
    ASSERT_EQ(sheet.running(), face);
    KELVAST_WAIT_EQ(values(), (QStringList{kelvast::GermanFormat::bytes(600), kelvast::GermanFormat::bytes(400)}));
    ASSERT_EQ(face->figures()->figures().size(), shown.size());
    for (qsizetype i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(face->figures()->figures()[i], shown[i].data());
        EXPECT_EQ(face->figures()->figures()[i]->graphicsEffect(), nullptr);
    }

    // The sidebar's "Heute" figure is the run's, while the pass that copies
    // now stands at another share.
    EXPECT_EQ(sheet.header()->pill()->text(), QStringLiteral("Lädt · 60 %"));
    // The pass stands at 1 of 8, which is 12.5 percent, far from the run's 60. The sidebar can
    // then not show the right text by taking the wrong source.
    services->protection->setPhase(Protection::Phase::copying, QStringLiteral("SSD"), {1, 8, 10, 80});
    SidebarModel rows(model->sidebarFaces());
    KELVAST_WAIT_EQ(rows.data(rows.indexOf(SidebarSelection::today()), SidebarModel::ProgressTextRole).toString(),
                    QStringLiteral("60 %"));
    night().setRunState(nightSheetLog(1000), 750, QString());
    KELVAST_WAIT_EQ(rows.data(rows.indexOf(SidebarSelection::today()), SidebarModel::ProgressTextRole).toString(),
                    QStringLiteral("75 %"));
    // Without a run, the copy's own share.
    night().setRunState(std::nullopt, 0, QString());
    // With the run gone, the same row falls back to the pass set above, which is still at 1 of 8.
    // The run's share has priority just while there is a run.
    KELVAST_WAIT_EQ(rows.data(rows.indexOf(SidebarSelection::today()), SidebarModel::ProgressTextRole).toString(),
                    kelvast::GermanFormat::percent(1.0 / 8));
}

TEST_F(NightUploadSheetTest, TheRunningSheetShowsItsFiguresTheMomentItOpensAndKeepsThemAsEventsComeIn)
{
    night().estimate = QStringLiteral("fertig gegen 05:30");
    night().setRunState(nightSheetLog(1000), 500, QStringLiteral("Lädt nach OneDrive …"));
    model->windowState().setShowsNightUpload(true);
    NightUploadSheet sheet(model->todayFaces());
    sheet.show();
    NightRunning* face = sheet.running();
    ASSERT_TRUE(face);
    // The darkest grey in a figure's place on the sheet as it is drawn now.
    const auto darkestOf = [&sheet](QWidget* figure) {
        const QImage picture = sheet.grab(QRect(figure->mapTo(&sheet, QPoint(0, 0)), figure->size()))
                                   .toImage()
                                   .convertToFormat(QImage::Format_RGB32);
        int darkest = 255;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                darkest = std::min(darkest, qGray(picture.pixel(x, y)));
        return darkest;
    };
    // As it opens, with no turn of the event loop: each figure stands
    // there with its value, drawn in ink, not waiting to fade in.
    const std::string values =
        (QStringList{kelvast::GermanFormat::bytes(500), kelvast::GermanFormat::bytes(500), QStringLiteral("05:30")})
            .join(QStringLiteral(" | "))
            .toStdString();
    EXPECT_EQ(nightSheetReadValues(face->figures()), values);
    ASSERT_EQ(face->figures()->figures().size(), 3);
    for (QWidget* figure : face->figures()->figures()) {
        EXPECT_EQ(figure->graphicsEffect(), nullptr);
        // The muted ink is the lightest colour expected of the text. The margin of 40 allows for
        // soft letter edges; text that has barely begun to fade in stays lighter than that.
        EXPECT_LT(darkestOf(figure), qGray(Palette::inkMuted().rgb()) + 40);
    }

    // A new event in the log renews the list, not the face: the figures
    // stay on screen with their values.
    QList<QPointer<QWidget>> shown;
    for (QWidget* figure : face->figures()->figures())
        shown << figure;
    // A new log with the same two events and one more, set in place of the old one. The face has
    // to notice the longer list by itself, as the service is given whole logs and not single
    // events.
    kelvast::NightLog noted = nightSheetLog(1000);
    noted.note(QStringLiteral("Durchlauf 2: 4 Dateien offen."), nightSheetNow());
    night().setRunState(noted, 600, QStringLiteral("Lädt nach OneDrive …"));
    // The two events of nightSheetLog plus the one noted make 3 lines. The face is asked for on
    // each try, with a test for null, since it is just the replacement of the face that could go
    // wrong here.
    KELVAST_WAIT_TRUE(sheet.running() && sheet.running()->events()->lines().size() == 3);
    EXPECT_EQ(sheet.running(), face);
    EXPECT_EQ(face->events()->lines().last().second, QStringLiteral("Durchlauf 2: 4 Dateien offen."));
    KELVAST_WAIT_EQ(
        nightSheetReadValues(face->figures()),
        (QStringList{kelvast::GermanFormat::bytes(600), kelvast::GermanFormat::bytes(400), QStringLiteral("05:30")})
            .join(QStringLiteral(" | "))
            .toStdString());
    ASSERT_EQ(face->figures()->figures().size(), shown.size());
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // The same widgets as before the event, so the new values were written into them.
        EXPECT_EQ(face->figures()->figures()[i], shown[i].data());
        EXPECT_LT(darkestOf(shown[i]), qGray(Palette::inkMuted().rgb()) + 40);
    }
    // The list is laid out in the sheet: its last row lies inside it.
    QWidget* last = face->events()->rows().last();
    // The row's lower edge is converted to the sheet's coordinates. A list that grew without the
    // sheet making room would put it below the sheet's height; the wait gives the layout time to
    // follow.
    KELVAST_WAIT_TRUE(last->isVisible() && last->height() > 0
                      && last->mapTo(&sheet, QPoint(0, last->height())).y() <= sheet.height());
}

TEST_F(NightUploadSheetTest, TheSidebarAndTheSheetShowTheSamePercentageWhateverThePassCopies)
{
    model->windowState().setShowsNightUpload(true);
    NightUploadSheet sheet(model->todayFaces());
    sheet.show();
    SidebarModel rows(model->sidebarFaces());
    const auto sidebar = [&rows] {
        // Reads the row as a view would, through the model's role, and so needs no sidebar widget.
        return rows.data(rows.indexOf(SidebarSelection::today()), SidebarModel::ProgressTextRole).toString();
    };
    // The pass that copies now stands at other shares, in files and in
    // bytes, than the run as a whole.
    const struct {
        // Of 1000 planned bytes, 4 are 0.4 percent and show as 1, 120 show as 12, 996 are 99.6 and
        // show as 99. At 1000 the run has no outcome yet and shows 100. The last pass has totals
        // of 0, so the sidebar must also cope with a pass that has no share of its own.
        qint64 uploaded;
        ProtectionPhaseCounts pass;
        QString percent;
    } states[]{
        {4, {1, 8, 10, 80}, QStringLiteral("1 %")},
        {120, {7, 8, 10, 80}, QStringLiteral("12 %")},
        {996, {1, 2, 1, 1000}, QStringLiteral("99 %")},
        {1000, {0, 0, 0, 0}, QStringLiteral("100 %")},
    };
    for (const auto& state : states) {
        SCOPED_TRACE(state.percent.toStdString());
        services->protection->setPhase(Protection::Phase::copying, QStringLiteral("OneDrive"), state.pass);
        night().setRunState(nightSheetLog(1000), state.uploaded, QStringLiteral("Lädt nach OneDrive …"));
        KELVAST_WAIT_EQ(sheet.header()->pill()->text().toStdString(),
                        (QStringLiteral("Lädt · ") + state.percent).toStdString());
        KELVAST_WAIT_EQ(sidebar().toStdString(), state.percent.toStdString());
        // Compares the two places with each other after both waits, so they must agree at the same
        // moment and not just one after the other.
        EXPECT_EQ(sheet.header()->pill()->text(), QStringLiteral("Lädt · ") + sidebar());
    }
}

TEST_F(NightUploadSheetTest, ClosingTheRunningSheetLeavesTheRunGoing)
{
    night().setRunState(nightSheetLog(1000), 100, {});
    NightUploadSheet sheet(model->todayFaces());
    QSignalSpy closed(&sheet, &QDialog::finished);
    sheet.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(sheet.running());
    // Escape is the ordinary way to dismiss a dialog. It ends the sheet but must not reach the
    // run: the next lines ask for one close, a run still going and no pause.
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(night().isRunning());
    EXPECT_FALSE(night().pausedUntil());
}

TEST_F(NightUploadSheetTest, ReportListsFailedNamesEventsAndGelesenTurnsToPreflight)
{
    const auto names = [](int count) {
        QStringList list;
        for (int i = 0; i < count; ++i)
            list.append(QStringLiteral("IMG_%1.CR3").arg(i));
        return list;
    };
    NightUploadSheet sheet(model->todayFaces());
    QSignalSpy closed(&sheet, &QDialog::finished);
    sheet.show();

    // Up to 8 names are listed. With 9 failed, 8 names and one line "und 1 weitere" make 9 rows,
    // so the row count alone would not show the limit; the names and the rest line are counted
    // separately.
    const struct {
        int failed;
        int rows;
        bool rest;
    } cases[]{{8, 8, false}, {9, 9, true}};
    for (const auto& c : cases) {
        night().setRunState(nightSheetFinished(kelvast::NightLog::Outcome::done(), names(c.failed)), 1000, {});
        QCoreApplication::processEvents();
        NightReport* face = sheet.report();
        ASSERT_TRUE(face) << c.failed;
        EXPECT_EQ(sheet.header()->pill()->text(), QStringLiteral("nicht alles angekommen"));
        // Headline and detail come from the log and can be long. Without wrapping they would widen
        // the sheet or be cut.
        EXPECT_TRUE(face->headline()->wordWrap());
        EXPECT_TRUE(face->detail()->wordWrap());
        ASSERT_TRUE(face->failed());
        EXPECT_EQ(face->failed()->rows().size(), c.rows) << c.failed;
        EXPECT_EQ(nightSheetLabels(face, QStringLiteral("failedName")).size(), 8) << c.failed;
        const QStringList rest = nightSheetLabels(face, QStringLiteral("rest"));
        EXPECT_EQ(rest, c.rest ? QStringList{QStringLiteral("und 1 weitere")} : QStringList{}) << c.failed;
    }
    saveGrab(&sheet, QStringLiteral("NightUploadSheet-report-failed"));

    // Twenty events show the last eight, oldest first.
    kelvast::NightLog many = nightSheetLog(1000, 20);
    many.finish(kelvast::NightLog::Outcome::done(), nightSheetNow());
    night().setRunState(many, 1000, {});
    QCoreApplication::processEvents();
    ASSERT_TRUE(sheet.report());
    EXPECT_FALSE(sheet.report()->failed());
    const QList<std::pair<QString, QString>> lines = sheet.report()->events()->lines();
    ASSERT_EQ(lines.size(), NightEvents::shown);
    // The 8 here goes with NightEvents::shown: the list begins 8 from the end of the log. Whoever
    // changes the constant has to change this line too.
    EXPECT_EQ(lines.first().second, many.events[many.events.size() - 8].text);
    EXPECT_EQ(lines.last().second, many.events.last().text);
    EXPECT_EQ(lines.last().first, kelvast::NightCheck::clock(many.events.last().at, nightSheetBerlin()));
    EXPECT_EQ(sheet.header()->pill()->text(), QStringLiteral("fertig"));
    saveGrab(&sheet, QStringLiteral("NightUploadSheet-report-done"));

    // "Gelesen" (Return) clears the log; the sheet stays open on the check.
    QTest::keyClick(&sheet, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_FALSE(night().log());
    // The dialog is still open although its button was pressed. Clearing the log is what changes
    // the face, and the sheet follows the log.
    EXPECT_EQ(closed.count(), 0);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.face(), NightUploadSheet::Face::preflight);
    EXPECT_EQ(sheet.header()->pill()->text(), QStringLiteral("vorher prüfen"));
}

TEST_F(NightUploadSheetTest, StatusCardFollowsTheRun)
{
    night().setRunState(nightSheetLog(1000), 500, QStringLiteral("Lädt nach OneDrive …"));
    // The card is given the night service directly and needs no sheet or page around it.
    NightStatusCard card(&model->nightUpload());
    card.resize(760, 200);
    card.show();
    QCoreApplication::processEvents();
    EXPECT_LE(card.maximumWidth(), NightStatusCard::maxWidth);
    EXPECT_EQ(card.pill()->text(), QStringLiteral("Lädt · 50 %"));
    EXPECT_EQ(card.pauseButton()->text(), QStringLiteral("Pause bis 20:00"));
    EXPECT_EQ(card.figures()->figures().size(), 2) << "no estimate: two figures";
    EXPECT_TRUE(card.activity()->isVisible());
    saveGrab(&card, QStringLiteral("NightStatusCard-running"));

    night().estimate = QStringLiteral("fertig etwa Fr., 14:05");
    // Needed by hand, because the test's estimate is a plain field and its change is not
    // announced.
    card.refresh();
    EXPECT_EQ(card.figures()->figures().size(), 3);

    // "Pause bis 20:00" at 21:30 pauses until tomorrow evening.
    card.pauseButton()->click();
    ASSERT_EQ(night().pauses.size(), 1);
    EXPECT_EQ(night().pauses[0], QDateTime(QDate(2026, 10, 15), QTime(20, 0), nightSheetBerlin()));
    card.refresh();
    ASSERT_TRUE(card.isPaused());
    // Tomorrow 20:00 is 22.5 hours away, beyond the 20 hours up to which the bare time is shown,
    // so "Do.," comes before it.
    EXPECT_EQ(card.pill()->text(), QStringLiteral("Pausiert bis Do., 20:00"));
    EXPECT_TRUE(card.pill()->toolTip().startsWith(QStringLiteral("Dann lädt Quorvel von selbst weiter")));
    EXPECT_FALSE(card.activity()->isVisible()) << "no activity line while paused";
    EXPECT_EQ(card.pauseButton()->text(), QStringLiteral("Jetzt weiter"));
    saveGrab(&card, QStringLiteral("NightStatusCard-paused"));
    // The one button has two roles: it pauses while the run goes and resumes while it is paused. A
    // separate press of the same widget therefore counts as a resume here.
    card.pauseButton()->click();
    EXPECT_EQ(night().resumes, 1);
}

TEST_F(NightUploadSheetTest, SignedOutTheTodayCardOffersTheSignInBesideItsSentence)
{
    const QString sentence = QStringLiteral("Melde dich wieder bei OneDrive an, dann geht es weiter.");
    // The test rests on being signed out. With a connected account the tick below would not ask
    // for a sign-in and the waits would run into their limit.
    ASSERT_FALSE(model->oneDrive().isConnected());
    night().setRunState(nightSheetLog(1000), 250, QStringLiteral("Lädt nach OneDrive …"));
    TodayView page(model->todayFaces(), &AppNotices::shared());
    page.resize(900, 700);
    page.show();
    KELVAST_WAIT_TRUE(page.nightCard() && page.nightCard()->activity()->isVisible());
    EXPECT_FALSE(page.nightCard()->signInButton()->isVisible()) << "no sign-in while none is asked for";

    // The watcher finds OneDrive signed out: the run waits and says so.
    night().tick();
    // One step of the watcher, called directly instead of waiting for its timer.
    ASSERT_TRUE(night().needsSignIn());
    // The card is fetched from the page on each try, since the page may put a new one in its place
    // when the state changes.
    KELVAST_WAIT_TRUE(page.nightCard() && page.nightCard()->activity()->text() == sentence);
    NightStatusCard* card = page.nightCard();
    QAbstractButton* signIn = card->signInButton();
    KELVAST_WAIT_TRUE(signIn->isVisible() && signIn->width() > 0 && signIn->height() > 0);
    EXPECT_EQ(signIn->text(), QStringLiteral("Bei OneDrive anmelden"));
    EXPECT_TRUE(card->activity()->isVisible());
    EXPECT_GT(card->activity()->width(), 0);
    // Beside the sentence, inside the card.
    const QRect inCard(signIn->mapTo(card, QPoint(0, 0)), signIn->size());
    EXPECT_TRUE(card->rect().contains(inCard));
    saveGrab(&page, QStringLiteral("TodayView-night-sign-in"));

    // Pressing it starts the OneDrive sign-in in the browser.
    QStringList opened;
    // Stands in for the browser, so no window opens. It returns the handler set before, which must
    // be put back; true tells the session that the address was opened.
    const auto browserBefore = kelvast::platform::WebAuthSession::setBrowser([&opened](const QString& url) {
        opened.append(url);
        return true;
    });
    QTest::mouseClick(page.nightCard()->signInButton(), Qt::LeftButton);
    // Put back before the first ASSERT after the click. A failing ASSERT leaves the test at once,
    // and the handler would stay behind with a reference to a list that no longer exists.
    kelvast::platform::WebAuthSession::setBrowser(browserBefore);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(QUrl(opened[0]).path().endsWith(QStringLiteral("/authorize"))) << opened[0].toStdString();
    EXPECT_EQ(model->oneDrive().state(), kelvast::OneDriveService::State::signingIn);
    EXPECT_TRUE(night().isRunning()) << "the run waits; it does not end";
}

TEST_F(NightUploadSheetTest, TodayPageShowsTheCardWhileRunningAndTheRowAfterwards)
{
    TodayView page(model->todayFaces(), &AppNotices::shared());
    page.resize(900, 700);
    page.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(page.nightCard());
    EXPECT_FALSE(page.nightRow()) << "nothing waits and no night ran";

    night().setRunState(nightSheetLog(1000), 250, QStringLiteral("Lädt nach OneDrive …"));
    // Two turns, so that work queued while the first one is handled gets done as well before the
    // page is looked at.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_TRUE(page.nightCard());
    // The card and the status block take the same place, so they must change over together; both
    // at once or neither would be wrong here and after the run.
    EXPECT_FALSE(page.status()) << "the card stands in place of the status block";
    EXPECT_FALSE(page.nightRow());
    saveGrab(&page, QStringLiteral("TodayView-night-card"));

    night().setRunState(nightSheetFinished(kelvast::NightLog::Outcome::done()), 1000, {});
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(page.nightCard());
    EXPECT_TRUE(page.status());
    ASSERT_TRUE(page.nightRow());
    ASSERT_TRUE(page.nightRow()->button());
    EXPECT_EQ(page.nightRow()->button()->text(), QStringLiteral("Bericht"));
    saveGrab(&page, QStringLiteral("TodayView-night-row"));
    page.nightRow()->button()->click();
    // The row does not open the sheet itself. It sets the flag in the window state, and showing
    // the sheet is up to whoever watches it.
    EXPECT_TRUE(model->windowState().showsNightUpload());

    // A cleared log falls back to the offer, which needs OneDrive: no row.
    model->windowState().setShowsNightUpload(false);
    night().clearLog();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // No log and no connection: neither the report nor the offer applies, so the page is back to
    // where the test began.
    EXPECT_FALSE(page.nightRow());
}

TEST_F(NightUploadSheetTest, MainWindowPresentsTheSheetAndEscapeLeavesTheRunGoing)
{
    // Set before the window is built, so that it starts as for a user who is past the onboarding.
    defaults().setBool(QStringLiteral("onboardingDone"), true);
    night().setRunState(nightSheetLog(1000), 100, {});
    MainWindow window(model.get());
    window.show();
    QCoreApplication::processEvents();
    model->windowState().setShowsNightUpload(true);
    QCoreApplication::processEvents();
    // The cast gives null both when no sheet is up and when another kind is, so the assertion
    // below covers the two cases.
    auto* sheet = qobject_cast<NightUploadSheet*>(window.sheets()->current());
    ASSERT_TRUE(sheet);
    // Blocks the main window alone and not the application's other windows.
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(sheet->running());
    QTest::keyClick(sheet, Qt::Key_Escape);
    QCoreApplication::processEvents();
    // The flag works both ways: setting it brought the sheet up, and closing the sheet has to
    // clear it. If it stayed on, setting it again would be no change and the sheet might not come
    // back.
    EXPECT_FALSE(model->windowState().showsNightUpload());
    EXPECT_EQ(window.sheets()->current(), nullptr);
    EXPECT_TRUE(night().isRunning());
}

} // namespace quorvel::testing
