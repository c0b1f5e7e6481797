#pragma once

// The blocks that open a page or a section: the status hero, the compact
// header, the section header, the campaign section header and the empty
// state, and the gentle breathing of empty things.

#include "Quorvel/Components/Illustration.h"
#include "Quorvel/Design/StatusMark.h"

#include <QObject>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace quorvel {

class ClampedText;
class RollingLabel;

/// An endless slow breath of a widget: from opacity 0.55 and 1.5 down to
/// full opacity and 1.5 up and back, 2.4 s ease-in-out each way. It pauses
/// while the widget is hidden and goes on when it shows again; under reduce
/// motion it is absent and the widget stands still at full opacity.
class GentleBreathing : public QObject {
    Q_OBJECT
public:
    explicit GentleBreathing(QWidget* target);
    ~GentleBreathing() override;
    bool isBreathing() const { return m_animation.state() == QAbstractAnimation::Running; }
    /// Held while the widget is hidden.
    bool isPaused() const { return m_animation.state() == QAbstractAnimation::Paused; }
    void setActive(bool active);

    static constexpr int phaseMilliseconds = 2400;
    /// The look at `progress` (0 … 1) through one breath: opacity and
    /// downward offset.
    static std::pair<double, double> look(double progress);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void apply(double progress);
    /// Back to full opacity at the normal place.
    void rest();
    QPointer<QWidget> m_target;
    QVariantAnimation m_animation;
    bool m_active = false;
    bool m_hidden = false;
};

/// The interface environment entry `heroCompanion`: the view every
/// `StatusHero` inside a widget shows beside its title, unless the hero was
/// given one itself. A widget sets it for everything below it; the nearest
/// ancestor that sets it wins. The entry makes a fresh view for each hero.
class HeroCompanion : public QObject {
    Q_OBJECT
public:
    using Make = std::function<QWidget*(QWidget* parent)>;
    /// Sets (or with an empty `make` clears) the entry on `scope`.
    static void set(QWidget* scope, Make make);
    /// The entry seen from `widget`: its own or its nearest ancestor's; empty for none.
    static Make of(const QWidget* widget);

private:
    HeroCompanion(QWidget* scope, Make make);
    Make m_make;
};

class StatusHero : public QWidget {
    Q_OBJECT
public:
    StatusHero(MarkState mark, const QString& title, const QString& detail, QWidget* action = nullptr,
               QWidget* parent = nullptr);
    void setMark(const MarkState& mark);
    void setTitle(const QString& title);
    StatusMark* mark() const { return m_mark; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* detailLabel() const { return m_detail; }
    /// The row with the action and the companion; absent without either.
    QWidget* actionRow() const { return m_actionRow; }
    bool isBreathing() const { return m_breathing->isBreathing(); }
    /// The view placed after the action (`heroCompanion`); none by default.
    void setCompanion(QWidget* companion);

protected:
    /// Without a companion of its own, takes the one the environment makes.
    void showEvent(QShowEvent* event) override;

private:
    void rebuildActionRow();
    StatusMark* m_mark;
    GentleBreathing* m_breathing;
    QLabel* m_title;
    QLabel* m_detail;
    QVBoxLayout* m_column;
    QPointer<QWidget> m_action;
    QPointer<QWidget> m_companion;
    bool m_companionTaken = false;
    QWidget* m_actionRow = nullptr;
};

class CompactHeader : public QWidget {
    Q_OBJECT
public:
    CompactHeader(const QString& title, const QString& headline, const QString& detail, bool isAlert = false,
                  QWidget* action = nullptr, QWidget* parent = nullptr);
    QLabel* titleLabel() const { return m_title; }
    QLabel* lineLabel() const { return m_line; }
    /// Shown unless the enclosing page bar already shows the same title.
    bool showsTitle() const;
    void setHeadline(const QString& headline);
    void setDetail(const QString& detail);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    QString m_titleText;
    QString m_headline;
    QString m_detailText;
    bool m_isAlert;
    QLabel* m_title;
    QLabel* m_line;
};

class SectionHeader : public QWidget {
    Q_OBJECT
public:
    SectionHeader(const QString& title, std::optional<QString> detail = std::nullopt, QWidget* trailing = nullptr,
                  QWidget* parent = nullptr);
    QLabel* titleLabel() const { return m_title; }
    QLabel* detailLabel() const { return m_detail; }
    /// True while the trailing view sits under the title (row too narrow).
    bool isStacked() const { return m_stacked; }
    /// Narrow enough for the stacked layout.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(int width);
    QLabel* m_title;
    QLabel* m_detail = nullptr;
    QPointer<QWidget> m_trailing;
    QBoxLayout* m_row;
    bool m_stacked = false;
};

/// The header of a section of campaign work (a day's posts, a brand's
/// pillars): the title (16, weight 600, slightly tightened, ink), after it
/// the count when there is one (13 medium, digits of equal width, grey; a
/// change rolls), then a flexible space and the trailing view. Title and
/// count share their first baseline, 8 apart.
class CampaignSectionHeader : public QWidget {
    Q_OBJECT
public:
    CampaignSectionHeader(const QString& title, std::optional<qint64> count = std::nullopt, QWidget* trailing = nullptr,
                          QWidget* parent = nullptr);
    void setTitle(const QString& title);
    /// Shows the count (none: no count at all, not "0").
    void setCount(std::optional<qint64> count);
    const std::optional<qint64>& count() const { return m_count; }
    QLabel* titleLabel() const { return m_title; }
    /// Hidden while there is no count.
    RollingLabel* countLabel() const { return m_countLabel; }
    QWidget* trailing() const { return m_trailing; }
    QSize sizeHint() const override { return m_hint; }
    QSize minimumSizeHint() const override { return m_hint; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    QSize m_hint;
    QLabel* m_title;
    RollingLabel* m_countLabel;
    QPointer<QWidget> m_trailing;
    std::optional<qint64> m_count;
};

class EmptyState : public QWidget {
    Q_OBJECT
public:
    /// The most lines of the detail; the last is cut with "…".
    static constexpr int detailLineLimit = 8;

    EmptyState(const QString& title, const QString& detail, std::optional<Illustration> illustration = std::nullopt,
               QWidget* action = nullptr, QWidget* parent = nullptr);
    /// The leading picture: an IllustrationView or a breathing StatusMark.
    QWidget* picture() const { return m_picture; }
    QLabel* titleLabel() const { return m_title; }
    ClampedText* detailText() const { return m_detail; }
    bool isBreathing() const { return m_breathing && m_breathing->isBreathing(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_picture;
    GentleBreathing* m_breathing = nullptr;
    QLabel* m_title;
    ClampedText* m_detail;
};

} // namespace quorvel
