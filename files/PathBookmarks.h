#pragma once

// Folder bookmarks on Linux: there is no sandbox, so a bookmark is the
// folder's absolute path together with its device and inode numbers. The
// numbers notice a folder that was replaced or a disk that came back under
// another device number: the bookmark then counts as stale and is renewed
// when it still leads to the right place. Resolving checks that the folder
// still exists and can be read.
//
// The bytes are compact JSON: {"device":…,"inode":…,"path":"…","readOnly":…}.

#include "files/FolderGrant.h"

namespace kelvast {

class PathBookmarks : public FolderBookmarks {
public:
    /// Throws PosixError when the folder cannot be opened or is no folder,
    /// DecodingError when the bytes are no bookmark of ours.
    Resolved resolve(const QByteArray& bookmark) override;
    /// Throws PosixError when the folder cannot be opened for reading or is
    /// no folder.
    QByteArray bookmark(const QString& folder, bool readOnly) override;
};

} // namespace kelvast
