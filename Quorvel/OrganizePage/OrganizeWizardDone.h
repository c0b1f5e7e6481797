#pragma once

// The last step of the organize wizard, shown once the run has ended: how
// clean the drive is now (the score ring counts up from the score before
// the run), which parts were done and what each did, which entries stayed
// where they were and why, and the guide for working from now on. It also
// offers to take the whole run back once ("Alles rückgängig").
//
// Every number and sentence comes from the wizard's run model; the step
// holds only the score it shows and whether its entry has settled, and
// changes nothing on disk except through the model's take-back.

#include "Quorvel/Design/Motion.h"
#include "Quorvel/OrganizeRun/OrganizeRunModel.h"
#include "library/OrganizeGuide.h"
#include "library/OrganizePlace.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace quorvel {

class LinkButton;
class OrganizeGuideView;
class ScoreRing;

class OrganizeWizardDone : public QWidget {
    Q_OBJECT
public:
    using Part = kelvast::OrganizeRun::Part;
    using Skipped = kelvast::OrganizeCleanup::Skipped;

    /// The most left-over entries the group lists.
    static constexpr qsizetype skippedLimit = 40;
    /// The wait before the ring counts up.
    static constexpr int entryDelayMs = 150;
    /// The spring of the entry.
    static constexpr Spring entrySpring{0.7, 0.82};
    static constexpr double unsettledScale = 0.92;

    OrganizeWizardDone(OrganizeRunModel& model, QList<kelvast::OrganizePlace> places, OrganizeRunModel::Access access,
                       kelvast::OrganizeGuide guide, std::function<void()> onUndone, QWidget* parent = nullptr);
    ~OrganizeWizardDone() override;

    // ---- the texts -------------------------------------------------------------------
    /// "Zurückgenommen.", "Fast sauber." or "Sauber.".
    static QString title(bool undone, qsizetype skipped);
    /// The line under the title.
    static QString line(qsizetype skipped);
    /// "1 Eintrag blieb liegen" or "<n> Einträge blieben liegen" (plain digits).
    static QString groupTitle(qsizetype skipped);
    /// The path of a left-over entry as shown: the display path in its place,
    /// or the raw path when its place is unknown.
    static QString shownPath(const kelvast::OrganizeCleanup::Action& action,
                             const QList<kelvast::OrganizePlace>& places);
    /// The take-back button's tooltip, with this computer's word.
    static QString undoTip();

    // ---- state ----------------------------------------------------------------------
    /// The score the ring is to show.
    int score() const { return m_score; }
    bool isSettled() const { return m_settled; }
    /// The left-over entries of the result, in order.
    QList<Skipped> skipped() const;
    /// Takes the run back ("Alles rückgängig").
    void undo();
    /// Opens or shuts the group of left-over entries.
    void setGroupOpen(bool open);
    bool isGroupOpen() const { return m_groupOpen; }

    // ---- parts, for tests -------------------------------------------------------------
    ScoreRing* ring() const { return m_ring; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* lineLabel() const { return m_line; }
    /// The parts listed as done, in order.
    const QList<Part>& listedParts() const { return m_listed; }
    /// The detail sentence of a listed part; null when it is not listed.
    QLabel* partDetail(Part part) const;
    /// The group's header; null without left-over entries.
    QAbstractButton* groupHeader() const { return m_groupHeader; }
    /// The entries the open group lists: path and reason as shown.
    QList<std::pair<QString, QString>> listedEntries() const;
    OrganizeGuideView* guideView() const { return m_guide; }
    /// "Alles rückgängig"; null while it is not offered.
    QAbstractButton* undoButton() const;
    /// The green sentence after a take-back; null before.
    QLabel* undoneLabel() const;
    /// The header text's strength now, 0 to 1 (follows `settled`).
    double headerReveal() const { return m_reveal; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void enter();
    void settle(int target);
    void followScore();
    void refreshTexts();
    void refreshActions();
    void setReveal(double reveal);
    void buildGroup();

    OrganizeRunModel& m_model;
    QList<kelvast::OrganizePlace> m_places;
    OrganizeRunModel::Access m_access;
    std::function<void()> m_onUndone;
    int m_score = 0;
    bool m_settled = false;
    bool m_entered = false;
    int m_followed = 0;
    bool m_undoAsked = false;
    bool m_groupOpen = false;
    double m_reveal = 0;

    QScrollArea* m_scroll = nullptr;
    ScoreRing* m_ring = nullptr;
    QHBoxLayout* m_header = nullptr;
    QWidget* m_headerText = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_line = nullptr;
    QList<Part> m_listed;
    QList<std::pair<Part, QLabel*>> m_details;
    QAbstractButton* m_groupHeader = nullptr;
    QWidget* m_groupBody = nullptr;
    QList<std::pair<QString, QString>> m_entries;
    OrganizeGuideView* m_guide = nullptr;
    LinkButton* m_undo = nullptr;
    QLabel* m_undone = nullptr;
    QVariantAnimation m_settle;
    QTimer m_entryTimer;
};

} // namespace quorvel
