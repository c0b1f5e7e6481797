/*
 * Supplies the fixed German texts of the feature tour, built afresh on every call. Most of the
 * wording is literal, but the shortcuts for the inspector, the board and the calendar are fetched
 * from KeyCommands while the list is built, so a key changed there reaches these sentences by
 * itself. The keys 1 to 5, X and Leertaste are written out in the text and have to be kept in step
 * by hand.
 */
#include "Quorvel/HelpViews/TourPage.h"

#include "Quorvel/Components/KeyCommands.h"

#include <QKeySequence>

namespace quorvel {

namespace detail_tourpage {

QString keysOf(const KeyCommand& command)
{
    return KeyCommands::keysText(command);
}

/// "Meta+Strg+1 und 3": the board's keys, then only the last key of the
/// calendar's, as both share their modifiers (the list, between them, is 2).
QString boardAndCalendarKeys()
{
    // Holds only as long as both commands share their modifiers: if the calendar got others, the
    // text would still show its last key alone and name the wrong shortcut.
    return keysOf(KeyCommands::assignmentBoard()) + QStringLiteral(" und ")
        + KeyCommands::lastKeyText(KeyCommands::assignmentCalendar());
}

} // namespace detail_tourpage

QList<TourPage> TourPage::pages()
{
    using namespace detail_tourpage;
    // The fields are filled by position: kind, area, title, text. The last three are all QString,
    // so swapping two of them still compiles and shows up only on screen.
    return {
        {Kind::secure, QStringLiteral("Sichern"), QStringLiteral("Karte rein, ein Knopf sichert."),
         QStringLiteral("Aus Kamera, Drohne, Osmo oder Actioncam: Quorvel kopiert die ganze Karte, liest jede Kopie "
                        "zurück, prüft die Inhalte und sichert ins Backup und nach OneDrive weiter. Erst wenn jede "
                        "Datei zweimal geprüft liegt, sagt es: Die Karte ist frei. Formatieren tust du selbst im "
                        "Gerät.")},
        {Kind::select, QStringLiteral("Auswählen"), QStringLiteral("Sterne vergeben, Ausschuss beiseite."),
         QStringLiteral("Mit 1 bis 5 bewertest du, X markiert Ausschuss. Sterne aus der Kamera sind schon da, in der "
                        "Kamera Geschütztes zählt wie 4 Sterne. Leertaste zeigt Quick Look, ")
             + keysOf(KeyCommands::toggleInspector())
             + QStringLiteral(" alles über das Bild. Gelöscht wird nie etwas.")},
        {Kind::assignments, QStringLiteral("Aufträge"),
         QStringLiteral("Alles, was veröffentlicht wird, ist ein Auftrag."),
         QStringLiteral("Idee, Geplant, In Arbeit, Fertig, Gepostet: als Board oder Kalender (")
             + boardAndCalendarKeys()
             + QStringLiteral("). Aus dem Auftrag öffnest du Lightroom, DaVinci oder Edits. Quorvel erinnert am "
                              "Vortag und am Morgen.")},
        {Kind::organize, QStringLiteral("Sammlungen"), QStringLiteral("Ein Original, beliebig viele Sammlungen."),
         QStringLiteral("Eine Sammlung füllst du von Hand oder sie füllt sich mit einer Regel. Sie enthält nur "
                        "Verweise: Ein Clip steckt in drei Sammlungen, ohne mehr Platz zu belegen.")},
        {Kind::handoff, QStringLiteral("Übergeben und Posten"), QStringLiteral("Bearbeitet wird woanders."),
         QStringLiteral("Quorvel übergibt an Lightroom Classic, DaVinci oder Edits und holt die Fassungen zurück. "
                        "Cover, Ausschnitte und Safe Zones sind Vorschläge, das Original bleibt, wie es ist.")},
    };
}

} // namespace quorvel
