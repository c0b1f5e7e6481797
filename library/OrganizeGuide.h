#pragma once

// What to do after a drive has been organized: telling Lightroom Classic
// and DaVinci Resolve where their files went, and keeping the new order.
// Pure text; looks at nothing on disk.

#include "library/OrganizeTemplate.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kelvast {

struct OrganizeGuide {
    struct Step {
        QString title;
        QString text;
        bool operator==(const Step&) const = default;
    };

    struct Section {
        QString title;
        QList<Step> steps;
        bool operator==(const Section&) const = default;
    };

    QList<Section> sections;

    /// The guide for a drive now following `templateId`. `drive` is the
    /// drive's display name, also the first component of every path shown;
    /// `library` the library folder relative to the drive; the first of
    /// `catalogs` (file names) is the catalog to open. Only with `moved`
    /// comes the section about relinking after the move.
    static OrganizeGuide make(OrganizeTemplate::ID templateId, const QString& drive,
                              const std::optional<QString>& library, const QStringList& catalogs, bool moved);

    /// Each section's title and its numbered steps, one per line; sections
    /// apart by an empty line; a final line feed.
    QString text() const;

    bool operator==(const OrganizeGuide&) const = default;
};

size_t qHash(const OrganizeGuide::Step& step, size_t seed = 0);
size_t qHash(const OrganizeGuide::Section& section, size_t seed = 0);
size_t qHash(const OrganizeGuide& guide, size_t seed = 0);

} // namespace kelvast
