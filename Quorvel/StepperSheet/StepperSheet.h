#pragma once

// The frame of every guided, step-by-step sheet: kicker and trail on top,
// the current question and the caller's answer controls in the middle, back
// and forward buttons below. The caller owns the trail (answers, position):
// the sheet shows what `setTrail` gives it and reports every move through
// `trailChanged`, changing only the position. An owner that must judge each
// move (and may refuse it) installs a trail setter: every move of the sheet
// (buttons, arrow keys, trail marks) is then handed to it instead of being
// taken, and the sheet shows only what the owner sets back.

#include "Quorvel/Design/Motion.h"
#include "core/Trail.h"

#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QProgressBar;
class QScrollArea;
class QVBoxLayout;

namespace quorvel {

class LinkButton;
class PrimaryButton;
class SecondaryButton;
class TrailView;

struct StepperProblemAction {
    QString title;
    std::function<void()> action;
};

class StepperSheet : public QWidget {
    Q_OBJECT
public:
    using ContentFactory = std::function<QWidget*(const std::optional<kelvast::StepTrail::Step>&)>;
    using TrailSetter = std::function<void(const kelvast::StepTrail&)>;

    StepperSheet(const QString& kicker, kelvast::StepTrail trail, const QString& finishTitle,
                 const QString& summaryQuestion, double width, double height, ContentFactory content,
                 QWidget* parent = nullptr);

    const kelvast::StepTrail& trail() const { return m_trail; }
    /// The caller's new trail (answers given, position moved elsewhere).
    void setTrail(const kelvast::StepTrail& trail);
    /// Hands every move to `setter` rather than taking it (see above); an
    /// empty setter gives the moves back to the sheet.
    void setTrailSetter(TrailSetter setter) { m_trailSetter = std::move(setter); }

    void setBusy(bool busy);
    void setProblem(const std::optional<QString>& problem, const std::optional<StepperProblemAction>& action = {});
    void setHidesAdvance(bool hides);
    void setCanCancel(bool canCancel);
    void setFinishDisabled(bool disabled);
    void setDone(bool done);
    void setSummaryLabel(const std::optional<QString>& label);
    /// The finish button's title and the summary page's heading, for a
    /// sheet whose summary turns into a result.
    void setFinishTitle(const QString& title);
    void setSummaryQuestion(const QString& question);

    void advance();
    void goBack();
    void jump(qsizetype index);
    /// How the body of the next step change comes in: along `curve`,
    /// whatever the reduce-motion setting, or at once for a curve of 0 ms.
    /// Only the next change takes it; later ones move as the sheet does.
    void setNextTransition(const Curve& curve) { m_nextTransition = curve; }

    bool isForward() const { return m_forward; }
    /// The leading and trailing buttons; null while not shown.
    SecondaryButton* leadingButton() const;
    PrimaryButton* trailingButton() const;
    QLabel* progressLabel() const { return m_progress; }
    QLabel* heading() const { return m_heading; }
    QWidget* body() const { return m_body; }
    TrailView* trailView() const { return m_trailView; }
    bool isBusySpinnerShown() const;
    QLabel* problemLabel() const { return m_problem; }
    /// The whole problem under the step, shown while the footer's two lines
    /// cannot hold it.
    QLabel* problemNote() const { return m_problemNote; }
    /// Duration of the last step change (0.2 s under reduce motion).
    int lastTransitionMs() const { return m_lastTransitionMs; }
    /// The text of the last accessibility announcement.
    QString lastAnnouncement() const { return m_announcement; }

signals:
    void trailChanged(const kelvast::StepTrail& trail);
    void finishRequested();
    void cancelRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    /// From the sheet itself, Tab goes into the step's answers first: to the
    /// chosen card, else to the body's first control.
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateProblemNote();
    void move(bool forward, const std::function<void(kelvast::StepTrail&)>& change);
    void refresh();
    void replaceBody();
    void leadingClicked();
    void trailingClicked();

    kelvast::StepTrail m_trail;
    QString m_finishTitle;
    QString m_summaryQuestion;
    ContentFactory m_content;
    TrailSetter m_trailSetter;
    bool m_busy = false;
    std::optional<QString> m_problemText;
    std::optional<StepperProblemAction> m_problemAction;
    bool m_hidesAdvance = false;
    bool m_canCancel = false;
    bool m_finishDisabled = false;
    bool m_done = false;
    std::optional<QString> m_summaryLabel;
    bool m_forward = true;
    bool m_shown = false;
    int m_lastTransitionMs = 0;
    std::optional<Curve> m_nextTransition;
    QString m_announcement;
    qsizetype m_bodyPosition = -1;

    TrailView* m_trailView;
    QWidget* m_trailBox;
    QLabel* m_heading;
    QVBoxLayout* m_bodyLayout;
    QWidget* m_bodyHolder;
    QWidget* m_body = nullptr;
    SecondaryButton* m_back;
    SecondaryButton* m_cancel;
    QLabel* m_progress;
    QWidget* m_problemBox;
    QLabel* m_problem;
    QLabel* m_problemNote;
    LinkButton* m_problemLink;
    QProgressBar* m_spinner;
    PrimaryButton* m_finish;
    PrimaryButton* m_advance;
    QVariantAnimation m_transition;
};

} // namespace quorvel
