#include "files/FolderNames.h"

#include "core/Unicode.h"

#include <QHash>

#include <algorithm>
#include <numeric>

namespace kelvast::FolderNames {

namespace detail_foldernames {

bool isAscii(const std::string& bytes)
{
    return std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return (unsigned char)c < 0x80; });
}

} // namespace detail_foldernames

std::vector<Verdict> check(const std::vector<posix::DirEntry>& entries)
{
    using detail_foldernames::isAscii;
    // Almost every folder (a camera's certainly) holds plain ASCII names
    // only: distinct ASCII names are valid and never one composed form.
    if (std::all_of(entries.cbegin(), entries.cend(), [](const posix::DirEntry& e) { return isAscii(e.name); })) {
        std::vector<Verdict> verdicts(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            verdicts[i].shown = QString::fromLatin1(entries[i].name.data(), qsizetype(entries[i].name.size()));
            verdicts[i].name = verdicts[i].shown;
        }
        return verdicts;
    }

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
        // Plain ASCII is its own composed form (though a name beyond ASCII
        // may compose to it: "\u212A" is "K").
        const QString composed = isAscii(bytes) ? *name : unicode::nfc(*name);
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
