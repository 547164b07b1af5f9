#pragma once

// What is removed from a reading before anything is kept: the texts of
// password and other secure fields, scrollback beyond 200 lines, and secrets
// found by 18 named detectors, each replaced in place by
// "[redacted: <detector>]". Only detector names and counts leave these
// functions. Pure; callable from any thread.

#include "workmemory/WorkMemoryCapture.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <utility>
#include <vector>

namespace ph::workmemory {

struct SecretDetector
{
    SecretDetector(QString name, QString pattern, int group = 0, bool (*validator)(QStringView) = nullptr,
                   bool takesKeyBody = false, qsizetype (*shorterMatch)(QStringView) = nullptr)
        : name(std::move(name))
        , pattern(std::move(pattern))
        , group(group)
        , validator(validator)
        , takesKeyBody(takesKeyBody)
        , shorterMatch(shorterMatch)
    { }

    QString name; // shown in the marker and the redaction record
    QString pattern; // ICU regular expression, compiled without options
    int group = 0; // 0: the whole match; 1: the first capture group that took part
    bool (*validator)(QStringView matched) = nullptr;
    // A private-key begin boundary whose end boundary is missing also takes
    // the key's base64 lines that follow it.
    bool takesKeyBody = false;
    // When the validator rejects a match: the length of a shorter one that
    // passes, or 0.
    qsizetype (*shorterMatch)(QStringView matched) = nullptr;
    // Every match holds this text, in any case: a text without it is skipped.
    QString needle;
    // Where matches can lie, so that only there is searched: anywhere; in
    // runs of 32 or more base64 characters; around the words a credential's
    // name holds; around "://".
    enum class Scope { Whole, Base64Runs, CredentialNames, Addresses };
    Scope scope = Scope::Whole;
    // Its matches must end where the token ends (no letter or digit follows).
    bool needsTokenEnd = false;
};

// The 18 detectors, in the order that names overlapping finds.
const std::vector<SecretDetector> &secretDetectors();

struct RedactedText
{
    QString text;
    QList<RedactionRecord> redactions; // one per detector that replaced something, by name
};

// Replaces every secret by its marker. Tokens wrapped across a line break
// are found whole and replaced with the break.
RedactedText redactSecrets(const QString &text);

// The nodes' texts joined with LF: secure fields dropped ("Password Field"),
// each text cut to its last 200 lines ("Scrollback").
RedactedText flattenCapturedNodes(const QList<CapturedNode> &nodes);

// The role or subrole names a secure or password field.
bool isSecureFieldRole(QStringView role, const std::optional<QString> &subrole);

// The subrole the window reader gives a secure field.
inline const QString kSecureSubrole = QStringLiteral("secure text field");

// The subrole the window reader records for an element: its own, or the
// secure subrole for an editable element whose name or description names a
// password, passphrase, passcode, PIN, secret, token, API key or security
// code (a plain text field that holds such a value).
std::optional<QString> readerSubrole(const std::optional<QString> &subrole, bool editable, QStringView name,
                                     QStringView description);

// The text cut to its last `limit` lines, lines over 20,000 characters
// removed; with the number of lines removed.
std::pair<QString, qint64> tailLines(const QString &text, int limit);

// User-perceived characters (grapheme clusters).
qsizetype graphemeCount(QStringView text);

// 13 to 19 digits (other characters ignored) whose Luhn sum divides by 10.
bool passesLuhnCheck(QStringView matched);

} // namespace ph::workmemory
