#include "library/OrganizeGuide.h"

#include <gtest/gtest.h>

using namespace kelvast;
using GuideTemplate = OrganizeTemplate::ID;

namespace detail_OrganizeGuideTest {

QStringList titlesOf(const OrganizeGuide::Section& section)
{
    QStringList titles;
    for (const OrganizeGuide::Step& step : section.steps)
        titles.push_back(step.title);
    return titles;
}

const QString fromNowOn = QStringLiteral(
    "Ab jetzt\n"
    "1. Neue Karten mit Quorvel sichern: Dann landet jede Aufnahme gleich in „Bibliothek/<Jahr>/<Abenteuer>“, geprüft "
    "und doppelt.\n"
    "2. Lightroom: „Hinzufügen“, ein Katalog, Sicherung getrennt: Beim Import oben „Hinzufügen“ wählen und die Fotos "
    "aus „Bibliothek/<Jahr>/<Abenteuer>“ nehmen: Lightroom lässt sie, wo sie sind. Ordner nur in Lightroom "
    "verschieben, nie im Dateimanager. Sicherung beim Beenden: „Katalogeinstellungen › Allgemein › Katalog sichern“, "
    "im Fenster „Katalog sichern“ bei „Sicherungsordner“ auf „Wählen“ und „SSD/Lightroom/Backups“ nehmen.\n"
    "3. DaVinci: Projekte auf die SSD, Cache auf die schnellste Platte: Ein Ordner je Projekt unter "
    "„Projekte/<Jahr>/<Name>“. Cache und Proxys gehören auf die schnellste Platte, meist die interne: „File › Project "
    "Settings › Master Settings › Working Folders“.\n"
    "4. Den Eingang einmal die Woche leeren: Was im Eingang liegt, kommt in die Bibliothek oder in ein Projekt. Was "
    "dort liegt, sortiert Ordnen nicht für dich.\n"
    "5. Ordnen prüft von selbst: Einmal die Woche, sobald „SSD“ angesteckt ist. Liegt etwas nicht an seinem Platz, "
    "meldet sich Quorvel; ein Klick auf „Aufräumen …“ erledigt es.\n");

} // namespace detail_OrganizeGuideTest

using namespace detail_OrganizeGuideTest;

TEST(OrganizeGuideTest, WithoutMoveOnlyTheStandingAdviceInPlainText)
{
    const OrganizeGuide guide = OrganizeGuide::make(GuideTemplate::ssd, QStringLiteral("SSD"), std::nullopt, {}, false);
    ASSERT_EQ(guide.sections.size(), 1);
    EXPECT_EQ(guide.sections[0].title, QStringLiteral("Ab jetzt"));
    EXPECT_EQ(guide.text(), fromNowOn);
}

TEST(OrganizeGuideTest, AfterAMoveTheRelinkSectionComesFirst)
{
    const OrganizeGuide guide =
        OrganizeGuide::make(GuideTemplate::kelvast, QStringLiteral("T7"), QStringLiteral("Archiv/Fotos"), {}, true);
    ASSERT_EQ(guide.sections.size(), 2);
    const QString expected = QStringLiteral(
        "Direkt nach diesem Umzug\n"
        "1. Lightroom mit dem Katalog auf der SSD öffnen: Lightroom Classic mit gedrückter Alt-Taste starten. Im "
        "Fenster „Katalog auswählen“ den Katalog unter „T7/Lightroom/Katalog“ wählen. Damit er bleibt: "
        "„Voreinstellungen › Allgemein › Standardkatalog“.\n"
        "2. Fehlende Ordner neu verknüpfen: Ordner mit Fragezeichen in der Ordnerleiste: Rechtsklick, „Fehlenden "
        "Ordner suchen …“, den Ordner am neuen Platz unter „T7/Archiv/Fotos“ wählen. Lightroom findet die Fotos darin "
        "wieder, Bearbeitungen bleiben.\n"
        "3. DaVinci Resolve: Medien neu verknüpfen: Rote Clips im Media Pool markieren, Rechtsklick, „Relink Selected "
        "Clips“ (für einen ganzen Ordner „Change Source Folder“) und den neuen Ordner zeigen. Lag eine "
        "Projektbibliothek im umgezogenen Ordner: im Project Manager „Add Project Library › Connect“ und den Ordner "
        "unter „T7/Projekte“ wählen.\n"
        "4. Projekte als Datei sichern: In Resolve je Projekt „File › Export Project“ als .drp nach "
        "„T7/Projekte/<Jahr>/<Name>“. Sonst liegt das Projekt nur in der Projektbibliothek von Resolve.\n"
        "\n"
        "Ab jetzt\n"
        "1. Neue Karten mit Quorvel sichern: Dann landet jede Aufnahme gleich in „Archiv/Fotos/<Jahr>/<Abenteuer>“, "
        "geprüft und doppelt.\n");
    EXPECT_TRUE(guide.text().startsWith(expected)) << qPrintable(guide.text());
    EXPECT_TRUE(guide.text().endsWith(QStringLiteral("ein Klick auf „Aufräumen …“ erledigt es.\n")));
    EXPECT_FALSE(guide.text().endsWith(QStringLiteral("\n\n")));
}

TEST(OrganizeGuideTest, CatalogsNameTheFirstAndAskForAMergeFromTwo)
{
    struct Case {
        QStringList catalogs;
        QString opened;
        QStringList titles;
    };
    const QStringList single{QStringLiteral("Lightroom mit dem Katalog auf der SSD öffnen"),
                             QStringLiteral("Fehlende Ordner neu verknüpfen"),
                             QStringLiteral("DaVinci Resolve: Medien neu verknüpfen"),
                             QStringLiteral("Projekte als Datei sichern")};
    QStringList merged = single;
    merged.insert(2, QStringLiteral("2 Kataloge zu einem zusammenführen"));
    const Case cases[] = {
        {{}, QStringLiteral("„SSD/Lightroom/Katalog“"), single},
        {{QStringLiteral("Haupt.lrcat")}, QStringLiteral("„SSD/Lightroom/Katalog/Haupt.lrcat“"), single},
        {{QStringLiteral("Haupt.lrcat"), QStringLiteral("Alt.lrcat")},
         QStringLiteral("„SSD/Lightroom/Katalog/Haupt.lrcat“"),
         merged},
    };
    for (const Case& c : cases) {
        const OrganizeGuide guide =
            OrganizeGuide::make(GuideTemplate::ssd, QStringLiteral("SSD"), std::nullopt, c.catalogs, true);
        ASSERT_EQ(guide.sections.size(), 2);
        EXPECT_EQ(titlesOf(guide.sections[0]), c.titles) << c.catalogs.size();
        EXPECT_TRUE(guide.sections[0].steps[0].text.contains(QStringLiteral("Katalog unter ") + c.opened + " wählen"))
            << qPrintable(guide.sections[0].steps[0].text);
        EXPECT_EQ(guide.sections[1].steps.size(), 5);
    }
    const OrganizeGuide two = OrganizeGuide::make(GuideTemplate::ssd, QStringLiteral("SSD"), std::nullopt,
                                                  {QStringLiteral("Haupt.lrcat"), QStringLiteral("Alt.lrcat")}, true);
    EXPECT_EQ(two.sections[0].steps[2].text,
              QStringLiteral("Adobe empfiehlt einen Katalog. Den Hauptkatalog öffnen, dann je weiterem Katalog „Datei "
                             "› Aus anderem Katalog importieren …“ und bei „Dateiverwaltung“ „Neue Fotos ohne "
                             "Verschieben dem Katalog hinzufügen“ wählen. Die alten Kataloge bleiben liegen, bis du "
                             "sicher bist."));
}

TEST(OrganizeGuideTest, EachTemplateFillsItsPhotoAndProjectPattern)
{
    struct Case {
        GuideTemplate id;
        std::optional<QString> library;
        QString photos;
        QString projects;
    };
    const Case cases[] = {
        {GuideTemplate::kelvast, std::nullopt, "Bibliothek/<Jahr>/<Abenteuer>", "Projekte/<Jahr>/<Name>"},
        {GuideTemplate::davinci, QStringLiteral("Medien"), "Medien/<Jahr>/<Abenteuer>",
         "Projekte/<Jahr>/<Jahr-Monat> <Name>"},
        {GuideTemplate::lightroom, QStringLiteral("Medien"), "Fotos/<Jahr>/<Datum> <Name>", "Projekte/<Jahr>/<Name>"},
        {GuideTemplate::ssd, QStringLiteral("Bibliothek"), "Bibliothek/<Jahr>/<Abenteuer>", "Projekte/<Jahr>/<Name>"},
    };
    for (const Case& c : cases) {
        const OrganizeGuide guide = OrganizeGuide::make(c.id, QStringLiteral("SSD"), c.library, {}, true);
        const QList<OrganizeGuide::Step>& after = guide.sections[0].steps;
        const QList<OrganizeGuide::Step>& now = guide.sections[1].steps;
        EXPECT_TRUE(now[1].text.contains(QStringLiteral("die Fotos aus „") + c.photos + QStringLiteral("“ nehmen")))
            << qPrintable(now[1].text);
        EXPECT_TRUE(now[2].text.contains(QStringLiteral("unter „") + c.projects + QStringLiteral("“.")))
            << qPrintable(now[2].text);
        EXPECT_TRUE(after[3].text.contains(QStringLiteral("nach „SSD/") + c.projects + QStringLiteral("“.")))
            << qPrintable(after[3].text);
    }
}
