// The finished versions of an assignment offscreen: the document row, the
// versions panel with its cards, the note popover and the timecode reading,
// over a model that applies each change to a copy of the assignment and a
// service whose uploads the test finishes.

#include "Quorvel/AssignmentPages/AssignmentDetailPage.h"
#include "Quorvel/AssignmentViews/Detail/AssignmentDetailSections.h"
#include "Quorvel/AssignmentViews/Detail/AssignmentDocumentRows.h"
#include "Quorvel/AssignmentViews/Detail/AssignmentHandoffButtons.h"
#include "Quorvel/AssignmentViews/Detail/AssignmentHandoffSections.h"
#include "Quorvel/AssignmentViews/Detail/AssignmentHeader.h"
#include "Quorvel/AssignmentViews/Detail/NextStepButton.h"
#include "Quorvel/Components/GermanDate.h"
#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Popover.h"
#include "Quorvel/tests/AssignmentChangesTestSupport.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include "core/KelvastError.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QTest>

#include <clocale>
#include <list>

namespace quorvel::testing {

namespace detail_assignmentversionstest {

using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentStatus;
using kelvast::tasks::AssignmentVersion;
using kelvast::tasks::VersionNote;

// Fixed instant that the version dates count from, so expected dates can be recomputed without
// reading the clock.
const QDateTime detectedAt = QDateTime::fromSecsSinceEpoch(1'780'000'000, QTimeZone::utc());

/// Uploads and checks are recorded; each upload's future ends when the test
/// finishes its promise.
class VersionsService : public AssignmentService {
public:
    QFuture<void> uploadVersion(QString file, QUuid id) override
    {
        uploads.append({file, id});
        // The list keeps its elements in place when more are added, so a reference to one promise
        // stays valid after further uploads. The promises have to outlive this call, because
        // destroying an unfinished QPromise cancels its future.
        QPromise<void>& promise = uploadPromises.emplace_back();
        // Marks the future as running, so a caller sees an upload in progress until the test calls
        // finish() on the stored promise.
        promise.start();
        return promise.future();
    }
    QFuture<void> checkNewVersions(QUuid id) override
    {
        checks.append(id);
        // Unlike an upload, a check has already finished when it returns; tests look only at the
        // recorded id.
        return QtFuture::makeReadyFuture();
    }
    QList<std::pair<QString, QUuid>> uploads;
    std::list<QPromise<void>> uploadPromises;
    QList<QUuid> checks;
};

class VersionsServices : public SidebarServices {
public:
    using SidebarServices::SidebarServices;
    // Ownership goes to the caller, while the raw pointer stays here so that a test can reach the
    // recordings. The pointer is good only as long as the caller keeps the service alive.
    std::unique_ptr<AssignmentService> makeAssignments() override
    {
        auto made = std::make_unique<VersionsService>();
        versions = made.get();
        return made;
    }
    // Null until makeAssignments() has run.
    VersionsService* versions = nullptr;
};

/// Records each named change by its name, applies it at once to a copy of
/// the stored assignment and puts the copy back, as a successful write
/// would; a throwing change goes to the service's message and changes
/// nothing.
std::unique_ptr<RecordingAssignmentChanges> appliedChanges(AppModel& model)
{
    auto made = std::make_unique<RecordingAssignmentChanges>(model.assignmentChanges());
    // The model is captured by reference, so it must outlive the returned object; TearDown()
    // therefore resets the changes before the model.
    made->changing = [&model](const QUuid& id, const QString&, AssignmentChangesModel::Change change) {
        AssignmentService& assignments = model.assignments();
        const std::optional<AssignmentEntry> entry = assignments.entry(id);
        // An unknown id answers with a finished future holding false, and no change is applied.
        if (!entry)
            return QtFuture::makeReadyFuture(false);
        return applyInEntries(assignments, *entry, change);
    };
    return made;
}

AssignmentVersion version(qint64 number, const QString& file)
{
    // Each number lies one hour after the one before: version 1 is detected 3600 seconds after
    // detectedAt, version 3 10800 seconds after. A higher number is thus also the later one, and
    // the date follows from the number alone.
    return AssignmentVersion(number, file, detectedAt.addSecs(3600 * number));
}

} // namespace detail_assignmentversionstest

using namespace detail_assignmentversionstest;

class AssignmentVersionsTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        registerTestFonts();
        // The order matters: the model takes a plain pointer to the services, and the changes wrap
        // those of the model. Each is built after what it refers to.
        services = std::make_unique<VersionsServices>(tempPath(QStringLiteral("support/arrangement.json")));
        model = std::make_unique<AppModel>(services.get());
        changes = appliedChanges(*model);
        // Lets events queued during construction run now, so they do not arrive in the middle of a
        // test.
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // Torn down in the reverse of the order in SetUp(), so nothing is left pointing at a
        // destroyed object.
        changes.reset();
        model.reset();
        services.reset();
        AppCoreTest::TearDown();
    }

    // Dereferences the pointer set by makeAssignments(), so it may be called only once the
    // assignment service has been made.
    VersionsService& service() { return *services->versions; }
    /// The model's planning set with the recording changes in it.
    ContentPlanFaces faces()
    {
        ContentPlanFaces made = model->contentPlanFaces();
        // A plain pointer to the fixture's object: widgets built from these faces must be gone
        // before TearDown(). The tests keep them as locals, which end with the test body.
        made.assignmentChanges = changes.get();
        return made;
    }
    // Approvals and notes carrying this address are the user's own, which the cards show as "Du".
    QString me() { return service().myAddress(AssignmentScope::solo()); }

    /// Stores a personal assignment with versions 1 … `count`, the last one
    /// approved by the user when `approved`.
    QUuid add(int count, bool approved = false, AssignmentStatus status = AssignmentStatus::review)
    {
        Assignment made;
        made.id = QUuid::createUuid();
        made.title = QStringLiteral("Reel Alpen");
        made.status = status;
        // Numbers start at 1 while list indexes start at 0, so v3 is versions[2].
        for (int n = 1; n <= count; ++n)
            made.versions.append(version(n, QStringLiteral("Alpen_Reel_v%1.mp4").arg(n)));
        // The count is checked because last() must not be called on an empty list.
        if (approved && count > 0) {
            made.versions.last().approved = true;
            made.versions.last().approvedBy = me();
            made.versions.last().approvedAt = detectedAt;
        }
        // setEntries() is given the whole list, so the new entry is appended to the present ones.
        // That keeps assignments from earlier calls when a test adds more than one.
        QList<AssignmentEntry> entries = service().entries();
        entries.append(AssignmentEntry{AssignmentScope::solo(), made});
        service().setEntries(entries);
        return made.id;
    }
    // Returns a copy as stored at this moment; call it again after a change. The id must exist,
    // since the optional entry is dereferenced unchecked.
    Assignment current(const QUuid& id) { return service().entry(id)->assignment; }

    // Collects the texts of labels with this object name that would be visible if `in` were shown.
    // isVisibleTo() rather than isVisible() makes this work for panels the test never shows, while
    // labels hidden on purpose are still left out.
    static QStringList texts(QWidget* in, const char* objectName)
    {
        QStringList found;
        for (QLabel* label : in->findChildren<QLabel*>(QString::fromLatin1(objectName)))
            if (label->isVisibleTo(in))
                found << label->text();
        return found;
    }
    /// Types `text` into the field key by key as a keyboard would; a tab,
    /// which a key would not put into a line field, arrives as pasted text.
    static void type(QLineEdit* field, const QString& text)
    {
        for (const QChar c : text) {
            // Spaces count as printable and go through as key events; a tab does not and is
            // inserted directly.
            if (!c.isPrint()) {
                field->insert(QString(c));
                continue;
            }
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            // Sent straight to the field, so it needs neither focus nor an active window, and it
            // is handled before the call returns.
            QCoreApplication::sendEvent(field, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(field, &release);
        }
    }
    // Finds a link by its exact text among those visible within `in`. Null means there is none,
    // which tests use to check that an action is not offered.
    static LinkButton* link(QWidget* in, const QString& text)
    {
        for (LinkButton* button : in->findChildren<LinkButton*>())
            if (button->text() == text && button->isVisibleTo(in))
                return button;
        return nullptr;
    }

    std::unique_ptr<VersionsServices> services;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<RecordingAssignmentChanges> changes;
};

TEST_F(AssignmentVersionsTest, TimecodesReadAsSecondsWithAPointWhateverTheLocale)
{
    // Parts count in sixties from the right: "1:02:03" is 1 × 3600 + 2 × 60 + 3 = 3723. An empty
    // part is passed over, so "0::12" gives 12, but a part holding just a blank makes "0: :12"
    // unreadable. At the upper end 2^63 is refused, while 2^63 − 1024, the largest double below
    // it, is still accepted.
    const struct {
        const char* text;
        std::optional<double> seconds;
    } cases[]{
        {"0:12", 12},
        {"1:05", 65},
        {"1:02:03", 3723},
        {"75", 75},
        {"1.5", 1.5},
        {"0 : 12", 12},
        {"0::12", 12},
        {"\t0:07 ", 7},
        {"-5", -5},
        {"1e2", 100},
        {"", std::nullopt},
        {":", std::nullopt},
        {"abc", std::nullopt},
        {"1,5", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"1e400", std::nullopt},
        {"0: :12", std::nullopt},
        {"12s", std::nullopt},
        {"9223372036854775808", std::nullopt},
        {"9223372036854774784", 9223372036854774784.0},
    };
    // `where` and the quoted input go into the failure message, since the same table runs under
    // more than one locale.
    const auto check = [&](const char* where) {
        for (const auto& c : cases)
            EXPECT_EQ(VersionNoteButton::parseTimecode(QString::fromUtf8(c.text)), c.seconds)
                << where << ": \"" << c.text << "\"";
    };
    check("C locale");
    // Copied into a string because a later setlocale() call may overwrite the buffer that the
    // returned pointer refers to.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    bool german = false;
    // Systems spell the locale differently, and setlocale() returns null for a name that is not
    // installed. If none of the three exists, the second pass is left out and the test does not
    // fail.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"})
        if (std::setlocale(LC_NUMERIC, name)) {
            german = true;
            break;
        }
    if (german)
        check("German number locale");
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_NUMERIC, before.c_str());
}

TEST_F(AssignmentVersionsTest, WithoutVersionsTheRowAndPanelSayNoFinishedFileAndNotesAreOff)
{
    const QUuid id = add(0);
    FinishedFilesRow row(faces(), id);
    EXPECT_EQ(row.label(), QStringLiteral("Fertige Datei"));
    EXPECT_EQ(row.value(), QStringLiteral("Noch keine fertige Datei"));

    VersionsPanel panel(faces(), id);
    EXPECT_EQ(texts(&panel, "noVersions"), QStringList{QStringLiteral("Noch keine fertige Datei.")});
    EXPECT_TRUE(panel.cards().isEmpty());
    EXPECT_EQ(panel.addButton()->text(), QStringLiteral("Fertige Datei hinzufügen …"));
    EXPECT_TRUE(panel.addButton()->isEnabled());
    EXPECT_EQ(panel.checkButton()->text(), QStringLiteral("Jetzt nachsehen"));

    VersionNoteButton note(faces(), id);
    EXPECT_EQ(note.button()->text(), QStringLiteral("Anmerkung …"));
    EXPECT_FALSE(note.button()->isEnabled());
    // Calling open() and save() directly goes past the disabled button: without a version there is
    // nothing to annotate, so the popover must stay closed and no change may be recorded.
    note.open();
    EXPECT_FALSE(note.isOpen());
    note.save();
    EXPECT_TRUE(changes->actions.isEmpty());
}

TEST_F(AssignmentVersionsTest, ThreeVersionsShowNewestFirstWithTheApprovalOnTheThird)
{
    // Approves just the last version, v3; v1 and v2 stay unapproved.
    const QUuid id = add(3, true);
    FinishedFilesRow row(faces(), id);
    EXPECT_EQ(row.value(), QStringLiteral("v3 passt so · 3 Fassungen"));

    VersionsPanel panel(faces(), id);
    const QList<VersionCard*> cards = panel.cards();
    ASSERT_EQ(cards.size(), 3);
    QList<qint64> numbers;
    for (VersionCard* card : cards)
        numbers << card->number();
    EXPECT_EQ(numbers, (QList<qint64>{3, 2, 1}));
    EXPECT_TRUE(texts(&panel, "noVersions").isEmpty());

    EXPECT_EQ(texts(cards[0], "versionLabel"), QStringList{QStringLiteral("v3")});
    const QList<StatusPill*> pills = cards[0]->findChildren<StatusPill*>();
    ASSERT_EQ(pills.size(), 1);
    // The approval was stored with the address from me(), hence "Du" instead of an address.
    EXPECT_EQ(pills[0]->text(), QStringLiteral("passt so · Du"));
    EXPECT_EQ(pills[0]->style(), StatusPill::Style::approved);
    EXPECT_TRUE(link(cards[0], QStringLiteral("Doch nicht abgenommen")));
    // On the approved card the pill appears and the detection date does not; the older cards below
    // show the reverse.
    EXPECT_TRUE(texts(cards[0], "versionDetected").isEmpty());

    for (VersionCard* older : {cards[1], cards[2]}) {
        EXPECT_TRUE(older->findChildren<StatusPill*>().isEmpty());
        EXPECT_FALSE(link(older, QStringLiteral("Doch nicht abgenommen")));
        // Rebuilds the date from the card's number: v2 must show detectedAt plus 7200 seconds. The
        // file name can stay empty because only `detected` is read.
        const AssignmentVersion shown = version(older->number(), {});
        EXPECT_EQ(texts(older, "versionDetected"), QStringList{GermanDate::dateTime(shown.detected)});
    }
    EXPECT_EQ(texts(cards[2], "versionLabel"), QStringList{QStringLiteral("v1")});
}

TEST_F(AssignmentVersionsTest, WithdrawingTheApprovalLeavesReadyForReviewAndKeepsOtherStatuses)
{
    // Withdrawing moves an assignment that was ready to post back to review, as its approval is
    // gone. One still in progress keeps its status.
    const struct {
        AssignmentStatus before;
        AssignmentStatus after;
    } cases[]{{AssignmentStatus::readyToPost, AssignmentStatus::review},
              {AssignmentStatus::inProgress, AssignmentStatus::inProgress}};
    for (const auto& c : cases) {
        // Each round adds an assignment of its own, and the recorded actions pile up across
        // rounds, which is why the last action is the one compared.
        const QUuid id = add(2, true, c.before);
        FinishedFilesRow row(faces(), id);
        VersionsPanel panel(faces(), id);
        LinkButton* back = link(panel.cards().value(0), QStringLiteral("Doch nicht abgenommen"));
        ASSERT_TRUE(back);
        back->click();
        // Gives the row and the panel a chance to refresh. Both were built before the click and
        // must show the new state without being rebuilt.
        QCoreApplication::processEvents();
        EXPECT_EQ(changes->actions.last(), QStringLiteral("Abnahme zurücknehmen"));
        const Assignment after = current(id);
        EXPECT_EQ(after.status, c.after);
        for (const AssignmentVersion& v : after.versions) {
            EXPECT_FALSE(v.approved);
            EXPECT_EQ(v.approvedBy, std::nullopt);
        }
        EXPECT_EQ(row.value(), QStringLiteral("v2 wartet auf Abnahme · 2 Fassungen"));
        EXPECT_TRUE(panel.cards().value(0)->findChildren<StatusPill*>().isEmpty());
        EXPECT_FALSE(link(panel.cards().value(0), QStringLiteral("Doch nicht abgenommen")));
    }
}

TEST_F(AssignmentVersionsTest, ReturnSavesATrimmedNoteOnceOnTheHighestVersion)
{
    const QUuid id = add(3);
    VersionsPanel panel(faces(), id);
    VersionNoteButton note(faces(), id);
    ASSERT_TRUE(note.button()->isEnabled());

    // The typed text is stored trimmed, and the timecode is shown in normal form: "75" is stored
    // as 75 seconds and reads "1:15". An unreadable timecode such as "abc" does not block the
    // note, which is then saved without a position.
    const struct {
        const char* timecode;
        const char* typed;
        std::optional<double> seconds;
        const char* stored;
        std::optional<QString> shown;
    } cases[]{
        {"1:02:03", "  Farbe wärmer\t ", 3723, "Farbe wärmer", QStringLiteral("1:02:03")},
        {"75", "Schnitt früher", 75, "Schnitt früher", QStringLiteral("1:15")},
        {"0:07", "Musik leiser", 7, "Musik leiser", QStringLiteral("0:07")},
        {"abc", "Ton fehlt", std::nullopt, "Ton fehlt", std::nullopt},
        {"", "Gefällt mir", std::nullopt, "Gefällt mir", std::nullopt},
    };
    // Number of notes expected so far. It rises by one in each round, so a Return that saved twice
    // or not at all would break the comparison.
    qsizetype stored = 0;
    for (const auto& c : cases) {
        note.button()->click();
        ASSERT_TRUE(note.isOpen());
        EXPECT_EQ(note.popover()->findChild<QLabel*>()->text(), QStringLiteral("Anmerkung zu v3"));
        type(note.timecodeField(), QString::fromUtf8(c.timecode));
        type(note.noteField(), QString::fromUtf8(c.typed));
        EXPECT_TRUE(note.saveButton()->isEnabled());
        QTest::keyClick(note.noteField(), Qt::Key_Return);
        QCoreApplication::processEvents();

        EXPECT_FALSE(note.isOpen()) << c.typed;
        // A successful save empties both drafts; otherwise the next round would type onto the end
        // of the old text.
        EXPECT_EQ(note.note(), QString());
        EXPECT_EQ(note.timecode(), QString());
        // The increment is evaluated once, so the size check on the notes further down already
        // uses the new count.
        ASSERT_EQ(changes->actions.size(), ++stored) << c.typed;
        EXPECT_EQ(changes->actions.last(), QStringLiteral("Anmerkung"));
        const Assignment after = current(id);
        // v1 and v2 stay without notes in every round: the popover writes to the highest version,
        // at index 2.
        EXPECT_TRUE(after.versions[0].notes.isEmpty());
        EXPECT_TRUE(after.versions[1].notes.isEmpty());
        ASSERT_EQ(after.versions[2].notes.size(), stored);
        const VersionNote& added = after.versions[2].notes.last();
        EXPECT_EQ(added.text, QString::fromUtf8(c.stored));
        EXPECT_EQ(added.seconds, c.seconds);
        EXPECT_EQ(added.by, me());

        VersionCard* newest = panel.cards().value(0);
        ASSERT_TRUE(newest);
        EXPECT_EQ(texts(newest, "noteText").last(), QString::fromUtf8(c.stored));
        EXPECT_EQ(texts(newest, "noteAuthor").last(), QStringLiteral("Du"));
        // Notes without a position are left out here; the comparison after the loop shows that
        // they add no timecode label.
        if (c.shown) {
            EXPECT_EQ(texts(newest, "noteTimecode").last(), *c.shown);
        }
    }
    // Five notes but three timecodes, in the order they were saved.
    EXPECT_EQ(texts(panel.cards().value(0), "noteTimecode"),
              (QStringList{QStringLiteral("1:02:03"), QStringLiteral("1:15"), QStringLiteral("0:07")}));

    // The fields reopen empty, and both reopen with what was typed when the
    // popover closed without saving.
    note.open();
    EXPECT_EQ(note.noteField()->text(), QString());
    EXPECT_EQ(note.timecodeField()->text(), QString());
    // This text is left unsaved: closing the popover must keep it as a draft, in contrast to the
    // saves above, which clear the fields.
    type(note.noteField(), QStringLiteral("Später"));
    note.popover()->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(note.isOpen());
    note.open();
    EXPECT_EQ(note.noteField()->text(), QStringLiteral("Später"));
}

TEST_F(AssignmentVersionsTest, ABlankNoteCannotBeSaved)
{
    const QUuid id = add(1);
    VersionNoteButton note(faces(), id);
    note.open();
    ASSERT_TRUE(note.isOpen());
    EXPECT_FALSE(note.saveButton()->isEnabled());
    // A timecode alone is not enough to enable saving; the note itself needs more than blanks.
    type(note.timecodeField(), QStringLiteral("0:12"));
    type(note.noteField(), QStringLiteral(" \t  "));
    EXPECT_FALSE(note.saveButton()->isEnabled());
    // Return and a direct save() are two ways past the disabled button, and both must be refused.
    QTest::keyClick(note.noteField(), Qt::Key_Return);
    note.save();
    QCoreApplication::processEvents();
    EXPECT_TRUE(changes->actions.isEmpty());
    // A refused save leaves the popover open and the typed timecode in place, so the user can go
    // on writing.
    EXPECT_TRUE(note.isOpen());
    EXPECT_TRUE(current(id).versions[0].notes.isEmpty());
    EXPECT_EQ(note.timecode(), QStringLiteral("0:12"));
}

TEST_F(AssignmentVersionsTest, TheUploadButtonWaitsForTheUploadWhateverItsOutcome)
{
    const QUuid id = add(1);
    VersionsPanel panel(faces(), id);
    std::optional<QString> answer;
    int asked = 0;
    panel.setFileChooser([&](QWidget*, std::function<void(std::optional<QString>)> chosen) {
        ++asked;
        chosen(answer);
    });

    // First click with a cancelled choice: the chooser was asked, but no upload starts and the
    // button is ready again at once.
    panel.addButton()->click();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(panel.adding());
    EXPECT_EQ(panel.addButton()->text(), QStringLiteral("Fertige Datei hinzufügen …"));
    EXPECT_TRUE(panel.addButton()->isEnabled());
    EXPECT_TRUE(service().uploads.isEmpty());

    // The first upload succeeds and the second fails; the button must come back after either.
    for (const bool fails : {false, true}) {
        answer = QStringLiteral("/home/du/Export/Alpen_Reel_v2.mp4");
        panel.addButton()->click();
        EXPECT_TRUE(panel.adding());
        EXPECT_EQ(panel.addButton()->text(), QStringLiteral("Lädt hoch …"));
        EXPECT_FALSE(panel.addButton()->isEnabled());
        ASSERT_FALSE(service().uploads.isEmpty());
        EXPECT_EQ(service().uploads.last(), std::make_pair(*answer, id));
        // A second upload cannot start from the panel meanwhile.
        panel.addFinishedFile();
        // The expected number is the round's own upload and those before it, 1 and then 2. The
        // extra addFinishedFile() call must not add to it.
        EXPECT_EQ(service().uploads.size(), fails ? 2 : 1);
        // Processing events must not end the waiting state, because the promise is still
        // unfinished.
        QCoreApplication::processEvents();
        EXPECT_TRUE(panel.adding());

        // The last promise in the list belongs to the upload just started.
        QPromise<void>& promise = service().uploadPromises.back();
        if (fails)
            promise.setException(std::make_exception_ptr(std::runtime_error("kaputt")));
        // The exception has to be set before this call, since a finished promise takes no further
        // result or exception.
        promise.finish();
        // The panel learns of the end through the event loop, so the test waits for it instead of
        // checking at once.
        ASSERT_TRUE(waitFor([&] { return !panel.adding(); }));
        EXPECT_EQ(panel.addButton()->text(), QStringLiteral("Fertige Datei hinzufügen …"));
        EXPECT_TRUE(panel.addButton()->isEnabled());
    }

    panel.checkButton()->click();
    EXPECT_EQ(service().checks, QList<QUuid>{id});
}

TEST_F(AssignmentVersionsTest, TheDocumentRowOpensItsEditorAndFollowsThePointer)
{
    int made = 0;
    // Keeps the callback the row hands to its editor, so that the test can close the popover from
    // the editor's side. Like `made`, it is declared before the window and so outlives the row
    // that the window owns.
    std::function<void()> closeEditor;
    QWidget window;
    auto* row = new DocRow(
        QStringLiteral("Fertige Datei"), QStringLiteral("v1 wartet auf Abnahme"),
        [&](std::function<void()> close) {
            ++made;
            closeEditor = close;
            return new QLabel(QStringLiteral("Editor"));
        },
        &window);
    window.resize(500, 60);
    // The window has no layout, so the row is given its size by hand; the click position and the
    // grabbed picture depend on it.
    row->resize(500, row->sizeHint().height());
    window.show();

    EXPECT_FALSE(row->isOpen());
    EXPECT_FALSE(row->isHovering());
    EXPECT_DOUBLE_EQ(row->chevronOpacity(), 0.4);
    EXPECT_EQ(row->accessibleName(), QStringLiteral("Fertige Datei"));
    EXPECT_EQ(row->accessibleDescription(), QStringLiteral("Ändern"));
    EXPECT_EQ(row->text(), QStringLiteral("v1 wartet auf Abnahme"));
    // The row is as tall as its second label, the value, plus 26 pixels.
    EXPECT_EQ(row->sizeHint().height(), 26 + row->findChildren<QLabel*>().value(1)->sizeHint().height());
    // The label is painted grey and the value in ink, not in a button's text colour.
    {
        const QImage shown = row->grab().toImage();
        // Text edges are blended with the background, so a single pixel says little. The darkest
        // one in the label's area is taken as the full text colour, which works for dark text on a
        // lighter ground.
        const auto darkest = [&](QLabel* text) {
            // Label geometry is in logical pixels and the picture in device pixels. Cutting the
            // area to the picture's logical size keeps pixelColor() within range.
            const QRect area =
                text->geometry().intersected(QRect(QPoint(0, 0), shown.size() / shown.devicePixelRatio()));
            QColor found = Qt::white;
            const qreal scale = shown.devicePixelRatio();
            // QRect's bottom() is the last row inside it, hence the + 1 before scaling. At a scale
            // of 2, rows 10 to 19 become device rows 20 to 39.
            for (int y = int(area.top() * scale); y < int((area.bottom() + 1) * scale); ++y)
                for (int x = int(area.left() * scale); x < int((area.right() + 1) * scale); ++x)
                    if (const QColor c = shown.pixelColor(x, y); c.lightness() < found.lightness())
                        found = c;
            return found;
        };
        const QList<QLabel*> labels = row->findChildren<QLabel*>();
        // The comparisons below rely on the order: the label comes first, the value second.
        ASSERT_EQ(labels.size(), 2);
        EXPECT_EQ(darkest(labels[0]).name(), Palette::inkMuted().name());
        EXPECT_EQ(darkest(labels[1]).name(), Palette::ink().name());
    }

    // Enter and leave are sent by hand, so hovering does not depend on a real pointer.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), row->mapToGlobal(QPointF(10, 10)));
    QCoreApplication::sendEvent(row, &enter);
    EXPECT_TRUE(row->isHovering());
    EXPECT_DOUBLE_EQ(row->chevronOpacity(), 1.0);

    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(250, row->height() / 2));
    ASSERT_TRUE(row->isOpen());
    ASSERT_TRUE(row->popover());
    EXPECT_TRUE(row->popover()->isVisible());
    // The editor is built on opening, not with the row: up to this click the factory had not run.
    EXPECT_EQ(made, 1);
    EXPECT_EQ(row->popover()->findChild<QLabel*>()->text(), QStringLiteral("Editor"));

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(row, &leave);
    EXPECT_FALSE(row->isHovering());
    EXPECT_DOUBLE_EQ(row->chevronOpacity(), 0.4);
    // The pointer leaving ends the hover look but must not close an open editor.
    EXPECT_TRUE(row->isOpen());
    EXPECT_TRUE(row->popover()->isVisible());

    closeEditor();
    QCoreApplication::processEvents();
    EXPECT_FALSE(row->isOpen());
    EXPECT_FALSE(row->popover());
    row->setValue(QStringLiteral("v2 wartet auf Abnahme · 2 Fassungen"));
    EXPECT_EQ(row->value(), QStringLiteral("v2 wartet auf Abnahme · 2 Fassungen"));
    EXPECT_EQ(row->text(), row->value());

    // A dismissal closes it the same way; the next click builds a new editor.
    row->open();
    ASSERT_TRUE(row->isOpen());
    // The count rises to 2 because an editor is not kept for the next opening.
    EXPECT_EQ(made, 2);
    row->popover()->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(row->isOpen());
}

TEST_F(AssignmentVersionsTest, ThePageShowsTheVersionsOfItsAssignmentAndPicturesAreSaved)
{
    const QUuid id = add(2, false, AssignmentStatus::review);
    {
        Assignment a = current(id);
        // Stored with mixed case and a trailing blank, to check further down that the address is
        // shown trimmed and in lower case. The 59 seconds must read "0:59".
        a.versions[0].notes.append(VersionNote(QUuid::createUuid(), 59, QStringLiteral("Der Anfang ist zu lang."),
                                               QStringLiteral("Lena@Beispiel.de "), detectedAt));
        // Markup in the text and no position; the tags must later appear literally.
        a.versions[1].notes.append(VersionNote(QUuid::createUuid(), std::nullopt,
                                               QStringLiteral("<b>Farben</b> passen jetzt."), me(), detectedAt));
        service().put(a, AssignmentScope::solo());
    }
    service().setMessage(QStringLiteral("Keine neue Version."));

    AssignmentDetailPage page(faces(), &model->postPrep(), id);
    page.resize(900, 500);
    saveGrab(&page, QStringLiteral("assignment-versions-page"), QSize(900, 500));
    EXPECT_EQ(page.header()->titleField()->toPlainText(), QStringLiteral("Reel Alpen"));
    // The finished files are a team's: the personal assignment's page has
    // none, the same assignment in a team shows them.
    EXPECT_EQ(page.findChild<FinishedFilesRow*>(), nullptr);
    // Same content under a new id and in a team's scope, so scope is what decides whether the row
    // is there. It is appended to the existing entries, so the personal one stays for `page`.
    Assignment teamCopy = current(id);
    teamCopy.id = QUuid::createUuid();
    QList<AssignmentEntry> entries = service().entries();
    entries.append(AssignmentEntry{AssignmentScope::team(QUuid::createUuid()), teamCopy});
    service().setEntries(entries);
    AssignmentDetailPage teamPage(faces(), &model->postPrep(), teamCopy.id);
    FinishedFilesRow* row = teamPage.findChild<FinishedFilesRow*>();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value(), QStringLiteral("v2 wartet auf Abnahme · 2 Fassungen"));
    // In review without an approval: the note button beside "Abnehmen" in the header.
    ASSERT_TRUE(page.header()->nextStep()->noteButton());
    ASSERT_TRUE(page.findChild<VersionNoteButton*>());
    bool messageShown = false;
    // Looks through all labels for the service's message, so the test does not depend on where the
    // page puts it.
    for (QLabel* label : page.findChildren<QLabel*>())
        messageShown |= label->isVisible() && label->text() == QStringLiteral("Keine neue Version.");
    EXPECT_TRUE(messageShown);

    row->open();
    ASSERT_TRUE(row->popover());
    auto* panel = row->popover()->findChild<VersionsPanel*>();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->width(), FinishedFilesRow::panelWidth);
    // Cards run newest first: cards()[0] is v2 with the markup note, and cards()[1] is v1 with the
    // note at 0:59.
    ASSERT_EQ(panel->cards().size(), 2);
    // Outside text stays text, and an author outside the team shows by address.
    EXPECT_EQ(texts(panel->cards()[0], "noteText"), QStringList{QStringLiteral("<b>Farben</b> passen jetzt.")});
    // Checks every label in the panel, because a QLabel left at its automatic format would render
    // text that looks like markup.
    for (QLabel* label : panel->findChildren<QLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(texts(panel->cards()[1], "noteAuthor"), QStringList{QStringLiteral("lena@beispiel.de")});
    EXPECT_EQ(texts(panel->cards()[1], "noteTimecode"), QStringList{QStringLiteral("0:59")});
    saveGrab(row->popover(), QStringLiteral("assignment-versions-panel"));

    // This button is on the personal assignment's page, which has no finished files row but still
    // takes notes; they go to v2, its highest version.
    VersionNoteButton* note = page.findChild<VersionNoteButton*>();
    note->open();
    ASSERT_TRUE(note->isOpen());
    type(note->timecodeField(), QStringLiteral("0:12"));
    type(note->noteField(), QStringLiteral("Blende früher"));
    saveGrab(note->popover(), QStringLiteral("assignment-version-note"));
    EXPECT_EQ(note->popover()->findChild<QLabel*>()->text(), QStringLiteral("Anmerkung zu v2"));
    EXPECT_EQ(note->timecodeField()->placeholderText(), QStringLiteral("0:12"));
    EXPECT_EQ(note->timecodeField()->toolTip(), QStringLiteral("Stelle im Video, z. B. 0:12"));
    EXPECT_EQ(note->timecodeField()->width(), 60);
    EXPECT_EQ(note->noteField()->placeholderText(), QStringLiteral("Was soll anders werden?"));
    EXPECT_EQ(note->noteField()->width(), 280);
    EXPECT_EQ(note->saveButton()->text(), QStringLiteral("Anmerken"));

    // A missing assignment shows no versions.
    AssignmentDetailPage missing(faces(), &model->postPrep(), QUuid::createUuid());
    // A freshly made id matches no stored entry, so the page must report it as missing and still
    // build.
    EXPECT_TRUE(missing.isMissing());
    EXPECT_EQ(missing.findChild<FinishedFilesRow*>(), nullptr);
}

} // namespace quorvel::testing
