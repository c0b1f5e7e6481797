#pragma once

// The names OneDrive and SharePoint refuse, with the German sentence of the
// first rule a name breaks. Checked before a folder is created or a file is
// uploaded, so the user reads why instead of meeting a failed transfer.

#include <QString>
#include <QStringList>

#include <optional>

namespace kelvast::OneDriveNames {

/// The sentence of the first rule `name` breaks; absent when it breaks none.
std::optional<QString> problem(const QString& name);
/// The sentence for the first component that breaks a rule; each component
/// is judged as given (a "/" inside one breaks the character rule).
std::optional<QString> problem(const QStringList& components);

} // namespace kelvast::OneDriveNames
