#pragma once

// The edited versions of one adventure beside their originals: one row per
// original with its versions, then the versions no original was found for.
// Only reads the edited versions store of the model; a tile opens the viewer
// on the original and all its versions. While the store builds, a progress
// line stands above the last applied pairs.

#include "Quorvel/Brand/Appear.h"
#include "Quorvel/Brand/TileButtonStyle.h"
#include "core/RelativePath.h"
#include "library/EditedVersionIndex.h"
#include "library/TripCatalog.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <utility>

class QLabel;
class QVBoxLayout;

namespace quorvel {

class AppModel;
class EmptyState;
class PlayBadge;
class SectionHeader;
class StatusPill;
class Thumbnail;

namespace editedview {

/// The clickable picture of one file; opens the viewer on its family.
class MediaTile : public TileButton {
    Q_OBJECT
public:
    static constexpr int width = 180;
    static constexpr int height = 120; // 3:2

    MediaTile(AppModel& model, const kelvast::Trip& trip, const kelvast::RelativePath& path,
              const QList<kelvast::RelativePath>& family, QWidget* parent = nullptr);
    const kelvast::RelativePath& path() const { return m_path; }
    const QList<kelvast::RelativePath>& family() const { return m_family; }
    /// Shown for videos only.
    PlayBadge* playBadge() const { return m_badge; }
    /// The picture; none without a library folder.
    Thumbnail* thumbnail() const { return m_thumbnail; }
    /// Sets the model's viewer to the family, positioned on this file.
    void open();

private:
    QPointer<AppModel> m_model;
    kelvast::Trip m_trip;
    kelvast::RelativePath m_path;
    QList<kelvast::RelativePath> m_family;
    PlayBadge* m_badge = nullptr;
    Thumbnail* m_thumbnail = nullptr;
};

} // namespace editedview

/// One edited file: its picture, name, program and how sure the match is.
class VersionTile : public QWidget {
    Q_OBJECT
public:
    VersionTile(AppModel& model, const kelvast::Trip& trip, const kelvast::EditedVersion& version,
                const QList<kelvast::RelativePath>& family, QWidget* parent = nullptr);
    const kelvast::EditedVersion& version() const { return m_version; }
    editedview::MediaTile* tile() const { return m_tile; }
    StatusPill* pill() const { return m_pill; }
    /// "wahrscheinlich" for a likely match; none otherwise.
    QLabel* likelyLabel() const { return m_likely; }

private:
    kelvast::EditedVersion m_version;
    editedview::MediaTile* m_tile;
    StatusPill* m_pill;
    QLabel* m_likely = nullptr;
};

/// One original and its versions on a rounded well.
class PairRow : public QWidget {
    Q_OBJECT
public:
    PairRow(AppModel& model, const kelvast::Trip& trip, const kelvast::RelativePath& original,
            const QList<kelvast::EditedVersion>& versions, QWidget* parent = nullptr);
    const kelvast::RelativePath& original() const { return m_original; }
    editedview::MediaTile* originalTile() const { return m_tile; }
    QLabel* countLabel() const { return m_count; }
    const QList<VersionTile*>& versionTiles() const { return m_versions; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    kelvast::RelativePath m_original;
    editedview::MediaTile* m_tile;
    QLabel* m_count;
    QList<VersionTile*> m_versions;
};

class EditedPairsView : public QWidget {
    Q_OBJECT
public:
    EditedPairsView(AppModel& model, kelvast::Trip trip, QWidget* parent = nullptr);

    const kelvast::Trip& trip() const { return m_trip; }
    /// The progress line while the store builds.
    QLabel* progressLabel() const { return m_progressLabel; }
    QWidget* progressRow() const { return m_progressRow; }
    EmptyState* emptyState() const { return m_empty; }
    const QList<PairRow*>& rows() const { return m_rows; }
    /// "Ohne Original" and its tiles, when there are such versions.
    SectionHeader* unmatchedHeader() const { return m_unmatchedHeader; }
    const QList<VersionTile*>& unmatchedTiles() const { return m_unmatched; }

    /// "Ich sehe nach, was bearbeitet ist … 1.200 von 3.480".
    static QString progressText(int done, int total);

private:
    /// What the page shows, apart from the progress numbers.
    struct Shape {
        QList<std::pair<kelvast::RelativePath, QList<kelvast::EditedVersion>>> pairs;
        QList<kelvast::EditedVersion> unmatched;
        bool building = false;
        std::optional<QString> folder;
        bool operator==(const Shape&) const = default;
    };
    Shape currentShape() const;
    void refresh();
    void rebuild(const Shape& shape);

    QPointer<AppModel> m_model;
    kelvast::Trip m_trip;
    QVBoxLayout* m_layout;
    std::optional<Shape> m_shape;
    QWidget* m_progressRow = nullptr;
    QLabel* m_progressLabel = nullptr;
    EmptyState* m_empty = nullptr;
    QList<PairRow*> m_rows;
    SectionHeader* m_unmatchedHeader = nullptr;
    QList<VersionTile*> m_unmatched;
};

} // namespace quorvel
