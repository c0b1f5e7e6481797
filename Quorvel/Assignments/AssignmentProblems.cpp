// The words for the record files of a load that could not be read: what they
// held, in the user's words, instead of the file names their ids give them.

#include "Quorvel/Assignments/AssignmentService.h"

#include "tasks/FolderRepository.h"
#include "tasks/LocalMetadataStore.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <optional>

namespace quorvel {

namespace detail_assignmentproblems {

// A title is shown whole up to this length, else cut with "…".
constexpr qsizetype longestTitle = 80;

/// The end of the JSON string that starts at `at` (its opening quote): the
/// index after its closing quote, or -1 when it is cut off.
qsizetype stringEnd(const QByteArray& bytes, qsizetype at)
{
    for (qsizetype i = at + 1; i < bytes.size(); ++i) {
        if (bytes[i] == '\\')
            ++i;
        else if (bytes[i] == '"')
            return i + 1;
    }
    return -1;
}

/// The text of the record's own member `key` (a member of the outermost
/// object, never one of a step or a page inside it), as far as the damaged
/// bytes still hold it: read up to where they stop making sense. Empty when
/// there is none.
QString readableText(const QByteArray& bytes, const char* key)
{
    const QByteArray wanted = QByteArray(1, '"') + key + '"';
    int depth = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (--depth <= 0)
                return {};
        } else if (c == '"') {
            const qsizetype end = stringEnd(bytes, i);
            if (end < 0)
                return {};
            qsizetype next = end;
            while (next < bytes.size() && QChar::isSpace(uchar(bytes[next])))
                ++next;
            const bool isKey = next < bytes.size() && bytes[next] == ':';
            if (depth == 1 && isKey && bytes.mid(i, end - i) == wanted) {
                ++next;
                while (next < bytes.size() && QChar::isSpace(uchar(bytes[next])))
                    ++next;
                if (next >= bytes.size() || bytes[next] != '"')
                    return {};
                const qsizetype valueEnd = stringEnd(bytes, next);
                if (valueEnd < 0)
                    return {};
                QString text;
                try {
                    const nlohmann::json value =
                        nlohmann::json::parse(bytes.constData() + next, bytes.constData() + valueEnd);
                    text = QString::fromStdString(value.get<std::string>()).simplified();
                } catch (const std::exception&) {
                    return {};
                }
                if (text.size() > longestTitle)
                    text = text.left(longestTitle - 1).trimmed() + QStringLiteral("…");
                return text;
            }
            i = end - 1;
        }
    }
    return {};
}

} // namespace detail_assignmentproblems

QStringList AssignmentService::describeProblems(const kelvast::tasks::AssignmentRepository& repository,
                                                const QStringList& names, const QString& scopeTitle)
{
    using kelvast::tasks::records::pathIn;
    const auto* local = dynamic_cast<const kelvast::tasks::LocalMetadataStore*>(repository.store().get());
    QStringList lines;
    lines.reserve(names.size());
    for (const QString& name : names) {
        // A name of either folder: an assignment, or a shot wish.
        struct Kind {
            QString folder;
            const char* key;
            QString someone;
        };
        const Kind kinds[] = {
            {repository.assignmentsFolder(), "title", QStringLiteral("ein Auftrag")},
            {repository.shotRequestsFolder(), "text", QStringLiteral("ein Shot-Wunsch")},
        };
        const Kind* kind = &kinds[0];
        QString text;
        for (const Kind& each : kinds) {
            std::optional<kelvast::team::VersionedData> read;
            try {
                read = repository.store()->read(pathIn(each.folder, name));
            } catch (const std::exception&) {
                read.reset();
            }
            if (!read)
                continue;
            kind = &each;
            text = detail_assignmentproblems::readableText(read->data, each.key);
            break;
        }
        if (!text.isEmpty()) {
            lines.append(QStringLiteral("„") + text + QStringLiteral("“"));
            continue;
        }
        // Nothing of it can be read: where its file lies, so it can be
        // looked at or brought back.
        const QString path = pathIn(kind->folder, name);
        if (local)
            lines.append(kind->someone + QStringLiteral(" in „") + local->root() + QLatin1Char('/') + path
                         + QStringLiteral("“"));
        else
            lines.append(kind->someone + QStringLiteral(" in „") + path + QStringLiteral("“ im Projekt „") + scopeTitle
                         + QStringLiteral("“"));
    }
    return lines;
}

} // namespace quorvel
