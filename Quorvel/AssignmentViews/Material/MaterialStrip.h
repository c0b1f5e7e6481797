#pragma once

// A row of small pictures of library recordings, at most the first four of
// the paths given: each 0.75 as wide as high, at most 96 high, sharing the
// row's width with a spacing of 4, clipped to corners of radius 4. A path
// that gives no file inside the library folder (no folder known, or a path
// that would leave it) shows the grey placeholder instead. The strip is
// decoration: hidden from assistive technologies and transparent to
// clicks, so a click reaches what lies around it.

#include "Quorvel/LibraryStore/LibraryReadingsModel.h"
#include "core/RelativePath.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace quorvel {

class MaterialStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int shownAtMost = 4;
    static constexpr int spacing = 4;
    static constexpr double aspect = 0.75;
    static constexpr int maximumHeight = 96;

    MaterialStrip(LibraryReadingsModel* library, QList<kelvast::RelativePath> paths, QWidget* parent = nullptr);
    void setPaths(QList<kelvast::RelativePath> paths);
    const QList<kelvast::RelativePath>& paths() const { return m_paths; }

    /// The files shown, in order: the absolute file of each path, absent for
    /// a placeholder.
    const QList<std::optional<QString>>& files() const { return m_files; }
    /// The entries' widgets, in order (a `Thumbnail` or a placeholder).
    QList<QWidget*> entries() const { return m_entries; }
    /// The size of one entry in a row `width` wide with `count` entries.
    static QSize entrySize(int width, int count);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void place();
    LibraryReadingsPointer m_library;
    QList<kelvast::RelativePath> m_paths;
    QList<std::optional<QString>> m_files;
    QList<QWidget*> m_entries;
};

} // namespace quorvel
