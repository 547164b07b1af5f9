/*
 * Pins down the exact wording and text handling of the sign-in screens by calling free functions
 * from the header directly, with no window or server. Errors are built by hand through the
 * APIError factories, so the choice of sentence can be checked for each status and body. The
 * larger cases are tables: a slot ending in _data fills rows, and the slot of the same name runs
 * once for each row and compares one result. Expected sentences are mostly spelled out in full, so
 * a change of wording has to be made here as well.
 */
#include "signin/SignInText.h"

#include <QTest>

using namespace ph;
using namespace ph::signin;
using Where = RegistrationFailure::Where;

// Test table columns keep their values by meta type, so both types must be declared before
// addColumn and QFETCH use them. The macro specialises a Qt template and therefore has to stand at
// global scope, outside the namespaces.
Q_DECLARE_METATYPE(ph::APIError)
Q_DECLARE_METATYPE(ph::signin::RegistrationFailure)

namespace {

// The fallback for a 400 whose body offers nothing fit to show: empty, not JSON, or holding only a
// code.
const QString kBadRequest
    = QStringLiteral("That request couldn't be processed. Please check your input and try again.");

} // namespace

class TestSignInText : public QObject
{
    Q_OBJECT

private slots:
    void nameSplit_data()
    {
        // Column names and types must match the QFETCH lines in nameSplit(), and each row streams
        // its values in column order.
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("two words") << "Ada Lovelace"
                                   << "Ada"
                                   << "Lovelace";
        QTest::newRow("three words") << "Ada King Lovelace"
                                     << "Ada"
                                     << "King Lovelace";
        QTest::newRow("one word") << "Ada"
                                  << "Ada"
                                  << "";
        QTest::newRow("one word after spaces") << "   Ada"
                                               << "Ada"
                                               << "";
        // Only the first space after the name separates the parts, so the second one stays at the
        // front of the last name.
        QTest::newRow("two spaces between") << "Ada  Lovelace"
                                            << "Ada"
                                            << " Lovelace";
        QTest::newRow("trailing space") << "Ada "
                                        << "Ada"
                                        << "";
        QTest::newRow("spaces only") << "   "
                                     << ""
                                     << "";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        // Leading spaces are dropped before the split, but the trailing one is kept: "Ada" and
        // "Lovelace ".
        QTest::newRow("leading spaces, two words") << "  Ada Lovelace "
                                                   << "Ada"
                                                   << "Lovelace ";
    }

    void nameSplit()
    {
        QFETCH(QString, fullName);
        QFETCH(QString, first);
        QFETCH(QString, last);
        // The parentheses are needed because the preprocessor would take the comma inside the
        // braces as another macro argument.
        QCOMPARE(splitFullName(fullName), (NameParts {first, last}));
    }

    void maskedAddress_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("shown");
        // At most four characters stay readable. Eight and five characters both get five stars, so
        // the mask doesn't give away a longer length, while two characters get two stars.
        QTest::newRow("eight characters") << "abcdefgh@x.io"
                                          << "abcd*****@x.io";
        QTest::newRow("two characters") << "ab@x.io"
                                        << "ab**@x.io";
        QTest::newRow("five characters") << "abcde@x.io"
                                         << "abcd*****@x.io";
        // Without both a local part and a domain there is nothing to mask, and the text comes back
        // unchanged.
        QTest::newRow("no @") << "abcdef"
                              << "abcdef";
        QTest::newRow("@ last") << "abcdef@"
                                << "abcdef@";
        QTest::newRow("leading @s skipped") << "@@ab@x.io"
                                            << "ab**@x.io";
        // The first @ after the local part ends it; everything behind it, further @s included, is
        // kept as the domain.
        QTest::newRow("domain with @") << "ab@x@y.io"
                                       << "ab**@x@y.io";
        QTest::newRow("empty local part") << "@x.io"
                                          << "@x.io";
        QTest::newRow("empty") << ""
                               << "";
    }

    void maskedAddress()
    {
        QFETCH(QString, email);
        QFETCH(QString, shown);
        QCOMPARE(maskedEmail(email), shown);
    }

    void countdown()
    {
        QCOMPARE(countdownText(30), QStringLiteral("00:30"));
        QCOMPARE(countdownText(7), QStringLiteral("00:07"));
        QCOMPARE(countdownText(0), QStringLiteral("00:00"));
    }

    void loginFailures()
    {
        QCOMPARE(loginFailureText(APIError::httpError(401, "{}")), QStringLiteral("Email or password is incorrect."));
        QCOMPARE(loginFailureText(APIError::httpError(429, "{}")),
                 QStringLiteral("Too many attempts. Please wait a moment and try again."));
        // The technical reason, here "refused", must not reach the user.
        QCOMPARE(loginFailureText(APIError::networkError("refused")),
                 QStringLiteral("Couldn't reach the server. Check your internet connection and try again."));
    }

    // Only a body that says the address is taken shows the taken sentence.
    void registrationFailures_data()
    {
        QTest::addColumn<APIError>("error");
        QTest::addColumn<RegistrationFailure>("shown");
        // Fixes the status at 400, so these rows differ only in their body.
        const auto bad = [](const char *body) {
            return APIError::httpError(400, body);
        };
        // A taken address is recognised in three forms: a field error, a code and a free-text
        // detail. All lead to the same sentence at the e-mail field.
        QTest::newRow("taken, field error") << bad(R"({"email":["A user with this email already exists."]})")
                                            << RegistrationFailure {Where::EmailField, kEmailTakenText};
        QTest::newRow("taken, code") << bad(R"({"code":"EMAIL_TAKEN"})")
                                     << RegistrationFailure {Where::EmailField, kEmailTakenText};
        QTest::newRow("taken, detail") << bad(R"({"detail":"This e-mail is already registered"})")
                                       << RegistrationFailure {Where::EmailField, kEmailTakenText};
        QTest::newRow("other e-mail problem")
            << bad(R"({"email":["Enter a valid email address."]})")
            << RegistrationFailure {Where::EmailField, "Enter a valid email address."};
        // A password error is shown as a general message, not at a field, yet keeps the backend's
        // wording.
        QTest::newRow("password rule") << bad(R"({"password":["This password is too common."]})")
                                       << RegistrationFailure {Where::General, "This password is too common."};
        // Outer spaces are trimmed and the inner run of three becomes one.
        QTest::newRow("detail") << bad(R"({"detail":"  Sign-ups are   paused.  "})")
                                << RegistrationFailure {Where::General, "Sign-ups are paused."};
        QTest::newRow("no body") << bad("") << RegistrationFailure {Where::General, kBadRequest};
        QTest::newRow("not JSON") << bad("<html>oops</html>") << RegistrationFailure {Where::General, kBadRequest};
        QTest::newRow("a code only") << bad(R"({"detail":"E_42"})")
                                     << RegistrationFailure {Where::General, kBadRequest};
        // The status outranks the body: "already exists" in a 500 must not be reported as a taken
        // address.
        QTest::newRow("500") << APIError::httpError(500, R"({"detail":"already exists"})")
                             << RegistrationFailure {Where::General,
                                                     "Our servers are having trouble. Please try again in a moment."};
        QTest::newRow("offline") << APIError::networkError("refused")
                                 << RegistrationFailure {
                                        Where::General,
                                        "Couldn't reach the server. Check your internet connection and try again."};
    }

    void registrationFailures()
    {
        QFETCH(APIError, error);
        QFETCH(RegistrationFailure, shown);
        QCOMPARE(registrationFailure(error), shown);
    }

    void aLongBackendMessageIsCapped()
    {
        // The 500 letters need no JSON escaping, so joining the strings gives a valid body. The
        // limit of 200 includes the closing ellipsis, U+2026.
        const QByteArray body = "{\"detail\":\"" + QByteArray(500, 'a') + "\"}";
        const QString message = backendMessage(body);
        QVERIFY(message.size() <= 200);
        QVERIFY(message.endsWith(QChar(0x2026)));
    }

    // The link request tells nobody whether an account exists (400, 404),
    // but says so when the link could not be sent.
    void linkRequestOutcomes_data()
    {
        QTest::addColumn<APIError>("error");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("message");
        QTest::newRow("400") << APIError::httpError(400, {}) << true << "";
        QTest::newRow("404") << APIError::httpError(404, {}) << true << "";
        QTest::newRow("429") << APIError::httpError(429, {}) << false
                             << "Too many attempts. Please wait a moment and try again.";
        QTest::newRow("500") << APIError::httpError(500, {}) << false
                             << "Our servers are having trouble. Please try again in a moment.";
        QTest::newRow("503") << APIError::httpError(503, {}) << false
                             << "Our servers are having trouble. Please try again in a moment.";
        QTest::newRow("undecodable") << APIError::decodingError("x") << false
                                     << "We couldn't read the server's response. Please try again.";
        // The same kind of error has its own sentence here, naming the reset link, unlike in
        // loginFailureText().
        QTest::newRow("offline") << APIError::networkError("x") << false
                                 << "Couldn't send the reset link. Check your internet connection and try again.";
    }

    void linkRequestOutcomes()
    {
        QFETCH(APIError, error);
        QFETCH(bool, sent);
        QFETCH(QString, message);
        QCOMPARE(linkRequestOutcome(error), (LinkRequestOutcome {sent, message}));
        // An empty argument counts as sent with no message. This doesn't depend on the row and is
        // simply repeated for each one.
        QCOMPARE(linkRequestOutcome({}), (LinkRequestOutcome {true, {}}));
    }
};

// Supplies a main() with a QCoreApplication, enough for text functions and runnable without a
// display.
QTEST_GUILESS_MAIN(TestSignInText)
#include "tst_signintext.moc"
