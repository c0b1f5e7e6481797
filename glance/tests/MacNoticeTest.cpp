#include "glance/MacNotice.h"

#include <gtest/gtest.h>

namespace kelvast {

TEST(MacNoticeTest, TitlesBodiesAndIdentifiers)
{
    using N = MacNotice;
    struct Row {
        MacNotice notice;
        const char* title;
        const char* body;
        const char* identifier;
    };
    const Row rows[] = {
        {N{N::AllowCard{std::nullopt}}, "Erlaub Quorvel die Karte.",
         "Quorvel liest sie nur, geschrieben wird dort nie.", "kelvast.karte"},
        {N{N::AllowCard{QStringLiteral("NO NAME")}}, "Erlaub Quorvel die Karte.",
         "Quorvel liest sie nur, geschrieben wird dort nie.", "kelvast.karte"},
        {N{N::AllowCard{QStringLiteral("OSMO ACTION 4")}}, "Erlaub Quorvel die Karte „Osmo Action“.",
         "Quorvel liest sie nur, geschrieben wird dort nie.", "kelvast.karte"},
        {N{N::CardFound{QStringLiteral("Alpen"), 1234}}, "1.234 Dateien gibt es nur auf der Karte.", "„Alpen“ steckt.",
         "kelvast.karte"},
        {N{N::CardFound{std::nullopt, 1}}, "1 Datei gibt es nur auf der Karte.", "Die Karte steckt.", "kelvast.karte"},
        {N{N::CardSecured{40, 0, true}}, "Die Karte ist gesichert.", "40 Dateien geprüft in der Bibliothek.",
         "kelvast.frei"},
        {N{N::CardSecured{1, 0, false}}, "Die Karte ist gesichert.",
         "1 Datei geprüft in der Bibliothek. Frei ist sie erst mit der zweiten Kopie.", "kelvast.frei"},
        {N{N::CardSecured{40, 2, false}}, "2 Dateien nicht gesichert.",
         "Der Rest ist geprüft. Öffne Quorvel und sichere noch einmal.", "kelvast.frei"},
        {N{N::Secured{1500, 0}}, "Die Sicherung ist fertig.", "1.500 Dateien geprüft gesichert.", "kelvast.sichern"},
        {N{N::Secured{1500, 1}}, "1 Datei nicht gesichert.", "Der Rest ist geprüft. Quorvel zeigt, warum.",
         "kelvast.sichern"},
        {N{N::Interrupted{1204, 3500, {}}}, "Sichern angehalten.",
         "Bei 1.204 von 3.500. Öffne Quorvel, dann geht es weiter.", "kelvast.sichern"},
        {N{N::Interrupted{1, 2, {QStringLiteral("SSD")}}}, "Sichern angehalten.", "Bei 1 von 2. Steck SSD wieder an.",
         "kelvast.sichern"},
        {N{N::Interrupted{1, 2, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}}},
         "Sichern angehalten.", "Bei 1 von 2. Steck A, B und C wieder an.", "kelvast.sichern"},
        {N{N::CardFree{QStringLiteral("Alpen"), 1}}, "„Alpen“ ist frei.",
         "1 Datei liegt zweimal geprüft. Formatieren tust du in der Kamera.", "kelvast.frei"},
        {N{N::CardFree{std::nullopt, 0}}, "Die Karte ist frei.",
         "0 Dateien liegen zweimal geprüft. Formatieren tust du in der Kamera.", "kelvast.frei"},
        {N{N::UploadWaits{0}}, "Der Upload wartet.", "Im WLAN geht es weiter.", "kelvast.upload"},
        {N{N::UploadWaits{1}}, "Der Upload wartet.", "1 Datei fehlt noch in OneDrive. Im WLAN geht es weiter.",
         "kelvast.upload"},
        {N{N::UploadWaits{2000}}, "Der Upload wartet.",
         "2.000 Dateien fehlen noch in OneDrive. Im WLAN geht es weiter.", "kelvast.upload"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.notice.title(), QString::fromUtf8(row.title));
        EXPECT_EQ(row.notice.body(), QString::fromUtf8(row.body));
        EXPECT_EQ(row.notice.identifier(), QString::fromUtf8(row.identifier));
    }
}

TEST(MacNoticeTest, MayPostOnlyWhenEnabledAndInTheBackground)
{
    EXPECT_TRUE(MacNotice::mayPost(true, false));
    EXPECT_FALSE(MacNotice::mayPost(true, true));
    EXPECT_FALSE(MacNotice::mayPost(false, false));
    EXPECT_FALSE(MacNotice::mayPost(false, true));
}

TEST(MacNoticeWatchTest, Sequences)
{
    using State = MacNoticeWatch::State;
    using N = MacNotice;
    const State::Interruption halt{5, 10, {QStringLiteral("SSD")}};

    State busy;
    busy.interruption = halt;
    busy.uploadWaiting = 3;
    busy.importing = {QStringLiteral("/media/u/B"), QStringLiteral("/media/u/A")};

    State ended;
    ended.finished = {{QStringLiteral("/media/u/A"), {10, 0, true}}, {QStringLiteral("/media/u/B"), {4, 1, false}}};

    State emptyFinish;
    emptyFinish.importing = {QStringLiteral("/media/u/A")};
    State emptyEnded;
    emptyEnded.finished = {{QStringLiteral("/media/u/A"), {0, 0, false}}};

    State stopped;
    stopped.interruption = halt;
    State stoppedMore = stopped;
    stoppedMore.interruption->done = 7;

    State waitingNone;
    waitingNone.uploadWaiting = 0;

    struct Sequence {
        const char* what;
        QList<std::pair<State, QList<MacNotice>>> steps;
    };
    const Sequence sequences[] = {
        {"the first state is silent", {{busy, {}}}},
        {"two imports end, by key",
         {{busy, {}}, {ended, {N{N::CardSecured{10, 0, true}}, N{N::CardSecured{4, 1, false}}}}}},
        {"an import without files ends silently", {{emptyFinish, {}}, {emptyEnded, {}}}},
        {"an import ends without an outcome", {{emptyFinish, {}}, {State{}, {}}}},
        {"one notice per interruption",
         {{State{}, {}},
          {stopped, {N{N::Interrupted{5, 10, {QStringLiteral("SSD")}}}}},
          {stoppedMore, {}},
          {State{}, {}},
          {stopped, {N{N::Interrupted{5, 10, {QStringLiteral("SSD")}}}}}}},
        {"the upload starts waiting", {{State{}, {}}, {waitingNone, {N{N::UploadWaits{0}}}}, {waitingNone, {}}}},
        {"everything at once, in order",
         {{busy, {}},
          {State{}, {}},
          {busy, {N{N::Interrupted{5, 10, {QStringLiteral("SSD")}}}, N{N::UploadWaits{3}}}},
          {ended, {N{N::CardSecured{10, 0, true}}, N{N::CardSecured{4, 1, false}}}}}},
    };
    for (const Sequence& sequence : sequences) {
        MacNoticeWatch watch;
        int index = 0;
        for (const auto& [state, notices] : sequence.steps) {
            EXPECT_EQ(watch.update(state), notices) << sequence.what << ", step " << index;
            EXPECT_EQ(watch.last, state);
            ++index;
        }
    }
    EXPECT_EQ(N{N::UploadWaits{0}}.body(), QStringLiteral("Im WLAN geht es weiter."));
}

TEST(MacLoginItemTest, SwitchSettingsAndHints)
{
    using S = MacLoginItem::State;
    EXPECT_FALSE(MacLoginItem::isOn(S::off));
    EXPECT_TRUE(MacLoginItem::isOn(S::on));
    EXPECT_TRUE(MacLoginItem::isOn(S::needsApproval));

    EXPECT_FALSE(MacLoginItem::needsSettings(S::off, false));
    EXPECT_TRUE(MacLoginItem::needsSettings(S::off, true));
    EXPECT_FALSE(MacLoginItem::needsSettings(S::on, true));
    EXPECT_TRUE(MacLoginItem::needsSettings(S::needsApproval, false));

    EXPECT_EQ(MacLoginItem::note(S::off, false), std::nullopt);
    EXPECT_EQ(MacLoginItem::note(S::on, true), std::nullopt);
    // The system's own names are this system's words.
    EXPECT_EQ(MacLoginItem::note(S::off, true),
              QStringLiteral("Das ging nicht. Trag Quorvel selbst unter „Autostart“ ein."));
    EXPECT_EQ(MacLoginItem::note(S::needsApproval, true),
              QStringLiteral("Das System wartet noch auf dein Ja unter „Autostart“."));
}

} // namespace kelvast
