#include "glance/MenuBarStatus.h"

#include "glance/GlanceSnapshot.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace kelvast {

namespace menu_bar_status_test {

MenuBarStatus::Input input()
{
    return MenuBarStatus::Input(QStringLiteral("Alles liegt zweimal."), QStringLiteral("Zuletzt gesichert um 09:00."),
                                QStringLiteral("Quorvel öffnen"));
}

MenuBarStatus::Card card()
{
    return MenuBarStatus::Card{QStringLiteral("Die Karte wird gesichert."), QStringLiteral("Noch 5 Min."), std::nullopt,
                               std::nullopt, std::nullopt};
}

} // namespace menu_bar_status_test

TEST(MenuBarStatusTest, Decisions)
{
    using namespace menu_bar_status_test;
    using Step = MenuBarStatus::Step;
    struct Row {
        const char* what;
        std::function<void(MenuBarStatus::Input&)> facts;
        const char* sentence;
        const char* detail;
        bool isProblem;
        std::optional<double> progress;
        const char* button;
        Step step;
    };
    const Row rows[] = {
        {"a card wins over everything",
         [](auto& in) {
             in.card = card();
             in.lockedCard = QStringLiteral("EOS");
             in.isBusy = true;
             in.nextTitle = QStringLiteral("Weiter");
             in.problem = QStringLiteral("Fehler");
             in.progress = 0.5;
         },
         "Die Karte wird gesichert.", "Noch 5 Min.", false, std::nullopt, "Karte ansehen", Step::showCard},
        {"a card with problem, progress and secure title",
         [](auto& in) {
             in.card = card();
             in.card->problem = QStringLiteral("Die SSD ist voll.");
             in.card->progress = 1.7;
             in.card->secureTitle = QStringLiteral("Karte sichern");
         },
         "Die Karte wird gesichert.", "Die SSD ist voll.", true, 1.0, "Karte sichern", Step::secureCard},
        {"a card's negative progress",
         [](auto& in) {
             in.card = card();
             in.card->progress = -0.2;
         },
         "Die Karte wird gesichert.", "Noch 5 Min.", false, 0.0, "Karte ansehen", Step::showCard},
        {"a card's progress that is no number",
         [](auto& in) {
             in.card = card();
             in.card->progress = std::numeric_limits<double>::quiet_NaN();
         },
         "Die Karte wird gesichert.", "Noch 5 Min.", false, std::nullopt, "Karte ansehen", Step::showCard},
        {"a locked card with a generic name",
         [](auto& in) {
             in.lockedCard = QStringLiteral("NO NAME");
             in.progress = 0.4;
             in.problem = QStringLiteral("Fehler");
         },
         "Quorvel darf die Karte noch nicht lesen.", "Quorvel liest sie nur, geschrieben wird dort nie.", false,
         std::nullopt, "Karte erlauben …", Step::allowCard},
        {"a locked card with a name", [](auto& in) { in.lockedCard = QStringLiteral("Pocket 3"); },
         "Quorvel darf die Karte „Osmo Pocket“ noch nicht lesen.", "Quorvel liest sie nur, geschrieben wird dort nie.",
         false, std::nullopt, "Karte erlauben …", Step::allowCard},
        {"busy with a problem and a next step",
         [](auto& in) {
             in.isBusy = true;
             in.problem = QStringLiteral("Fehler");
             in.nextTitle = QStringLiteral("Weiter");
             in.progress = 0.25;
         },
         "Alles liegt zweimal.", "Zuletzt gesichert um 09:00.", false, 0.25, "Quorvel öffnen", Step::showToday},
        {"idle, waiting and a problem",
         [](auto& in) {
             in.waiting = QStringLiteral("OneDrive wartet auf WLAN.");
             in.problem = QStringLiteral("Die SSD fehlt.");
         },
         "Alles liegt zweimal.", "Die SSD fehlt.", true, std::nullopt, "Quorvel öffnen", Step::showToday},
        {"idle and waiting", [](auto& in) { in.waiting = QStringLiteral("OneDrive wartet auf WLAN."); },
         "Alles liegt zweimal.", "OneDrive wartet auf WLAN.", false, std::nullopt, "Quorvel öffnen", Step::showToday},
        {"idle with a next step", [](auto& in) { in.nextTitle = QStringLiteral("Jetzt sichern"); },
         "Alles liegt zweimal.", "Zuletzt gesichert um 09:00.", false, std::nullopt, "Jetzt sichern", Step::runNext},
        {"an infinite progress", [](auto& in) { in.progress = std::numeric_limits<double>::infinity(); },
         "Alles liegt zweimal.", "Zuletzt gesichert um 09:00.", false, std::nullopt, "Quorvel öffnen", Step::showToday},
    };
    for (const Row& row : rows) {
        MenuBarStatus::Input facts = input();
        row.facts(facts);
        const MenuBarStatus status(facts);
        EXPECT_EQ(status.sentence, QString::fromUtf8(row.sentence)) << row.what;
        EXPECT_EQ(status.detail, QString::fromUtf8(row.detail)) << row.what;
        EXPECT_EQ(status.isProblem, row.isProblem) << row.what;
        EXPECT_EQ(status.progress, row.progress) << row.what;
        EXPECT_EQ(status.buttonTitle, QString::fromUtf8(row.button)) << row.what;
        EXPECT_EQ(status.step, row.step) << row.what;
    }
}

TEST(MenuBarStatusTest, IconSteps)
{
    const std::pair<std::optional<double>, std::optional<int>> rows[] = {
        {std::nullopt, std::nullopt},
        {-1.0, 0},
        {0.0, 0},
        {0.0833, 0},
        {1.0 / 12, 1},
        {0.5, 6},
        {0.99, 11},
        {1.0, 12},
        {3.0, 12},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
        {std::numeric_limits<double>::infinity(), std::nullopt},
    };
    for (const auto& [progress, steps] : rows)
        EXPECT_EQ(MenuBarStatus::iconSteps(progress), steps) << progress.value_or(-99);
    EXPECT_EQ(MenuBarStatus::iconStepCount, 12);
}

TEST(MenuBarStatusTest, BackupBlock)
{
    using namespace menu_bar_status_test;
    const MenuBarStatus idle(input());
    MenuBarStatus::Input busyFacts = input();
    busyFacts.progress = 0.5;
    const MenuBarStatus busy(busyFacts);
    struct Row {
        std::optional<qint64> copies;
        bool compared;
        bool library;
        GlanceSafety safety;
    };
    const Row rows[] = {
        {1, false, true, GlanceSafety::unknown},
        {1, true, true, GlanceSafety::single},
        {0, true, true, GlanceSafety::single},
        {2, false, true, GlanceSafety::safe},
        {std::nullopt, true, true, GlanceSafety::unknown},
        {5, true, false, GlanceSafety::nothing},
        {std::nullopt, false, false, GlanceSafety::nothing},
    };
    for (const Row& row : rows)
        EXPECT_EQ(GlanceBackup::fromMenuBar(idle, row.copies, row.compared, row.library).safety, row.safety);
    EXPECT_EQ(GlanceBackup::fromMenuBar(idle, 2, true, true),
              (GlanceBackup{GlanceSafety::safe, QStringLiteral("Alles liegt zweimal."),
                            QStringLiteral("Zuletzt gesichert um 09:00.")}));
    EXPECT_EQ(GlanceBackup::fromMenuBar(busy, 2, true, true).detail, QString());
}

TEST(MacCardAnswerTest, Sentences)
{
    using MacCardAnswer::Card;
    using MacCardAnswer::Release;
    const Calendar berlin = *Calendar::create(QStringLiteral("Europe/Berlin"));
    const QDateTime now = *berlin.date(2026, 3, 4, 15, 0);
    struct Row {
        std::optional<Card> card;
        bool locked;
        std::optional<Release> release;
        const char* answer;
    };
    const Row rows[] = {
        {Card{QStringLiteral("Alpen"), QStringLiteral("x"), QStringLiteral("y"), true}, true, std::nullopt,
         "„Alpen“ ist frei. Formatieren tust du in der Kamera."},
        {Card{std::nullopt, QStringLiteral("Die Karte ist noch nicht frei."), QStringLiteral("OneDrive fehlt noch."),
              false},
         false, std::nullopt, "Die Karte ist noch nicht frei. OneDrive fehlt noch."},
        {Card{QStringLiteral("NO NAME"), QStringLiteral("Die Karte wird gesichert."), QStringLiteral("Noch 5 Min."),
              false},
         false, std::nullopt, "Die Karte ist noch nicht frei. Die Karte wird gesichert."},
        {Card{QStringLiteral("Alpen"), QString(), QString(), false}, false, std::nullopt,
         "„Alpen“ ist noch nicht frei."},
        {std::nullopt, true, Release{QStringLiteral("Alpen"), 3, now},
         "Quorvel darf die Karte noch nicht lesen. "
         "Erlaub sie einmal in Quorvel."},
        {std::nullopt, false, std::nullopt,
         "Es steckt keine Karte. Frei ist eine Karte, wenn jede Datei zweimal geprüft liegt."},
        {std::nullopt, false, Release{QStringLiteral("EOS R5"), 1, *berlin.date(2026, 3, 4, 14, 5)},
         "„EOS R5“ ist frei seit 14:05: 1 Datei liegt zweimal geprüft."},
        {std::nullopt, false, Release{std::nullopt, 1204, *berlin.date(2026, 3, 3, 9, 0)},
         "Die Karte ist frei seit 03.03., 09:00: 1.204 Dateien liegen zweimal geprüft."},
    };
    for (const Row& row : rows)
        EXPECT_EQ(MacCardAnswer::sentence(row.card, row.locked, row.release, now, berlin),
                  QString::fromUtf8(row.answer));
}

TEST(MacSecureAnswerTest, Sentences)
{
    using namespace MacSecureAnswer;
    const std::pair<Outcome, const char*> rows[] = {
        {CardStarted{QStringLiteral("NO NAME"), 0},
         "Quorvel sichert die Karte weiter. Frei ist die Karte erst, wenn alles zweimal geprüft liegt."},
        {CardStarted{QStringLiteral("Alpen"), 0},
         "Quorvel sichert „Alpen“ weiter. Frei ist die Karte erst, wenn alles zweimal geprüft liegt."},
        {CardStarted{std::nullopt, 1},
         "Quorvel sichert 1 Datei von der Karte. Frei ist die Karte erst, wenn alles zweimal geprüft liegt."},
        {CardStarted{QStringLiteral("OsmoAction5Pro"), 1204},
         "Quorvel sichert 1.204 Dateien von „Osmo Action“. Frei ist die Karte erst, wenn alles zweimal geprüft "
         "liegt."},
        {Started{0}, "Quorvel sichert jetzt."},
        {Started{-2}, "Quorvel sichert jetzt."},
        {Started{3}, "Quorvel sichert 3 Dateien."},
        {NothingToDo{QString()}, "Es gibt nichts zu sichern."},
        {NothingToDo{QStringLiteral("Alles liegt zweimal.")}, "Es gibt nichts zu sichern. Alles liegt zweimal."},
        {NeedsApp{QString()}, "Sichern geht gerade nicht. Öffne Quorvel, dort steht der nächste Schritt."},
        {NeedsApp{QStringLiteral("Die SSD fehlt.")}, "Sichern geht gerade nicht. Die SSD fehlt."},
        {CardNeedsWindow{}, "Das Sichern der Karte braucht dich kurz. Quorvel zeigt dir die Karte."},
        {CardLocked{}, "Quorvel darf die Karte noch nicht lesen. Erlaub sie einmal in Quorvel."},
        {Resumed{}, "Quorvel sichert weiter."},
        {AlreadyRunning{}, "Quorvel sichert schon."},
    };
    for (const auto& [outcome, answer] : rows)
        EXPECT_EQ(sentence(outcome), QString::fromUtf8(answer));
}

} // namespace kelvast
