#pragma once

// The after-organizing guide as a card that folds open and shut: what to do
// in Lightroom Classic, DaVinci Resolve and with new camera cards now that
// the drive is in its new order. Each section lists its steps numbered from
// 1; the step texts can be selected. While open, "Kopieren" puts the whole
// guide on the clipboard as plain text, for the user's notes.
//
// The card follows `startsOpen` until the user folds it the first time;
// from then on the user's choice alone decides.

#include "library/OrganizeGuide.h"

#include <QAbstractButton>
#include <QList>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace quorvel {

class LinkButton;

/// The header of a part that folds open and shut: a chevron, turned down
/// while open, the title and an optional grey subtitle; a click is the fold.
class OrganizeDisclosureHeader : public QAbstractButton {
    Q_OBJECT
public:
    OrganizeDisclosureHeader(const QString& title, const QString& subtitle = {}, QWidget* parent = nullptr);
    bool isOpen() const { return m_open; }
    /// Turns the chevron with the standard spring, or at once.
    void setOpen(bool open, bool animated);
    /// The chevron's turn right now, 0 (pointing right) to 90 (down).
    double turn() const { return m_shown; }
    static QFont titleFont();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr double chevron = 12;
    QString m_subtitle;
    bool m_open = false;
    double m_shown = 0;
    QVariantAnimation m_turn;
};

class OrganizeGuideView : public QWidget {
    Q_OBJECT
public:
    /// Replaces the clipboard with the text; the platform clipboard by default.
    using Copy = std::function<void(const QString& text)>;

    OrganizeGuideView(kelvast::OrganizeGuide guide, bool startsOpen, QWidget* parent = nullptr, Copy copy = {});

    const kelvast::OrganizeGuide& guide() const { return m_guide; }
    /// Open when the user opened it, or, before the first fold, as `startsOpen`.
    bool isOpen() const { return m_isOpen.value_or(m_startsOpen); }
    /// The user's choice; absent until the first fold.
    const std::optional<bool>& userChoice() const { return m_isOpen; }
    /// Folds the card (the header's action).
    void toggle();
    /// Puts the guide's text on the clipboard ("Kopieren").
    void copy();

    // ---- parts, for tests --------------------------------------------------------
    OrganizeDisclosureHeader* header() const { return m_header; }
    /// Null while shut.
    QAbstractButton* copyButton() const;
    /// The section blocks; empty while shut.
    QList<QWidget*> sectionBlocks() const;
    /// Per section, the numbers as shown; empty while shut.
    QList<QStringList> shownNumbers() const;
    /// The step text labels, in order; empty while shut.
    QList<QLabel*> stepTexts() const;
    /// The chevron's turn right now, 0 (pointing right) to 90 (down).
    double chevronTurn() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh(bool animated);
    void buildSections();

    kelvast::OrganizeGuide m_guide;
    bool m_startsOpen;
    std::optional<bool> m_isOpen;
    Copy m_copy;
    OrganizeDisclosureHeader* m_header = nullptr;
    LinkButton* m_copyButton = nullptr;
    QWidget* m_sections = nullptr;
    QVBoxLayout* m_sectionColumn = nullptr;
    QList<QWidget*> m_blocks;
    QList<QStringList> m_numbers;
    QList<QLabel*> m_stepTexts;
};

} // namespace quorvel
