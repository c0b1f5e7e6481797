#pragma once

// The "Portfolio" tab of the Unsplash studio: the marked photos by where they
// stand on their way to the Unsplash profile. Above the groups one line
// counts the four stages; the candidates are cards with their checklist and
// photo text, the prepared, submitted and online photos painted rows with
// their buttons. Everything is read from the Unsplash service and every
// change is one of its operations; the page keeps only the entry whose text
// is about to be sent. It follows the service's changes once per turn of the
// event loop, so a control is never rebuilt inside its own click.

#include "Quorvel/UnsplashService/UnsplashStudioModel.h"

#include "unsplash/UnsplashPortfolio.h"

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace quorvel {

class EmptyState;
class LinkButton;
class PrimaryButton;
class SecondaryButton;
class SectionHeader;
class UnsplashCandidateList;
class UnsplashPortfolioRowList;
class UnsplashPortfolioTrail;
class UnsplashService;
struct UnsplashPortfolioRow;

class UnsplashPortfolioView : public QWidget {
    Q_OBJECT
public:
    UnsplashPortfolioView(UnsplashStudioModel* model, UnsplashService* unsplash, QWidget* parent = nullptr);
    ~UnsplashPortfolioView() override;

    /// The host name of the Unsplash web site that the texts name.
    static QString host();
    /// The detail line of the candidates' header: "Alle geprüft" or
    /// "2 von 5 geprüft".
    static QString checkedLine(qsizetype ready, qsizetype all);
    /// "1 Foto bereitstellen …" or "n Fotos bereitstellen …".
    static QString prepareTitle(qsizetype ready);
    /// "1 Foto auf deinem Profil" or "n Fotos auf deinem Profil".
    static QString onlineLine(qsizetype online);
    /// The empty page's way to a first candidate: where the photos' menus
    /// have "Für Unsplash" when they offer it, else how they come to.
    static QString emptyDetail(bool offered);

    /// Reads the service again now (it also does so by itself, once per
    /// turn of the event loop after a change).
    void refresh();

    // The parts, for the studio's tests and the page's own.
    EmptyState* emptyState() const { return m_empty; }
    UnsplashPortfolioTrail* trail() const { return m_trail; }
    QWidget* candidatesGroup() const { return m_candidatesGroup; }
    SectionHeader* candidatesHeader() const { return m_candidatesHeader; }
    PrimaryButton* prepareButton() const { return m_prepare; }
    UnsplashCandidateList* candidates() const { return m_candidates; }
    QWidget* preparedGroup() const { return m_preparedGroup; }
    LinkButton* siteButton() const { return m_site; }
    SecondaryButton* allSubmittedButton() const { return m_allSubmitted; }
    UnsplashPortfolioRowList* preparedList() const { return m_prepared; }
    QWidget* submittedGroup() const { return m_submittedGroup; }
    UnsplashPortfolioRowList* submittedList() const { return m_submitted; }
    QWidget* onlineGroup() const { return m_onlineGroup; }
    SectionHeader* onlineHeader() const { return m_onlineHeader; }
    UnsplashPortfolioRowList* onlineList() const { return m_online; }
    QLabel* onlineNote() const { return m_onlineNote; }
    /// The online entry whose text the open confirmation is about to send.
    const std::optional<kelvast::unsplash::UnsplashPortfolioEntry>& sending() const { return m_sending; }
    /// The confirmation while it is open.
    QMessageBox* sendConfirmation() const { return m_confirmation; }

private:
    void scheduleRefresh();
    void prepareReady();
    void submitPrepared(int row);
    void askToSend(int row);
    QList<UnsplashPortfolioRow> preparedRows(const QList<kelvast::unsplash::UnsplashPortfolioEntry>& entries) const;
    QList<UnsplashPortfolioRow> submittedRows(const QList<kelvast::unsplash::UnsplashPortfolioEntry>& entries) const;
    QList<UnsplashPortfolioRow> onlineRows(const QList<kelvast::unsplash::UnsplashPortfolioEntry>& entries) const;
    UnsplashPortfolioRow rowOf(const kelvast::unsplash::UnsplashPortfolioEntry& entry, const QString& detail) const;

    UnsplashStudioModelRef m_model;
    QPointer<UnsplashService> m_unsplash;
    std::optional<kelvast::unsplash::UnsplashPortfolioEntry> m_sending;
    QPointer<QMessageBox> m_confirmation;
    bool m_refreshScheduled = false;
    std::optional<QString> m_folder;

    EmptyState* m_empty = nullptr;
    QWidget* m_content = nullptr;
    UnsplashPortfolioTrail* m_trail = nullptr;
    QWidget* m_candidatesGroup = nullptr;
    SectionHeader* m_candidatesHeader = nullptr;
    PrimaryButton* m_prepare = nullptr;
    UnsplashCandidateList* m_candidates = nullptr;
    QWidget* m_preparedGroup = nullptr;
    LinkButton* m_site = nullptr;
    SecondaryButton* m_allSubmitted = nullptr;
    UnsplashPortfolioRowList* m_prepared = nullptr;
    QWidget* m_submittedGroup = nullptr;
    UnsplashPortfolioRowList* m_submitted = nullptr;
    QWidget* m_onlineGroup = nullptr;
    SectionHeader* m_onlineHeader = nullptr;
    UnsplashPortfolioRowList* m_online = nullptr;
    QLabel* m_onlineNote = nullptr;
};

} // namespace quorvel
