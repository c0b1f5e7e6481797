#include "files/InboxNames.h"

#include "core/ParallelEach.h"
#include "core/Unicode.h"

#include <QLocale>

#include <exception>
#include <utility>

namespace kelvast::InboxNames {

QString fileName(const QString& device, const QDateTime& at)
{
    // Character by character as a user counts them: a letter or a number
    // (by its first scalar) stays, anything else becomes "-".
    QString result;
    for (const QString& cluster : unicode::graphemes(device)) {
        const char32_t first = cluster.toUcs4().value(0);
        const bool keep = unicode::isLetter(first) || unicode::isNumber(first);
        result += keep ? cluster : QStringLiteral("-");
    }
    return result + QLatin1Char('-') + QLocale::c().toString(at.toUTC(), QStringLiteral("yyyyMMdd'T'HHmmss'Z'"))
        + QStringLiteral(".json");
}

bool isAllowed(const QString& name)
{
    return name.endsWith(QLatin1String(".json")) && name.size() > 5 && !name.contains(QLatin1Char('/'))
        && !name.startsWith(QLatin1Char('.'));
}

QStringList readable(QStringList names)
{
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const QString& n) {
                                   return !n.endsWith(QLatin1String(".json")) || n.startsWith(QLatin1Char('.'));
                               }),
                names.end());
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return unicode::compareCodePoints(a, b) < 0; });
    return names;
}

std::optional<Opened> open(const QString& library, const QString& relative)
{
    try {
        SafeReader folder(library, relative);
        QStringList names = readable(folder.names());
        return Opened{std::move(folder), std::move(names)};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void readEach(const Opened& inbox, qsizetype first, qsizetype last, qint64 cap,
              const std::function<void(qsizetype index, const QByteArray& bytes)>& take)
{
    // Fewer files than this per thread are not worth a thread's start.
    constexpr qsizetype filesPerReader = 16;
    const qsizetype count = last - first;
    // Each thread's own buffer, its room used again from file to file.
    parallelEach<QByteArray>(count, parallelThreads(count, maxReaders, filesPerReader), 4,
                             [&](QByteArray& bytes, qsizetype index) {
                                 try {
                                     inbox.folder.read(inbox.names.at(first + index), cap, bytes);
                                 } catch (const std::exception&) {
                                     return;
                                 }
                                 take(first + index, bytes);
                             });
}

} // namespace kelvast::InboxNames
