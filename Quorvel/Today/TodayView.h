#pragma once

// The today page: the status block (or the night status), the access
// requests, the problem lines and notices, the camera-card table, the
// night-upload and setup-journey rows, the next steps and the recently
// visited adventures. It holds no state of its own: everything is read from
// the central model again when the model's today watch says something
// changed (at most once per event-loop turn); a copy-progress tick only moves
// the progress figures.

#include "Quorvel/AppModel/TodayModel.h"
#include "Quorvel/AppModel/TodayReadings.h"
#include "Quorvel/CardRoad/CardRoadModel.h"
#include "Quorvel/Components/TrailView.h"
#include "Quorvel/WindowState/WorkingModeModel.h"
#include "library/TripArrangement.h"
#include "library/TripCatalog.h"
#include "workflow/TodayAgenda.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QAbstractButton;
class QToolButton;
class QVBoxLayout;

namespace quorvel {

class AppNotices;
class ClampedText;

class CardSession;
class NightStatusCard;
class NightUploadRow;
class ProgressTrack;
class SetupJourneyRow;
class StatusHero;

/// A one-pixel hairline in the hairline colour (row separators).
QWidget* todayHairline(QWidget* parent);
/// An adventure's cover, 30 × 22: the picture of the file at `path`
/// requested at `side`, else (no cover) a rounded tile in the rule colour.
QWidget* todayCover(const std::optional<QString>& path, double side, QWidget* parent);

/// A whole number that counts to its new value (not under reduce motion).
class CountingNumber : public QLabel {
    Q_OBJECT
public:
    explicit CountingNumber(QWidget* parent = nullptr);
    /// Shows `value` ("–" when absent), counting from the shown value.
    void setValue(std::optional<qint64> value);
    std::optional<qint64> value() const { return m_value; }
    bool isCounting() const { return m_animation.state() == QAbstractAnimation::Running; }

private:
    std::optional<qint64> m_value;
    QVariantAnimation m_animation;
};

/// One row of the next steps.
class StepRow : public QWidget {
    Q_OBJECT
public:
    StepRow(kelvast::TodayAgenda::Step step, std::optional<QString> detail, bool isPrimary,
            std::function<void()> action, QWidget* parent = nullptr);
    const kelvast::TodayAgenda::Step& step() const { return m_step; }
    bool isPrimary() const { return m_isPrimary; }
    /// The step's button; none for a step without a button label.
    QAbstractButton* button() const { return m_button; }
    ClampedText* titleLabel() const { return m_title; }
    QLabel* detailLabel() const { return m_detail; }

private:
    kelvast::TodayAgenda::Step m_step;
    bool m_isPrimary;
    QAbstractButton* m_button = nullptr;
    ClampedText* m_title;
    QLabel* m_detail = nullptr;
};

/// The status block: the status line in the status hero, at most one button,
/// and the copy progress while something copies.
class TodayStatus : public QWidget {
    Q_OBJECT
public:
    TodayStatus(const TodayFaces& faces, std::optional<kelvast::TodayAgenda::Step> step,
                std::function<void(const kelvast::TodayAgenda::Step&)> perform, QWidget* parent = nullptr);
    StatusHero* hero() const { return m_hero; }
    /// The one button of the block; none when the line offers nothing.
    QAbstractButton* button() const { return m_button; }
    ProgressTrack* progress() const { return m_progress; }
    /// Moves only the progress figures (title, detail, mark, track).
    void updateProgress();

private:
    TodayFacesPointer m_model;
    StatusHero* m_hero;
    QAbstractButton* m_button = nullptr;
    ProgressTrack* m_progress;
};

/// The table of inserted camera cards: wide from 760 pixels on, else narrow.
class TodayCardTable : public QWidget {
    Q_OBJECT
public:
    TodayCardTable(QList<TodayCardLine> lines, QString secondName, std::function<void(const QString& id)> open,
                   std::function<void(const QString& id)> perform, QWidget* parent = nullptr);
    /// The columns of the wide or the narrow form.
    QList<QString> columns(bool wide) const;
    bool isWide() const { return m_wide; }
    const QList<TodayCardLine>& lines() const { return m_lines; }
    /// Shows the lines' new figures (cards, progress) without a rebuild
    /// when the same cards are listed; false when a rebuild is needed.
    bool updateLines(const QList<TodayCardLine>& lines);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void build(bool wide);
    QWidget* cell(const TodayCardLine& line, const QString& column, bool wide);
    QList<TodayCardLine> m_lines;
    QString m_secondName;
    std::function<void(const QString&)> m_open;
    std::function<void(const QString&)> m_perform;
    bool m_wide = true;
    bool m_built = false;
    QWidget* m_body = nullptr;
};

/// The section of the card table.
class TodayCards : public QWidget {
    Q_OBJECT
public:
    TodayCards(CardRoadModel* model, QList<CardSession*> cards, QWidget* parent = nullptr);
    TodayCardTable* table() const { return m_table; }
    /// "OneDrive" when OneDrive is the only second place, else "Zweite Kopie".
    QString secondName() const;
    /// Moves the copy figures of the cards.
    void updateProgress();

private:
    CardRoadPointer m_model;
    /// The lines' cards, by volume path.
    QStringList m_ids;
    TodayCardTable* m_table;
};

/// One recently visited adventure.
class RecentAdventureRow : public QWidget {
    Q_OBJECT
public:
    /// The row of `trip`, with its trail and cover file as `RecentAdventures::shown` gives them.
    RecentAdventureRow(const TodayFaces& faces, kelvast::Trip trip, const kelvast::Trail& trail,
                       const std::optional<QString>& cover, int index, QWidget* parent = nullptr);
    const kelvast::Trip& trip() const { return m_trip; }
    /// Hands over the row's adventure whole and keeps only its folder, title,
    /// year and kind (what the row still acts on until it is gone).
    kelvast::Trip takeTrip();
    /// Opens the adventure's page.
    void open();
    QWidget* cover() const { return m_cover; }
    QLabel* periodLabel() const { return m_period; }
    QLabel* stageLabel() const { return m_stage; }
    TrailView* trailView() const { return m_trail; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    TodayFacesPointer m_model;
    kelvast::Trip m_trip;
    QWidget* m_cover;
    QLabel* m_period;
    QLabel* m_stage;
    TrailView* m_trail;
};

/// The last three adventures of the arranged library.
class RecentAdventures : public QWidget {
    Q_OBJECT
public:
    /// What the list shows: its title and, per adventure, the adventure,
    /// its trail and its cover's file.
    struct Shown {
        QString title;
        QList<kelvast::Trip> trips;
        QList<kelvast::Trail> trails;
        QList<std::optional<QString>> covers;
        bool operator==(const Shown&) const = default;
    };
    static Shown shown(const SidebarListsModel& lists, const WorkingModeModel& mode,
                       const LibraryReadingsModel& library);
    static kelvast::Trail trailOf(const SidebarListsModel& lists, const WorkingModeModel& mode,
                                  const kelvast::Trip& trip);
    static std::optional<QString> coverOf(const LibraryReadingsModel& library, const kelvast::ArrangedLibrary& arranged,
                                          const kelvast::Trip& trip);

    /// The list of `shown`, as `shown` gave it: the page reads the
    /// model once per build, and the rows take what it read.
    RecentAdventures(const TodayFaces& faces, const Shown& shown, QWidget* parent = nullptr);
    /// The adventures listed: the first three of the arranged library when
    /// the list was built.
    QList<kelvast::Trip> trips() const { return m_trips; }
    /// Hands over the adventures it lists, the rows' own copies among them,
    /// for a list that is about to go: whoever holds an adventure last lets
    /// its file lists go, and that is then not the GUI thread.
    QList<kelvast::Trip> takeTrips();
    /// "Zuletzt bearbeitet" for client work, else "Zuletzt unterwegs".
    QString title() const;
    QList<RecentAdventureRow*> rows() const;

private:
    WorkingModePointer m_mode;
    QList<kelvast::Trip> m_trips;
};

/// The page.
class TodayView : public QWidget {
    Q_OBJECT
public:
    /// `notices`: the application's notices the page lists, each with its
    /// "Ausblenden"; with a model their changes come through the model's
    /// watch, without one from the notices themselves.
    TodayView(const TodayFaces& faces, AppNotices* notices, QWidget* parent = nullptr);
    /// Builds the page again from the model now.
    void refresh();
    /// Reads the model again after a change: builds anew only the parts
    /// whose listing changed (rows, buttons, lines), each in the old one's
    /// place, and moves the texts, marks and figures of the widgets it keeps,
    /// so a run that reports many times a second never blanks the page. When
    /// other parts are built, the recent adventures follow on the next turn.
    void modelChanged();
    /// Asks for `modelChanged` on the next turn of the event loop, once
    /// however often it is asked meanwhile and together with the model's own
    /// changes of that turn; without a model the page is built again now.
    void requestCheck();
    /// Runs the action of a next step.
    void perform(const kelvast::TodayAgenda::Step& step);
    /// The access requests, shown below the status block (the window builds them).
    void setAccessRequests(QWidget* requests);

    /// The status block; none while a night run goes, when the night card stands in its place.
    TodayStatus* status() const { return m_status; }
    /// The night run's card while a run goes.
    NightStatusCard* nightCard() const { return m_night; }
    /// The night row: the last night's report or the offer; none when neither applies.
    NightUploadRow* nightRow() const { return m_nightRow; }
    /// The setup reminder; built while the library is ready (hidden while it has nothing to say).
    SetupJourneyRow* setupRow() const { return m_setupRow; }
    QList<StepRow*> stepRows() const;
    TodayCards* cards() const { return m_cards; }
    RecentAdventures* recent() const { return m_recent; }
    QWidget* problems() const { return m_problems; }
    /// The page-bar items "protokoll" and "details".
    QToolButton* protocolItem() const { return m_protocol; }
    QToolButton* detailsItem() const { return m_details; }
    /// How often the page was built, whole or in the parts that changed.
    int rebuilds() const { return m_rebuilds; }
    /// Whether a part of the last build is still to follow on a later turn.
    bool isBuilding() const { return m_heldRecent.has_value(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    /// The page's sections, top to bottom; each is one widget of the column
    /// (or none) and is built anew only when what it lists changed.
    enum class Part { status, cards, night, setup, steps, recent };
    static constexpr std::size_t partCount = 6;
    /// What the page lists, part by part, as far as its widgets cannot
    /// follow it in place; `bar` is what the page-bar items show.
    struct Layout {
        std::array<QStringList, partCount - 1> parts;
        std::optional<RecentAdventures::Shown> recent;
        QStringList bar;
        bool operator==(const Layout&) const = default;
    };
    struct Plan;
    Plan plan() const;
    static Layout layoutOf(const Plan& plan);
    /// Builds the whole page from `planned`, read from the model just before.
    void build(const Plan& planned);
    /// Builds the parts whose listing differs from the built one.
    void buildChanged(const Plan& planned);
    /// Builds `part` from `planned` and puts it in the old one's place.
    void replacePart(Part part, const Plan& planned);
    /// The recent adventures held back for a turn of their own.
    void buildHeldRecent();
    /// Shows the new parts and lays the column out before the next frame.
    void showParts();
    void updateProgress();
    /// Shows each page-bar item only while its condition holds.
    void showBarItems();
    std::array<QWidget*, partCount> m_parts{};
    /// The parts built since they were last shown.
    QList<QPointer<QWidget>> m_fresh;
    /// The recent adventures a change showed while other parts were built
    /// in the same turn: they follow on the next turn, once that turn's
    /// frame is out, so no turn builds the whole page.
    std::optional<RecentAdventures::Shown> m_heldRecent;
    QTimer* m_heldTimer = nullptr;
    std::optional<Layout> m_built;
    TodayFacesPointer m_model;
    QPointer<AppNotices> m_notices;
    QPointer<QWidget> m_access;
    /// Asks the model's watch for one more reading in this turn's batch.
    std::function<void()> m_requestCheck;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_column = nullptr;
    TodayStatus* m_status = nullptr;
    NightStatusCard* m_night = nullptr;
    NightUploadRow* m_nightRow = nullptr;
    SetupJourneyRow* m_setupRow = nullptr;
    TodayCards* m_cards = nullptr;
    RecentAdventures* m_recent = nullptr;
    QWidget* m_problems = nullptr;
    QWidget* m_steps = nullptr;
    QToolButton* m_protocol = nullptr;
    QToolButton* m_details = nullptr;
    bool m_showsProtocol = false;
    bool m_showsDetails = false;
    int m_rebuilds = 0;
};

} // namespace quorvel
