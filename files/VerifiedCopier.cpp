#include "files/VerifiedCopier.h"

#include "files/FileFingerprinter.h"
#include "files/Posix.h"
#include "files/StreamingCopy.h"
#include "files/VerifiedCopyError.h"
#include "platform/FileSystemFlush.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <xxhash.h>

namespace kelvast::VerifiedCopier {

namespace detail_verifiedcopier {

constexpr qsizetype kNameMaxBytes = 255;
// "." + name + "." + 36 UUID characters + ".brevlin-partial"
constexpr qsizetype kPartialOverhead = 1 + 1 + 36 + 16;

struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            posix::close(fd);
    }
};

using Side = DriveError::Side;

// The partial files of the copies in flight, each by its folder (open for
// as long as it is listed) and its name there, so that the way out of the
// program can remove what copies it could not wait for leave behind.
struct CopiesInFlight {
    std::mutex lock;
    bool abandoned = false;
    std::vector<std::pair<int, std::string>> partials;

    static CopiesInFlight& shared()
    {
        static CopiesInFlight copies;
        return copies;
    }
};

// Lists one copy's partial for the time of its copy. Once the copies are
// abandoned no copy starts any more.
class InFlight {
public:
    InFlight(int folder, const QString& name) : m_folder(folder), m_name(QFile::encodeName(name).toStdString())
    {
        CopiesInFlight& copies = CopiesInFlight::shared();
        const std::lock_guard guard(copies.lock);
        if (copies.abandoned)
            posix::throwError(ECANCELED);
        copies.partials.emplace_back(m_folder, m_name);
    }
    ~InFlight()
    {
        CopiesInFlight& copies = CopiesInFlight::shared();
        const std::lock_guard guard(copies.lock);
        std::erase(copies.partials, std::pair(m_folder, m_name));
    }
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;

private:
    int m_folder;
    std::string m_name;
};

// Runs one step of the copy; a failed system call in it is an error of
// `side` (for EIO: naming the drive of `path`).
template <typename Step> auto onSide(Side side, const QString& path, Step&& step)
{
    try {
        return step();
    } catch (const DriveError&) {
        throw;
    } catch (const PosixError& e) {
        DriveError::raiseFor(e.code(), side, path);
    }
}

// Copies the source into the new partial file `name` in the open folder
// `folder`, hashing what it reads; the copy keeps the source's times. The
// source's attributes as it was read go to `source`.
FileFingerprinter::Reading copyAndHash(const QString& from, int folder, const QString& name, const QString& partial,
                                       struct stat& source, bool flushToMedium)
{
    QuickXorHash hash;
    XXH3_state_t* strong = XXH3_createState();
    if (!strong)
        throw std::bad_alloc();
    struct StrongGuard {
        XXH3_state_t* state;
        ~StrongGuard() { XXH3_freeState(state); }
    } strongGuard{strong};
    XXH3_128bits_reset(strong);

    StreamingCopy::Request request;
    request.from = from;
    request.folder = folder;
    request.name = name;
    request.path = partial;
    request.feed = [&](const unsigned char* data, std::size_t size) {
        hash.update(data, size);
        XXH3_128bits_update(strong, data, size);
    };
    request.keepTimes = true; // a recording keeps the date it was made on
    request.flushToMedium = flushToMedium;
    const qint64 count = StreamingCopy::copy(request, &source);

    FileFingerprinter::Reading reading;
    reading.fingerprint = Fingerprint(count, hash.finalize());
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(strong));
    std::memcpy(reading.strongHash.data(), canonical.digest, 16);
    return reading;
}

// The folder part of `to` below the chosen folder `root` ("" when `to`
// lies directly in it); absent when `to` does not lie below `root`.
std::optional<QString> folderBelow(const QString& root, const QString& to)
{
    const QString base = QDir::cleanPath(root);
    const QString clean = QDir::cleanPath(to);
    const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    if (!clean.startsWith(prefix) || clean.size() == prefix.size())
        return std::nullopt;
    const QString rest = clean.mid(prefix.size());
    const qsizetype slash = rest.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : rest.left(slash);
}

bool agree(const Fingerprint& a, const Fingerprint& b)
{
    return a.size == b.size && a.digest == b.digest;
}

// Gives the verified partial its name; the folder is flushed when `flush`.
void commitPartial(const QString& partial, const QString& target, bool flush)
{
    const QByteArray from = QFile::encodeName(partial);
    const QByteArray to = QFile::encodeName(target);
    const int error = flush ? posix::commitNoReplace(from.constData(), to.constData())
                            : posix::commitNoReplaceUnflushed(from.constData(), to.constData());
    if (error == EEXIST)
        throw VerifiedCopyError::destinationExists(target);
    if (error != 0)
        posix::throwError(error);
}

// Orders the openings of the folders copies are made in.
std::atomic<std::uint64_t> foldersOpened{0};

// The partial written and hashed; `flushItself` flushes it to the medium
// here (else the caller's flush of the file system does, where that flush
// covers files).
std::unique_ptr<Written::State> writePartial(const QString& from, const QString& to, const VolumeCheck::Guard& target,
                                             const std::optional<Fingerprint>& expected, bool flushItself);

// The written partial read back from the disk, compared, and named (and
// the flush of its folder when `flush`); hands the open folder to
// `keptFolder` when given.
Fingerprint nameWritten(Written::State& written, const VolumeCheck::Guard& target, bool flush, int* keptFolder);

} // namespace detail_verifiedcopier

// A copy between its partial's writing and its name.
struct Written::State {
    QString from;
    QString to;
    QString partial;
    QString partialName;
    detail_verifiedcopier::Descriptor folder;
    std::uint64_t openedAt = 0;
    bool awaitsFlush = false;
    bool named = false;
    std::unique_ptr<detail_verifiedcopier::InFlight> listed; // after the folder: unlisted before it closes
    struct stat source {};
    FileFingerprinter::Reading copied;

    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State()
    {
        listed.reset();
        if (!named && folder.fd >= 0)
            posix::unlinkat(folder.fd, QFile::encodeName(partialName).constData(), 0);
    }
};

QString partialURL(const QString& target)
{
    using namespace detail_verifiedcopier;
    QString folder;
    QString name = target;
    const qsizetype slash = target.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0) {
        folder = target.left(slash + 1);
        name = target.mid(slash + 1);
    }
    // Shorten a long name by whole characters until the partial name fits.
    while (name.toUtf8().size() + kPartialOverhead > kNameMaxBytes && !name.isEmpty()) {
        name.chop(1);
        if (!name.isEmpty() && name.back().isHighSurrogate())
            name.chop(1);
    }
    return folder + QLatin1Char('.') + name + QLatin1Char('.')
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".brevlin-partial");
}

void commit(const QString& partial, const QString& target)
{
    detail_verifiedcopier::commitPartial(partial, target, true);
}

Fingerprint copy(const QString& from, const QString& to, const ChosenFolder& target,
                 const std::optional<Fingerprint>& expected)
{
    const VolumeCheck::Guard guard(target);
    return copy(from, to, guard, expected);
}

Fingerprint copy(const QString& from, const QString& to, const VolumeCheck::Guard& target,
                 const std::optional<Fingerprint>& expected)
{
    using namespace detail_verifiedcopier;
    const std::unique_ptr<Written::State> written = writePartial(from, to, target, expected, true);
    return nameWritten(*written, target, true, nullptr);
}

Unflushed copyUnflushed(const QString& from, const QString& to, const VolumeCheck::Guard& target,
                        const std::optional<Fingerprint>& expected)
{
    using namespace detail_verifiedcopier;
    const std::unique_ptr<Written::State> written = writePartial(from, to, target, expected, true);
    int folder = -1;
    const Fingerprint fingerprint = nameWritten(*written, target, false, &folder);
    return Unflushed(fingerprint, folder);
}

Written writeUnflushed(const QString& from, const QString& to, const VolumeCheck::Guard& target,
                       const std::optional<Fingerprint>& expected)
{
    return Written(detail_verifiedcopier::writePartial(from, to, target, expected, false));
}

Unflushed nameAfterFlush(Written written, const VolumeCheck::Guard& target)
{
    if (!written.m_state)
        posix::throwError(EINVAL);
    int folder = -1;
    const Fingerprint fingerprint = detail_verifiedcopier::nameWritten(*written.m_state, target, false, &folder);
    return Unflushed(fingerprint, folder);
}

Written::Written(std::unique_ptr<State> state) : m_state(std::move(state))
{}
Written::~Written() = default;
Written::Written(Written&&) noexcept = default;
Written& Written::operator=(Written&&) noexcept = default;

bool Written::awaitsFlush() const
{
    return m_state && m_state->awaitsFlush;
}

int Written::folder() const
{
    return m_state ? m_state->folder.fd : -1;
}

std::uint64_t Written::openedAt() const
{
    return m_state ? m_state->openedAt : 0;
}

void abandonCopiesInFlight()
{
    detail_verifiedcopier::CopiesInFlight& copies = detail_verifiedcopier::CopiesInFlight::shared();
    const std::lock_guard guard(copies.lock);
    copies.abandoned = true;
    for (const auto& [folder, name] : copies.partials)
        posix::unlinkat(folder, name.c_str(), 0);
}

void flushFolder(int folder, const QString& path)
{
    if (posix::fsyncFolderAt(folder) != 0)
        DriveError::raiseFor(errno, DriveError::Side::writing, path);
}

Unflushed::~Unflushed()
{
    if (m_folder >= 0)
        posix::close(m_folder);
}

Unflushed::Unflushed(Unflushed&& other) noexcept
    : m_fingerprint(other.m_fingerprint), m_folder(std::exchange(other.m_folder, -1))
{}

Unflushed& Unflushed::operator=(Unflushed&& other) noexcept
{
    if (this != &other) {
        if (m_folder >= 0)
            posix::close(m_folder);
        m_fingerprint = other.m_fingerprint;
        m_folder = std::exchange(other.m_folder, -1);
    }
    return *this;
}

std::unique_ptr<Written::State> detail_verifiedcopier::writePartial(const QString& from, const QString& to,
                                                                    const VolumeCheck::Guard& target,
                                                                    const std::optional<Fingerprint>& expected,
                                                                    bool flushItself)
{
    // Before any folder is made: the chosen folder still lies on its volume.
    target.ensure();
    const std::optional<QString> below = folderBelow(target.folder().path, to);
    if (!below)
        posix::throwError(EXDEV); // a copy never leaves its chosen folder
    const QByteArray destination = QFile::encodeName(to);
    struct stat info {};
    if (posix::stat(destination.constData(), &info) == 0)
        throw VerifiedCopyError::destinationExists(to);

    auto written = std::make_unique<Written::State>();
    written->from = from;
    written->to = to;
    if (const int error =
            posix::makeFolders(target.descriptor(), QFile::encodeName(*below).toStdString(), &written->folder.fd)) {
        target.ensure();
        DriveError::raiseFor(error, Side::writing, to);
    }
    written->openedAt = ++foldersOpened;
    written->partial = partialURL(to);
    written->partialName = written->partial.mid(written->partial.lastIndexOf(QLatin1Char('/')) + 1);
    written->awaitsFlush = !flushItself && posix::syncfsCoversFiles(written->folder.fd);
    try {
        written->listed = std::make_unique<InFlight>(written->folder.fd, written->partialName);
        written->copied = copyAndHash(from, written->folder.fd, written->partialName, written->partial, written->source,
                                      !written->awaitsFlush);
        if (expected && !agree(*expected, written->copied.fingerprint))
            throw VerifiedCopyError::verificationFailed(*expected, written->copied.fingerprint);
        return written;
    } catch (...) {
        // The partial goes from the folder it was made in, wherever its path
        // leads now.
        written.reset();
        // A step that failed because the disk went away says so.
        target.ensure();
        throw;
    }
}

Fingerprint detail_verifiedcopier::nameWritten(Written::State& written, const VolumeCheck::Guard& target, bool flush,
                                               int* keptFolder)
{
    const QString& from = written.from;
    const QString& to = written.to;
    const QString& partial = written.partial;
    try {
        const FileFingerprinter::Reading& copied = written.copied;
        const FileFingerprinter::Reading back =
            onSide(Side::writing, partial, [&] { return FileFingerprinter::readBack(partial); });
        if (!agree(copied.fingerprint, back.fingerprint) || copied.strongHash != back.strongHash)
            throw VerifiedCopyError::verificationFailed(copied.fingerprint, back.fingerprint);
        // The bytes proved are still the source's: nothing wrote to it since
        // its last read (during the flush or the read-back).
        StreamingCopy::ensureUnchanged(from, written.source);
        // Right before the name appears: the chosen folder and the folder
        // of the copy are still the ones the copy was written into.
        target.ensure();
        const QString destinationFolder = QDir::cleanPath(to).section(QLatin1Char('/'), 0, -2);
        if (!target.leadsTo(destinationFolder.isEmpty() ? QStringLiteral("/") : destinationFolder, written.folder.fd))
            posix::throwError(ENOENT);
        onSide(Side::writing, to, [&] { commitPartial(partial, to, flush); });
        written.named = true;
        written.listed.reset();
        if (keptFolder)
            *keptFolder = std::exchange(written.folder.fd, -1);
        return copied.fingerprint;
    } catch (...) {
        // The partial goes from the folder it was made in, wherever its path
        // leads now.
        written.listed.reset();
        posix::unlinkat(written.folder.fd, QFile::encodeName(written.partialName).constData(), 0);
        written.named = true; // nothing left to remove
        // A step that failed because the disk went away says so.
        target.ensure();
        throw;
    }
}

} // namespace kelvast::VerifiedCopier
