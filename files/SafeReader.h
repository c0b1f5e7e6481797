#pragma once

// The one way the file services read files that other programs or devices
// write (the phone's inbox files, settings files of the earlier version,
// anything in a shared folder). Every name below the root is opened
// relative to its folder with O_NOFOLLOW|O_NONBLOCK: a symbolic link, a
// FIFO or a device is refused instead of leading outside the root or
// hanging the thread; the size is checked on the open descriptor and at
// most the cap is read.

#include "core/KelvastError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace kelvast {

class SafeReader {
public:
    /// Why a read was refused although the system calls worked.
    class Refused : public ErrorBase<Refused> {
    public:
        enum class Reason {
            outsideRoot, // the path is absolute, has a ".." or a NUL, or is empty
            notRegularFile, // a link, folder, FIFO, device or socket where a file was expected
            notFolder, // a link or file where a folder was expected
            tooLarge, // larger than the cap
        };
        explicit Refused(Reason reason) : m_reason(reason) {}
        Reason reason() const { return m_reason; }
        QString message() const override;

    private:
        Reason m_reason;
    };

    /// Opens the folder `relative` below `root` (the root itself when
    /// `relative` is empty). The root may be reached through links; every
    /// component below it must be a real folder. Throws PosixError or Refused.
    explicit SafeReader(const QString& root, const QString& relative = {});
    ~SafeReader();
    SafeReader(SafeReader&& other) noexcept;
    SafeReader& operator=(SafeReader&& other) noexcept;
    SafeReader(const SafeReader&) = delete;
    SafeReader& operator=(const SafeReader&) = delete;

    /// The names in the folder, in the order the file system gives them
    /// ("." and ".." left out; names that are not valid in the system's file
    /// name encoding are left out too, as they could not be opened again).
    /// Throws PosixError.
    QStringList names() const;

    /// The whole content of the regular file `name` directly in this
    /// folder, at most `cap` bytes. Throws PosixError or Refused.
    QByteArray read(const QString& name, qint64 cap) const;
    /// The same into `bytes`, whose room is used again: one buffer serves a
    /// whole folder of files. `bytes` is empty when it throws.
    void read(const QString& name, qint64 cap, QByteArray& bytes) const;

    /// One file at `relative` below `root`.
    static QByteArray readFile(const QString& root, const QString& relative, qint64 cap);

    /// The components of a relative path ("." and empty pieces dropped);
    /// absent when it is empty, absolute, or holds ".." or a NUL.
    static std::optional<QStringList> components(const QString& relative);

private:
    int m_fd = -1;
};

} // namespace kelvast
