// The German sentence of any thrown error: an error of ours says its own
// message, also wrapped as a future wraps it; anything else the general
// sentence.

#include "core/ErrorMessage.h"
#include "core/PosixError.h"

#include <gtest/gtest.h>

#include <QUnhandledException>

#include <stdexcept>

namespace detail_errormessagetest {

const QString general = QStringLiteral("Der Vorgang konnte nicht abgeschlossen werden.");

template <typename Throw> std::exception_ptr caught(Throw&& throwIt)
{
    try {
        throwIt();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

/// What waiting for a QtConcurrent future gives when its work threw
/// something that is no QException: the error wrapped.
template <typename Throw> std::exception_ptr wrapped(Throw&& throwIt)
{
    return caught([&] { throw QUnhandledException(caught(throwIt)); });
}

} // namespace detail_errormessagetest

TEST(ErrorMessage, OursSayTheirOwnSentenceForeignOnesTheGeneralOne)
{
    using namespace detail_errormessagetest;
    using namespace kelvast;
    const QString noSpace = PosixError(ENOSPC).message();
    const auto ours = [] { throw PosixError(ENOSPC); };
    const auto foreign = [] { throw std::runtime_error("socket closed"); };
    const auto unknown = [] { throw 42; };

    const struct {
        const char* what;
        std::exception_ptr error;
        QString expected;
    } cases[] = {
        {"ours", caught(ours), noSpace},
        {"ours wrapped", wrapped(ours), noSpace},
        {"a standard exception", caught(foreign), general},
        {"a standard exception wrapped", wrapped(foreign), general},
        {"an empty wrapper", caught([] { throw QUnhandledException(); }), general},
        {"something that is no exception", caught(unknown), general},
        {"nothing", nullptr, general},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(errorMessage(c.error), c.expected);
        // Caught by reference, the same sentence.
        try {
            if (c.error)
                std::rethrow_exception(c.error);
        } catch (const std::exception& error) {
            EXPECT_EQ(errorMessage(error), c.expected);
        } catch (...) {
        }
    }
}
