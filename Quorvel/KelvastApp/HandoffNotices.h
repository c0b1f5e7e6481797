#pragma once

// How the application tells the user about a hand-off to the desktop that
// failed (`platform/DesktopHandoff`): the sentence shows at once as a toast
// of the main window, with the folder or file it names. An address that no
// program opened gets a small window with the sentence, the address to
// copy ("Adresse kopieren") and "Schließen"; so does a sign-in whose
// address no browser took, with "Abbrechen", closing by itself when the
// sign-in ends.

class QDialog;

namespace kelvast::platform {
class WebAuthSession;
}

namespace quorvel::HandoffNotices {

/// Installs both for the life of the process (main() calls it once).
void install();
/// Shows the window for an address that no program opened.
void showAddress(const QString& sentence, const QString& address);
/// The address window shown now, if any (tests).
QDialog* addressWindow();
/// Shows the window for a sign-in whose address no browser took.
void showSignInAddress(kelvast::platform::WebAuthSession* session);
/// The window shown now, if any (tests).
QDialog* signInAddressWindow();

} // namespace quorvel::HandoffNotices
