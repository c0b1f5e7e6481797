#pragma once

// Asks before quitting while recordings are being secured: while the
// protection copies or a card is imported. Every way to quit goes through it.

#include "Quorvel/Protection/Protection.h"

#include <QString>

#include <functional>

class QCloseEvent;
class QWidget;

namespace quorvel {

class AppModel;

namespace QuitGuard {

/// Whether quitting needs the question.
bool needsAsking(Protection::Phase phase, bool anyCardImporting);
/// Whether the running model (if any) needs the question.
bool needsAsking(const AppModel* model);

enum class Answer { keepSecuring, quitAnyway };
/// The question's explanation; the hint at "Pause" only where a pause is
/// offered.
QString informativeText(bool pauseOffered);
/// Whether the running work can be paused: a copy run to the backup or the
/// cloud (a card import cannot).
bool offersPause(AppModel* model);
/// The question itself (modal). "Weiter sichern" is the default.
Answer ask(QWidget* parent, bool pauseOffered);

/// The whole guard: true when the application may quit now.
bool allowsQuit(AppModel* model, QWidget* parent);

/// Closing a main window: it only hides while `closeHides` says the tray is
/// the way back (or nobody asks); otherwise the close is a request to quit.
void closeWindow(QCloseEvent* event, const std::function<bool()>& closeHides,
                 const std::function<void()>& onQuitRequested);

} // namespace QuitGuard
} // namespace quorvel
