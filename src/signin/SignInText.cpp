/*
 * Turns typed names, addresses and API failures into what the sign-in screens show. The functions
 * keep no state between calls, so they can be called in any order. For a registration failure,
 * registrationFailure() first asks saysEmailTaken() and then backendMessage(); both read the reply
 * body through parseObject(), and a body that isn't a JSON object counts as having nothing to say.
 * Backend text passes through cleaned() before it can be shown.
 */
#include "signin/SignInText.h"

#include "core/Json.h"

#include <QRegularExpression>

namespace ph::signin {

NameParts splitFullName(const QString &fullName)
{
    qsizetype start = 0;
    while (start < fullName.size() && fullName.at(start) == u' ')
        ++start;
    // An empty name, or one of spaces only, gives two empty parts.
    if (start == fullName.size())
        return {};
    const qsizetype space = fullName.indexOf(u' ', start);
    if (space < 0)
        return {fullName.mid(start), QString()};
    // "  Ada  King" has start 2 and space 5: the first name is "Ada" and the last name " King",
    // keeping the second inner space. Only the space character separates, not a tab.
    return {fullName.mid(start, space - start), fullName.mid(space + 1)};
}

QString maskedEmail(const QString &email)
{
    qsizetype start = 0;
    while (start < email.size() && email.at(start) == u'@')
        ++start;
    const qsizetype at = email.indexOf(u'@', start);
    // Covers both a missing "@" and one with nothing after it, as in "ab@".
    if (at < 0 || at + 1 >= email.size())
        return email;
    const QString local = email.mid(start, at - start);
    const QString domain = email.mid(at + 1);
    return local.left(4) + QString(std::min<qsizetype>(local.size(), 5), u'*') + u'@' + domain;
}

QString countdownText(int seconds)
{
    // 7 gives "00:07" and negative values give "00:00". The minutes are fixed text, so a countdown
    // of 60 seconds or more would not carry over.
    return QStringLiteral("00:%1").arg(std::max(seconds, 0), 2, 10, QLatin1Char('0'));
}

QString loginFailureText(const APIError &error)
{
    // The sentence names both fields, so it doesn't reveal which one was wrong.
    if (error.isHttpError(401))
        return QStringLiteral("Email or password is incorrect.");
    return error.description();
}

namespace {

constexpr qsizetype kMaxMessageLength = 200;

QString cleaned(const QString &text)
{
    QString simple = text.simplified();
    // Cuts to 199 characters and adds the ellipsis, so the result never exceeds kMaxMessageLength.
    if (simple.size() > kMaxMessageLength)
        simple = simple.left(kMaxMessageLength - 1).trimmed() + QChar(0x2026);
    // A message must read as words, not a code or a number.
    static const QRegularExpression letters(QStringLiteral("\\p{L}{2,}"));
    // Needs two letters in a row: "500" or "E 42" comes back empty, which callers treat as no
    // message and go on looking.
    return letters.match(simple).hasMatch() ? simple : QString();
}

// The first readable text of a message value: a string, or the first string
// of a list.
QString firstText(const Json &value)
{
    if (value.is_string())
        return cleaned(QString::fromStdString(value.get<std::string>()));
    if (value.is_array()) {
        // Recursion handles nested lists, and unreadable items are passed over: ["", "Too short"]
        // gives "Too short". Objects and numbers give an empty text.
        for (const Json &item : value) {
            if (const QString text = firstText(item); !text.isEmpty())
                return text;
        }
    }
    return {};
}

std::optional<Json> parseObject(const QByteArray &body)
{
    auto parsed = json::parse(body);
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    return std::move(*parsed);
}

} // namespace

QString backendMessage(const QByteArray &body, QString *field)
{
    const auto object = parseObject(body);
    if (!object)
        return {};
    // General keys win over field errors: {"message": "Bad request", "email": ["Invalid"]} gives
    // "Bad request" with an empty field. A key without readable text falls through to the next.
    for (const char *key : {"detail", "message", "error", "non_field_errors"}) {
        if (auto it = object->find(key); it != object->end()) {
            if (const QString text = firstText(*it); !text.isEmpty()) {
                if (field)
                    field->clear();
                return text;
            }
        }
    }
    // Field errors: the e-mail field's first, then any other field's.
    if (auto it = object->find("email"); it != object->end()) {
        if (const QString text = firstText(*it); !text.isEmpty()) {
            if (field)
                *field = QStringLiteral("email");
            return text;
        }
    }
    for (auto it = object->begin(); it != object->end(); ++it) {
        // These hold values for programs, and a word such as "invalid" would pass cleaned() as a
        // message.
        if (it.key() == "code" || it.key() == "status")
            continue;
        if (const QString text = firstText(it.value()); !text.isEmpty()) {
            // Another field's name isn't reported: its text counts as general, because callers
            // tell only "email" apart.
            if (field)
                field->clear();
            return text;
        }
    }
    // `field` is left untouched when nothing was found, so check the returned text before reading
    // it.
    return {};
}

bool saysEmailTaken(const QByteArray &body)
{
    const auto object = parseObject(body);
    if (!object)
        return false;
    static const QStringList takenCodes = {
        QStringLiteral("email_taken"),          QStringLiteral("email_exists"),
        QStringLiteral("email_already_exists"), QStringLiteral("email_already_registered"),
        QStringLiteral("user_exists"),          QStringLiteral("user_already_exists"),
    };
    // Codes are compared in lower case, so "EMAIL_TAKEN" matches too. A code outside the list
    // doesn't settle it: the sentences are searched next.
    for (const char *key : {"code", "error_code"}) {
        if (auto it = object->find(key); it != object->end() && it->is_string()) {
            if (takenCodes.contains(QString::fromStdString(it->get<std::string>()).toLower()))
                return true;
        }
    }
    // A sentence that says so: "already exists", "already registered",
    // "is already taken", "already in use".
    static const QRegularExpression taken(QStringLiteral("\\balready\\b.*\\b(exist|registered|taken|in use)"),
                                          QRegularExpression::CaseInsensitiveOption);
    bool found = false;
    // The lambda receives itself as `self` because it can't name itself. It walks values at any
    // depth, not keys, so {"errors": [{"email": ["Already exists"]}]} is found; `found` ends the
    // walk early.
    const auto visit = [&](const auto &self, const Json &value) -> void {
        if (found)
            return;
        if (value.is_string()) {
            found = taken.match(QString::fromStdString(value.get<std::string>())).hasMatch();
        } else if (value.is_array() || value.is_object()) {
            for (const Json &item : value)
                self(self, item);
        }
    };
    visit(visit, *object);
    return found;
}

RegistrationFailure registrationFailure(const APIError &error)
{
    using Where = RegistrationFailure::Where;
    if (!error.isHttpError(400))
        return {Where::General, error.description()};
    // Must come before backendMessage(): {"detail": "User already registered"} would count there
    // as a general message, while here it puts the fixed sentence under the e-mail field.
    if (saysEmailTaken(error.data()))
        return {Where::EmailField, kEmailTakenText};
    QString field;
    const QString message = backendMessage(error.data(), &field);
    if (message.isEmpty())
        return {Where::General, error.description()};
    return {field == QLatin1String("email") ? Where::EmailField : Where::General, message};
}

LinkRequestOutcome linkRequestOutcome(const APIResult<void> &result)
{
    if (result)
        return {true, {}};
    const APIError &error = result.error();
    // The request got no usable answer, so claiming a sent link would be wrong; the form stays for
    // another try.
    if (error.kind() == APIError::Kind::NetworkError)
        return {false, QStringLiteral("Couldn't send the reset link. Check your internet connection and try again.")};
    // 400 and 404 are what an unknown or malformed address gets: showing the
    // same confirmation as a success tells nobody whether an account exists.
    if (error.isHttpError(400) || error.isHttpError(404))
        return {true, {}};
    return {false, error.description()};
}

} // namespace ph::signin
