#include "sync/NightCheck.h"

#include "core/GermanFormat.h"

#include <gtest/gtest.h>

using namespace kelvast;

namespace kelvast::nightchecktest {

inline const QTimeZone& berlin()
{
    static const QTimeZone zone("Europe/Berlin");
    return zone;
}

// 2026-03-02 22:00 in Berlin.
inline QDateTime evening()
{
    return QDateTime::fromSecsSinceEpoch(1772485200, Qt::UTC);
}

inline NightCheck::Input allGood()
{
    return NightCheck::Input(true, true, QStringLiteral("SSD"), true, 100000000000, 7200000000, 1200, false,
                             std::nullopt);
}

} // namespace kelvast::nightchecktest

TEST(NightCheckTest, NineFactsGiveFiveItemsInOrder)
{
    using namespace kelvast::nightchecktest;
    const NightCheck check = NightCheck::evaluate(allGood(), evening(), berlin());
    const QList<NightCheck::Item> expected = {
        {NightCheck::Kind::power, NightCheck::State::ok,
         QStringLiteral("Am Strom. Der Rechner bleibt wach, solange es läuft.")},
        {NightCheck::Kind::library, NightCheck::State::ok, QStringLiteral("SSD ist angesteckt.")},
        {NightCheck::Kind::cloud, NightCheck::State::ok, QStringLiteral("OneDrive ist verbunden.")},
        {NightCheck::Kind::space, NightCheck::State::ok,
         QStringLiteral("In OneDrive sind ") + GermanFormat::bytes(100000000000)
             + QStringLiteral(" frei, gebraucht werden ") + GermanFormat::bytes(7200000000) + QLatin1Char('.')},
        {NightCheck::Kind::network, NightCheck::State::ok, QStringLiteral("Im WLAN oder am Kabel.")},
    };
    EXPECT_EQ(check.items, expected);
    EXPECT_EQ(check.seconds, 3600); // at the assumed 2,000,000 bytes per second
    EXPECT_EQ(check.finishLabel, QStringLiteral("fertig gegen 23:00"));
    EXPECT_TRUE(check.canStart());
    EXPECT_FALSE(check.cardsFit);
    EXPECT_FALSE(check.organizeRuns);
}

TEST(NightCheckTest, StatesTable)
{
    using namespace kelvast::nightchecktest;
    using S = NightCheck::State;
    using K = NightCheck::Kind;
    struct Case {
        const char* name;
        NightCheck::Input input;
        K kind;
        S state;
        QString text;
        bool canStart;
    };
    const auto with = [](auto change) {
        NightCheck::Input input = allGood();
        change(input);
        return input;
    };
    const QString needed = GermanFormat::bytes(7200000000);
    const Case cases[] = {
        {"no mains power only warns", with([](auto& i) { i.isOnPower = false; }), K::power, S::warning,
         QStringLiteral("Kein Netzteil. Schließ den Rechner an und lass den Deckel offen, sonst schläft er ein."),
         true},
        {"library drive missing blocks", with([](auto& i) { i.libraryReachable = false; }), K::library, S::blocked,
         QStringLiteral("SSD ist nicht angesteckt."), false},
        {"a library on this computer has no drive to plug in", with([](auto& i) {
             i.libraryName = QStringLiteral("diesem Rechner");
             i.libraryOnThisComputer = true;
         }),
         K::library, S::ok, QStringLiteral("Die Bibliothek liegt auf diesem Rechner."), true},
        {"a library on this computer that cannot be read blocks", with([](auto& i) {
             i.libraryName = QStringLiteral("diesem Rechner");
             i.libraryOnThisComputer = true;
             i.libraryReachable = false;
         }),
         K::library, S::blocked, QStringLiteral("Die Bibliothek auf diesem Rechner lässt sich nicht lesen."), false},
        {"OneDrive disconnected blocks", with([](auto& i) { i.oneDriveConnected = false; }), K::cloud, S::blocked,
         QStringLiteral("OneDrive ist nicht verbunden."), false},
        {"unknown free space", with([](auto& i) { i.freeBytes = std::nullopt; }), K::space, S::warning,
         QStringLiteral("Wie viel Platz in OneDrive frei ist, ist noch unbekannt."), true},
        {"free space equal to the need", with([](auto& i) { i.freeBytes = 7200000000; }), K::space, S::ok,
         QStringLiteral("In OneDrive sind ") + needed + QStringLiteral(" frei, gebraucht werden ") + needed
             + QLatin1Char('.'),
         true},
        {"one byte short", with([](auto& i) { i.freeBytes = 7199999999; }), K::space, S::warning,
         QStringLiteral("Für alles fehlen in OneDrive ") + GermanFormat::bytes(1) + QStringLiteral(" (frei ")
             + GermanFormat::bytes(7199999999)
             + QStringLiteral("). Hochgeladen wird das Wichtigste zuerst, bis OneDrive voll ist."),
         true},
        {"metered network", with([](auto& i) { i.isMetered = true; }), K::network, S::warning,
         QStringLiteral("Das Netz ist ein Hotspot oder Handy-Tarif. Über Nacht besser im WLAN."), true},
        {"organizing not set up", with([](auto& i) { i.organize = NightCheck::Organize::notSetUp(); }), K::organize,
         S::warning,
         QStringLiteral("Ordnen ist noch nicht eingerichtet. Richte es vorher ein, dann geht gleich die fertige "
                        "Ordnung nach OneDrive."),
         true},
        {"one open step", with([](auto& i) { i.organize = NightCheck::Organize::open(1); }), K::organize, S::warning,
         QStringLiteral(
             "Ordnen: 1 Schritt offen. Räum vorher auf, dann geht gleich die fertige Ordnung nach OneDrive."),
         true},
        {"open steps", with([](auto& i) { i.organize = NightCheck::Organize::open(1234); }), K::organize, S::warning,
         QStringLiteral(
             "Ordnen: 1234 Schritte offen. Räum vorher auf, dann geht gleich die fertige Ordnung nach OneDrive."),
         true},
        {"clean", with([](auto& i) { i.organize = NightCheck::Organize::clean(); }), K::organize, S::ok,
         QStringLiteral("Rechner und SSD sind aufgeräumt."), true},
        {"checking blocks", with([](auto& i) { i.organize = NightCheck::Organize::checking(); }), K::organize,
         S::blocked, QStringLiteral("Ordnen prüft gerade Rechner und SSD …"), false},
        {"planned pass",
         with([](auto& i) { i.organize = NightCheck::Organize::planned(QStringLiteral("Erst wird geordnet.")); }),
         K::organize, S::ok, QStringLiteral("Erst wird geordnet."), true},
        {"programs hold catalogs", with([](auto& i) {
             i.organize = NightCheck::Organize::busy(
                 {QStringLiteral("Lightroom"), QStringLiteral("DaVinci Resolve"), QStringLiteral("Capture One")});
         }),
         K::organize, S::blocked,
         QStringLiteral(
             "Schließ Lightroom, DaVinci Resolve und Capture One, dann kann Ordnen Kataloge und Projekte umziehen."),
         false},
        {"one program", with([](auto& i) { i.organize = NightCheck::Organize::busy({QStringLiteral("Lightroom")}); }),
         K::organize, S::blocked, QStringLiteral("Schließ Lightroom, dann kann Ordnen Kataloge und Projekte umziehen."),
         false},
        {"cloud order not in order", with([](auto& i) {
             i.cloudOrder = NightCheck::CloudOrder{false, QStringLiteral("Unordnung.")};
         }),
         K::cloudOrder, S::warning, QStringLiteral("Unordnung."), true},
    };
    for (const Case& c : cases) {
        const NightCheck check = NightCheck::evaluate(c.input, evening(), berlin());
        const auto item =
            std::find_if(check.items.cbegin(), check.items.cend(), [&](const auto& i) { return i.kind == c.kind; });
        ASSERT_NE(item, check.items.cend()) << c.name;
        EXPECT_EQ(item->state, c.state) << c.name;
        EXPECT_EQ(item->text, c.text) << c.name;
        EXPECT_EQ(check.canStart(), c.canStart) << c.name;
    }
    EXPECT_TRUE(
        NightCheck::evaluate(with([](auto& i) { i.organize = NightCheck::Organize::planned(QStringLiteral("x")); }),
                             evening(), berlin())
            .organizeRuns);
}

TEST(NightCheckTest, CardsJoinTheNightWhenTheyFit)
{
    using namespace kelvast::nightchecktest;
    NightCheck::Input input = allGood();
    input.cardFiles = 12;
    input.cardBytes = 30000000000;
    input.organize = NightCheck::Organize::clean();
    input.cloudOrder = NightCheck::CloudOrder{true, QStringLiteral("OneDrive ist in Ordnung.")};
    const QString cards = QStringLiteral("12 Dateien (") + GermanFormat::bytes(30000000000) + QLatin1Char(')');

    input.libraryFreeBytes = 32000000000; // exactly cards + margin
    NightCheck check = NightCheck::evaluate(input, evening(), berlin());
    QList<NightCheck::Kind> kinds;
    for (const auto& item : check.items)
        kinds.append(item.kind);
    EXPECT_EQ(kinds, nightCheck::allKinds().mid(5) + nightCheck::allKinds().mid(0, 5));
    EXPECT_TRUE(check.cardsFit);
    EXPECT_EQ(check.neededBytes, 37200000000);
    EXPECT_EQ(check.neededFiles, 1212);
    EXPECT_EQ(check.items[1].text,
              QStringLiteral("Zuerst kommen ") + cards + QStringLiteral(" von den Karten auf SSD. Dort sind ")
                  + GermanFormat::bytes(32000000000) + QStringLiteral(" frei."));
    // OneDrive's space is judged against the need including the cards.
    EXPECT_EQ(check.items[6].text,
              QStringLiteral("In OneDrive sind ") + GermanFormat::bytes(100000000000)
                  + QStringLiteral(" frei, gebraucht werden ") + GermanFormat::bytes(37200000000) + QLatin1Char('.'));

    input.libraryFreeBytes = 31999999999;
    check = NightCheck::evaluate(input, evening(), berlin());
    EXPECT_FALSE(check.cardsFit);
    EXPECT_EQ(check.neededBytes, 7200000000);
    EXPECT_EQ(check.items[1].state, NightCheck::State::warning);
    EXPECT_EQ(check.items[1].text,
              QStringLiteral("Für ") + cards + QStringLiteral(" von den Karten fehlen auf SSD ")
                  + GermanFormat::bytes(1)
                  + QStringLiteral(". Sie bleiben heute auf der Karte; leer den Papierkorb, dann passt es."));

    input.libraryFreeBytes = std::nullopt;
    check = NightCheck::evaluate(input, evening(), berlin());
    EXPECT_FALSE(check.cardsFit);
    EXPECT_EQ(check.items[1].text,
              QStringLiteral("Ob ") + cards + QStringLiteral(" von den Karten auf SSD passen, ist unbekannt."));

    input.cardFiles = 0; // bytes without files: no item
    check = NightCheck::evaluate(input, evening(), berlin());
    EXPECT_EQ(check.items.size(), 7);
    EXPECT_EQ(check.neededBytes, 7200000000);
}

TEST(NightCheckTest, SpeedFinishAndClock)
{
    using namespace kelvast::nightchecktest;
    NightCheck::Input input = allGood();
    input.bytesPerSecond = 0.5;
    EXPECT_EQ(NightCheck::evaluate(input, evening(), berlin()).seconds, 7200000000.0);
    input.bytesPerSecond = 4000000;
    EXPECT_EQ(NightCheck::evaluate(input, evening(), berlin()).seconds, 1800);

    input.neededBytes = 0;
    const NightCheck empty = NightCheck::evaluate(input, evening(), berlin());
    EXPECT_FALSE(empty.finishLabel);
    EXPECT_FALSE(empty.canStart());

    const QDateTime now = evening();
    EXPECT_EQ(NightCheck::finish(now.addSecs(19 * 3600), now, berlin()), QStringLiteral("fertig gegen 17:00"));
    EXPECT_EQ(NightCheck::finish(now.addSecs(21 * 3600), now, berlin()),
              QStringLiteral("fertig etwa ") + GermanFormat::weekdayTime(now.addSecs(21 * 3600), berlin()));
    EXPECT_EQ(NightCheck::finish(now.addSecs(-60), now, berlin()), QStringLiteral("fertig gegen 21:59"));
    EXPECT_EQ(NightCheck::clock(now, QTimeZone::utc()), QStringLiteral("21:00"));
    EXPECT_EQ(NightCheck::clock(now.addSecs(5 * 60), berlin()), QStringLiteral("22:05"));
}

TEST(NightCheckTest, NextFullHour)
{
    using namespace kelvast::nightchecktest;
    const QDateTime eightPm = QDateTime::fromSecsSinceEpoch(1772478000, Qt::UTC); // 2026-03-02 20:00 Berlin
    EXPECT_EQ(NightCheck::next(20, eightPm.addSecs(-60), berlin()), eightPm);
    EXPECT_EQ(NightCheck::next(20, eightPm, berlin()), eightPm.addDays(1));

    // The spring gap: 02:00 does not exist on 29 March 2026 in Berlin; the next existing time is 03:00.
    const QDateTime beforeGap = QDateTime::fromSecsSinceEpoch(1774738800, Qt::UTC); // 2026-03-29 00:00 Berlin (UTC+1)
    EXPECT_EQ(NightCheck::next(2, beforeGap, berlin()), QDateTime::fromSecsSinceEpoch(1774746000, Qt::UTC));
}
