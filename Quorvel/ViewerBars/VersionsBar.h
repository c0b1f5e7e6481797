#pragma once

// The strip under the viewer's picture with a photo's family: the original
// first, then its edited versions, each with a small picture, the program
// that made it and its file name. The entry of the recording on show is
// framed; choosing another asks the viewer to show that one.
//
// The strip keeps no state: the viewer gives it the family (from
// `AppModel::versionFamily`) and the current item. Labels and tooltips
// follow the edited-versions index of the moment: the strip redraws when
// the index changes.

#include "Quorvel/EditedStore/EditedVersionsModel.h"
#include "Quorvel/LibraryStore/MediaItem.h"
#include "library/EditedVersionIndex.h"

#include <QAbstractButton>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QScrollArea>

#include <functional>
#include <optional>

class QHBoxLayout;

namespace quorvel {

/// What one entry says: its program line, its accessible name and its tooltip.
struct VersionEntryText {
    QString program;
    QString accessibleName;
    QString tooltip;
    bool operator==(const VersionEntryText&) const = default;
};

/// One member of the family.
class VersionEntry : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int width = 96;
    static constexpr int pictureHeight = 64;
    static constexpr double pictureSide = 220;

    VersionEntry(const MediaItem& member, QWidget* parent = nullptr);
    const MediaItem& member() const { return m_member; }
    void setText(const VersionEntryText& text);
    const VersionEntryText& entryText() const { return m_text; }
    void setCurrent(bool current);
    bool isCurrent() const { return m_current; }
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    MediaItem m_member;
    VersionEntryText m_text;
    bool m_current = false;
    bool m_requested = false;
    std::optional<QImage> m_image;
    bool m_missing = false;
};

class VersionsBar : public QScrollArea {
    Q_OBJECT
public:
    /// `edited` gives the records of the labels; null shows the bare names.
    explicit VersionsBar(EditedVersionsModel* edited, QWidget* parent = nullptr);

    void setFamily(const QList<MediaItem>& family, const MediaItem& current);
    const QList<MediaItem>& family() const { return m_family; }
    /// Asks the viewer to show a member.
    std::function<void(const MediaItem&)> open;

    /// The texts of the member at `position` with its index record.
    static VersionEntryText entryText(qsizetype position, const MediaItem& member,
                                      const std::optional<kelvast::EditedVersion>& record);
    const QList<VersionEntry*>& entries() const { return m_entries; }

public slots:
    /// Re-reads the index for labels and tooltips.
    void relabel();

private:
    EditedVersionsPointer m_edited;
    QList<MediaItem> m_family;
    MediaItem m_current;
    QWidget* m_row;
    QHBoxLayout* m_layout;
    QList<VersionEntry*> m_entries;
};

} // namespace quorvel
