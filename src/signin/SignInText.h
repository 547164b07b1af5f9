#pragma once

// The sign-in screens' text rules: how a full name splits, how the code
// screen shows the address, and what each failure says.

#include "core/APIError.h"

#include <QString>

namespace ph::signin {

struct NameParts
{
    QString firstName;
    QString lastName;
    bool operator==(const NameParts &) const = default;
};

// Leading spaces are skipped; the first name runs to the next space; the last
// name is everything after that space as typed (further spaces included).
NameParts splitFullName(const QString &fullName);

// "abcdefgh@x.io" shows as "abcd*****@x.io": the first four characters of the
// local part, one "*" per character of it (at most five), "@", the domain as
// typed. Leading "@"s are skipped when looking for the local part; an address
// without a domain is shown unchanged.
QString maskedEmail(const QString &email);

// The code screen's "Resend, 00:SS".
QString countdownText(int seconds);

// The log-in screen's failure line.
QString loginFailureText(const APIError &error);

// What a failed registration shows and where: under the e-mail field or on
// the general line.
struct RegistrationFailure
{
    enum class Where { EmailField, General };
    Where where = Where::General;
    QString text;
    bool operator==(const RegistrationFailure &) const = default;
};

inline const QString kEmailTakenText
    = QStringLiteral("This email is already registered. Please use a different email or log in.");

// A 400 whose body says the address is taken shows the fixed sentence under
// the e-mail field; another 400 shows the backend's own message (under the
// e-mail field when it is about the address), or the client's sentence for a
// 400 when the body has none; every other failure shows its APIError text.
RegistrationFailure registrationFailure(const APIError &error);

// The backend's readable message in a 400 body, if it has one:
// {"detail": "..."}, {"message": "..."}, {"error": "..."} or field errors
// {"email": ["..."]}. `field` receives the field the message belongs to
// ("" for a general one). Whitespace is collapsed and the text capped.
QString backendMessage(const QByteArray &body, QString *field = nullptr);

// Whether a 400 body says the address already has an account.
bool saysEmailTaken(const QByteArray &body);

// The forgotten-password screen: a reply that neither confirms nor denies an
// account (success, 400, 404) shows the confirmation; everything else keeps
// the form with a sentence.
struct LinkRequestOutcome
{
    bool linkSent = false;
    QString errorMessage;
    bool operator==(const LinkRequestOutcome &) const = default;
};
LinkRequestOutcome linkRequestOutcome(const APIResult<void> &result);

} // namespace ph::signin
