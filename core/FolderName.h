#pragma once

// How any typed text (a post title, an assignment name) becomes one safe
// folder name on a disk or a cloud drive. The team project layout and the
// delivery of an assignment's files both name their folders this way.

#include <QString>

namespace kelvast::FolderName {

/// The text as a folder name, judged per user-visible character: the double
/// quote, "*", ":", "<", ">", "?", "/", "\", "|" and every character that
/// holds a control or format character become "-"; dots and white space are
/// then removed from both ends; "Post" when nothing is left. Never fails.
QString safe(const QString& text);

} // namespace kelvast::FolderName
