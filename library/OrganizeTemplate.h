#pragma once

// The four fixed layouts that the organize assistant offers for a drive or
// library: their names, summaries, example trees, the folders that setting
// one up creates, a short guide, whom each suits and where things go.

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kelvast {

struct OrganizeTemplate {
    /// How other parts store and pass a template choice (the raw value).
    enum class ID { kelvast, davinci, lightroom, ssd };

    struct GuideStep {
        QString title;
        QString text;
        bool operator==(const GuideStep&) const = default;
    };

    /// Where one kind of material goes; `path` is a display text whose
    /// placeholders ("<Jahr>", "<Name>", …) are never filled in.
    struct Rule {
        QString what;
        QString path;
        QString why;
        bool operator==(const Rule&) const = default;
    };

    ID id = ID::kelvast;
    /// The layout's name.
    QString title;
    /// One sentence.
    QString summary;
    /// The lines of an example tree in display order, two leading spaces per level.
    QStringList tree;
    /// The fixed folders of the layout, relative to the drive's root.
    QStringList folders;
    QList<GuideStep> guide;

    /// Whom the layout suits.
    QString audience() const;
    /// Where each kind of material goes.
    const QList<Rule>& rules() const;

    bool operator==(const OrganizeTemplate&) const = default;

    static const OrganizeTemplate& kelvast();
    static const OrganizeTemplate& davinci();
    static const OrganizeTemplate& lightroom();
    static const OrganizeTemplate& ssd();
    /// The four in the order kelvast, davinci, lightroom, ssd. Built once,
    /// on first use from any thread, and never changed.
    static const QList<OrganizeTemplate>& all();
    /// The first template of all() with this id; the first of all() when
    /// none has it.
    static const OrganizeTemplate& of(ID id);

    /// Exactly the raw values "kelvast", "davinci", "lightroom", "ssd".
    static std::optional<ID> idFromString(const QString& rawValue);
    /// Every id in declaration order.
    static const QList<ID>& allIds();
};

/// The raw value of a template id ("kelvast", "davinci", "lightroom", "ssd").
QString toString(OrganizeTemplate::ID id);

inline size_t qHash(OrganizeTemplate::ID id, size_t seed = 0) noexcept
{
    return ::qHash(int(id), seed);
}
size_t qHash(const OrganizeTemplate::GuideStep& step, size_t seed = 0);
size_t qHash(const OrganizeTemplate::Rule& rule, size_t seed = 0);
size_t qHash(const OrganizeTemplate& layout, size_t seed = 0);

} // namespace kelvast
