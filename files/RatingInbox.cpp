#include "files/RatingInbox.h"

#include "core/Json.h"
#include "core/QuickXorHash.h"
#include "files/InboxNames.h"
#include "files/Posix.h"
#include "files/SafeReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <limits>

namespace kelvast::RatingInbox {

namespace detail_ratinginbox {

bool isRating(qint64 value)
{
    return value == -1 || (value >= 1 && value <= 5);
}

/// Whether the file a path names, as far as it exists, lies inside the
/// library once symbolic links are followed.
class InsideCheck {
public:
    explicit InsideCheck(const QString& library) : m_root(QFileInfo(library).canonicalFilePath()) {}

    bool inside(const RelativePath& path)
    {
        if (m_root.isEmpty())
            return false;
        // The path is normal: no "..", no leading "/", no NUL.
        const QString location = m_root + QLatin1Char('/') + path.string();
        const QString folder = QFileInfo(location).path();
        const auto known = m_folders.find(folder);
        if (known != m_folders.end())
            return known->second && fileInside(location);
        const bool ok = below(folder);
        m_folders.emplace(folder, ok);
        return ok && fileInside(location);
    }

private:
    bool below(const QString& absolute) const
    {
        // The nearest existing folder decides.
        QString current = absolute;
        for (;;) {
            const QString canonical = QFileInfo(current).canonicalFilePath();
            if (!canonical.isEmpty())
                return canonical == m_root || canonical.startsWith(m_root + QLatin1Char('/'));
            const qsizetype slash = current.lastIndexOf(QLatin1Char('/'));
            if (slash <= 0 || current.size() <= m_root.size())
                return false;
            current = current.left(slash);
        }
    }
    bool fileInside(const QString& file) const
    {
        const QFileInfo info(file);
        if (!info.isSymLink())
            return true;
        const QString target = info.canonicalFilePath();
        return !target.isEmpty() && target.startsWith(m_root + QLatin1Char('/'));
    }

    QString m_root;
    std::map<QString, bool> m_folders;
};

} // namespace detail_ratinginbox

QString folder()
{
    return QStringLiteral(".kelvast/bewertungen-inbox");
}

QString InvalidName::message() const
{
    return QStringLiteral("„%1“ ist kein erlaubter Name für eine Datei im Bewertungseingang.").arg(name);
}

QString fileName(const QString& device, const QDateTime& at)
{
    return InboxNames::fileName(device, at);
}

QString write(const Ratings& ratings, const QString& name, const QString& library)
{
    if (!InboxNames::isAllowed(name))
        throw InvalidName(name);
    const QString inbox = QDir::cleanPath(library + QLatin1Char('/') + folder());
    if (const int error = posix::makeFolders(QFile::encodeName(inbox).toStdString()); error != 0)
        posix::throwError(error);
    File content;
    for (const auto& [path, rating] : ratings)
        content.ratings[path.string()] = rating;
    Json members = Json::object();
    for (const auto& [text, rating] : content.ratings)
        members[text.toStdString()] = rating;
    Json file = Json::object();
    file["version"] = content.version;
    file["ratings"] = std::move(members);
    const QByteArray bytes = json::pretty(file);
    // The reader refuses larger files; writing one would lose its ratings.
    if (bytes.size() > maximumFileSize)
        posix::throwError(EFBIG);
    const QString target = inbox + QLatin1Char('/') + name;
    if (const int error =
            posix::replaceAtomically(QFile::encodeName(target).toStdString(), bytes.constData(), size_t(bytes.size()));
        error != 0)
        posix::throwError(error);
    return target;
}

std::optional<Ratings> decode(const QByteArray& bytes)
{
    try {
        const Json file = json::parse(bytes);
        if (!file.is_object() || !file.contains("version") || !file.contains("ratings"))
            return std::nullopt;
        const auto fileVersion = json::wholeNumber(file["version"]);
        const Json& members = file["ratings"];
        if (!fileVersion || !members.is_object())
            return std::nullopt;
        // Every value must be a whole number, or the file does not decode.
        std::vector<std::pair<QString, qint64>> values;
        for (auto it = members.begin(); it != members.end(); ++it) {
            const auto value = json::wholeNumber(it.value());
            if (!value)
                return std::nullopt;
            values.emplace_back(QString::fromStdString(it.key()), *value);
        }
        if (*fileVersion != version)
            return std::nullopt;
        Ratings ratings;
        for (const auto& [text, value] : values) {
            if (!detail_ratinginbox::isRating(value) || text.startsWith(QLatin1Char('/')))
                continue;
            const auto path = RelativePath::make(text);
            if (!path)
                continue;
            ratings[*path] = value;
        }
        return ratings;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::vector<Entry> entries(const QString& library)
{
    std::vector<Entry> result;
    std::optional<InboxNames::Opened> inbox = InboxNames::open(library, folder());
    if (!inbox)
        return result;
    const QStringList& names = inbox->names;
    detail_ratinginbox::InsideCheck check(library);
    for (const QString& name : names) {
        QByteArray bytes;
        try {
            bytes = inbox->folder.read(name, maximumFileSize);
        } catch (const std::exception&) {
            continue;
        }
        auto ratings = decode(bytes);
        if (!ratings)
            continue;
        for (auto it = ratings->begin(); it != ratings->end();) {
            if (check.inside(it->first))
                ++it;
            else
                it = ratings->erase(it);
        }
        result.push_back({name, name + QLatin1Char('#') + QuickXorHash::hash(bytes).hex(), std::move(*ratings)});
    }
    return result;
}

std::map<QString, qint64> merge(const Ratings& incoming, const std::map<QString, qint64>& existing)
{
    std::map<QString, qint64> result;
    for (const auto& [path, rating] : incoming) {
        if (existing.count(path.string()) == 0)
            result.emplace(path.string(), rating);
    }
    return result;
}

} // namespace kelvast::RatingInbox
