// The studio's collections page: only the sign-in note while signed out,
// the creation row with its title rule and its emptying after the call,
// the empty state, and one row per collection with its count, its page
// link and the portfolio's online photos.

#include "Quorvel/UnsplashStudio/UnsplashCollectionsView.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/UnsplashService/UnsplashService.h"
#include "Quorvel/UnsplashStudio/UnsplashSignInNote.h"
#include "Quorvel/tests/UnsplashPagesTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include "testsupport/CaughtOpens.h"
#include "testsupport/WaitAsserts.h"
#include "unsplash/UnsplashPortfolio.h"

#include <QCheckBox>
#include <QFuture>
#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace quorvel::testing {

using namespace detail_unsplashpagestest;

namespace detail_unsplashcollectionsviewtest {

/// Records the addresses the desktop was asked to open.
class CollectionsOpenedPages : public QObject {
    Q_OBJECT
public:
    // Kept in order of arrival and without merging, so opening the same address twice gives two
    // entries and the size check in the web page test notices it.
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.append(url); }
};

} // namespace detail_unsplashcollectionsviewtest

using detail_unsplashcollectionsviewtest::CollectionsOpenedPages;

// Fixture for the page tests. `model` and `service` come from the base class, so a test calls
// `buildModel()` first, then `makeService()`, then `makePage()`, which dereferences the model and
// hands the service's raw pointer to the page. Token, collections and gate may be set before or
// after the page exists, depending on what the test wants to see.
class UnsplashCollectionsViewTest : public UnsplashPagesTestBase {
protected:
    /// The page in a host of the studio's page width.
    UnsplashCollectionsView* makePage()
    {
        // Assigning a new host deletes an earlier one together with its page, so pointers from a
        // previous `makePage()` call are invalid afterwards.
        host = std::make_unique<QWidget>();
        host->resize(912, 520);
        page = new UnsplashCollectionsView(&model->unsplashStudio(), service.get(), host.get());
        page->resize(912, 520);
        // Qt reports a child as visible only when its ancestors are shown too; without this the
        // `isVisible()` expectations would fail whatever state the page is in.
        host->show();
        return page;
    }
    void TearDown() override
    {
        // The page was given raw pointers to the studio and the service, so it is destroyed before
        // the base class tears down.
        host.reset();
        UnsplashPagesTestBase::TearDown();
    }

    std::unique_ptr<QWidget> host;
    // Owned by `host` through the Qt parent link, so it dangles once `host` is reset.
    UnsplashCollectionsView* page = nullptr;
};

// One page lives through all three states. The checks follow each `setToken()` without a wait, so
// the page has to switch within that call.
TEST_F(UnsplashCollectionsViewTest, SignedOutOnlyTheNoteShowsAndASignInBringsTheFormAndTheEmptyState)
{
    buildModel(false);
    UnsplashPagesService& unsplash = makeService();
    makePage();

    ASSERT_TRUE(page->signInNote());
    EXPECT_TRUE(page->signInNote()->isVisible());
    EXPECT_EQ(page->signInNote()->purpose(), QStringLiteral("Sammlungen anlegen und füllen"));
    EXPECT_FALSE(page->content()->isVisible());
    saveGrab(host.get(), QStringLiteral("UnsplashCollectionsSignedOut"), QSize(912, 260));

    // Signed in without collections: the creation row and the empty state.
    unsplash.setToken(unsplashPagesFullToken());
    // The note is null when signed in, not merely hidden, while `content()` exists in both states
    // and only changes its visibility.
    EXPECT_FALSE(page->signInNote());
    EXPECT_TRUE(page->content()->isVisible());
    EXPECT_TRUE(page->titleField()->isVisible());
    ASSERT_TRUE(page->emptyState());
    EXPECT_TRUE(page->emptyState()->isVisible());
    EXPECT_EQ(page->emptyState()->titleLabel()->text(), QStringLiteral("Noch keine Sammlung."));
    EXPECT_TRUE(page->rows().isEmpty());
    EXPECT_EQ(page->titleField()->placeholderText(), QStringLiteral("Neue Sammlung"));
    EXPECT_EQ(page->titleField()->width(), 220);
    EXPECT_EQ(page->detailsField()->placeholderText(), QStringLiteral("Beschreibung (freiwillig)"));
    EXPECT_EQ(page->privateBox()->text(), QStringLiteral("Privat"));
    EXPECT_FALSE(page->privateBox()->isChecked());
    EXPECT_EQ(page->createButton()->text(), QStringLiteral("Anlegen"));
    saveGrab(host.get(), QStringLiteral("UnsplashCollectionsEmpty"), QSize(912, 260));

    // Signing out again empties the page down to the note.
    unsplash.setToken(std::nullopt);
    ASSERT_TRUE(page->signInNote());
    EXPECT_FALSE(page->content()->isVisible());
}

TEST_F(UnsplashCollectionsViewTest, OnlyATitleWithMoreThanSpacesAndTabsCanBeCreated)
{
    buildModel(false);
    makeService().setToken(unsplashPagesFullToken());
    makePage();

    // The rule is that something must remain after trimming: "\t \t" shrinks to nothing and keeps
    // the button disabled, while " a " leaves "a" and enables it.
    const struct {
        const char* typed;
        bool enabled;
    } cases[] = {{"", false}, {"   ", false}, {"\t \t", false}, {" a ", true}, {"Berge", true}};
    for (const auto& example : cases) {
        page->titleField()->setText(QString::fromUtf8(example.typed));
        EXPECT_EQ(page->createButton()->isEnabled(), example.enabled) << example.typed;
    }
    // Only the ends are trimmed, so the spaces between the words stay. `QString::trimmed()` would
    // not do for this rule, because it also strips the no-break space that the next check expects
    // to survive.
    EXPECT_EQ(UnsplashCollectionsView::trimmedTitle(QStringLiteral("\t Berge am Morgen \t")),
              QStringLiteral("Berge am Morgen"));
    // Only spaces and tabs go: other white space is part of the title.
    EXPECT_EQ(UnsplashCollectionsView::trimmedTitle(QStringLiteral(" \u00a0x\u00a0 ")),
              QStringLiteral("\u00a0x\u00a0"));

    // Spaces only: neither the button nor a direct call sends anything.
    page->titleField()->setText(QStringLiteral(" \t "));
    // Qt ignores `click()` on a disabled button, so this press never gets as far as `create()`.
    // The direct call after it is what exercises the title check inside `create()` itself.
    page->createButton()->click();
    page->create();
    EXPECT_TRUE(service->created.isEmpty());
    // A refused creation must not empty the form either.
    EXPECT_EQ(page->titleField()->text(), QStringLiteral(" \t "));
}

TEST_F(UnsplashCollectionsViewTest, TheTrimmedTitleAndTheUntouchedDescriptionAreSentAndBothFieldsEmptyAfterwards)
{
    buildModel(false);
    UnsplashPagesService& unsplash = makeService();
    unsplash.setToken(unsplashPagesFullToken());
    makePage();

    QTest::keyClicks(page->titleField(), QStringLiteral("  Berge am Morgen"));
    // A pressed Tab key moves the focus in Qt instead of typing a character, so the tab is
    // inserted directly. The field now holds "  Berge am Morgen\t", which must arrive as "Berge am
    // Morgen".
    page->titleField()->insert(QStringLiteral("\t"));
    page->detailsField()->setText(QStringLiteral("  früh, vor Sonnenaufgang "));
    page->privateBox()->setChecked(true);
    ASSERT_TRUE(page->createButton()->isEnabled());
    page->createButton()->click();

    KELVAST_WAIT_EQ(unsplash.finished, 1);
    ASSERT_EQ(unsplash.created.size(), 1);
    EXPECT_EQ(unsplash.created[0].title, QStringLiteral("Berge am Morgen"));
    EXPECT_EQ(unsplash.created[0].description, QStringLiteral("  früh, vor Sonnenaufgang "));
    EXPECT_TRUE(unsplash.created[0].isPrivate);
    // A second wait, because the service counting the call as finished does not mean the page has
    // already reacted to it. The checks below rely on the emptying having happened.
    KELVAST_WAIT_TRUE(page->titleField()->text().isEmpty());
    EXPECT_TRUE(page->detailsField()->text().isEmpty());
    // The private choice is not part of the emptying and carries over to the next collection.
    EXPECT_TRUE(page->privateBox()->isChecked());
    EXPECT_FALSE(page->createButton()->isEnabled());
}

TEST_F(UnsplashCollectionsViewTest, TheFormEmptiesOnlyOnceTheCallHasReturnedAlsoWhenItFailed)
{
    buildModel(false);
    UnsplashPagesService& unsplash = makeService();
    unsplash.setToken(unsplashPagesFullToken());
    // The gate holds the service call open: its future stays unfinished until `gate.finish()`,
    // which gives the test a stable moment to look at the form in mid-call. It has to be set
    // before the click that starts the call.
    QPromise<void> gate;
    gate.start();
    unsplash.gate = gate.future();
    unsplash.failure = QStringLiteral("Unsplash hat mit Fehler 422 geantwortet.");
    makePage();

    page->titleField()->setText(QStringLiteral("Nacht"));
    page->detailsField()->setText(QStringLiteral("Sterne"));
    page->privateBox()->setChecked(true);
    page->createButton()->click();
    // The service records the request before it waits at the gate, so one entry is there although
    // nothing has finished yet.
    ASSERT_EQ(unsplash.created.size(), 1);
    // Still running: what was typed stays.
    EXPECT_EQ(page->titleField()->text(), QStringLiteral("Nacht"));
    EXPECT_EQ(page->detailsField()->text(), QStringLiteral("Sterne"));

    gate.finish();
    KELVAST_WAIT_EQ(unsplash.finished, 1);
    KELVAST_WAIT_TRUE(page->titleField()->text().isEmpty());
    EXPECT_TRUE(page->detailsField()->text().isEmpty());
    EXPECT_TRUE(page->privateBox()->isChecked());
    // The typed text is gone after a failure as well; the reason reaches the user through the
    // service's account message.
    EXPECT_EQ(unsplash.accountMessage(), QStringLiteral("Unsplash hat mit Fehler 422 geantwortet."));
}

TEST_F(UnsplashCollectionsViewTest, APageThatIsGoneWhenTheCreationReturnsIsLeftAlone)
{
    buildModel(false);
    UnsplashPagesService& unsplash = makeService();
    unsplash.setToken(unsplashPagesFullToken());
    QPromise<void> gate;
    gate.start();
    unsplash.gate = gate.future();
    makePage();
    page->titleField()->setText(QStringLiteral("Nacht"));
    page->createButton()->click();
    // Destroys the page while its creation is still held at the gate. The call must then run to
    // its end without using the page, and `TearDown()` resetting the empty `host` again does
    // nothing.
    host.reset();
    page = nullptr;
    gate.finish();
    KELVAST_WAIT_EQ(unsplash.finished, 1);
    EXPECT_EQ(unsplash.created.size(), 1);
}

TEST_F(UnsplashCollectionsViewTest, EachCollectionHasItsRowWithCountPageLinkAndTheOnlinePhotosButton)
{
    buildModel(false);
    UnsplashPagesService& unsplash = makeService();
    unsplash.setToken(unsplashPagesFullToken());
    // An entry that is prepared but not online, so the add buttons start out disabled even though
    // the portfolio is not empty.
    givePortfolioEntry(kelvast::unsplash::UnsplashPortfolioState::prepared);
    // The last argument given for "c2" leaves it without a web page, which is why its row has no
    // page button.
    unsplash.setCollections({unsplashPagesCollection("c1", "Berge", 1, false),
                             unsplashPagesCollection("c2", "<b>Nacht</b> & Sterne", 12, true, false),
                             unsplashPagesCollection("c3", "Archiv", 1234, false)});
    makePage();

    EXPECT_FALSE(page->emptyState());
    ASSERT_EQ(page->rows().size(), 3);
    // The count text takes the singular for 1 only, groups thousands with a dot as in "1.234
    // Fotos", and gets " · privat" appended for a private collection, which also swaps the stack
    // symbol for the lock.
    const struct {
        const char* title;
        const char* count;
        const char* symbol;
        bool hasPage;
    } expected[] = {{"Berge", "1 Foto", "square.stack", true},
                    {"<b>Nacht</b> & Sterne", "12 Fotos · privat", "lock", false},
                    {"Archiv", "1.234 Fotos", "square.stack", true}};
    for (int i = 0; i < 3; ++i) {
        const UnsplashCollectionRow* row = page->rows()[i];
        EXPECT_EQ(row->titleLabel()->text(), QString::fromUtf8(expected[i].title)) << i;
        // A name from Unsplash is never markup.
        EXPECT_EQ(row->titleLabel()->textFormat(), Qt::PlainText) << i;
        EXPECT_EQ(row->countLabel()->text(), QString::fromUtf8(expected[i].count)) << i;
        EXPECT_EQ(UnsplashCollectionRow::symbol(row->collection()), QString::fromUtf8(expected[i].symbol)) << i;
        EXPECT_EQ(row->pageButton() != nullptr, expected[i].hasPage) << i;
        // No entry online yet: nothing to add.
        EXPECT_FALSE(row->addButton()->isEnabled()) << i;
        EXPECT_EQ(row->addButton()->text(), QStringLiteral("Online-Fotos des Portfolios hinzufügen"));
        EXPECT_GE(row->height(), UnsplashCollectionRow::minimumRowHeight);
    }
    saveGrab(host.get(), QStringLiteral("UnsplashCollectionsRows"), QSize(912, 300));

    // A portfolio change that leaves nothing online keeps the rows as they are.
    const UnsplashCollectionRow* first = page->rows()[0];
    givePortfolioEntry(kelvast::unsplash::UnsplashPortfolioState::candidate);
    EXPECT_EQ(page->rows()[0], first);

    // One entry online: every row can add it, and the press reaches the service.
    givePortfolioEntry(kelvast::unsplash::UnsplashPortfolioState::online);
    // The rows are fetched afresh from here on, since this change may replace them and leave
    // `first` pointing at a deleted widget.
    ASSERT_EQ(page->rows().size(), 3);
    for (const UnsplashCollectionRow* row : page->rows())
        EXPECT_TRUE(row->addButton()->isEnabled());
    // The middle row is pressed so that the id "c2" proves the row passes on its own collection;
    // the first row could not tell that apart from a fixed index.
    page->rows()[1]->addButton()->click();
    ASSERT_EQ(unsplash.filled.size(), 1);
    EXPECT_EQ(unsplash.filled[0].id, QStringLiteral("c2"));

    // A new collection comes first.
    QList<kelvast::unsplash::UnsplashCollection> more = unsplash.collections();
    more.prepend(unsplashPagesCollection("c4", "Neu", 0, false));
    unsplash.setCollections(more);
    ASSERT_EQ(page->rows().size(), 4);
    // Zero takes the plural, and the prepended collection on top shows that the page follows the
    // service's order.
    EXPECT_EQ(page->rows()[0]->countLabel()->text(), QStringLiteral("0 Fotos"));
}

TEST_F(UnsplashCollectionsViewTest, TheWebPageOpensWithTheReferralAndOnlyOverHttps)
{
    buildModel(false);
    UnsplashPagesService& unsplash = makeService();
    unsplash.setToken(unsplashPagesFullToken());
    // Same shape as a normal collection, but its page address is a local file. The row still
    // offers a page button, so the refusal has to happen at the press.
    kelvast::unsplash::UnsplashCollection local = unsplashPagesCollection("c9", "Fremd", 2, false);
    local.pageURL = QUrl(QStringLiteral("file:///etc/passwd"));
    unsplash.setCollections({unsplashPagesCollection("c1", "Berge", 1, false), local});
    makePage();
    ASSERT_EQ(page->rows().size(), 2);

    // Declared outside the block so that it outlives `handedOver` and can still be read after the
    // catching has ended.
    CollectionsOpenedPages caught;
    {
        const kelvast::testing::CaughtOpens handedOver(&caught);
        ASSERT_TRUE(page->rows()[0]->pageButton());
        page->rows()[0]->pageButton()->click();
        ASSERT_TRUE(page->rows()[1]->pageButton());
        page->rows()[1]->pageButton()->click();
    }

    // Two presses but one address: the https page was opened and the file address was dropped.
    ASSERT_EQ(caught.urls.size(), 1);
    const QUrl opened = caught.urls[0];
    EXPECT_EQ(opened.host(), QStringLiteral("unsplash.example"));
    EXPECT_EQ(opened.path(), QStringLiteral("/collections/c1"));
    // The referral is added as query items, leaving the collection's host and path as they were.
    const QUrlQuery query(opened);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("utm_source")), QStringLiteral("morvane_kelvast"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("utm_medium")), QStringLiteral("referral"));
}

} // namespace quorvel::testing

#include "UnsplashCollectionsViewTest.moc"
