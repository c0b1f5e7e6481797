#pragma once

// The sheet in which the user answers the assistant's waiting change: what
// it wants to do, the full texts it quotes only in part, "Nicht jetzt" and
// the accept button. The sheet changes nothing itself; its two answers are
// the handlers it is given.
//
// Every text is shown as plain text: words from outside (the assistant, an
// assignment, a draft) are quotations after the quote symbol, never markup,
// links or pictures.

#include "Quorvel/AutomationService/AutomationService.h"

#include <QDialog>
#include <QTextDocument>
#include <QUuid>

#include <functional>

class QAbstractButton;
class QTextEdit;

namespace quorvel {

/// One confirmation text as a single run: own parts as they are; each
/// foreign part after the quote symbol, one blank, between „ and “ in grey.
class ConfirmationTextView : public QWidget {
    Q_OBJECT
public:
    /// The symbol's accessible name.
    static QString quoteLabel();

    ConfirmationTextView(const kelvast::ConfirmationText& text, const QFont& font, const QColor& colour,
                         QWidget* parent = nullptr);

    /// The laid-out text (plain characters and the quote symbols).
    const QTextDocument& document() const { return m_document; }
    /// The text as read out: each quote symbol by its name.
    QString spokenText() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    mutable QTextDocument m_document;
    QString m_spoken;
};

class AutomationConfirmationSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int width = 460;
    static constexpr int detailMaxHeight = 180;

    /// The shortcut of the accept button (Ctrl+Return).
    static QKeySequence confirmKeys();
    /// The accept button's help text, naming the shortcut as this desktop writes it.
    static QString confirmToolTip();
    /// The line above a detail's box: the label, then how many characters
    /// the whole text has (plain digits).
    static QString detailLine(const kelvast::ConfirmationDetail& detail);

    AutomationConfirmationSheet(const AutomationService::Confirmation& confirmation, std::function<void()> onConfirm,
                                std::function<void()> onCancel, QWidget* parent = nullptr);

    const QUuid& proposal() const { return m_proposal; }
    QAbstractButton* confirmButton() const { return m_confirm; }
    QAbstractButton* cancelButton() const { return m_cancel; }
    /// The full-text boxes, one per detail, in order.
    const QList<QTextEdit*>& detailBoxes() const { return m_details; }

    void reject() override;

private:
    void confirm();

    QUuid m_proposal;
    std::function<void()> m_onConfirm;
    std::function<void()> m_onCancel;
    QAbstractButton* m_confirm = nullptr;
    QAbstractButton* m_cancel = nullptr;
    QList<QTextEdit*> m_details;
    bool m_answered = false;
};

} // namespace quorvel
