#pragma once

// The library's reachability where library content would be shown: the
// access request pages and the collection pages show it.

#include "Quorvel/LibraryStore/LibraryPagesModel.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QLabel;

namespace quorvel {

/// One line about the library's reachability where library content would
/// be shown, with "Zugriff erlauben …" while the library folder may not be
/// read and the refusal of the last attempt under it. The button asks the
/// model (`grantMissingAccess`); a grant or a cancelled panel
/// clears an earlier refusal. The button follows the library store's
/// `needsAccess` by itself.
class LibraryReachLine : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 6;
    static constexpr double textSize = 12;

    LibraryReachLine(LibraryPagesModel* model, const QString& text, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    /// The refusal of the last grant attempt; none at first.
    const std::optional<QString>& problem() const { return m_problem; }
    QAbstractButton* button() const { return m_button; }

    /// What the button does.
    void request();

private:
    void showAccess();
    void setProblem(const std::optional<QString>& problem);

    LibraryPagesPointer m_model;
    QString m_text;
    std::optional<QString> m_problem;
    QLabel* m_textLabel;
    QAbstractButton* m_button;
    QLabel* m_problemLabel;
};

} // namespace quorvel
