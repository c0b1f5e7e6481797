#pragma once

// The line about edited versions of an assignment's material, shown below
// the material grid: a headline with the number of versions and the
// programs they were made with, then up to ten thumbnails (and "+N" for the
// rest). A click on a thumbnail opens the large viewer on that file beside
// its original and the other versions. Without versions the line is hidden
// and takes no room; it changes nothing.

#include "Quorvel/Assignments/AssignmentEntry.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "core/RelativePath.h"
#include "library/EditedVersionIndex.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;

namespace quorvel {

class TileButton;

class MaterialVersionsLine : public QWidget {
    Q_OBJECT
public:
    static constexpr int tileLimit = 10;
    static constexpr int tileWidth = 72;
    static constexpr int tileHeight = 48;
    static constexpr double thumbnailSide = 220;
    static constexpr double tileRadius = 4;
    static constexpr int moreSide = 48;
    static constexpr double textSize = 12;

    MaterialVersionsLine(const ContentPlanFaces& faces, AssignmentEntry entry, QWidget* parent = nullptr);

    void setEntry(const AssignmentEntry& entry);
    const AssignmentEntry& entry() const { return m_entry; }

    /// The versions shown, sorted by path.
    const QList<kelvast::EditedVersion>& versions() const { return m_versions; }

    // ---- the rules, without a widget ------------------------------------------
    /// The versions the index records under the material's paths, each path
    /// taken as an original, joined and sorted by the version's path (code
    /// point order).
    static QList<kelvast::EditedVersion> versionsOf(const kelvast::EditedVersionIndex& index,
                                                    const QList<kelvast::RelativePath>& material);
    /// "3 Fassungen zum Material"; empty for none.
    static QString headlineText(qsizetype count);
    /// The verdicts' labels, each once in the order they first appear,
    /// joined with " · ".
    static QString programsText(const QList<kelvast::EditedVersion>& versions);

    /// Opens the viewer on the version's family in the first adventure that
    /// holds it, at the version; false (and nothing changes) when no
    /// adventure holds it or its family has no item for it.
    bool open(const kelvast::RelativePath& path);

    // ---- the parts, as tests read them -------------------------------------------
    QLabel* headline() const { return m_headline; }
    QLabel* programs() const { return m_programs; }
    QList<TileButton*> tiles() const { return m_tiles; }
    /// The "+N" box; hidden with ten versions or fewer.
    QLabel* moreBox() const { return m_more; }

private:
    void refresh();

    ContentPlanFacesPointer m_model;
    AssignmentEntry m_entry;
    QList<kelvast::EditedVersion> m_versions;
    /// The library folder the tiles were made for; none without tiles.
    std::optional<QString> m_tileFolder;
    bool m_built = false;
    QLabel* m_headline = nullptr;
    QLabel* m_programs = nullptr;
    QWidget* m_tileRow = nullptr;
    QHBoxLayout* m_tileLayout = nullptr;
    QList<TileButton*> m_tiles;
    QLabel* m_more = nullptr;
};

} // namespace quorvel
