#pragma once

// A small alert with one name field, a confirm and a cancel button, over a
// prompt object that keeps the name typed and carries the prompt out (the
// rename prompt of the manual collections, the name prompt of the projects).
// The field and the prompt's name are one value; Return confirms, Escape
// cancels.

#include <QDialog>
#include <QObject>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvel {

class NamePrompt : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    /// The text of the field.
    const QString& name() const { return m_name; }
    void setName(const QString& name);

    /// The confirm button: carries the prompt out with the name, then closes it.
    virtual void commit() = 0;
    /// Cancel or any other way out: closes the prompt.
    virtual void cancel() = 0;

signals:
    void nameChanged();

private:
    QString m_name;
};

class NamePromptDialog : public QDialog {
    Q_OBJECT
public:
    NamePromptDialog(NamePrompt& prompt, const QString& title, const QString& message, const QString& confirm,
                     QWidget* parent = nullptr);
    QLabel* titleLabel() const { return m_title; }
    QLabel* messageLabel() const { return m_message; }
    QLineEdit* field() const { return m_field; }
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QLabel* m_title = nullptr;
    QLabel* m_message = nullptr;
    QLineEdit* m_field = nullptr;
    QPushButton* m_confirm = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace quorvel
