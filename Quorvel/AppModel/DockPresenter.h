#pragma once

// The launcher icon's badge and progress: how many things wait for the user
// (cards that still hold files missing from the library, cards that may not
// be read yet, assignments waiting for review) and, while files are copied,
// the copy's progress. The presenter computes both from the central model
// and hands them to the launcher entry of the desktop's dock; the window
// side draws the progress over the application's icon (`DockTileView`) for
// task bars that show the window's icon.

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace kelvast::platform {
class LauncherEntry;
}

namespace quorvel {

class AppModel;
class CardSession;
class TodayWatch;

/// The fraction the tile's progress view draws; one instance for the life
/// of the presenter.
class DockProgressModel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    double fraction() const { return m_fraction; }
    /// Stores the fraction; only a different value tells `fractionChanged`.
    void setFraction(double fraction);

signals:
    void fractionChanged();

private:
    double m_fraction = 0;
};

class DockPresenter : public QObject {
    Q_OBJECT
public:
    /// What the tile should show: the copy's fraction (none: the plain
    /// icon) and the badge text (none: no badge).
    struct State {
        std::optional<double> fraction;
        std::optional<QString> badge;
        bool operator==(const State&) const = default;
    };
    /// A monotonic clock in milliseconds.
    using Clock = std::function<qint64()>;

    /// Least time between two drawings of the capsule, and the least change
    /// worth drawing.
    static constexpr qint64 drawIntervalMs = 200;
    static constexpr double smallestChange = 0.001;

    /// On the desktop's session bus.
    explicit DockPresenter(QObject* parent = nullptr);
    ~DockPresenter() override;

    /// Keeps the model weakly and follows it (`observe`), which also
    /// brings the tile in line once.
    void attach(AppModel* model);
    /// Sends to another launcher entry from now on (tests use a bus of their
    /// own); what it shows starts anew.
    void setLauncherEntry(std::unique_ptr<kelvast::platform::LauncherEntry> entry);
    void setClock(Clock clock);

    /// The fraction and badge from the model now; none and none without one.
    State state() const;
    /// Brings badge and capsule in line with `state()`.
    void update();

    /// The badge the tile shows now.
    const std::optional<QString>& badge() const { return m_badge; }
    /// The fraction the tile shows now; none while the plain icon shows.
    std::optional<double> shownFraction() const { return m_shownFraction; }
    /// The capsule's view model.
    DockProgressModel& progress() { return m_progress; }
    /// How often the capsule was drawn.
    int draws() const { return m_draws; }

    /// The number in a badge text as the launcher counts it ("99+" → 100).
    static std::optional<qint64> countOf(const std::optional<QString>& badge);
    /// Whether a card session waits for the user: its library is ready, its
    /// comparison belongs to the library's current generation, a file is
    /// missing in the library and it does not import.
    static bool waits(const CardSession& session);

signals:
    /// The capsule appeared or went (`shownFraction` set or cleared).
    void showsProgressChanged(bool shows);

private:
    void observe();
    /// A progress tick: only the capsule follows.
    void updateCapsule(std::optional<double> fraction);
    void followSessions();
    qint64 now() const;

    QPointer<AppModel> m_model;
    std::optional<double> m_shownFraction;
    std::optional<qint64> m_lastDraw;
    DockProgressModel m_progress;
    std::optional<QString> m_badge;
    std::unique_ptr<kelvast::platform::LauncherEntry> m_entry;
    Clock m_clock;
    TodayWatch* m_watch = nullptr;
    int m_draws = 0;
};

} // namespace quorvel
