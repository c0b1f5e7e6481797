#pragma once

// The library's reachability where library content would be shown: the
// access request pages and the collection pages show it.

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;

namespace quorvel {

/// One line about the library's reachability where library content would
/// be shown, with "Zugriff erlauben …" while the library folder may not be
/// read and the refusal of the last attempt under it. The button asks for
/// the folder (`grantMissingAccess`); a grant or a cancelled panel
/// clears an earlier refusal. The button follows `needsAccess` by itself.
class LibraryReachLine : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 6;
    static constexpr double textSize = 12;

    /// What the line reads and asks: whether the library folder may not be
    /// read now and the changes of that while `context` lives, and the request
    /// for the folder (the refusal, or nothing). Without them no button shows.
    struct Source {
        std::function<bool()> needsAccess;
        std::function<void(QObject* context, std::function<void()> changed)> connectNeedsAccessChanges;
        std::function<std::optional<QString>()> grantMissingAccess;
    };

    LibraryReachLine(Source source, const QString& text, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    /// The refusal of the last grant attempt; none at first.
    const std::optional<QString>& problem() const { return m_problem; }
    QAbstractButton* button() const { return m_button; }

    /// What the button does.
    void request();

private:
    void showAccess();
    void setProblem(const std::optional<QString>& problem);

    Source m_source;
    QString m_text;
    std::optional<QString> m_problem;
    QLabel* m_textLabel;
    QAbstractButton* m_button;
    QLabel* m_problemLabel;
};

} // namespace quorvel
