#pragma once

// The outside company of a meeting: a stable grouping key and the name shown.

#include "core/Json.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace ph::records {
struct PredictedMeetingData;
}

namespace ph::recorder {

struct OrvoCompany
{
    QString key; // a lower-cased web domain, or the letters and digits of a typed name
    QString name;

    // The most frequent domain of the addresses that is neither one of
    // `ownDomains` nor a free-mail provider's (ties: the first in sort
    // order); none when no own domain is known or no domain is left.
    static std::optional<OrvoCompany> fromAttendeeEmails(const QStringList &emails, const QSet<QString> &ownDomains);
    // "https://www.acme-labs.co.uk/about" -> key "acme-labs.co.uk", name "Acme Labs".
    static std::optional<OrvoCompany> fromWebsite(const QString &text);
    // " Acme, Inc. " -> key "acmeinc", name "Acme, Inc.".
    static std::optional<OrvoCompany> fromName(const QString &text);
    // "acme-labs.co.uk" -> "Acme Labs".
    static QString displayName(const QString &domain);

    static OrvoCompany fromJson(const Json &value);
    Json toJson() const;
    friend bool operator==(const OrvoCompany &, const OrvoCompany &) = default;
};

// Consumer mail domains that never identify a company.
bool isFreeMailDomain(const QString &domain);
// The members lower-cased.
QStringList lowercasedSet(const QSet<QString> &set);
// The domain of the first attendee marked as the user; none without one.
std::optional<QString> selfAttendeeDomain(const records::PredictedMeetingData &event);

} // namespace ph::recorder
