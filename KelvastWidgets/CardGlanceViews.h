#pragma once

// The two widgets about the recordings' safety and the camera card: how
// safe the pictures are and whether a card is being copied, and which card
// may be formatted in the camera.

#include "KelvastWidgets/GlanceStyle.h"
#include "core/Calendar.h"
#include "glance/GlanceSnapshot.h"

#include <QDateTime>

#include <optional>

namespace kelvast {

class BackupGlanceView : public SnapshotTile {
public:
    BackupGlanceView(GlanceSnapshot snapshot, QDateTime now, WidgetFamily family, Calendar calendar,
                     RenderingMode mode = RenderingMode::fullColor(), QWidget* parent = nullptr);

    /// The snapshot's copy while its last report is less than 120 s old.
    std::optional<GlanceCopy> activeCopy() const;
    /// single during a copy, else the backup's safety.
    GlanceSafety markSafety() const;
    /// The headline, prepared for narrow lines.
    QString headline() const;
    /// The running copy's count and destination, the age note, or the
    /// backup's detail; absent when there is none.
    std::optional<QString> detail() const;
    /// The copy's share of bytes, 0 without an active copy.
    double fraction() const;
    /// "42 %" with a narrow no-break space.
    QString percentageText() const;

protected:
    void draw(GlanceCanvas& canvas, const QRectF& content) const override;

private:
    void drawSmall(GlanceCanvas& canvas, const QRectF& content) const;
    void drawMedium(GlanceCanvas& canvas, const QRectF& content) const;
};

class ReleaseGlanceView : public SnapshotTile {
public:
    ReleaseGlanceView(GlanceSnapshot snapshot, QDateTime now, WidgetFamily family, Calendar calendar,
                      RenderingMode mode = RenderingMode::fullColor(), QWidget* parent = nullptr);

    /// "SD-Karte", "Bibliothek", "OneDrive", all done, up to "frei".
    static const GlanceTrail& freedCardTrail();
    /// The card trail while its summit is still ahead.
    std::optional<GlanceTrail> openTrail() const;
    /// The release, unless a trail is still open.
    std::optional<GlanceRelease> shownRelease() const;

protected:
    void draw(GlanceCanvas& canvas, const QRectF& content) const override;
};

} // namespace kelvast
