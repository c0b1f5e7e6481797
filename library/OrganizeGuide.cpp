#include "library/OrganizeGuide.h"

#include "core/PlatformWords.h"

namespace kelvast {

OrganizeGuide OrganizeGuide::make(OrganizeTemplate::ID templateId, const QString& drive,
                                  const std::optional<QString>& library, const QStringList& catalogs, bool moved)
{
    const QString area = library.value_or(QStringLiteral("Bibliothek"));
    const QString catalog = catalogs.isEmpty() ? drive + QStringLiteral("/Lightroom/Katalog")
                                               : drive + QStringLiteral("/Lightroom/Katalog/") + catalogs.first();
    const QString photos = templateId == OrganizeTemplate::ID::lightroom ? QStringLiteral("Fotos/<Jahr>/<Datum> <Name>")
                                                                         : area + QStringLiteral("/<Jahr>/<Abenteuer>");
    const QString projects = templateId == OrganizeTemplate::ID::davinci
        ? QStringLiteral("Projekte/<Jahr>/<Jahr-Monat> <Name>")
        : QStringLiteral("Projekte/<Jahr>/<Name>");

    OrganizeGuide guide;
    if (moved) {
        Section section{QStringLiteral("Direkt nach diesem Umzug"), {}};
        section.steps.push_back(
            {QStringLiteral("Lightroom mit dem Katalog auf der SSD öffnen"),
             QStringLiteral("Lightroom Classic mit gedrückter ") + PlatformWords::word(QStringLiteral("Wahltaste"))
                 + QStringLiteral(" starten. Im Fenster „Katalog auswählen“ den Katalog unter „") + catalog
                 + QStringLiteral("“ wählen. Damit er bleibt: „Voreinstellungen › Allgemein › Standardkatalog“.")});
        section.steps.push_back(
            {QStringLiteral("Fehlende Ordner neu verknüpfen"),
             QStringLiteral("Ordner mit Fragezeichen in der Ordnerleiste: Rechtsklick, „Fehlenden Ordner suchen …“, "
                            "den Ordner am neuen Platz unter „")
                 + drive + QLatin1Char('/') + area
                 + QStringLiteral("“ wählen. Lightroom findet die Fotos darin wieder, Bearbeitungen bleiben.")});
        if (catalogs.size() >= 2)
            section.steps.push_back(
                {QString::number(catalogs.size()) + QStringLiteral(" Kataloge zu einem zusammenführen"),
                 QStringLiteral("Adobe empfiehlt einen Katalog. Den Hauptkatalog öffnen, dann je weiterem Katalog "
                                "„Datei › Aus anderem Katalog importieren …“ und bei „Dateiverwaltung“ „Neue Fotos "
                                "ohne Verschieben dem Katalog hinzufügen“ wählen. Die alten Kataloge bleiben liegen, "
                                "bis du sicher bist.")});
        section.steps.push_back(
            {QStringLiteral("DaVinci Resolve: Medien neu verknüpfen"),
             QStringLiteral("Rote Clips im Media Pool markieren, Rechtsklick, „Relink Selected Clips“ (für einen "
                            "ganzen Ordner „Change Source Folder“) und den neuen Ordner zeigen. Lag eine "
                            "Projektbibliothek im umgezogenen Ordner: im Project Manager „Add Project Library › "
                            "Connect“ und den Ordner unter „")
                 + drive + QStringLiteral("/Projekte“ wählen.")});
        section.steps.push_back(
            {QStringLiteral("Projekte als Datei sichern"),
             QStringLiteral("In Resolve je Projekt „File › Export Project“ als .drp nach „") + drive + QLatin1Char('/')
                 + projects + QStringLiteral("“. Sonst liegt das Projekt nur in der Projektbibliothek von Resolve.")});
        guide.sections.push_back(section);
    }

    Section section{QStringLiteral("Ab jetzt"), {}};
    section.steps.push_back({QStringLiteral("Neue Karten mit Quorvel sichern"),
                             QStringLiteral("Dann landet jede Aufnahme gleich in „") + area
                                 + QStringLiteral("/<Jahr>/<Abenteuer>“, geprüft und doppelt.")});
    section.steps.push_back(
        {QStringLiteral("Lightroom: „Hinzufügen“, ein Katalog, Sicherung getrennt"),
         QStringLiteral("Beim Import oben „Hinzufügen“ wählen und die Fotos aus „") + photos
             + QStringLiteral(
                 "“ nehmen: Lightroom lässt sie, wo sie sind. Ordner nur in Lightroom verschieben, nie im ")
             + PlatformWords::word(QStringLiteral("Finder"))
             + QStringLiteral(". Sicherung beim Beenden: „Katalogeinstellungen › Allgemein › Katalog sichern“, im "
                              "Fenster „Katalog sichern“ bei „Sicherungsordner“ auf „Wählen“ und „")
             + drive + QStringLiteral("/Lightroom/Backups“ nehmen.")});
    section.steps.push_back(
        {QStringLiteral("DaVinci: Projekte auf die SSD, Cache auf die schnellste Platte"),
         QStringLiteral("Ein Ordner je Projekt unter „") + projects
             + QStringLiteral("“. Cache und Proxys gehören auf die schnellste Platte, meist die interne: „File › "
                              "Project Settings › Master Settings › Working Folders“.")});
    section.steps.push_back({QStringLiteral("Den Eingang einmal die Woche leeren"),
                             QStringLiteral("Was im Eingang liegt, kommt in die Bibliothek oder in ein Projekt. Was "
                                            "dort liegt, sortiert Ordnen nicht für dich.")});
    section.steps.push_back({QStringLiteral("Ordnen prüft von selbst"),
                             QStringLiteral("Einmal die Woche, sobald „") + drive
                                 + QStringLiteral("“ angesteckt ist. Liegt etwas nicht an seinem Platz, meldet sich "
                                                  "Quorvel; ein Klick auf „Aufräumen …“ erledigt es.")});
    guide.sections.push_back(section);
    return guide;
}

QString OrganizeGuide::text() const
{
    QStringList parts;
    for (const Section& section : sections) {
        QStringList lines;
        int number = 0;
        for (const Step& step : section.steps)
            lines.push_back(QString::number(++number) + QStringLiteral(". ") + step.title + QStringLiteral(": ")
                            + step.text);
        parts.push_back(section.title + QLatin1Char('\n') + lines.join(QLatin1Char('\n')));
    }
    return parts.join(QStringLiteral("\n\n")) + QLatin1Char('\n');
}

size_t qHash(const OrganizeGuide::Step& step, size_t seed)
{
    return qHashMulti(seed, step.title, step.text);
}

size_t qHash(const OrganizeGuide::Section& section, size_t seed)
{
    return qHashMulti(seed, section.title, qHashRange(section.steps.cbegin(), section.steps.cend()));
}

size_t qHash(const OrganizeGuide& guide, size_t seed)
{
    return qHashRange(guide.sections.cbegin(), guide.sections.cend(), seed);
}

} // namespace kelvast
