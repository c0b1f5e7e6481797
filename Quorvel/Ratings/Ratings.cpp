#include "Quorvel/Ratings/Ratings.h"

#include "Quorvel/SupportFile/SupportFile.h"
#include "core/Json.h"
#include "core/RelativePath.h"
#include "files/XMPSidecar.h"

#include <QFuture>
#include <QMetaObject>

#include <algorithm>
#include <functional>

namespace quorvel {

namespace detail_ratings {

/// The own-ratings file: one member per rated file, path text → integer.
Ratings::Map decodeOwn(const QByteArray& bytes)
{
    const kelvast::Json stored = kelvast::json::parse(bytes);
    kelvast::json::requireObject(stored);
    Ratings::Map own;
    own.reserve(qsizetype(stored.size()));
    for (auto it = stored.begin(); it != stored.end(); ++it)
        own.insert(QString::fromStdString(it.key()), kelvast::json::decodeInt64(it.value()));
    return own;
}

kelvast::Json encodeOwn(const Ratings::Map& own)
{
    kelvast::Json stored = kelvast::Json::object();
    for (auto it = own.cbegin(); it != own.cend(); ++it)
        stored[it.key().toStdString()] = it.value();
    return stored;
}

std::optional<qint64> valueOf(const Ratings::Map& map, const QString& path)
{
    const auto found = map.constFind(path);
    return found == map.constEnd() ? std::nullopt : std::optional<qint64>(*found);
}

} // namespace detail_ratings

Ratings::Ratings(XMPWriter* writer, QObject* parent) : QObject(parent), m_writer(writer ? writer : &XMPWriter::shared())
{}

Ratings::~Ratings() = default;

// ---- observed fields ----------------------------------------------------------

void Ratings::setOwn(Map own)
{
    ++m_revision;
    if (own == m_own)
        return;
    m_own = std::move(own);
    m_ownUnsaved = true;
    emit ownChanged();
}

void Ratings::setSidecar(Map sidecar)
{
    ++m_revision;
    if (sidecar == m_sidecar)
        return;
    m_sidecar = std::move(sidecar);
    emit sidecarChanged();
}

void Ratings::setCamera(Map camera)
{
    ++m_revision;
    if (camera == m_camera)
        return;
    m_camera = std::move(camera);
    emit cameraChanged();
}

void Ratings::setCameraProtected(QSet<QString> paths)
{
    if (paths == m_cameraProtected)
        return;
    m_cameraProtected = std::move(paths);
    emit cameraProtectedChanged();
}

void Ratings::setKeptForeign(const QString& path, bool kept)
{
    if (kept == m_keptForeign.contains(path))
        return;
    if (kept)
        m_keptForeign.insert(path);
    else
        m_keptForeign.remove(path);
    emit keptForeignChanged();
}

// ---- loading and saving -------------------------------------------------------

bool Ratings::isCurrentLibrary(const QString& library) const
{
    return m_folder && SupportFile::standardizedPath(*m_folder) == SupportFile::standardizedPath(library);
}

QString Ratings::ratingsFile() const
{
    return SupportFile::url(QStringLiteral("ratings"), *m_folder);
}

void Ratings::load(const QString& library, const QList<kelvast::LibraryFile>& files)
{
    // The files are the input of the background refresh of sidecar and
    // camera ratings, which fills `sidecar`, `camera` and `cameraProtected`.
    Q_UNUSED(files);
    const bool sameLibrary = isCurrentLibrary(library);
    if (!sameLibrary) {
        setSidecar({});
        setCamera({});
        setCameraProtected({});
    }
    m_folder = library;
    // Reading the file back would drop what it could not take (a failed
    // save, a file that could not be read, a second running instance).
    if (sameLibrary && m_ownUnsaved)
        return;
    const std::optional<Map> stored =
        SupportFile::load<Map>(ratingsFile(), std::function<Map(const QByteArray&)>(detail_ratings::decodeOwn));
    setOwn(stored.value_or(Map{}));
    m_ownUnsaved = false;
}

void Ratings::save()
{
    if (!m_folder)
        return;
    m_ownUnsaved = !SupportFile::save(detail_ratings::encodeOwn(m_own), ratingsFile());
}

// ---- reading --------------------------------------------------------------------

std::optional<kelvast::RatingMerge::Effective> Ratings::effective(const QString& path) const
{
    using detail_ratings::valueOf;
    return kelvast::RatingMerge::effective(valueOf(m_own, path), valueOf(m_sidecar, path), valueOf(m_camera, path));
}

Ratings::Map Ratings::effectiveRatings() const
{
    using detail_ratings::valueOf;
    Map result;
    result.reserve(std::max({m_own.size(), m_sidecar.size(), m_camera.size()}));
    auto add = [&result](const QString& path, std::optional<qint64> own, std::optional<qint64> sidecar,
                         std::optional<qint64> camera) {
        if (const auto found = kelvast::RatingMerge::effective(own, sidecar, camera))
            result.insert(path, found->value);
    };
    for (auto it = m_own.cbegin(); it != m_own.cend(); ++it)
        add(it.key(), it.value(), valueOf(m_sidecar, it.key()), valueOf(m_camera, it.key()));
    for (auto it = m_sidecar.cbegin(); it != m_sidecar.cend(); ++it)
        if (!m_own.contains(it.key()))
            add(it.key(), std::nullopt, it.value(), valueOf(m_camera, it.key()));
    for (auto it = m_camera.cbegin(); it != m_camera.cend(); ++it)
        if (!m_own.contains(it.key()) && !m_sidecar.contains(it.key()))
            add(it.key(), std::nullopt, std::nullopt, it.value());
    return result;
}

// ---- changing -------------------------------------------------------------------

bool Ratings::applyOwn(std::optional<qint64> value, const QString& path)
{
    const std::optional<qint64> before = detail_ratings::valueOf(m_own, path);
    if (value)
        m_own.insert(path, *value);
    else if (m_sidecar.contains(path) || m_camera.contains(path))
        m_own.insert(path, 0); // shows as unrated over the other sources
    else
        m_own.remove(path);
    return detail_ratings::valueOf(m_own, path) != before;
}

void Ratings::ownAssigned(bool changed)
{
    ++m_revision;
    if (!changed)
        return;
    m_ownUnsaved = true;
    emit ownChanged();
}

void Ratings::set(std::optional<qint64> value, const QString& path)
{
    ownAssigned(applyOwn(value, path));
    if (!m_folder)
        return;
    save();
    writeSidecar(value, path, !value);
}

kelvast::RatingRevision Ratings::setAll(std::optional<qint64> value, const QStringList& paths)
{
    const kelvast::RatingRevision revision(paths, m_own);
    // Every path changed first and the file written once: rating thousands
    // of photos must not rewrite the file once per photo.
    bool changed = false;
    for (const QString& path : revision.paths)
        changed = applyOwn(value, path) || changed;
    ownAssigned(changed);
    if (!m_folder)
        return revision;
    save();
    for (const QString& path : revision.paths)
        writeSidecar(value, path, !value);
    return revision;
}

kelvast::RatingRevision Ratings::restore(const kelvast::RatingRevision& revision)
{
    const kelvast::RatingRevision inverse = revision.apply(m_own);
    bool changed = false;
    for (const QString& path : revision.paths)
        changed =
            changed || detail_ratings::valueOf(inverse.values, path) != detail_ratings::valueOf(revision.values, path);
    ownAssigned(changed);
    if (!m_folder)
        return inverse;
    save();
    // An undo rewrites only sidecars that exist; it never creates one.
    for (const QString& path : revision.paths) {
        const auto now = effective(path);
        writeSidecar(now ? std::optional<qint64>(now->value) : std::nullopt, path, true);
    }
    return inverse;
}

// ---- sidecars -----------------------------------------------------------------

void Ratings::writeSidecar(std::optional<qint64> rating, const QString& path, bool onlyIfPresent)
{
    handOff(rating, path, onlyIfPresent, WriteKind::change);
}

void Ratings::writeInboxSidecars(const Map& added)
{
    if (!m_folder)
        return;
    QStringList paths = added.keys();
    std::sort(paths.begin(), paths.end());
    for (const QString& path : paths)
        if (kelvast::XMPSidecar::supports(path))
            handOff(added.value(path), path, false, WriteKind::inbox);
}

void Ratings::handOff(std::optional<qint64> rating, const QString& path, bool onlyIfPresent, WriteKind kind)
{
    if (!m_folder)
        return;
    // The path comes from a listing or the phone: it must stay below the library.
    const std::optional<kelvast::RelativePath> relative = kelvast::RelativePath::strict(path);
    const std::optional<QString> recording = relative ? relative->url(*m_folder) : std::nullopt;
    if (!recording)
        return;
    const qint64 sequence = ++m_xmpSequence;
    const QString library = *m_folder;
    // XMPSidecar writes -1 … 5; an unrated file gets 0.
    const int value = int(std::clamp<qint64>(rating.value_or(0), -1, 5));
    m_writer->write(value, *recording, sequence, onlyIfPresent)
        .then(this, [this, path, kind, library](std::optional<XMPWriter::Outcome> outcome) {
            // Also an answer that was there at once arrives after this call.
            QMetaObject::invokeMethod(
                this, [this, path, kind, library, outcome] { applyOutcome(path, outcome, kind, library); },
                Qt::QueuedConnection);
        });
}

void Ratings::applyOutcome(const QString& path, std::optional<XMPWriter::Outcome> outcome, WriteKind kind,
                           const QString& library)
{
    if (!outcome)
        return;
    const bool kept = *outcome == XMPWriter::Outcome::keptForeign;
    if (kind == WriteKind::inbox) {
        // The inbox only adds, and only to the library it was read for.
        if (kept && isCurrentLibrary(library))
            setKeptForeign(path, true);
        return;
    }
    setKeptForeign(path, kept);
}

} // namespace quorvel
