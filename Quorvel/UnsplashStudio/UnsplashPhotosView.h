#pragma once

// The "Deine Fotos" tab of the Unsplash studio: the user's photos on Unsplash with their numbers and where their
// originals lie.
//
// The page keeps no data of its own: it shows the service's snapshot,
// portfolio, token and collections and hands every change to the service's
// operations. Without a snapshot it is an empty state; with one it shows
// the banner for often loaded photos that were never posted (when there are
// any), the filter and the order, and the list. Its own state is only the
// order, the filter, the photo whose text editor is open and the photo for
// which an assignment is being started; all start afresh with the page.

#include "Quorvel/UnsplashService/UnsplashStudioModel.h"
#include "Quorvel/UnsplashStudio/UnsplashPhotoEditor.h"
#include "core/RelativePath.h"
#include "unsplash/UnsplashMatch.h"
#include "unsplash/UnsplashOwnPhotos.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class QComboBox;
class QLabel;
class QMenu;
class QVBoxLayout;

namespace quorvel {

class EmptyState;
class SecondaryButton;
class SurfaceFrame;
class UnsplashPhotoList;
class UnsplashService;
class ViewSegment;

class UnsplashPhotosView : public QWidget {
    Q_OBJECT
public:
    /// The banner hands over at most this many matches.
    static constexpr int suggestedAtMost = 10;

    UnsplashPhotosView(UnsplashStudioModel* model, UnsplashService* unsplash, QWidget* parent = nullptr);

    /// "Instagram-Auftrag …" for one match, else "Karussell mit den <n> …"
    /// with n the count, at most 10.
    static QString suggestionButtonTitle(qsizetype count);

    kelvast::unsplash::UnsplashPhotoOrder order() const { return m_order; }
    void setOrder(kelvast::unsplash::UnsplashPhotoOrder order);
    kelvast::unsplash::UnsplashPhotoFilter filter() const { return m_filter; }
    void setFilter(kelvast::unsplash::UnsplashPhotoFilter filter);
    /// The photo whose text editor is open; setting one opens the editor.
    const std::optional<kelvast::unsplash::UnsplashOwnPhoto>& editing() const { return m_editing; }
    void setEditing(const std::optional<kelvast::unsplash::UnsplashOwnPhoto>& photo);
    /// The Unsplash id of the photo for which an assignment is being started.
    const std::optional<QString>& working() const { return m_working; }
    void setWorking(const std::optional<QString>& id);

    /// The rows shown now.
    const QList<kelvast::unsplash::UnsplashOwnPhoto>& rows() const;
    /// The menu of the row at `row` ("Für Instagram …", "Text ändern …",
    /// "In Sammlung" with the collections, a divider, "Bei Unsplash
    /// ansehen"), made anew; the caller owns it.
    QMenu* rowMenu(int row, QWidget* parent = nullptr);

    // The parts, for tests.
    EmptyState* emptyState() const { return m_empty; }
    QWidget* content() const { return m_content; }
    SurfaceFrame* banner() const { return m_banner; }
    QLabel* bannerHeadline() const { return m_bannerHeadline; }
    SecondaryButton* bannerButton() const { return m_bannerButton; }
    ViewSegment* filterSwitch() const { return m_filterSwitch; }
    QComboBox* orderPicker() const { return m_orderPicker; }
    UnsplashPhotoList* list() const { return m_list; }
    UnsplashPhotoEditor* editor() const { return m_editor; }

signals:
    void orderChanged();
    void filterChanged();
    void editingChanged();
    void workingChanged();

private:
    void refreshContent();
    void refreshEmpty();
    void refreshBanner();
    void refreshRows();
    void suggest();
    void showRowMenu(int row, const QPoint& globalPos);
    static QCoro::Task<> startInstagram(QPointer<UnsplashPhotosView> page, QPointer<UnsplashService> unsplash,
                                        kelvast::unsplash::UnsplashOwnPhoto photo);
    static QCoro::Task<> addToCollection(QPointer<UnsplashService> unsplash, QString id,
                                         kelvast::unsplash::UnsplashCollection collection);

    UnsplashStudioModelRef m_model;
    QPointer<UnsplashService> m_unsplash;
    kelvast::unsplash::UnsplashPhotoOrder m_order = kelvast::unsplash::UnsplashPhotoOrder::views;
    kelvast::unsplash::UnsplashPhotoFilter m_filter = kelvast::unsplash::UnsplashPhotoFilter::all;
    std::optional<kelvast::unsplash::UnsplashOwnPhoto> m_editing;
    std::optional<QString> m_working;
    /// The unposted matches the banner offers, as last worked out.
    QList<kelvast::unsplash::UnsplashMatch> m_suggested;

    QVBoxLayout* m_column;
    EmptyState* m_empty = nullptr;
    QWidget* m_content;
    SurfaceFrame* m_banner;
    QLabel* m_bannerHeadline;
    SecondaryButton* m_bannerButton;
    ViewSegment* m_filterSwitch;
    QComboBox* m_orderPicker;
    UnsplashPhotoList* m_list;
    QPointer<UnsplashPhotoEditor> m_editor;
};

} // namespace quorvel
