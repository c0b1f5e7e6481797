#pragma once

// How the application tells the user about a hand-off to the desktop that
// failed (`platform/DesktopHandoff`): the sentence shows at once as a toast
// of the main window; a sign-in whose address no browser took gets a small
// window with the sentence, the address to copy ("Adresse kopieren") and
// "Abbrechen", and closes by itself when the sign-in ends.

class QDialog;

namespace kelvast::platform {
class WebAuthSession;
}

namespace quorvel::HandoffNotices {

/// Installs both for the life of the process (main() calls it once).
void install();
/// Shows the window for a sign-in whose address no browser took.
void showSignInAddress(kelvast::platform::WebAuthSession* session);
/// The window shown now, if any (tests).
QDialog* signInAddressWindow();

} // namespace quorvel::HandoffNotices
