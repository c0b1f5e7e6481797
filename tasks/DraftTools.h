#pragma once

// How the AI assistant makes and changes content drafts, and the plain
// texts of brands and drafts it reads. Pure functions: no clock, no disk,
// no settings; everything comes in as arguments.

#include "tasks/Brand.h"
#include "tasks/ContentDraft.h"

#include "core/Json.h"
#include "core/KelvastError.h"
#include "core/RelativePath.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

namespace kelvast::tasks {

/// Why the assistant's request was refused; the message is its answer.
class DraftToolError : public ErrorBase<DraftToolError> {
public:
    enum class Case { unknownFormat, unknownPlatform, unknownAdventure, unknownPath, missingTitle, decided };

    static DraftToolError unknownFormat(const QString& given) { return DraftToolError(Case::unknownFormat, given); }
    static DraftToolError unknownPlatform(const QString& given) { return DraftToolError(Case::unknownPlatform, given); }
    static DraftToolError unknownAdventure(const QString& trimmedId)
    {
        return DraftToolError(Case::unknownAdventure, trimmedId);
    }
    static DraftToolError unknownPath(const QString& given) { return DraftToolError(Case::unknownPath, given); }
    static DraftToolError missingTitle() { return DraftToolError(Case::missingTitle, {}); }
    static DraftToolError decided() { return DraftToolError(Case::decided, {}); }

    Case kind() const { return m_case; }
    /// The text the error is about; empty for the two cases without one.
    const QString& payload() const { return m_payload; }
    QString message() const override;

    bool operator==(const DraftToolError& other) const
    {
        return m_case == other.m_case && m_payload == other.m_payload;
    }

private:
    DraftToolError(Case kind, QString payload) : m_case(kind), m_payload(std::move(payload)) {}

    Case m_case;
    QString m_payload;
};

size_t qHash(const DraftToolError& error, size_t seed = 0) noexcept;

struct DraftTools {
    /// One draft as the assistant proposes it. JSON keys are the field
    /// names; "title" and "format" are required strings, the others may be
    /// missing or null; a value of another type fails with a DecodingError
    /// whose detail ends in ": " and the key. Other keys are ignored.
    struct Proposal {
        QString title;
        QString format;
        std::optional<QString> platform;
        std::optional<QString> hook;
        std::optional<QString> body;
        std::optional<QString> caption;
        std::optional<QString> adventure;
        std::optional<QStringList> material;
        std::optional<QString> pillar;
        std::optional<QString> reason;
        std::optional<QString> templateID;

        bool operator==(const Proposal&) const = default;
    };

    /// A change of one open draft; an absent field leaves that part alone.
    /// Read from JSON as a proposal is: a value of the wrong type fails
    /// naming its key, other keys are ignored.
    struct Refinement {
        std::optional<QString> title;
        std::optional<QString> hook;
        std::optional<QString> body;
        /// True: `body` goes below the existing text.
        std::optional<bool> append;
        std::optional<QString> caption;
        std::optional<QString> format;
        std::optional<QString> platform;
        /// The empty text removes the pillar.
        std::optional<QString> pillar;

        bool operator==(const Refinement&) const = default;
    };

    /// The name of a brand by its id, where one is known.
    using BrandName = std::function<std::optional<QString>(const QUuid&)>;
    /// Renders one section of a draft from its label and its text.
    using Section = std::function<QString(const QString& label, const QString& text)>;

    /// One new open draft per proposal, in order, or the first problem
    /// found as DraftToolError and no draft at all.
    static QList<ContentDraft> drafts(const QList<Proposal>& proposals, const std::optional<BrandProfile>& brand,
                                      const QSet<RelativePath>& knownPaths, const QSet<QString>& knownAdventures,
                                      DraftOrigin origin, const std::optional<QString>& originName,
                                      const QDateTime& now);
    /// Changes the draft step by step and returns the labels of what
    /// changed. A decided draft is refused before any change; an unknown
    /// format or platform ends the change after the earlier steps, whose
    /// changes stay in `draft`: callers work on a copy.
    static QStringList refine(ContentDraft& draft, const Refinement& refinement);

    /// The brand's name, accounts, rhythm, pillars and id, one per line.
    static QString brandHead(const BrandProfile& brand);
    /// The head, an empty line, and the knowledge: the one passed, else the
    /// brand's, else a note that there is none yet.
    static QString brandText(const BrandProfile& brand, const std::optional<QString>& knowledge);
    /// One line: title · format · platform · brand · origin · reason ·
    /// material count · state · id, the optional parts only when present.
    static QString line(const ContentDraft& draft, const BrandName& brandName);
    /// The line, then the adventure, pillar and material where present.
    static QString head(const ContentDraft& draft, const BrandName& brandName);
    /// One bulleted line per draft, or "Keine offenen Entwürfe.".
    static QString list(const QList<ContentDraft>& drafts, const BrandName& brandName);
    /// The head, then the hook, the text and the caption as `section`
    /// renders them.
    static QString text(const ContentDraft& draft, const BrandName& brandName, const Section& section);
};

size_t qHash(const DraftTools::Proposal& proposal, size_t seed = 0) noexcept;
size_t qHash(const DraftTools::Refinement& refinement, size_t seed = 0) noexcept;

void to_json(Json& j, const DraftTools::Proposal& proposal);
void from_json(const Json& j, DraftTools::Proposal& proposal);
void to_json(Json& j, const DraftTools::Refinement& refinement);
void from_json(const Json& j, DraftTools::Refinement& refinement);

} // namespace kelvast::tasks
