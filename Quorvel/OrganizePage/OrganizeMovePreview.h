#pragma once

// A few example moves of the chosen layout, one row per target folder with
// the folders and files that would move into it. The rows "arrive" one
// after the other: the row turns light blue, its sources grey and its
// target fades and slides in, so the user sees the new order before
// anything is touched. It only shows; nothing is changed.
//
// The arrival runs on one timer owned by the preview and is measured on the
// monotonic clock: the first row 0.35 s after the preview is shown, then
// one row every 0.26 s; under reduce motion every row stands at once. The
// rows are built once per set of examples; a tick only moves the arrived
// count and starts the rows' own spring.

#include "library/OrganizeCleanup.h"
#include "library/OrganizePlace.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace quorvel {

/// One row of the preview: the sources, the arrow and the target, painted.
class OrganizeMovePreviewRow : public QWidget {
    Q_OBJECT
public:
    OrganizeMovePreviewRow(QString target, QStringList sources, QWidget* parent = nullptr);

    const QString& target() const { return m_target; }
    const QStringList& sources() const { return m_sources; }
    bool isArrived() const { return m_arrived; }
    /// Arrives (or leaves) with the standard spring; at once when not animated.
    void setArrived(bool arrived, bool animated);
    /// How far the arrival is drawn right now, 0 to 1.
    double shownArrival() const { return m_shown; }
    /// The texts as drawn at the current width: sources, then the target.
    QStringList shownTexts() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    /// The width of each text column at the current width.
    double columnWidth() const;

    QString m_target;
    QStringList m_sources;
    bool m_arrived = false;
    double m_shown = 0;
    QVariantAnimation m_animation;
};

class OrganizeMovePreview : public QWidget {
    Q_OBJECT
public:
    using Action = kelvast::OrganizeCleanup::Action;
    /// Milliseconds on a monotonic clock; tests give their own.
    using Clock = std::function<qint64()>;

    /// One row: the target as shown (also the row's identity) and the
    /// sources as shown, in example order.
    struct Group {
        QString id;
        QStringList sources;
        bool operator==(const Group&) const = default;
    };

    static constexpr int firstArrivalMs = 350;
    static constexpr int arrivalStepMs = 260;

    /// The rows for the examples: grouped by target, in the order the
    /// targets first appear; the library's own name dropped in front of
    /// targets and sources; sources on this computer with "Mac · " (in the
    /// platform's word) and the place's display path; sources of a place
    /// not among `places` raw.
    static QList<Group> groups(const QList<Action>& examples, const QList<kelvast::OrganizePlace>& places,
                               const std::optional<QString>& library);
    /// "<a> und <b> wird zu <c>".
    static QString accessibleLabel(const Group& group);
    /// How many rows stand `elapsedMs` after the start, for `count` rows.
    static int arrivedAt(qint64 elapsedMs, int count);

    OrganizeMovePreview(QList<Action> examples, QList<kelvast::OrganizePlace> places, std::optional<QString> library,
                        QWidget* parent = nullptr, Clock clock = {});

    /// New examples for the same preview: the rows are built anew and the
    /// arrival goes on from where it stands, so rows that a later plan adds
    /// arrive too.
    void setExamples(const QList<Action>& examples);

    const QList<Group>& shownGroups() const { return m_groups; }
    const QList<OrganizeMovePreviewRow*>& rows() const { return m_rows; }
    /// How many rows, from the top, are shown as arrived.
    int arrived() const { return m_arrived; }
    bool hasStarted() const { return m_started; }
    /// Whether the arrival timer is waiting for its next row.
    bool isArriving() const { return m_timer.isActive(); }
    /// Reads the clock and lets the rows arrive that are due (the timer's work).
    void advance();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void start();
    void build();
    void setArrived(int arrived, bool animated);
    void scheduleNext();

    QList<Action> m_examples;
    QList<kelvast::OrganizePlace> m_places;
    std::optional<QString> m_library;
    Clock m_clock;
    QList<Group> m_groups;
    QList<OrganizeMovePreviewRow*> m_rows;
    QVBoxLayout* m_column = nullptr;
    QTimer m_timer;
    bool m_started = false;
    bool m_atOnce = false;
    qint64 m_startedAt = 0;
    int m_arrived = 0;
};

} // namespace quorvel
