#include "workflow/TodayAgenda.h"

#include <gtest/gtest.h>

namespace kelvast {

namespace today_agenda_test {

using namespace TodayAgenda;
using Kind = Step::Kind;

QList<Kind> kinds(const QList<Step>& steps)
{
    QList<Kind> result;
    for (const Step& step : steps)
        result.append(step.kind());
    return result;
}

// Compared, nothing to do.
Input calm()
{
    return Input::make(true, true);
}

TEST(TodayAgendaTest, FirstStep)
{
    const QString ssd = QStringLiteral("SSD");
    struct Row {
        const char* name;
        Input input;
        std::optional<Step> first;
    };
    auto with = [](auto&& change) {
        Input input = calm();
        change(input);
        return input;
    };
    const Row rows[] = {
        {"nothing set up", Input::make(false, false), Step::setUpBackup()},
        {"paused, drive missing", with([&](Input& i) {
             i.isPaused = true;
             i.missingDrive = ssd;
             i.hasSecondPlace = false;
         }),
         Step::plugIn(ssd)},
        {"paused", with([](Input& i) {
             i.isPaused = true;
             i.hasSecondPlace = false;
             i.isBusy = true;
             i.singleFiles = 4;
         }),
         Step::resume()},
        {"not compared", Input::make(true, false), Step::compare()},
        {"not compared, busy", with([](Input& i) {
             i.isCompared = false;
             i.isBusy = true;
         }),
         std::nullopt},
        // A comparison could not reach the second place: no button that
        // cannot act, the disk to plug in instead.
        {"not compared, the second place's drive missing", with([&](Input& i) {
             i.isCompared = false;
             i.missingDrive = ssd;
         }),
         Step::plugIn(ssd)},
        {"not compared, a folder on this computer unreachable", with([&](Input& i) {
             i.isCompared = false;
             i.ownFolderUnreachable = true;
         }),
         std::nullopt},
        {"not compared, busy, drive missing", with([&](Input& i) {
             i.isCompared = false;
             i.isBusy = true;
             i.missingDrive = ssd;
         }),
         std::nullopt},
        {"single files, can secure", with([](Input& i) {
             i.singleFiles = 1;
             i.canSecure = true;
         }),
         Step::secure(1)},
        {"single files, drive missing", with([&](Input& i) {
             i.singleFiles = 5;
             i.missingDrive = ssd;
         }),
         Step::plugIn(ssd)},
        {"single files, can secure though a drive is missing", with([&](Input& i) {
             i.singleFiles = 5;
             i.canSecure = true;
             i.missingDrive = ssd;
         }),
         Step::secure(5)},
        {"single files, nothing to do about them", with([](Input& i) { i.singleFiles = 5; }), std::nullopt},
        {"single files, busy", with([](Input& i) {
             i.singleFiles = 5;
             i.canSecure = true;
             i.isBusy = true;
         }),
         std::nullopt},
        {"no single files", with([](Input& i) { i.canSecure = true; }), std::nullopt},
        {"compared", calm(), std::nullopt},
    };
    for (const Row& row : rows) {
        const QList<Step> steps = TodayAgenda::steps(row.input);
        if (row.first) {
            ASSERT_FALSE(steps.isEmpty()) << row.name;
            EXPECT_EQ(steps.first(), *row.first) << row.name;
        } else {
            EXPECT_TRUE(steps.isEmpty()) << row.name;
        }
    }
    // The plain initialiser: only the backup step.
    EXPECT_EQ(TodayAgenda::steps(Input::make(false, false)), QList<Step>{Step::setUpBackup()});
}

TEST(TodayAgendaTest, LaterStepsInOrderAtMostThree)
{
    Input input = calm();
    input.excludedAdventures = 1;
    input.oneDriveExpired = true;
    input.overdue = 2;
    input.newExports = 3;
    input.dueThisWeek = 4;
    input.onlyInOneDrive = 5;
    input.departureUploadSeconds = 3600;
    EXPECT_EQ(kinds(TodayAgenda::steps(input)), (QList<Kind>{Kind::excluded, Kind::reconnectOneDrive, Kind::overdue}));

    // With a first step and five later steps: the first and two more.
    input.isPaused = true;
    input.oneDriveExpired = false;
    EXPECT_EQ(kinds(TodayAgenda::steps(input)), (QList<Kind>{Kind::resume, Kind::excluded, Kind::overdue}));

    // Taken one by one, every later step shows, departure check last.
    Input later = calm();
    later.newExports = 3;
    later.dueThisWeek = 4;
    later.onlyInOneDrive = 5;
    later.departureUploadSeconds = 1800;
    EXPECT_EQ(kinds(TodayAgenda::steps(later)),
              (QList<Kind>{Kind::newExports, Kind::dueThisWeek, Kind::fetchFromOneDrive}));
    later.newExports = 0;
    EXPECT_EQ(kinds(TodayAgenda::steps(later)),
              (QList<Kind>{Kind::dueThisWeek, Kind::fetchFromOneDrive, Kind::departureCheck}));
    // Busy: nothing is fetched from OneDrive, the other later steps stay.
    later.isBusy = true;
    later.singleFiles = 9;
    later.canSecure = true;
    EXPECT_EQ(kinds(TodayAgenda::steps(later)), (QList<Kind>{Kind::dueThisWeek, Kind::departureCheck}));
}

TEST(TodayAgendaTest, DepartureCheckFromHalfAnHour)
{
    struct Row {
        std::optional<double> seconds;
        bool shown;
    };
    for (const Row row : {Row{1800.0, true}, Row{1799.9, false}, Row{86400.0, true}, Row{std::nullopt, false},
                          Row{std::numeric_limits<double>::quiet_NaN(), false}}) {
        Input input = calm();
        input.departureUploadSeconds = row.seconds;
        EXPECT_EQ(TodayAgenda::steps(input) == QList<Step>{Step::departureCheck()}, row.shown)
            << row.seconds.value_or(-1);
    }
    EXPECT_EQ(departureThreshold, 1800.0);
}

TEST(TodayAgendaTest, TitlesAndActions)
{
    struct Row {
        Step step;
        const char* title;
        const char* action;
    };
    const Row rows[] = {
        {Step::resume(), "Die Sicherung ist angehalten.", "Weiter"},
        {Step::plugIn(QStringLiteral("SSD")), "Steck „SSD“ an.", nullptr},
        {Step::setUpBackup(), "Deine Bibliothek liegt nur an einem Ort.", "OneDrive verbinden"},
        {Step::compare(), "Noch nicht verglichen.", "Prüfen"},
        {Step::secure(1), "Eine Datei gibt es nur einmal.", "Sichern"},
        {Step::secure(1234), "1.234 Dateien gibt es nur einmal.", "Sichern"},
        {Step::secure(0), "0 Dateien gibt es nur einmal.", "Sichern"},
        {Step::excluded(1), "Ein Abenteuer wird nicht gesichert.", "Wieder sichern"},
        {Step::excluded(2), "2 Abenteuer werden nicht gesichert.", "Wieder sichern"},
        {Step::reconnectOneDrive(), "Die Anmeldung bei OneDrive ist abgelaufen.", "Neu anmelden"},
        {Step::overdue(1), "Ein Auftrag ist überfällig.", "Ansehen"},
        {Step::overdue(12000), "12.000 Aufträge sind überfällig.", "Ansehen"},
        {Step::dueThisWeek(1), "Ein Auftrag diese Woche.", "Ansehen"},
        {Step::dueThisWeek(3), "3 Aufträge diese Woche.", "Ansehen"},
        {Step::newExports(1), "Ein neues Bild aus Lightroom, noch nicht geplant.", "Planen"},
        {Step::newExports(7), "7 neue Bilder aus Lightroom, noch nicht geplant.", "Planen"},
        {Step::fetchFromOneDrive(1), "Eine Datei liegt nur in OneDrive.", "Holen"},
        {Step::fetchFromOneDrive(2500), "2.500 Dateien liegen nur in OneDrive.", "Holen"},
        {Step::departureCheck(), "Vor der Abreise: Schafft der Upload es?", "Abreise-Check"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.step.title(), QString::fromUtf8(row.title));
        if (row.action)
            EXPECT_EQ(row.step.action(), QString::fromUtf8(row.action)) << row.title;
        else
            EXPECT_EQ(row.step.action(), std::nullopt) << row.title;
    }
}

TEST(TodayAgendaTest, StepsAreEqualByKindAndValue)
{
    EXPECT_EQ(Step::secure(3), Step::secure(3));
    EXPECT_NE(Step::secure(3), Step::secure(4));
    EXPECT_NE(Step::secure(3), Step::excluded(3));
    EXPECT_NE(Step::plugIn(QStringLiteral("A")), Step::plugIn(QStringLiteral("B")));
    EXPECT_EQ(qHash(Step::plugIn(QStringLiteral("A"))), qHash(Step::plugIn(QStringLiteral("A"))));
    EXPECT_EQ(qHash(Step::secure(3)), qHash(Step::secure(3)));

    Input a = Input::make(true, false);
    Input b = Input::make(true, false);
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.missingDrive = QString();
    EXPECT_NE(a, b);
}

} // namespace today_agenda_test
} // namespace kelvast
