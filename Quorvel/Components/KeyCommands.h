#pragma once

// The application's keyboard commands with their Linux key sequences, in one
// table: the shortcuts of the windows, the menus, the shortcut overview and
// every text that names a shortcut read them here. The Mac's Command key is
// Ctrl here, Option is Alt and Control is Meta.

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
/// The assignments as a board, a list or a calendar.
const KeyCommand& assignmentBoard();
const KeyCommand& assignmentList();
const KeyCommand& assignmentCalendar();
/// Saves the backup report of a card as a text file ("Speichern …").
const KeyCommand& saveReport();

// Everywhere in the main window.
const KeyCommand& newAdventure();
const KeyCommand& newAssignment();
const KeyCommand& newCollection();
const KeyCommand& secureNow();
const KeyCommand& pauseSecuring();
const KeyCommand& showCard();
/// The workspaces by their place in the profile: "Medien", "Social".
const KeyCommand& mediaWorkspace();
const KeyCommand& socialWorkspace();
const KeyCommand& today();
const KeyCommand& assignments();
const KeyCommand& syncDetails();
const KeyCommand& departureCheck();
const KeyCommand& brands();
const KeyCommand& unsplash();
/// The help sheet with the feature tour, and with the shortcut overview.
const KeyCommand& helpTour();
const KeyCommand& shortcutOverview();
/// The search window of help topics and library items ("Suchen …").
const KeyCommand& helpSearch();

// An adventure's road: the stage at `position` 1 ... 4 (clamped).
const KeyCommand& stage(int position);

// The media grid and the viewer.
const KeyCommand& selectAll();
const KeyCommand& zoomIn();
const KeyCommand& zoomOut();
/// Shows the focused recordings in the file manager.
const KeyCommand& reveal();
/// The rating keys without modifier: "★" … "★★★★★" (1 … 5, clamped),
/// "Ohne Bewertung" (0) and "Ausschuss" (X).
const KeyCommand& rating(int stars);
const KeyCommand& noRating();
const KeyCommand& rejectRating();

/// Hides or shows the sidebar of the main window.
const KeyCommand& toggleSidebar();

// The assignments.
const KeyCommand& cardToLeftColumn();
const KeyCommand& cardToRightColumn();
const KeyCommand& archiveAssignment();
const KeyCommand& saveBriefing();

/// The command's keys as the desktop writes them ("Strg+Alt+I").
QString keysText(const KeyCommand& command);
/// Only the command's last key, without its modifiers ("I").
QString lastKeyText(const KeyCommand& command);
/// Two commands that differ only in their last key, as a range: the first
/// one's keys, an en dash and the last one's key ("Strg+1–4").
QString range(const KeyCommand& first, const KeyCommand& last);
/// `text` with the command's keys as the desktop writes them in brackets:
/// "Informationen einblenden (Strg+Alt+I)".
QString withKeys(const QString& text, const KeyCommand& command);
/// Every command, once each (the report's and the briefing's saving share
/// Ctrl+S: they never show at the same time).
QList<KeyCommand> all();
} // namespace KeyCommands

} // namespace quorvel
