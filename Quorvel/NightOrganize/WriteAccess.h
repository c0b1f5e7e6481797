#pragma once

// The write access every organize run asks for before it touches a folder:
// the night's organize step, the merge of two adventures and the undo of a
// cleanup all go through this one function.
//
// Outside a confined run the folders are answered as they are; the file
// system itself decides later what may be written. In a confined run a
// folder that can be written already is answered as it is, and for any
// other one the open panel asks the user for a remembered read-write grant.
// The first refused or cancelled panel ends the whole request with nothing,
// and no later folder is asked for. GUI thread (the panel is modal).

#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

/// The folders to write to, in the order given (a granted folder in place of
/// the one asked for), or nothing when the user refused or cancelled.
std::optional<QStringList> writeAccess(const QStringList& paths);

/// "Zum Aufräumen braucht Quorvel Schreibrecht für „<name>“. Es legt nur in
/// den Papierkorb und verschiebt nur auf derselben Platte."
QString writeAccessMessage(const QString& path);

} // namespace quorvel
