#pragma once

// The work target, as far as the setup sheets open it: it names what it is
// for and closes. Its settings pane fills it in.

#include <QWidget>

#include <functional>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace quorvel {

/// The frame of such a sheet: a heading, the content, "Schließen".
class AccountSheetFrame : public QWidget {
    Q_OBJECT
public:
    QLabel* titleLabel() const { return m_title; }
    QAbstractButton* closeButton() const { return m_close; }

protected:
    AccountSheetFrame(const QString& title, std::function<void()> dismiss, QWidget* parent);
    /// Adds a widget above the buttons.
    void addContent(QWidget* widget);
    /// Adds a button beside "Schließen".
    void addAction(QAbstractButton* button);

private:
    std::function<void()> m_dismiss;
    QLabel* m_title = nullptr;
    QAbstractButton* m_close = nullptr;
    QVBoxLayout* m_content = nullptr;
    QHBoxLayout* m_buttons = nullptr;
};

class WorkTargetSheet : public AccountSheetFrame {
    Q_OBJECT
public:
    explicit WorkTargetSheet(std::function<void()> dismiss, QWidget* parent = nullptr);
};

} // namespace quorvel
