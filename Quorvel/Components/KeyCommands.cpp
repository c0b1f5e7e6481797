#include "Quorvel/Components/KeyCommands.h"

#include "core/PlatformWords.h"

#include <algorithm>

namespace quorvel::KeyCommands {

namespace {

KeyCommand command(const char* title, const char* keys)
{
    return KeyCommand{QString::fromUtf8(title), QKeySequence(QString::fromLatin1(keys))};
}

} // namespace

#define QUORVEL_KEY_COMMAND(name, title, keys)                                                                         \
    const KeyCommand& name()                                                                                           \
    {                                                                                                                  \
        static const KeyCommand made = command(title, keys);                                                           \
        return made;                                                                                                   \
    }

QUORVEL_KEY_COMMAND(settings, "Einstellungen …", "Ctrl+,")
QUORVEL_KEY_COMMAND(quit, "Quorvel beenden", "Ctrl+Q")
QUORVEL_KEY_COMMAND(saveReport, "Speichern …", "Ctrl+S")
QUORVEL_KEY_COMMAND(toggleInspector, "Informationen einblenden", "Ctrl+Alt+I")
QUORVEL_KEY_COMMAND(allAssignments, "Alle Aufträge", "Ctrl+[")
QUORVEL_KEY_COMMAND(assignmentBoard, "Board", "Meta+Ctrl+1")
QUORVEL_KEY_COMMAND(assignmentList, "Liste", "Meta+Ctrl+2")
QUORVEL_KEY_COMMAND(assignmentCalendar, "Kalender", "Meta+Ctrl+3")
QUORVEL_KEY_COMMAND(undo, "Widerrufen", "Ctrl+Z")
QUORVEL_KEY_COMMAND(redo, "Wiederholen", "Ctrl+Shift+Z")

QUORVEL_KEY_COMMAND(newAdventure, "Neues Abenteuer …", "Ctrl+N")
QUORVEL_KEY_COMMAND(newAssignment, "Neuer Auftrag …", "Meta+Ctrl+N")
QUORVEL_KEY_COMMAND(newCollection, "Neue Sammlung …", "Ctrl+Alt+N")
QUORVEL_KEY_COMMAND(secureNow, "Sichern", "Ctrl+Shift+S")
QUORVEL_KEY_COMMAND(pauseSecuring, "Pause", "Ctrl+Shift+P")
QUORVEL_KEY_COMMAND(showCard, "Karte zeigen", "Ctrl+Shift+K")
QUORVEL_KEY_COMMAND(mediaWorkspace, "Medien", "Ctrl+Shift+1")
QUORVEL_KEY_COMMAND(socialWorkspace, "Social", "Ctrl+Shift+2")
QUORVEL_KEY_COMMAND(today, "Heute", "Ctrl+Alt+1")
QUORVEL_KEY_COMMAND(assignments, "Aufträge", "Ctrl+Alt+2")
QUORVEL_KEY_COMMAND(syncDetails, "Wo deine Aufnahmen liegen …", "Ctrl+Alt+3")
QUORVEL_KEY_COMMAND(departureCheck, "Abreise-Check …", "Ctrl+Alt+4")
QUORVEL_KEY_COMMAND(brands, "Marken …", "Ctrl+Alt+5")
QUORVEL_KEY_COMMAND(unsplash, "Unsplash …", "Ctrl+Alt+6")
QUORVEL_KEY_COMMAND(helpTour, "Hilfe zu Quorvel", "Ctrl+?")
QUORVEL_KEY_COMMAND(shortcutOverview, "Tastenkürzel", "Ctrl+/")

const KeyCommand& helpSearch()
{
    // The desktop's own help key (F1).
    static const KeyCommand made{QStringLiteral("Suchen …"), QKeySequence(QKeySequence::HelpContents)};
    return made;
}

QUORVEL_KEY_COMMAND(noRating, "Ohne Bewertung", "0")
QUORVEL_KEY_COMMAND(rejectRating, "Ausschuss", "X")
QUORVEL_KEY_COMMAND(toggleSidebar, "Seitenleiste ausblenden", "Meta+Ctrl+S")
QUORVEL_KEY_COMMAND(selectAll, "Alle wählen", "Ctrl+A")
QUORVEL_KEY_COMMAND(zoomIn, "Größer", "Ctrl++")
QUORVEL_KEY_COMMAND(zoomOut, "Kleiner", "Ctrl+-")

QUORVEL_KEY_COMMAND(cardToLeftColumn, "Karte in die linke Spalte", "Ctrl+Left")
QUORVEL_KEY_COMMAND(cardToRightColumn, "Karte in die rechte Spalte", "Ctrl+Right")
QUORVEL_KEY_COMMAND(archiveAssignment, "Archivieren", "Ctrl+Backspace")
QUORVEL_KEY_COMMAND(saveBriefing, "Briefing speichern", "Ctrl+S")

#undef QUORVEL_KEY_COMMAND

const KeyCommand& reveal()
{
    static const KeyCommand made{QStringLiteral("Im ") + kelvast::PlatformWords::word(QStringLiteral("Finder"))
                                     + QStringLiteral(" zeigen"),
                                 QKeySequence(QStringLiteral("Ctrl+Shift+R"))};
    return made;
}

const KeyCommand& stage(int position)
{
    static const KeyCommand stages[] = {command("Sichern", "Ctrl+1"), command("Auswählen", "Ctrl+2"),
                                        command("Übergeben", "Ctrl+3"), command("Posten", "Ctrl+4")};
    return stages[std::clamp(position, 1, 4) - 1];
}

const KeyCommand& rating(int stars)
{
    static const KeyCommand ratings[] = {KeyCommand{QString(1, QChar(0x2605)), QKeySequence(Qt::Key_1)},
                                         KeyCommand{QString(2, QChar(0x2605)), QKeySequence(Qt::Key_2)},
                                         KeyCommand{QString(3, QChar(0x2605)), QKeySequence(Qt::Key_3)},
                                         KeyCommand{QString(4, QChar(0x2605)), QKeySequence(Qt::Key_4)},
                                         KeyCommand{QString(5, QChar(0x2605)), QKeySequence(Qt::Key_5)}};
    return ratings[std::clamp(stars, 1, 5) - 1];
}

QString keysText(const KeyCommand& command)
{
    return command.keys.toString(QKeySequence::NativeText);
}

QString lastKeyText(const KeyCommand& command)
{
    if (command.keys.isEmpty())
        return {};
    return QKeySequence(QKeyCombination(command.keys[0].key())).toString(QKeySequence::NativeText);
}

QString range(const KeyCommand& first, const KeyCommand& last)
{
    return keysText(first) + QChar(0x2013) + lastKeyText(last);
}

QString withKeys(const QString& text, const KeyCommand& command)
{
    return text + QStringLiteral(" (") + keysText(command) + QLatin1Char(')');
}

QList<KeyCommand> all()
{
    return {settings(),
            quit(),
            undo(),
            redo(),
            toggleInspector(),
            allAssignments(),
            saveReport(),
            newAdventure(),
            newAssignment(),
            newCollection(),
            secureNow(),
            pauseSecuring(),
            showCard(),
            mediaWorkspace(),
            socialWorkspace(),
            today(),
            assignments(),
            syncDetails(),
            departureCheck(),
            brands(),
            unsplash(),
            helpTour(),
            shortcutOverview(),
            helpSearch(),
            stage(1),
            stage(2),
            stage(3),
            stage(4),
            selectAll(),
            zoomIn(),
            zoomOut(),
            reveal(),
            assignmentBoard(),
            assignmentList(),
            assignmentCalendar(),
            cardToLeftColumn(),
            cardToRightColumn(),
            archiveAssignment(),
            saveBriefing(),
            rating(1),
            rating(2),
            rating(3),
            rating(4),
            rating(5),
            noRating(),
            rejectRating(),
            toggleSidebar()};
}

} // namespace quorvel::KeyCommands
