#pragma once

// The round badge that stands for a brand in the brands sheet: the brand's
// picture when it lies inside the library, otherwise a disc in the brand
// colour with the brand's initial. The sheet's rows show it at 20, the
// brand header at 40. The colour rule is shared with the header's swatches.

#include "Quorvel/LibraryStore/LibraryReadingsModel.h"
#include "tasks/Brand.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace quorvel {

class Thumbnail;

class BrandMark : public QWidget {
    Q_OBJECT
public:
    /// The picture is read at this pixel side, whatever the mark's size.
    static constexpr double pictureSide = 120;
    /// The weight of the initial (mapped to the nearest static weight).
    static constexpr double initialWeight = 650;

    BrandMark(LibraryReadingsModel* library, kelvast::tasks::BrandProfile brand, int size, QWidget* parent = nullptr);

    /// The brand colour of a colour text: "#" and spaces at both ends
    /// removed, exactly six hexadecimal digits; ink for anything else.
    static QColor colour(const std::optional<QString>& hex);
    /// The first grapheme cluster of the name in upper case by the full
    /// Unicode mapping ("ß" → "SS"); empty for an empty name.
    static QString initial(const QString& name);
    /// The picture's absolute path inside the library folder; none without
    /// an image path, without a folder, or for a path that leaves it.
    static std::optional<QString> picturePath(const kelvast::tasks::BrandProfile& brand,
                                              const std::optional<QString>& libraryFolder);

    const kelvast::tasks::BrandProfile& brand() const { return m_brand; }
    void setBrand(const kelvast::tasks::BrandProfile& brand);
    int side() const { return m_size; }
    /// The picture shown; null while the disc is shown.
    Thumbnail* picture() const { return m_picture; }
    /// The initial's point size: half the mark's size.
    double initialSize() const { return m_size / 2.0; }

    QSize sizeHint() const override { return {m_size, m_size}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    LibraryReadingsPointer m_library;
    kelvast::tasks::BrandProfile m_brand;
    int m_size;
    Thumbnail* m_picture = nullptr;
};

} // namespace quorvel
