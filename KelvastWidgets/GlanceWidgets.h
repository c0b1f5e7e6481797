#pragma once

// The four widgets the program offers and the frame around each one's
// content: the content of a loaded snapshot or the unavailable state, the
// paper background with rounded corners, and the link a click opens.

#include "KelvastWidgets/GlanceProvider.h"
#include "KelvastWidgets/GlanceStyle.h"
#include "glance/GlanceLink.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <optional>

namespace kelvast {

enum class GlanceWidgetKind { backup, assignments, nextPost, release };

struct GlanceWidgetInfo {
    GlanceWidgetKind kind;
    /// "kelvast.backup" and so on; the name in the placement file.
    QString id;
    QString displayName;
    QString description;
    /// The families the widget offers, in its order.
    QList<WidgetFamily> families;
};

namespace GlanceWidgets {

/// Backup, assignments, next post, release.
const QList<GlanceWidgetInfo>& all();
const GlanceWidgetInfo& info(GlanceWidgetKind kind);
std::optional<GlanceWidgetKind> fromId(const QString& id);
bool offers(GlanceWidgetKind kind, WidgetFamily family);

/// "Klein", "Mittel", "Groß".
QString familyTitle(WidgetFamily family);
/// "small", "medium", "large" (the placement file's words).
QString familyKey(WidgetFamily family);
std::optional<WidgetFamily> familyFromKey(const QString& key);

/// The place a click opens: for the backup widget `importing` while a
/// loaded snapshot holds a copy of any age, else `start`.
GlanceLink link(GlanceWidgetKind kind, const GlanceEntry& entry);

/// The content of an entry: the widget's view of a loaded snapshot drawn at
/// the entry's date, else the unavailable state.
std::unique_ptr<GlanceTile> content(GlanceWidgetKind kind, const GlanceEntry& entry, WidgetFamily family,
                                    const Calendar& calendar);

} // namespace GlanceWidgets

/// One widget drawn for one entry: its content on paper with rounded
/// corners. The frame only draws; the window around it handles the clicks.
class GlanceWidgetFrame : public QWidget {
public:
    /// The corner radius of the paper.
    static constexpr double cornerRadius = 20;

    GlanceWidgetFrame(GlanceWidgetKind kind, WidgetFamily family, Calendar calendar, QWidget* parent = nullptr);

    GlanceWidgetKind kind() const { return m_kind; }
    WidgetFamily family() const { return m_family; }
    void setFamily(WidgetFamily family);
    /// Draws the entry (also when it equals the shown one: its moment is
    /// the views' now).
    void setEntry(const GlanceEntry& entry);
    const std::optional<GlanceEntry>& entry() const { return m_entry; }

    GlanceLink link() const;
    QUrl url() const;
    /// The content drawn now; null before the first entry.
    const GlanceTile* content() const { return m_content.get(); }
    /// The frame as drawn, transparent outside its rounded corners.
    QImage render() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    GlanceWidgetKind m_kind;
    WidgetFamily m_family;
    Calendar m_calendar;
    std::optional<GlanceEntry> m_entry;
    std::unique_ptr<GlanceTile> m_content;
    QImage m_picture;
};

} // namespace kelvast
