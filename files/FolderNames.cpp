#include "files/FolderNames.h"

#include "core/Unicode.h"

#include <QHash>

#include <algorithm>
#include <numeric>

namespace kelvast::FolderNames {

std::vector<Verdict> check(const std::vector<posix::DirEntry>& entries)
{
    std::vector<std::size_t> order(entries.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return entries[a].name < entries[b].name; });

    std::vector<Verdict> verdicts(entries.size());
    QHash<QString, QString> seen; // composed form → the name accepted for it
    for (const std::size_t index : order) {
        const std::string& bytes = entries[index].name;
        const QByteArrayView view(bytes.data(), qsizetype(bytes.size()));
        Verdict& verdict = verdicts[index];
        const std::optional<QString> name = unicode::fromStrictUtf8(view);
        if (!name) {
            verdict.shown = QString::fromUtf8(view);
            verdict.problem = QStringLiteral("Der Name ist kein gültiger UTF-8-Text und wurde nicht gelesen.");
            continue;
        }
        verdict.shown = *name;
        // Plain ASCII (almost every name) is its own composed form.
        const bool ascii = std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return (unsigned char)c < 0x80; });
        const QString composed = ascii ? *name : unicode::nfc(*name);
        if (const auto twin = seen.constFind(composed); twin != seen.cend()) {
            verdict.problem =
                QStringLiteral("Der Name gleicht „%1“ bis auf die Unicode-Form und wurde nicht gelesen.").arg(*twin);
            continue;
        }
        seen.insert(composed, *name);
        verdict.name = *name;
    }
    return verdicts;
}

} // namespace kelvast::FolderNames
