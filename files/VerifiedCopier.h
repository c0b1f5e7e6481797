#pragma once

// The verified copy: one file to a new place, never over anything that
// lies there, proved equal to the source before its name appears.
//
// The bytes go first to a hidden partial file next to the target
// (".<name>.<UUID>.brevlin-partial"). Reading the source overlaps writing
// the partial (two 8 MiB buffers, one writer thread). The source's
// QuickXorHash and XXH3-128 are taken as it is read; after the partial is
// flushed to the medium and dropped from the cache it is read back from the
// disk, and both hashes must agree. Only then is the partial committed under
// the target name without replacing anything, and the folder flushed.
//
// A copy only ever goes into a chosen folder (a library, a backup folder,
// a card import's target) that still lies on the volume it was chosen on:
// checked before any folder is created and again right before the copy
// gets its name. Folders and the partial are made from the open chosen
// folder, so nothing is written to the disk that an unplugged drive leaves
// its empty mount point on. The source is checked after its last read and
// once more after the read-back, right before the commit: a file that
// changed while it was copied never counts as copied. The copy keeps the
// source's access and modification times (the proof covers the content).
//
// Every call blocks its thread; run it away from the GUI thread.

#include "core/QuickXorHash.h"
#include "files/VolumeCheck.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace kelvast::VerifiedCopier {

/// Copies `from` to `to`, which must lie below the chosen folder `target`,
/// and returns the copy's fingerprint (the bytes read from the source).
/// `expected`, when given, must agree with it. Throws VolumeMissingError
/// when the chosen folder no longer lies on its volume (also when that is
/// why a step failed), VerifiedCopyError (destinationExists,
/// verificationFailed, sourceChanged), DriveError for a disk error or
/// PosixError. On any failure nothing under `to` was written, replaced or
/// removed, and the partial file is gone. The destination's folders below
/// the chosen folder are created when missing and stay; the chosen folder
/// itself must exist.
Fingerprint copy(const QString& from, const QString& to, const ChosenFolder& target,
                 const std::optional<Fingerprint>& expected = std::nullopt);

/// The same into a chosen folder that is held already (the copies of a
/// batch into one folder share one guard).
Fingerprint copy(const QString& from, const QString& to, const VolumeCheck::Guard& target,
                 const std::optional<Fingerprint>& expected = std::nullopt);

/// A copy that has its name, in a folder not flushed since: it counts only
/// once its folder has been flushed (`flushFolder`) after the name
/// appeared. Owns the open folder; move-only.
class Unflushed {
public:
    Unflushed(Fingerprint fingerprint, int folder) : m_fingerprint(fingerprint), m_folder(folder) {}
    ~Unflushed();
    Unflushed(Unflushed&& other) noexcept;
    Unflushed& operator=(Unflushed&& other) noexcept;
    Unflushed(const Unflushed&) = delete;
    Unflushed& operator=(const Unflushed&) = delete;

    const Fingerprint& fingerprint() const { return m_fingerprint; }
    /// The open folder the copy got its name in.
    int folder() const { return m_folder; }

private:
    Fingerprint m_fingerprint;
    int m_folder = -1;
};

/// `copy` up to the name, without the flush of the folder that the name was
/// made in. Callers that copy many files into few folders flush each folder
/// once for all the copies named in it since its last flush, before any of
/// them counts. Same errors and guarantees as `copy` up to that flush.
Unflushed copyUnflushed(const QString& from, const QString& to, const VolumeCheck::Guard& target,
                        const std::optional<Fingerprint>& expected = std::nullopt);

/// A copy whose partial file is written and hashed, not yet read back or
/// named: the first half of a copy for callers that flush many copies with
/// one flush of their file system (`posix::syncfs`) instead of one flush of
/// each file. Removes its partial when it goes unnamed. Move-only.
class Written {
public:
    struct State;
    explicit Written(std::unique_ptr<State> state);
    ~Written();
    Written(Written&&) noexcept;
    Written& operator=(Written&&) noexcept;
    Written(const Written&) = delete;
    Written& operator=(const Written&) = delete;

    /// Whether the partial still waits for a flush of its file system
    /// (`posix::syncfs` of `folder()`, begun after `writeUnflushed`
    /// returned) before `nameAfterFlush`. False where that flush does not
    /// cover files (`posix::syncfsCoversFiles`): the copy then flushed its
    /// own file, and its name needs the flush of its folder.
    bool awaitsFlush() const;
    /// The open folder the partial lies in; opened before the partial was
    /// made, so a flush of its file system through it reports every failed
    /// write of the partial.
    int folder() const;
    /// Orders the openings of `folder()` among all copies (lower: earlier).
    std::uint64_t openedAt() const;

private:
    friend Unflushed nameAfterFlush(Written written, const VolumeCheck::Guard& target);
    std::unique_ptr<State> m_state;
};

/// `copyUnflushed` up to the written partial: the source read once, hashed
/// and written, the partial not flushed to the medium where its file
/// system's flush covers it (`Written::awaitsFlush`). Same errors as
/// `copy` for these steps; on failure the partial is gone.
Written writeUnflushed(const QString& from, const QString& to, const VolumeCheck::Guard& target,
                       const std::optional<Fingerprint>& expected = std::nullopt);

/// The rest of `copyUnflushed` once the partial is on the medium (its file
/// system flushed after `writeUnflushed` returned, when it awaited that):
/// read back from the disk and compared, the source checked once more, the
/// name made without the flush of its folder. The copy counts only once its
/// folder (or its file system) has been flushed after that. Same errors and
/// guarantees as `copy` up to that flush.
Unflushed nameAfterFlush(Written written, const VolumeCheck::Guard& target);

/// Flushes the open folder `folder` (its new names). Throws DriveError
/// (naming the drive of `path`, a copy in it) or PosixError.
void flushFolder(int folder, const QString& path);

/// A fresh hidden partial name next to `target`: a dot, the target's name,
/// a dot, a new UUID (uppercase) and ".brevlin-partial". A name too long to
/// carry all of that is shortened, so the partial name stays within the
/// file system's limit of 255 bytes.
QString partialURL(const QString& target);

/// For the last moments of a program that ends while copies still run:
/// removes the partial file of every copy in flight (the copy itself then
/// fails, whatever step it is in, and never gets its name), and from now on
/// every copy fails at its start with PosixError(ECANCELED) before it
/// writes anything. A copy that is just creating its partial may still
/// leave it; the next start's sweep removes it.
void abandonCopiesInFlight();

/// Moves `partial` to `target` without replacing anything there, then
/// flushes the folder. Throws VerifiedCopyError::destinationExists or
/// PosixError; on failure the partial stays where it is.
void commit(const QString& partial, const QString& target);

} // namespace kelvast::VerifiedCopier
