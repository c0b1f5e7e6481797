#pragma once

// How one layout template lands on one drive when the user already keeps a
// library folder there: the real library takes the place of the template's
// library area ("Bibliothek" in the SSD layout, the year folders themselves
// in the Quorvel layout). Pure; nothing here touches the disk.

#include "library/OrganizeTemplate.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kelvast {

class OrganizeLayout {
public:
    /// The name of the template folder that stands for the library.
    static QString libraryArea();

    /// `library` relative to the drive root, "/" between components; an
    /// empty text counts as no library.
    explicit OrganizeLayout(OrganizeTemplate::ID templateId, std::optional<QString> library = std::nullopt);

    /// From absolute paths: both are standardised lexically ("." and ".."
    /// removed, doubled and trailing "/" dropped, links not resolved; a
    /// relative path is taken from the working folder). The library counts
    /// only when it lies strictly inside the drive.
    static OrganizeLayout onDrive(OrganizeTemplate::ID templateId, const QString& drive,
                                  const std::optional<QString>& libraryPath);

    OrganizeTemplate::ID templateId() const { return m_template; }
    /// Never the empty text.
    const std::optional<QString>& library() const { return m_library; }

    /// A library is present and replaces the template's library area (the
    /// Quorvel and SSD layouts).
    bool mapsLibrary() const;
    /// The template carries a Lightroom area (the Lightroom and SSD layouts).
    bool hasLightroom() const;
    /// The template's folders to create; without "Bibliothek" and what lies
    /// in it when the real library replaces that area.
    QStringList folders() const;
    /// The template's example tree; in the SSD layout with a library, the
    /// top-level "Bibliothek" line shows the library's path.
    QStringList tree() const;
    /// A target path of the template, moved into the real library where it
    /// points into the library area.
    QString resolve(const QString& path) const;
    /// The path lies in a "Bibliothek" folder at the top of the drive that is
    /// not, and does not hold, the library (case ignored).
    bool isResidue(const QString& path) const;
    /// "Bibliothek" when such a folder would stand beside the real library.
    std::optional<QString> parallelLibrary() const;

    bool operator==(const OrganizeLayout&) const = default;

private:
    OrganizeTemplate::ID m_template;
    std::optional<QString> m_library;
};

size_t qHash(const OrganizeLayout& layout, size_t seed = 0);

} // namespace kelvast
