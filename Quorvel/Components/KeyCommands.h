#pragma once

// The application's keyboard commands with their Linux key sequences, in one
// table: the shortcuts of the windows and the shortcut overview read them here.

#include <QKeySequence>
#include <QList>
#include <QString>

namespace quorvel {

struct KeyCommand {
    QString title;
    QKeySequence keys;

    bool operator==(const KeyCommand&) const = default;
};

namespace KeyCommands {
const KeyCommand& settings();
const KeyCommand& quit();
/// Shows or hides the inspector column ("Informationen einblenden").
const KeyCommand& toggleInspector();
/// The window's undo stack: one step back, one step forward again.
const KeyCommand& undo();
const KeyCommand& redo();
/// Back from an assignment to all assignments.
const KeyCommand& allAssignments();
/// The assignments as a board or as a list (named by the tour's texts; the
/// overview lists them once the menu offers them).
const KeyCommand& assignmentBoard();
const KeyCommand& assignmentList();
/// Saves the backup report of a card as a text file ("Speichern …").
const KeyCommand& saveReport();
/// `text` with the command's keys as the desktop writes them in brackets:
/// "Informationen einblenden (Strg+Alt+I)".
QString withKeys(const QString& text, const KeyCommand& command);
/// Every command, in the order the overview lists them.
QList<KeyCommand> all();
} // namespace KeyCommands

} // namespace quorvel
