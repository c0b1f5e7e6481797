#pragma once

// Menus and lines of other areas that the viewer's header embeds, for the
// areas whose own views do not exist yet. Each has the surface the header
// uses and shows nothing until its area builds it:
//
// - `UnsplashMarkMenuItems`: the portfolio's entries for library paths.
// - `UnsplashLine`: the link to the portfolio photo matched to a file.
//
// Nothing is matched to the portfolio yet, so showing nothing is what is
// true today.

#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QMenu;

namespace quorvel {

class AppModel;

namespace UnsplashMarkMenuItems {
/// Appends the portfolio entries for the paths; the number appended.
int add(QMenu& menu, AppModel* model, const QStringList& paths);
} // namespace UnsplashMarkMenuItems

class UnsplashLine : public QWidget {
    Q_OBJECT
public:
    explicit UnsplashLine(AppModel* model, QWidget* parent = nullptr);
    void setPath(const std::optional<QString>& path);
    const std::optional<QString>& path() const { return m_path; }

private:
    std::optional<QString> m_path;
};

} // namespace quorvel
