#pragma once

// Lets a test meet file permissions as an ordinary user would, also when
// the tests run as root (who may open everything whatever its mode).

#include <QString>

namespace kelvast::testing {

// While it lives, this thread opens files as another user would: as root,
// by dropping the file system user (and with it the right to ignore
// permissions) and its effective capabilities for this thread; otherwise the
// test runs as such a user anyway.
class AsAnotherUser {
public:
    AsAnotherUser();
    ~AsAnotherUser();
    AsAnotherUser(const AsAnotherUser&) = delete;
    AsAnotherUser& operator=(const AsAnotherUser&) = delete;

    // Permissions now hold for this thread: `folder` takes no new file.
    static bool cannotCreateIn(const QString& folder);
    // Permissions now hold for this thread: `file` cannot be read.
    static bool cannotRead(const QString& file);

private:
    bool m_switched = false;
    bool m_dropped = false;
    unsigned m_effective[2] = {};
};

} // namespace kelvast::testing
