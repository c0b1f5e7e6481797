// The app-wide status: its decisions as tables over plain facts (status
// line, mark and button; securing now with its mended resume case; the card
// headline), then over a central model with card sessions, a spy protection
// and a scripted grant panel (focus, progress, perform, allowing a card, the
// card answer), and the tray panel showing and running the same status.

#include "Quorvel/AppModel/SystemStatus.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/KelvastApp/MenuBarPanel.h"
#include "Quorvel/SupportFile/AppNotices.h"
#include "Quorvel/tests/StatusTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

namespace quorvel::testing {

namespace detail_systemstatustest {

using Mark = TodayStatusLine::Mark;
using MStep = kelvast::MenuBarStatus::Step;
using AStep = kelvast::TodayAgenda::Step;
using Phase = Protection::Phase;
using ActionKind = CardSheetState::Action::Kind;

// Quiet starting point of the status table: two copies, no card, no locked volume, nothing
// running. A case changes just the facts it is about, so an expected text that differs from these
// comes from those facts.
SystemStatusFacts statusBase()
{
    SystemStatusFacts facts;
    facts.line.mark = Mark::ofCopies(2);
    facts.line.title = QStringLiteral("Alles liegt zweimal.");
    facts.line.detail = QStringLiteral("Zuletzt geprüft heute.");
    // The button text for when neither a card, a locked volume nor a runnable next step claims the
    // button. It is a fact handed in, not a constant of the readings: over the model, the
    // backup-only mode gives "Sicherung ansehen" instead.
    facts.idleTitle = QStringLiteral("Heute öffnen");
    return facts;
}

// The detail is fixed and differs from the detail of the status line, so a case shows which of the
// two reached the result. The problem stays unset; a case that needs one adds it to the card
// afterwards.
CardSheetState cardState(const QString& sentence, std::optional<CardSheetState::Action> action,
                         std::optional<double> progress = std::nullopt, bool free = false)
{
    CardSheetState state;
    state.sentence = sentence;
    state.detail = QStringLiteral("Karten-Detail");
    state.action = std::move(action);
    state.progress = progress;
    state.isFree = free;
    return state;
}

// Sets the step by hand instead of deriving it, so the securing table can pair any step with any
// facts. The default sentence is the title of the quiet line, which makes an answer that falls
// back on the status sentence easy to recognise.
kelvast::MenuBarStatus statusWith(MStep step, const QString& sentence = QStringLiteral("Alles liegt zweimal."))
{
    kelvast::MenuBarStatus status(kelvast::MenuBarStatus::Input(sentence, QString(), QString()));
    status.step = step;
    return status;
}

} // namespace detail_systemstatustest

using namespace detail_systemstatustest;
using namespace statustest;

TEST(SystemStatusReadingsTest, TheStatusFollowsCardLockedCardRunProblemsAndSteps)
{
    using Action = CardSheetState::Action;
    // A secure action lends its title to the button and leads to secureCard. A cancel action is
    // not passed on: the importing card expects "Karte ansehen" and showCard, so an import can't
    // be cancelled from the status button.
    const Action secure{QStringLiteral("3 Dateien sichern"), ActionKind::secure};
    const Action cancel{QStringLiteral("Abbrechen"), ActionKind::cancel, true};
    // One row: a change to the base facts and the full result expected from it. Some of the
    // lambdas capture the locals of this test by reference, so the table must not outlive the
    // function.
    struct Case {
        const char* name;
        std::function<void(SystemStatusFacts&)> set;
        Mark mark;
        QString sentence;
        QString detail;
        bool isProblem;
        std::optional<double> progress;
        QString button;
        MStep step;
    };
    const QString line = QStringLiteral("Alles liegt zweimal.");
    const QString lineDetail = QStringLiteral("Zuletzt geprüft heute.");
    // Must match the sentence of the readings character for character. As the sole problem line it
    // counts as no problem and leaves the detail alone; next to another line it is passed over and
    // the other one becomes the detail.
    const QString wifi = QStringLiteral("OneDrive wartet auf WLAN.");
    // The rows also pin which fact wins when several hold: a card beats a locked volume, and a
    // running phase keeps back both problem lines and a next step. A plug-in step never takes the
    // button, as it can't be run from here.
    const QList<Case> cases{
        {"nothing at all", [](SystemStatusFacts&) {}, Mark::ofCopies(2), line, lineDetail, false, std::nullopt,
         "Heute öffnen", MStep::showToday},
        {"a card to secure",
         [&](SystemStatusFacts& f) {
             // A card waiting to be secured lowers the mark to one copy, although the line itself
             // still says two.
             f.card = cardState(QStringLiteral("3 Dateien gibt es nur auf der Karte."), secure);
         },
         Mark::ofCopies(1), "3 Dateien gibt es nur auf der Karte.", "Karten-Detail", false, std::nullopt,
         "3 Dateien sichern", MStep::secureCard},
        {"a card importing",
         [&](SystemStatusFacts& f) { f.card = cardState(QStringLiteral("Sichere 1 von 4 Dateien …"), cancel, 0.25); },
         Mark::filling(0.25), "Sichere 1 von 4 Dateien …", "Karten-Detail", false, 0.25, "Karte ansehen",
         MStep::showCard},
        {"a free card",
         [](SystemStatusFacts& f) {
             // Free and without an action: the mark stays at two copies, and the button merely
             // opens the card.
             f.card = cardState(QStringLiteral("Die Karte ist frei."), std::nullopt, std::nullopt, true);
         },
         Mark::ofCopies(2), "Die Karte ist frei.", "Karten-Detail", false, std::nullopt, "Karte ansehen",
         MStep::showCard},
        {"a card with a problem and a locked volume",
         [&](SystemStatusFacts& f) {
             // The problem takes the place of the card's detail and sets the problem flag, but the
             // button keeps the card's own action, so securing stays possible. The locked volume
             // set here leaves no trace in the result.
             f.card = cardState(QStringLiteral("Die Karte ist noch nicht frei."), secure);
             f.card->problem = QStringLiteral("Eine Datei wurde nicht kopiert: voll");
             f.lockedVolume = QStringLiteral("EOS R5");
         },
         Mark::ofCopies(1), "Die Karte ist noch nicht frei.", "Eine Datei wurde nicht kopiert: voll", true,
         std::nullopt, "3 Dateien sichern", MStep::secureCard},
        {"a locked card with a generic name", [](SystemStatusFacts& f) { f.lockedVolume = QStringLiteral("NO NAME"); },
         Mark::empty(), "Quorvel darf die Karte noch nicht lesen.", "Quorvel liest sie nur, geschrieben wird dort nie.",
         false, std::nullopt, "Karte erlauben …", MStep::allowCard},
        {"a locked card with its own name", [](SystemStatusFacts& f) { f.lockedVolume = QStringLiteral("EOS R5"); },
         Mark::empty(), "Quorvel darf die Karte „EOS R5“ noch nicht lesen.",
         "Quorvel liest sie nur, geschrieben wird dort nie.", false, std::nullopt, "Karte erlauben …",
         MStep::allowCard},
        {"hashing with a total of 0",
         [](SystemStatusFacts& f) {
             // 0 of 0 must not divide by zero. The expected progress is 0.0, not absent; a missing
             // progress belongs to phases without a count, such as listing below.
             f.phase = Phase::hashing;
             f.phaseCounts = {0, 0, 0, 0};
         },
         Mark::ofCopies(2), line, lineDetail, false, 0.0, "Heute öffnen", MStep::showToday},
        {"hashing with a total of 1",
         [](SystemStatusFacts& f) {
             // 1 of 1 is exactly 1.0. Together with the row above this pins the guard for zero:
             // adding one to the divisor would also avoid the division by zero, but would give 0.5
             // here.
             f.phase = Phase::hashing;
             f.phaseCounts = {1, 1, 0, 0};
         },
         Mark::ofCopies(2), line, lineDetail, false, 1.0, "Heute öffnen", MStep::showToday},
        {"hashing 4 of 10, a problem and a next step",
         [](SystemStatusFacts& f) {
             // Hashing takes its share from the first two counts, 4 / 10 = 0.4. The problem line
             // and the securing step set here both wait: no problem is flagged and the button
             // stays the idle one.
             f.phase = Phase::hashing;
             f.phaseCounts = {4, 10, 0, 0};
             f.problemLines = {QStringLiteral("Das Backup fehlt.")};
             f.firstStep = AStep::secure(3);
         },
         Mark::ofCopies(2), line, lineDetail, false, 0.4, "Heute öffnen", MStep::showToday},
        {"listing", [](SystemStatusFacts& f) { f.phase = Phase::listing; }, Mark::ofCopies(2), line, lineDetail, false,
         std::nullopt, "Heute öffnen", MStep::showToday},
        {"copying",
         [](SystemStatusFacts& f) {
             // Copying takes its share from statusProgress, not from the phase counts, which this
             // row leaves unset. The model works that share out beforehand, as the focus test
             // further down shows.
             f.phase = Phase::copying;
             f.statusProgress = 0.5;
         },
         Mark::ofCopies(2), line, lineDetail, false, 0.5, "Heute öffnen", MStep::showToday},
        {"only the Wi-Fi line", [&](SystemStatusFacts& f) { f.problemLines = {wifi}; }, Mark::ofCopies(2), line,
         lineDetail, false, std::nullopt, "Heute öffnen", MStep::showToday},
        {"the Wi-Fi line and another",
         [&](SystemStatusFacts& f) {
             f.problemLines = {wifi, QStringLiteral("Das Backup fehlt.")};
         },
         Mark::ofCopies(2), line, "Das Backup fehlt.", true, std::nullopt, "Heute öffnen", MStep::showToday},
        {"waiting for Wi-Fi", [](SystemStatusFacts& f) { f.cloudWaitsForWiFi = true; }, Mark::ofCopies(2), line, wifi,
         false, std::nullopt, "Heute öffnen", MStep::showToday},
        {"next step secure", [](SystemStatusFacts& f) { f.firstStep = AStep::secure(3); }, Mark::ofCopies(2), line,
         lineDetail, false, std::nullopt, *AStep::secure(3).action(), MStep::runNext},
        {"next step resume", [](SystemStatusFacts& f) { f.firstStep = AStep::resume(); }, Mark::ofCopies(2), line,
         lineDetail, false, std::nullopt, *AStep::resume().action(), MStep::runNext},
        {"next step plug in", [](SystemStatusFacts& f) { f.firstStep = AStep::plugIn(QStringLiteral("T7")); },
         Mark::ofCopies(2), line, lineDetail, false, std::nullopt, "Heute öffnen", MStep::showToday},
        {"a step while the library is needed",
         [](SystemStatusFacts& f) {
             // Without a library a securing step would have nowhere to put the files, so the
             // button falls back to the idle title although a runnable step is present.
             f.line.needsLibrary = true;
             f.firstStep = AStep::secure(3);
         },
         Mark::ofCopies(2), line, lineDetail, false, std::nullopt, "Heute öffnen", MStep::showToday},
    };
    for (const Case& c : cases) {
        // Fresh facts for each row, so nothing set by one case leaks into the next.
        SystemStatusFacts facts = statusBase();
        c.set(facts);
        const SystemStatus made = SystemStatusReadings::status(facts);
        // Mark, status texts, progress and step are all compared in every row, so a change that
        // touches one of them by accident shows up here. The case name after each check tells
        // which row failed.
        EXPECT_EQ(made.mark, c.mark) << c.name;
        EXPECT_EQ(made.status.sentence, c.sentence) << c.name;
        EXPECT_EQ(made.status.detail, c.detail) << c.name;
        EXPECT_EQ(made.status.isProblem, c.isProblem) << c.name;
        EXPECT_EQ(made.status.progress, c.progress) << c.name;
        EXPECT_EQ(made.status.buttonTitle, c.button) << c.name;
        EXPECT_EQ(made.status.step, c.step) << c.name;
    }
}

// The reading returns a pair: the answer to give and the action to carry out. It runs nothing
// itself. In this table only CardStarted, Started and Resumed come with an action; every other
// answer pairs with none, so a reply never claims work that was not begun.
TEST(SystemStatusReadingsTest, SecuringNowAnswersEveryStepAndNeverCallsAMissingDriveAResume)
{
    namespace Answer = kelvast::MacSecureAnswer;
    using Action = SecureNowAction;
    const QString sentence = QStringLiteral("Alles liegt zweimal.");
    struct Case {
        const char* name;
        std::function<void(SecureNowFacts&)> set;
        Answer::Outcome outcome;
        Action action;
    };
    const QList<Case> cases{
        {"allow card", [](SecureNowFacts& f) { f.status = statusWith(MStep::allowCard); }, Answer::CardLocked{},
         Action::none},
        {"secure card without card", [](SecureNowFacts& f) { f.status = statusWith(MStep::secureCard); },
         Answer::NeedsApp{}, Action::none},
        {"secure card",
         [](SecureNowFacts& f) {
             // Name and file count travel from the facts into the answer. The row above has the
             // same step but no card: it asks for the app without a text and starts nothing.
             f.status = statusWith(MStep::secureCard);
             f.hasCard = true;
             f.cardName = QStringLiteral("EOS R5");
             f.cardMissingFiles = 3;
         },
         Answer::CardStarted{QStringLiteral("EOS R5"), 3}, Action::secureCard},
        {"show card while importing",
         [](SecureNowFacts& f) {
             // Any running import counts here, so a second request neither starts another run nor
             // reports a new one.
             f.status = statusWith(MStep::showCard);
             f.hasCard = true;
             f.anyImporting = true;
         },
         Answer::AlreadyRunning{}, Action::none},
        {"show card without card", [](SecureNowFacts& f) { f.status = statusWith(MStep::showCard); },
         Answer::NeedsApp{}, Action::none},
        {"show card while copying",
         [](SecureNowFacts& f) {
             f.status = statusWith(MStep::showCard);
             f.hasCard = true;
             f.phase = Phase::copying;
         },
         Answer::AlreadyRunning{}, Action::none},
        {"show a free card",
         [](SecureNowFacts& f) {
             // For a free card the answer repeats the status sentence as "nothing to do"; the next
             // row repeats it as "needs the app", because that card is not free yet. The free flag
             // decides, not the wording.
             f.status = statusWith(MStep::showCard, QStringLiteral("Die Karte ist frei."));
             f.hasCard = true;
             f.cardIsFree = true;
         },
         Answer::NothingToDo{QStringLiteral("Die Karte ist frei.")}, Action::none},
        {"show a card that is not free",
         [](SecureNowFacts& f) {
             f.status = statusWith(MStep::showCard, QStringLiteral("Ich prüfe die Inhalte …"));
             f.hasCard = true;
         },
         Answer::NeedsApp{QStringLiteral("Ich prüfe die Inhalte …")}, Action::none},
        {"run next secure",
         [](SecureNowFacts& f) {
             // The 12 of the step is handed on as the number in the answer.
             f.status = statusWith(MStep::runNext);
             f.firstStep = AStep::secure(12);
         },
         Answer::Started{12}, Action::startSecuring},
        {"run next resume",
         [](SecureNowFacts& f) {
             f.status = statusWith(MStep::runNext);
             f.firstStep = AStep::resume();
         },
         Answer::Resumed{}, Action::resume},
        {"run next resume with drives missing",
         [](SecureNowFacts& f) {
             // Two drives are missing but only the first is named, so the answer asks for one
             // thing at a time. The action must be none: resuming now would report a run that
             // can't go on without the drives.
             f.status = statusWith(MStep::runNext);
             f.firstStep = AStep::resume();
             f.missingDrives = {QStringLiteral("T7"), QStringLiteral("Backup")};
         },
         Answer::NeedsApp{QStringLiteral("Steck „T7“ an.")}, Action::none},
        {"run next another step",
         [](SecureNowFacts& f) {
             // A step that is neither securing nor resuming can't be run from here, so the app is
             // needed and no text is given. Compare the last row, where the same kind of step
             // under showToday means nothing to do.
             f.status = statusWith(MStep::runNext);
             f.firstStep = AStep::excluded(2);
         },
         Answer::NeedsApp{}, Action::none},
        {"show today while copying",
         [](SecureNowFacts& f) {
             f.status = statusWith(MStep::showToday);
             f.phase = Phase::copying;
         },
         Answer::AlreadyRunning{}, Action::none},
        {"show today while hashing",
         [](SecureNowFacts& f) {
             // Only copying counts as already running. While hashing or listing nothing is being
             // secured yet, so the answer points to the app with the current status sentence.
             f.status = statusWith(MStep::showToday);
             f.phase = Phase::hashing;
         },
         Answer::NeedsApp{sentence}, Action::none},
        {"show today while listing",
         [](SecureNowFacts& f) {
             f.status = statusWith(MStep::showToday);
             f.phase = Phase::listing;
         },
         Answer::NeedsApp{sentence}, Action::none},
        {"show today without library",
         [](SecureNowFacts& f) {
             f.status = statusWith(MStep::showToday);
             f.needsLibrary = true;
         },
         Answer::NeedsApp{sentence}, Action::none},
        {"show today, plug in first",
         [](SecureNowFacts& f) {
             // A step that needs the user's hand replaces the status sentence with its own title,
             // so the answer says what to do and not merely how things stand. The rows for backup,
             // comparing and reconnecting follow the same rule.
             f.status = statusWith(MStep::showToday);
             f.firstStep = AStep::plugIn(QStringLiteral("T7"));
         },
         Answer::NeedsApp{QStringLiteral("Steck „T7“ an.")}, Action::none},
        {"show today, set up backup first",
         [](SecureNowFacts& f) {
             f.status = statusWith(MStep::showToday);
             f.firstStep = AStep::setUpBackup();
         },
         Answer::NeedsApp{AStep::setUpBackup().title()}, Action::none},
        {"show today, compare first",
         [](SecureNowFacts& f) {
             f.status = statusWith(MStep::showToday);
             f.firstStep = AStep::compare();
         },
         Answer::NeedsApp{AStep::compare().title()}, Action::none},
        {"show today, reconnect first",
         [](SecureNowFacts& f) {
             f.status = statusWith(MStep::showToday);
             f.firstStep = AStep::reconnectOneDrive();
         },
         Answer::NeedsApp{AStep::reconnectOneDrive().title()}, Action::none},
        {"show today otherwise",
         [](SecureNowFacts& f) {
             // Excluded recordings ask nothing of the user here, so everything counts as done and
             // the calm sentence is repeated.
             f.status = statusWith(MStep::showToday);
             f.firstStep = AStep::excluded(1);
         },
         Answer::NothingToDo{sentence}, Action::none},
    };
    for (const Case& c : cases) {
        // The facts can't be built without a status, hence this placeholder; each row sets its
        // own.
        SecureNowFacts facts{statusWith(MStep::showToday)};
        c.set(facts);
        const auto [outcome, action] = SystemStatusReadings::secureNow(facts);
        // The message adds the answer as it would be spoken, so a failing row can be read without
        // decoding the outcome.
        EXPECT_EQ(outcome, c.outcome) << c.name << ": " << Answer::sentence(outcome).toStdString();
        EXPECT_EQ(action, c.action) << c.name;
    }
}

TEST(SystemStatusReadingsTest, TheCardHeadlineSaysWhatTheCardNeeds)
{
    using FlowStep = kelvast::CardFlow::Step;
    // A compared card whose files lie in the library and still need a second place. The row
    // "secure onward" uses it unchanged; the other rows move away from it by the few facts they
    // name.
    const auto base = [] {
        TodayCardFacts facts;
        facts.volumeName = QStringLiteral("SD-Karte");
        facts.libraryFolder = QStringLiteral("/media/anna/T7/Fotos");
        facts.libraryDrive = QStringLiteral("T7");
        facts.isChecked = true;
        facts.standing = kelvast::CardSafety::Standing{4, 4, 2, 4};
        facts.flowStep = FlowStep::secureOnward;
        facts.secondPlace = kelvast::CardFlow::SecondPlace::backup;
        return facts;
    };
    struct Case {
        const char* name;
        std::function<void(TodayCardFacts&)> set;
        QString sentence;
        // For detail, progress and action an absent value means that the card shows none. They are
        // compared as optionals, so an empty text or 0.0 does not pass for absent.
        std::optional<QString> detail;
        std::optional<double> progress;
        std::optional<QString> action;
    };
    const QList<Case> cases{
        {"no library folder", [](TodayCardFacts& f) { f.libraryHasFolder = false; }, "Wohin gehören die Fotos?",
         "Wähl einmal den Ordner auf deiner SSD.", std::nullopt, "Bibliothek wählen …"},
        {"library offline with a release",
         [](TodayCardFacts& f) {
             // An unreachable library goes before a release: the card asks for the drive even
             // though it was already marked free.
             f.libraryReachable = false;
             f.isReleased = true;
         },
         "Steck T7 an.", "Dann vergleicht Quorvel die Karte mit der Bibliothek.", std::nullopt, std::nullopt},
        {"released while importing",
         [](TodayCardFacts& f) {
             // With both flags set the release wins over the import, in the sentence and in the
             // button, which reads "Fertig" and not "Abbrechen".
             f.isReleased = true;
             f.isImporting = true;
         },
         "Die Karte ist frei.", "Formatieren tust du in der Kamera.", std::nullopt, "Fertig"},
        {"import without progress yet",
         [](TodayCardFacts& f) {
             // No progress has been reported yet, so the count starts at 0 and the share at 0.0. A
             // total of 1 needs the singular, "von einer Datei". The text for the bytes comes
             // ready-made and is shown as the detail.
             f.isImporting = true;
             f.importTotalFiles = 1;
             f.importedBytesText = QStringLiteral("Null kB von 1 kB");
         },
         "Sichere 0 von einer Datei …", "Null kB von 1 kB", 0.0, "Abbrechen"},
        {"not compared", [](TodayCardFacts& f) { f.isChecked = false; },
         "Ich vergleiche die Karte mit der Bibliothek …", std::nullopt, std::nullopt, std::nullopt},
        {"content check", [](TodayCardFacts& f) { f.verifying = std::make_pair(qint64(1), qint64(4)); },
         "Ich prüfe die Inhalte …", "1 von 4 Dateien", 0.25, "Abbrechen"},
        {"securing onward while copying",
         [](TodayCardFacts& f) {
             // The wish for a release turns a copy run into the card's own headline. The detail
             // counts files, 2 of 4, and the share is one half. No action is offered while this
             // run goes on.
             f.wantsRelease = true;
             f.protectionBusy = true;
             f.phase = Phase::copying;
             f.phaseCounts = {2, 4, 500, 1000};
         },
         "Ich sichere weiter ins Backup …", "2 von 4 Dateien", 0.5, std::nullopt},
        {"copy",
         [](TodayCardFacts& f) {
             // One entry takes the singular in the sentence and in the button alike.
             f.flowStep = FlowStep::copy;
             f.entries = 1;
             f.planSteps = 1;
         },
         "Eine Datei gibt es nur auf der Karte.", std::nullopt, std::nullopt, "Eine Datei sichern"},
        {"secure onward", [](TodayCardFacts&) {}, "Sicher auf T7. Noch nicht frei.", std::nullopt, std::nullopt,
         "Nach Backup sichern"},
        {"waiting for Wi-Fi",
         [](TodayCardFacts& f) {
             // The wait for Wi-Fi explains the delay in the detail, while the button still offers
             // the backup, which does not depend on the upload.
             f.flowStep = FlowStep::waitForCopies;
             f.cloudWaitsForWiFi = true;
             f.standing = kelvast::CardSafety::Standing{4, 3, 2, 3};
         },
         "Noch nicht alles liegt auf T7.", "OneDrive wartet auf WLAN, danach geht es weiter.", std::nullopt,
         "Nach Backup sichern"},
        {"needs a second place, nothing left on the card",
         [](TodayCardFacts& f) { f.flowStep = FlowStep::needsSecondPlace; }, "Die Karte ist noch nicht frei.",
         "Alles liegt in der Bibliothek. Für die zweite Kopie fehlt ein Backup.", std::nullopt, "Backup einrichten …"},
        {"stuck after a failed copy",
         [](TodayCardFacts& f) {
             // A failed copy that can still be planned offers another try. The detail warns that
             // formatting would lose the entry, in the singular for one.
             f.flowStep = FlowStep::stuck;
             f.entries = 1;
             f.planSteps = 1;
             f.copyFailed = true;
         },
         "Die Karte ist noch nicht frei.", "Ein Eintrag liegt nur auf der Karte. Formatierst du die Karte, ist er weg.",
         std::nullopt, "Noch einmal versuchen"},
        {"stuck",
         [](TodayCardFacts& f) {
             // Without plan steps there is nothing to try again, so the button opens the list and
             // the detail asks for the entries to be secured by hand.
             f.flowStep = FlowStep::stuck;
             f.entries = 2;
         },
         "Die Karte ist noch nicht frei.",
         "2 Einträge liegen nur auf der Karte. Sichere sie von Hand, bevor du die Karte formatierst.", std::nullopt,
         "Liste ansehen"},
    };
    for (const Case& c : cases) {
        TodayCardFacts facts = base();
        c.set(facts);
        const CardSheetState state = TodayReadings::cardSheetState(facts);
        EXPECT_EQ(state.sentence, c.sentence) << c.name;
        EXPECT_EQ(state.detail, c.detail) << c.name;
        EXPECT_EQ(state.progress, c.progress) << c.name;
        // Only the title of the action is compared, and a missing action becomes a missing title.
        // Its kind is not checked here.
        EXPECT_EQ(state.action ? std::optional<QString>(state.action->title) : std::nullopt, c.action) << c.name;
    }
    // The problem text has no column in the table, so it is checked on its own. Both failures are
    // counted, but only the first reason is given.
    TodayCardFacts failed = base();
    failed.failedImports = 2;
    failed.firstImportFailure = QStringLiteral("Kein Platz mehr.");
    EXPECT_EQ(TodayReadings::cardSheetState(failed).problem,
              QStringLiteral("2 Dateien wurden nicht kopiert: Kein Platz mehr."));
}

// ---- over the central model ---------------------------------------------------------

class SystemStatusTest : public StatusModelTest {};

TEST_F(SystemStatusTest, TheImportingCardIsFocusedAndGivesTheProgress)
{
    EXPECT_EQ(model->cardRoad().focusedCard(), nullptr);
    EXPECT_EQ(model->today().statusProgress(), std::nullopt);
    mount({statusCard(QStringLiteral("EOS R5"), QStringLiteral("/media/anna/EOS")),
           statusCard(QStringLiteral("GOPRO"), QStringLiteral("/media/anna/GOPRO"))});
    // Stops the test here if a session is missing, since session(1) is used below.
    ASSERT_EQ(model->cardRoad().cardSessions().size(), 2);
    readyLibrary();
    // While no card imports, the first one has the focus. As soon as the second starts importing,
    // the focus moves to it, so the status follows the card that is being worked on.
    EXPECT_EQ(model->cardRoad().focusedCard(), &session(0));

    session(1).setImporting(true);
    EXPECT_EQ(model->cardRoad().focusedCard(), &session(1));
    // Just started: no report yet is 0, not absent.
    EXPECT_EQ(model->today().statusProgress(), 0.0);
    session(1).setProgress(kelvast::BatchProgress{1, 4, 250, 1000});
    EXPECT_EQ(model->today().statusProgress(), 0.25);
    // Planned bytes of 0 count as 1.
    session(1).setProgress(kelvast::BatchProgress{0, 0, 0, 0});
    // 0 / 1 = 0.0, so the share stays defined. The sentence checked next uses the raw file counts
    // and therefore does say "0 von 0".
    EXPECT_EQ(model->today().statusProgress(), 0.0);
    EXPECT_EQ(model->today().menuBarStatus().status.sentence, QStringLiteral("Sichere 0 von 0 Dateien …"));
    // Ends the import so that the share below can come from the copy run; while a card imports,
    // its own share is reported.
    session(1).setImporting(false);

    // A copy run with a zero total says nothing; with bytes, its share.
    services->protection->setPhase(Phase::copying, QStringLiteral("Backup"), {1, 2, 0, 0});
    EXPECT_EQ(model->today().statusProgress(), std::nullopt);
    services->protection->setPhase(Phase::copying, QStringLiteral("Backup"), {1, 2, 300, 400});
    // The bytes decide: 300 / 400 = 0.75. The file counts, 1 of 2, would have given 0.5.
    EXPECT_EQ(model->today().statusProgress(), 0.75);
}

TEST_F(SystemStatusTest, UploadsWaitForWiFiOnlyWhileTheyWait)
{
    // Absent means that nothing waits. Once waiting, the value is present even with a count of 0,
    // so a caller must ask whether there is a value and not whether it is above zero.
    EXPECT_EQ(model->today().uploadsWaitingForWiFi(), std::nullopt);
    services->protection->waitForWiFi(true);
    EXPECT_EQ(model->today().uploadsWaitingForWiFi(), 0);
}

TEST_F(SystemStatusTest, EachStepDoesWhatItsButtonSays)
{
    readyLibrary();
    // Show today: the window comes up on the today page (assignments are shown).
    model->setUsageMode(kelvast::UsageMode::solo);
    model->today().perform(MStep::showToday);
    EXPECT_EQ(windowOpened, 1);
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::today());
    EXPECT_FALSE(model->windowState().showsSyncDetails());
    // In the backup-only way of working: the sheet of where the recordings lie.
    model->setUsageMode(kelvast::UsageMode::backupOnly);
    EXPECT_EQ(model->today().menuBarStatus().status.buttonTitle, QStringLiteral("Sicherung ansehen"));
    model->today().perform(MStep::showToday);
    EXPECT_TRUE(model->windowState().showsSyncDetails());
    // Closes the sheet and returns to the solo mode, so the steps below start from the ordinary
    // today page again.
    model->windowState().setShowsSyncDetails(false);
    model->setUsageMode(kelvast::UsageMode::solo);
    // Puts the counter back to a known value. The next check then counts only the opening by
    // showCard, whether or not the sheet above brought up the window too.
    windowOpened = 1;

    // Show card without a card: the window on the today page too.
    model->setRequestedSelection(std::nullopt);
    model->today().perform(MStep::showCard);
    EXPECT_EQ(windowOpened, 2);
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::today());

    // Run next with a next step that is no securing: the today page.
    model->setRequestedSelection(std::nullopt);
    // The selection was cleared just before, so the check below can't pass on a page requested
    // earlier. The empty list of securing calls shows that the step was not run.
    model->today().perform(MStep::runNext);
    EXPECT_TRUE(services->protection->securing.isEmpty());
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::today());

    // Allow card without a locked volume: nothing is asked.
    model->today().perform(MStep::allowCard);
    EXPECT_TRUE(m_panel.asked.isEmpty());

    // With a card: show card opens its sheet, secure card asks for the
    // card's release and opens nothing.
    mount({statusCard(QStringLiteral("EOS R5"), QStringLiteral("/media/anna/EOS"))});
    model->today().perform(MStep::showCard);
    EXPECT_EQ(model->cardRoad().cardSheet(), &session(0));
    // Clears the sheet that showCard opened; otherwise the last check could not tell whether
    // securing the card opens one.
    model->cardRoad().setCardSheet(nullptr);
    EXPECT_FALSE(session(0).wantsRelease());
    model->today().perform(MStep::secureCard);
    EXPECT_TRUE(session(0).wantsRelease());
    EXPECT_EQ(model->cardRoad().cardSheet(), nullptr);
}

TEST_F(SystemStatusTest, RunNextResumesOnlyWithEveryDrivePresent)
{
    readyLibrary();
    services->protection->setInterruption(
        Protection::Interruption{Protection::Interruption::Paused{}, 1, 4, QDateTime::currentDateTimeUtc()});
    // The steps are checked before anything is run: the interruption must come first and no drive
    // may be missing. If that did not hold, the later checks would say nothing about resuming.
    const QList<kelvast::TodayAgenda::Step> steps = model->today().todaySteps();
    ASSERT_FALSE(steps.isEmpty());
    ASSERT_EQ(steps.first().kind(), kelvast::TodayAgenda::Step::Kind::resume);
    ASSERT_TRUE(services->protection->missingDrives().isEmpty());
    EXPECT_EQ(model->today().menuBarStatus().status.step, MStep::runNext);
    // Over the model, secureNow carries out the action as well as answering. The interruption is
    // gone afterwards and one compare pass has started. That count is absolute, so readyLibrary
    // must not start a pass of its own.
    EXPECT_EQ(model->today().secureNow(), (kelvast::MacSecureAnswer::Outcome{kelvast::MacSecureAnswer::Resumed{}}));
    EXPECT_FALSE(services->protection->interruption().has_value());
    EXPECT_EQ(services->protection->compares, 1);
}

TEST_F(SystemStatusTest, AllowingACardGrantsRefusesOrCancels)
{
    sandboxed(true);
    const QString card = folder(QStringLiteral("media/EOS"));
    // A folder that is not the locked card. Choosing it in the panel must be refused, although the
    // user did pick something.
    const QString other = folder(QStringLiteral("media/Anderes"));
    // The identifier and the name given here together form the key under which the grant is looked
    // up at the end, "1234-ABCD|EOS R5".
    mount({lockedVolume(QStringLiteral("EOS R5"), card, QStringLiteral("1234-ABCD"))});
    ASSERT_EQ(model->today().menuBarStatus().status.step, MStep::allowCard);
    // Counts taken before the panel is asked, so the checks below measure only what the three
    // answers cause.
    const int comparesBefore = services->protection->compares;
    const int refreshesBefore = services->library->refreshes;

    // Cancelled: nothing changes.
    m_panel.answers = {std::nullopt};
    model->today().perform(MStep::allowCard);
    ASSERT_EQ(m_panel.asked.size(), 1);
    EXPECT_EQ(m_panel.asked[0].message,
              QStringLiteral("Erlaub Quorvel die Karte. Quorvel liest sie nur, geschrieben wird dort nie."));
    EXPECT_TRUE(AppNotices::shared().messages().isEmpty());
    EXPECT_EQ(services->protection->compares, comparesBefore);

    // Refused: a notice on the today page.
    m_panel.answers = {other};
    model->setRequestedSelection(std::nullopt);
    model->today().perform(MStep::allowCard);
    ASSERT_EQ(AppNotices::shared().messages().size(), 1);
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::today());
    EXPECT_EQ(services->protection->compares, comparesBefore);

    // Granted: kept under the card key, then compared again.
    m_panel.answers = {card};
    // The same call as twice before; only the scripted answer differs. This time it is the card's
    // own folder, which leads to the stored grant, exactly one more compare pass and one more
    // library refresh.
    model->today().perform(MStep::allowCard);
    EXPECT_TRUE(defaults().data(QStringLiteral("grant.karte:1234-ABCD|EOS R5")).has_value());
    EXPECT_EQ(services->protection->compares, comparesBefore + 1);
    EXPECT_EQ(services->library->refreshes, refreshesBefore + 1);
    // Three calls to perform, so at least three openings; a lower bound leaves room for more.
    EXPECT_GE(windowOpened, 3);
}

TEST_F(SystemStatusTest, TheCardAnswerSpeaksOfTheCardTheLockedCardOrTheLastRelease)
{
    // One moment for the whole test, passed to the model and to the expected sentences alike.
    // Reading the clock twice could word the age of the release differently on the two sides.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // With no card and no release there is still a sentence to say, never an empty one.
    const QString none = model->cardAnswer(now);
    EXPECT_FALSE(none.isEmpty());

    CardReleaseBook book;
    CardRelease release;
    release.card.id = QStringLiteral("card-1");
    release.card.name = QStringLiteral("EOS R5");
    release.card.files = 12;
    release.releasedAt = now.addSecs(-3600);
    // The book is keyed by the card's identifier, so the key has to be the same as the one inside
    // the release.
    book.releases.insert(release.card.id, release);
    model->releases().setBook(book);
    const QString released = model->cardAnswer(now);
    EXPECT_NE(released, none);
    kelvast::MacCardAnswer::Release expected{QStringLiteral("EOS R5"), 12, release.releasedAt};
    EXPECT_EQ(released,
              kelvast::MacCardAnswer::sentence(std::nullopt, false, expected, now, kelvast::Calendar::system()));
    // Eight days later the release is no longer spoken of.
    EXPECT_EQ(model->cardAnswer(now.addDays(8)),
              kelvast::MacCardAnswer::sentence(std::nullopt, false, std::nullopt, now.addDays(8),
                                               kelvast::Calendar::system()));

    // The release an hour old is still in the book and is passed along with the locked flag; how
    // the two are weighed is left to the sentence function on both sides.
    mount({lockedVolume(QStringLiteral("EOS R5"), QStringLiteral("/media/anna/EOS"))});
    EXPECT_EQ(model->cardAnswer(now),
              kelvast::MacCardAnswer::sentence(std::nullopt, true, expected, now, kelvast::Calendar::system()));

    // This mount takes the place of the locked card: the expected answer below passes false for
    // it.
    mount({statusCard(QStringLiteral("GOPRO"), QStringLiteral("/media/anna/GOPRO"))});
    const std::optional<CardRoad::Focus> focus = model->cardRoad().focus();
    ASSERT_TRUE(focus.has_value());
    // The second text is the problem if there is one, otherwise the detail, otherwise empty. The
    // model has to choose in this same order for the two sentences to agree.
    const kelvast::MacCardAnswer::Card card{focus->name, focus->state.sentence,
                                            focus->state.problem.value_or(focus->state.detail.value_or(QString())),
                                            focus->state.isFree};
    EXPECT_EQ(card.name, QStringLiteral("GOPRO"));
    // The spoken answer and the tray must describe the card in the same words.
    EXPECT_EQ(card.sentence, model->today().menuBarStatus().status.sentence);
    EXPECT_EQ(model->cardAnswer(now),
              kelvast::MacCardAnswer::sentence(card, false, expected, now, kelvast::Calendar::system()));
}

TEST_F(SystemStatusTest, SecuringNowSecuresTheFocusedCard)
{
    readyLibrary();
    // Gives the library a second place. Without a backup the card could not offer "Nach Backup
    // sichern" below.
    services->protection->chooseBackupFolder(folder(QStringLiteral("Backup")));
    mount({statusCard(QStringLiteral("EOS R5"), QStringLiteral("/media/anna/EOS"))});
    // Reports the comparison with the library's own current generation, not a fixed number, so it
    // stays right however often the setup has changed the library.
    session(0).compared(services->library->generation());
    // Compared: three recordings missing in the library, none left to copy
    // now, so the card's next step secures onward.
    session(0).setMissing(3);
    const SystemStatus status = model->today().menuBarStatus();
    ASSERT_EQ(status.status.step, MStep::secureCard) << status.status.sentence.toStdString();
    EXPECT_EQ(status.status.buttonTitle, QStringLiteral("Nach Backup sichern"));
    EXPECT_EQ(status.mark, Mark::ofCopies(1));
    const int before = services->protection->compares;
    // The 3 comes from the missing recordings set above, although no file is left to copy from the
    // card.
    EXPECT_EQ(model->today().secureNow(),
              (kelvast::MacSecureAnswer::Outcome{kelvast::MacSecureAnswer::CardStarted{QStringLiteral("EOS R5"), 3}}));
    // Securing onward: the card remembers it and the compare pass starts, the
    // copies to the backup follow the check.
    EXPECT_TRUE(session(0).wantsRelease());
    EXPECT_TRUE(session(0).securedOnward());
    EXPECT_EQ(services->protection->compares, before + 1);
}

// ---- the tray panel -------------------------------------------------------------------

TEST_F(SystemStatusTest, TheTrayPanelShowsAndRunsTheSameStatus)
{
    // The panel works on the model's own status through a pointer, so the model must outlive it;
    // the fixture holds the model.
    MenuBarPanel panel(&model->today());
    panel.show();
    // Reads the status afresh from the model at each call and compares every part the panel shows.
    // Pending events are handled first, so updates still in the queue reach the panel before it is
    // read.
    const auto same = [&](const char* state) {
        QCoreApplication::processEvents();
        const kelvast::MenuBarStatus status = model->today().menuBarStatus().status;
        EXPECT_EQ(panel.sentence(), status.sentence) << state;
        EXPECT_EQ(panel.detail(), status.detail) << state;
        EXPECT_EQ(panel.showsProblem(), status.isProblem) << state;
        EXPECT_EQ(panel.progress(), status.progress) << state;
        EXPECT_EQ(panel.statusButton()->text(), status.buttonTitle) << state;
        EXPECT_EQ(panel.step(), status.step) << state;
    };
    same("no library");
    // Without a card the tray says what the today page's status says.
    EXPECT_EQ(panel.sentence(), model->today().todayStatusLine().title);
    saveGrab(&panel, QStringLiteral("MenuBarPanel-start"));

    readyLibrary();
    services->protection->setPhase(Phase::copying, QStringLiteral("Backup"), {1, 4, 250, 1000});
    same("copying");
    EXPECT_EQ(panel.sentence(), model->today().todayStatusLine().title);
    // 250 / 1000 = 0.25. Agreement with the model alone would also hold if both had no progress,
    // hence the fixed value.
    ASSERT_EQ(panel.progress(), 0.25);
    saveGrab(&panel, QStringLiteral("MenuBarPanel-copying"));
    // Ends the copy run, so the locked card is shown on its own.
    services->protection->setPhase(Phase::idle);

    mount({lockedVolume(QStringLiteral("EOS R5"), QStringLiteral("/media/anna/EOS"))});
    same("locked card");
    ASSERT_EQ(panel.step(), MStep::allowCard);
    saveGrab(&panel, QStringLiteral("MenuBarPanel-locked"));
    // Scripts a cancelled grant before the click, because the button runs allowCard and asks the
    // panel at once.
    m_panel.answers = {std::nullopt};
    panel.statusButton()->click();
    EXPECT_EQ(m_panel.asked.size(), 1);
    // The click hides the tray panel even though the grant was cancelled.
    EXPECT_TRUE(panel.isHidden());
}

} // namespace quorvel::testing
