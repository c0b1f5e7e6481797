#pragma once

// The tray icon's panel: in one sentence how safe the recordings are, the
// status mark, the copy's progress, the one next step as a large button
// (Return runs it), and two small links to the settings and to quitting.
// The texts and the step come from the app-wide status, the same as the
// launcher menu's and the today page's.

#include "Quorvel/AppModel/StatusModel.h"
#include "Quorvel/Design/StatusMark.h"
#include "glance/MenuBarStatus.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QLabel;

namespace quorvel {

/// The panel's content for one status: 320 wide, 18 padding, 16 between rows.
class MenuBarContent : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 320;
    static constexpr int padding = 18;
    static constexpr int spacing = 16;
    static constexpr double markSize = 36;

    explicit MenuBarContent(QWidget* parent = nullptr);

    /// Shows the mark and the status; the button runs the status's step from
    /// now on, until the next call.
    void setStatus(const MarkState& mark, const kelvast::MenuBarStatus& status);
    /// Before the model exists: the start sentence, no button.
    void setStarting();

    QString sentence() const { return m_sentenceText; }
    QString detail() const;
    bool showsProblem() const { return m_problem; }
    std::optional<double> progress() const;
    kelvast::MenuBarStatus::Step step() const { return m_step; }
    QAbstractButton* button() const { return m_button; }
    QWidget* textBlock() const { return m_text; }
    QLabel* detailLabel() const { return m_detail; }
    QLabel* sentenceLabel() const { return m_sentence; }
    /// Tells the layouts that the texts changed, so a size asked for now
    /// follows the new texts (a hidden panel lays out only when it shows).
    void textsChanged();
    StatusMark* mark() const { return m_mark; }
    QAbstractButton* settingsButton() const { return m_settings; }
    QAbstractButton* quitButton() const { return m_quit; }

    /// "43 Prozent" for 0.426 (halves away from zero); empty without a progress.
    static QString progressValue(std::optional<double> progress);
    /// The start sentence.
    static QString startingSentence();

signals:
    /// The button (or Return): the step captured when the status was shown.
    void actionRequested(kelvast::MenuBarStatus::Step step);
    void settingsRequested();
    void quitRequested();

private:
    StatusMark* m_mark;
    QWidget* m_text;
    QLabel* m_sentence;
    QLabel* m_detail;
    ProgressTrack* m_track;
    QAbstractButton* m_button;
    QAbstractButton* m_settings;
    QAbstractButton* m_quit;
    QString m_sentenceText;
    QString m_detailText;
    kelvast::MenuBarStatus::Step m_step = kelvast::MenuBarStatus::Step::showToday;
    bool m_problem = false;
};

class MenuBarPanel : public QWidget {
    Q_OBJECT
public:
    explicit MenuBarPanel(TrayStatusModel* model, QWidget* parent = nullptr);

    /// Reads the status from the model again and builds the content anew
    /// (the model's changes do so while the panel is open).
    void refresh();
    /// As high as the content needs at the panel's width, for the texts it
    /// shows now. `refresh` does this; call it after changing the content.
    void fitToContent();
    /// How often the status was read.
    int refreshCount() const { return m_refreshes; }

    MenuBarContent* content() const { return m_content; }
    QString sentence() const { return m_content->sentence(); }
    QString detail() const { return m_content->detail(); }
    /// The detail is a problem (drawn in the problem colour).
    bool showsProblem() const { return m_content->showsProblem(); }
    /// The progress shown; absent when no bar shows.
    std::optional<double> progress() const { return m_content->progress(); }
    /// The status button and the step it runs.
    QAbstractButton* statusButton() const { return m_content->button(); }
    kelvast::MenuBarStatus::Step step() const { return m_content->step(); }

    /// Where the panel opens: beside the tray icon (`icon`; where the tray
    /// does not tell it, a point at the cursor), below it when the icon sits
    /// in the upper half of the screen area `room`, above it otherwise, so
    /// the panel never covers its own icon; centred on the icon and kept
    /// inside `room`.
    static QPoint position(const QRect& icon, const QPoint& cursor, const QSize& panel, const QRect& room);

signals:
    void showSettings();
    void quitRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    StatusPointer m_model;
    MenuBarContent* m_content;
    int m_refreshes = 0;
};

} // namespace quorvel
