#pragma once

// Entry of the six-digit code from the sign-in mail: six boxes that mirror
// one invisible text field lying over them, so typing, pasting and deleting
// work as in any field. The code and the focus belong to the owner: the
// boxes show `setCode`/`setFocused` and report `codeChanged`/`focusedChanged`;
// six digits go out through `completed`.

#include <QLineEdit>
#include <QString>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

namespace quorvel {

class CodeBoxes : public QWidget {
    Q_OBJECT
public:
    explicit CodeBoxes(const QString& code = {}, QWidget* parent = nullptr);
    QString code() const { return m_code; }
    void setCode(const QString& code);
    bool isFocused() const { return m_focused; }
    void setFocused(bool focused);
    /// The box that takes the next digit (the last once all six are there);
    /// -1 without focus.
    int activeBox() const;
    QLineEdit* field() const { return m_field; }
    QSize sizeHint() const override { return {372, 66}; }

signals:
    void codeChanged(const QString& code);
    void focusedChanged(bool focused);
    void completed(const QString& code);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void codeEdited(const QString& text);
    void animateOutline();
    QString m_code;
    bool m_focused = false;
    QLineEdit* m_field;
    QTimer m_focusTimer;
    QVariantAnimation m_outline;
    double m_outlineAlpha = 1;
};

} // namespace quorvel
