#include "platform/Defaults.h"

#include "platform/OwnFileWriter.h"
#include "platform/OwnFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QStandardPaths>

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvast::platform {

namespace detail_defaults {

// Each value is stored as {"t": type, "v": value}; integers as decimal text
// so 64-bit values survive, dates as milliseconds since 1970 in text.
QJsonValue encode(const QVariant& value, bool* ok)
{
    QJsonObject o;
    switch (value.typeId()) {
    case QMetaType::QString:
        o[QStringLiteral("t")] = QStringLiteral("string");
        o[QStringLiteral("v")] = value.toString();
        break;
    case QMetaType::QByteArray:
        o[QStringLiteral("t")] = QStringLiteral("data");
        o[QStringLiteral("v")] = QString::fromLatin1(value.toByteArray().toBase64());
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        o[QStringLiteral("t")] = QStringLiteral("integer");
        o[QStringLiteral("v")] = QString::number(value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (!std::isfinite(d)) {
            *ok = false;
            return {};
        }
        o[QStringLiteral("t")] = QStringLiteral("double");
        o[QStringLiteral("v")] = d;
        break;
    }
    case QMetaType::Bool:
        o[QStringLiteral("t")] = QStringLiteral("bool");
        o[QStringLiteral("v")] = value.toBool();
        break;
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (!dt.isValid()) {
            *ok = false;
            return {};
        }
        o[QStringLiteral("t")] = QStringLiteral("date");
        o[QStringLiteral("v")] = QString::number(dt.toMSecsSinceEpoch());
        break;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QJsonArray a;
        for (const QVariant& e : value.toList())
            a.append(encode(e, ok));
        o[QStringLiteral("t")] = QStringLiteral("array");
        o[QStringLiteral("v")] = a;
        break;
    }
    case QMetaType::QVariantMap: {
        QJsonObject m;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            m[it.key()] = encode(it.value(), ok);
        o[QStringLiteral("t")] = QStringLiteral("dictionary");
        o[QStringLiteral("v")] = m;
        break;
    }
    default:
        *ok = false;
        return {};
    }
    return o;
}

std::optional<QVariant> decode(const QJsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject o = json.toObject();
    const QString type = o.value(QStringLiteral("t")).toString();
    const QJsonValue v = o.value(QStringLiteral("v"));
    if (type == QLatin1String("string") && v.isString())
        return QVariant(v.toString());
    if (type == QLatin1String("data") && v.isString()) {
        auto result = QByteArray::fromBase64Encoding(v.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!result)
            return std::nullopt;
        return QVariant(*result);
    }
    if (type == QLatin1String("integer") && v.isString()) {
        bool ok = false;
        const qint64 n = v.toString().toLongLong(&ok);
        return ok ? std::optional<QVariant>(QVariant(n)) : std::nullopt;
    }
    if (type == QLatin1String("double") && v.isDouble())
        return QVariant(v.toDouble());
    if (type == QLatin1String("bool") && v.isBool())
        return QVariant(v.toBool());
    if (type == QLatin1String("date") && v.isString()) {
        bool ok = false;
        const qint64 ms = v.toString().toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        return QVariant(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC));
    }
    if (type == QLatin1String("array") && v.isArray()) {
        QVariantList list;
        for (const QJsonValue& e : v.toArray()) {
            auto d = decode(e);
            if (!d)
                return std::nullopt;
            list.append(*d);
        }
        return QVariant(list);
    }
    if (type == QLatin1String("dictionary") && v.isObject()) {
        QVariantMap map;
        const QJsonObject m = v.toObject();
        for (auto it = m.begin(); it != m.end(); ++it) {
            auto d = decode(it.value());
            if (!d)
                return std::nullopt;
            map.insert(it.key(), *d);
        }
        return QVariant(map);
    }
    return std::nullopt;
}

Defaults* g_installed = nullptr;

} // namespace detail_defaults

using namespace detail_defaults;

Defaults::Defaults(QString filePath, QObject* parent) : QObject(parent), m_filePath(std::move(filePath))
{
    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(200);
    connect(&m_flushTimer, &QTimer::timeout, this, [this] {
        if (m_dirty && !m_readOnly && !m_fileUnreadable)
            postWrite();
    });
    load();
}

Defaults::~Defaults()
{
    sync();
    if (g_installed == this)
        g_installed = nullptr;
}

Defaults& Defaults::standard()
{
    if (g_installed)
        return *g_installed;
    static Defaults* builtIn = [] {
        QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        if (base.isEmpty())
            base = QDir::homePath() + QStringLiteral("/.config");
        return new Defaults(base + QStringLiteral("/Brevlin/defaults.json"));
    }();
    return *builtIn;
}

void Defaults::setStandard(Defaults* store)
{
    g_installed = store;
}

void Defaults::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    if (readOnly)
        m_flushTimer.stop();
}

namespace detail_defaults {

// Why the stored file could not be read, or its bytes.
struct Stored {
    enum class Kind { missing, unreadable, tooLarge, bytes } kind = Kind::missing;
    QByteArray bytes;
};

// Reads the whole file without waiting: a FIFO or a device at the path is
// no settings file (opening it must not hang the start), and only "there is
// nothing" counts as a fresh start.
Stored readStored(const QString& path)
{
    Stored stored{Stored::Kind::bytes, {}};
    if (const int error = readRegularFile(path, stored.bytes, Defaults::maximumFileSize); error != 0) {
        if (error == EFBIG)
            return {Stored::Kind::tooLarge, {}};
        return {error == ENOENT || error == ENOTDIR ? Stored::Kind::missing : Stored::Kind::unreadable, {}};
    }
    return stored;
}

// "defaults.defekt-20260315T142530Z.json", then "…Z-1.json" to "…Z-99.json":
// the dated form of every other store's kept copy.
QString setAsideName(const QFileInfo& file, const QDateTime& now, int attempt)
{
    QString name = file.completeBaseName() + QStringLiteral(".defekt-")
        + QLocale::c().toString(now.toUTC(), QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    if (attempt > 0)
        name += QLatin1Char('-') + QString::number(attempt);
    return file.dir().filePath(name + QStringLiteral(".json"));
}

// A file too large to read is kept under a second name made 0600 (no copy
// of what was never read). False when no name could be made.
bool linkAside(const QString& path, const QString& target)
{
    const QByteArray to = QFile::encodeName(target);
    if (::link(QFile::encodeName(path).constData(), to.constData()) != 0)
        return false;
    const int fd = ::open(to.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    const bool ok = fd >= 0 && ::fchmod(fd, 0600) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!ok)
        ::unlink(to.constData());
    return ok;
}

// Writes `bytes` to a new file at `path` (never replacing anything there)
// and flushes it and its folder. False when any step failed; nothing stays
// under the name then.
bool writeNewFile(const QString& path, const QByteArray& bytes)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = true;
    for (qsizetype written = 0; ok && written < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        written += n > 0 ? n : 0;
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(native.constData());
        return false;
    }
    const int folder =
        ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

} // namespace detail_defaults

void Defaults::load()
{
    const Stored stored = readStored(m_filePath);
    if (stored.kind == Stored::Kind::missing)
        return;
    if (stored.kind == Stored::Kind::unreadable) {
        // No permission, a disk error, not a file: the settings may be all
        // there, so this run keeps its settings in memory and never writes
        // over the file.
        m_fileUnreadable = true;
        return;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(stored.bytes, &error);
    // A NUL byte is damage wherever it stands, also after a whole object.
    bool damaged = stored.kind == Stored::Kind::tooLarge || stored.bytes.contains('\0')
        || error.error != QJsonParseError::NoError || !doc.isObject();
    if (!damaged) {
        const QJsonObject root = doc.object();
        for (auto it = root.begin(); it != root.end(); ++it) {
            if (auto v = decode(it.value()))
                m_values.insert(it.key(), *v);
            else
                damaged = true;
        }
    }
    if (!damaged)
        return;
    // Keep what could not be read beside the file, byte for byte, before
    // anything may replace it; where no copy can be made, the file stays as
    // it is for the whole run.
    const QFileInfo info(m_filePath);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int attempt = 0; attempt <= 99 && m_setAsidePath.isEmpty(); ++attempt) {
        const QString candidate = setAsideName(info, now, attempt);
        if (QFileInfo::exists(candidate))
            continue;
        const bool kept = stored.kind == Stored::Kind::tooLarge ? linkAside(m_filePath, candidate)
                                                                : writeNewFile(candidate, stored.bytes);
        if (!kept)
            break;
        m_setAsidePath = candidate;
    }
    if (m_setAsidePath.isEmpty())
        m_fileUnreadable = true;
}

bool Defaults::contains(const QString& key) const
{
    return m_values.contains(key);
}
QStringList Defaults::keys() const
{
    return m_values.keys();
}
QVariant Defaults::value(const QString& key) const
{
    return m_values.value(key);
}

namespace detail_defaults {
template <typename T> std::optional<T> typed(const QVariantMap& values, const QString& key, QMetaType::Type type)
{
    const auto it = values.constFind(key);
    if (it == values.constEnd() || it->typeId() != type)
        return std::nullopt;
    return it->value<T>();
}
} // namespace detail_defaults

std::optional<QString> Defaults::string(const QString& key) const
{
    return typed<QString>(m_values, key, QMetaType::QString);
}
std::optional<QByteArray> Defaults::data(const QString& key) const
{
    return typed<QByteArray>(m_values, key, QMetaType::QByteArray);
}
std::optional<qint64> Defaults::integer(const QString& key) const
{
    return typed<qint64>(m_values, key, QMetaType::LongLong);
}
std::optional<double> Defaults::doubleValue(const QString& key) const
{
    return typed<double>(m_values, key, QMetaType::Double);
}
std::optional<bool> Defaults::boolean(const QString& key) const
{
    return typed<bool>(m_values, key, QMetaType::Bool);
}
std::optional<QDateTime> Defaults::date(const QString& key) const
{
    return typed<QDateTime>(m_values, key, QMetaType::QDateTime);
}
std::optional<QVariantList> Defaults::array(const QString& key) const
{
    return typed<QVariantList>(m_values, key, QMetaType::QVariantList);
}
std::optional<QVariantMap> Defaults::dictionary(const QString& key) const
{
    return typed<QVariantMap>(m_values, key, QMetaType::QVariantMap);
}

void Defaults::setString(const QString& key, const QString& value)
{
    setValue(key, QVariant(value));
}
void Defaults::setData(const QString& key, const QByteArray& value)
{
    setValue(key, QVariant(value));
}
void Defaults::setInteger(const QString& key, qint64 value)
{
    setValue(key, QVariant(value));
}
void Defaults::setDouble(const QString& key, double value)
{
    setValue(key, QVariant(value));
}
void Defaults::setBool(const QString& key, bool value)
{
    setValue(key, QVariant(value));
}
void Defaults::setDate(const QString& key, const QDateTime& value)
{
    setValue(key, QVariant(value));
}
void Defaults::setArray(const QString& key, const QVariantList& value)
{
    setValue(key, QVariant(value));
}
void Defaults::setDictionary(const QString& key, const QVariantMap& value)
{
    setValue(key, QVariant(value));
}

bool Defaults::setValue(const QString& key, const QVariant& value)
{
    bool ok = true;
    encode(value, &ok);
    if (!ok)
        return false;
    // Normalise to the types the readers ask for.
    QVariant stored = value;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
        stored = QVariant(value.toLongLong());
        break;
    case QMetaType::Float:
        stored = QVariant(value.toDouble());
        break;
    case QMetaType::QStringList:
        stored = QVariant(value.toList());
        break;
    case QMetaType::QDateTime:
        stored = QVariant(value.toDateTime().toUTC());
        break;
    default:
        break;
    }
    // A round trip through the file form gives exactly what a later start reads.
    stored = *decode(encode(stored, &ok));
    // QVariant's own equality converts between types ("5" equals 5, 1 equals
    // true), so an unchanged value must also keep its type.
    const auto it = m_values.constFind(key);
    if (it != m_values.constEnd() && it->typeId() == stored.typeId() && *it == stored)
        return true;
    m_values.insert(key, stored);
    markDirty();
    emit changed(key);
    return true;
}

void Defaults::remove(const QString& key)
{
    if (m_values.remove(key) == 0)
        return;
    markDirty();
    emit changed(key);
}

namespace detail_defaults {
QString asidePrefix(const QString& key)
{
    return key + QStringLiteral(".defekt-");
}
bool sameValue(const QVariant& a, const QVariant& b)
{
    return a.typeId() == b.typeId() && a == b;
}
} // namespace detail_defaults

QString Defaults::keepAside(const QString& key, const QDateTime& now)
{
    const auto found = m_values.constFind(key);
    if (found == m_values.cend())
        return {};
    const QVariant stored = found.value();
    const QString prefix = detail_defaults::asidePrefix(key);
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        if (it.key().startsWith(prefix) && detail_defaults::sameValue(it.value(), stored))
            return {}; // kept at an earlier start
    const QString base = prefix + QString::number(now.toSecsSinceEpoch());
    QString target = base;
    for (int counter = 2; m_values.contains(target); ++counter)
        target = base + QLatin1Char('-') + QString::number(counter);
    if (!setValue(target, stored))
        return {};
    return target;
}

QString Defaults::moveAside(const QString& key, const QDateTime& now)
{
    if (!contains(key))
        return {};
    const QString target = keepAside(key, now);
    const QString prefix = detail_defaults::asidePrefix(key);
    // Removed only when a copy holds the value: the new one or an identical older one.
    bool safe = !target.isEmpty();
    for (auto it = m_values.cbegin(); !safe && it != m_values.cend(); ++it)
        safe = it.key().startsWith(prefix) && detail_defaults::sameValue(it.value(), m_values.value(key));
    if (safe)
        remove(key);
    return target;
}

void Defaults::markDirty()
{
    m_dirty = true;
    if (!m_readOnly && !m_fileUnreadable)
        m_flushTimer.start();
}

void Defaults::postWrite()
{
    QJsonObject root;
    bool ok = true;
    for (auto it = m_values.begin(); it != m_values.end(); ++it)
        root[it.key()] = encode(it.value(), &ok);
    QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Indented);
    m_dirty = false;
    const quint64 generation = ++m_writes;
    m_lastWrite = OwnFileWriter::shared().post(
        m_filePath, std::move(bytes),
        [path = m_filePath](const QByteArray& written) {
            const int error = writeFileAtomically(path, written, 0600);
            return error == 0 ? QString() : QString::number(error);
        },
        [this, generation](const QString& failure) {
            m_lastWriteFailed.store(!failure.isEmpty());
            if (failure.isEmpty())
                return;
            // The values stay in memory; the next change writes them again.
            QMetaObject::invokeMethod(
                this,
                [this, generation] {
                    if (generation == m_writes)
                        m_dirty = true;
                },
                Qt::QueuedConnection);
        });
}

bool Defaults::sync()
{
    m_flushTimer.stop();
    if (m_readOnly)
        return true;
    if (m_dirty) {
        if (m_fileUnreadable)
            return false; // the file keeps what it holds; the values live in memory
        postWrite();
    }
    if (m_lastWrite == 0)
        return true;
    OwnFileWriter::shared().wait(m_lastWrite);
    if (m_lastWriteFailed.load()) {
        m_dirty = true;
        return false;
    }
    return true;
}

} // namespace kelvast::platform
