/*
 * Works out a company from attendee addresses, a typed website or a typed name. The two routes by
 * domain pass the same free-mail filter and get their name from displayName, while a typed name is
 * shown as typed. Each route gives none when nothing usable is left, so callers must expect that.
 */
#include "recorder/OrvoCompany.h"

#include "core/CompanyDomain.h"
#include "core/JsonRecord.h"
#include "records/MeetingPrediction.h"

#include <QMap>

namespace ph::recorder {

namespace {

// Reading and writing share this table, which keeps the JSON names the same both ways.
constexpr std::tuple companyFields {
    wire::field("key", &OrvoCompany::key),
    wire::field("name", &OrvoCompany::name),
};

bool isLabel(QStringView label)
{
    // The empty test must come first, as front and back need a character. It also turns down
    // "acme..com", whose middle label is empty.
    if (label.isEmpty() || label.front() == u'-' || label.back() == u'-')
        return false;
    return std::all_of(label.begin(), label.end(), [](QChar c) { return c.isLetterOrNumber() || c == u'-'; });
}

} // namespace

bool isFreeMailDomain(const QString &domain)
{
    // Whole domains are compared, so a subdomain of a listed one does not match.
    static const QSet<QString> domains {
        QStringLiteral("gmail.com"), QStringLiteral("outlook.com"), QStringLiteral("hotmail.com"),
        QStringLiteral("live.com"),  QStringLiteral("yahoo.com"),   QStringLiteral("icloud.com"),
        QStringLiteral("me.com"),    QStringLiteral("proton.me"),   QStringLiteral("protonmail.com"),
        QStringLiteral("gmx.com"),   QStringLiteral("aol.com"),
    };
    return domains.contains(domain.toLower());
}

std::optional<OrvoCompany> OrvoCompany::fromAttendeeEmails(const QStringList &emails, const QSet<QString> &ownDomains)
{
    QSet<QString> own;
    for (const QString &domain : ownDomains) {
        if (!domain.isEmpty())
            own.insert(domain.toLower());
    }
    // Without an own domain, colleagues could not be told from guests, and the user's own company
    // might win.
    if (own.isEmpty())
        return std::nullopt;
    QMap<QString, int> counts; // sorted: the first of equal counts wins
    for (const QString &email : emails) {
        const auto domain = emailDomain(email);
        if (!domain || own.contains(*domain) || isFreeMailDomain(*domain))
            continue;
        ++counts[*domain];
    }
    if (counts.isEmpty())
        return std::nullopt;
    auto best = counts.cbegin();
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // Strictly greater, so with two addresses each at "acme.com" and "beta.com" the earlier
        // key, "acme.com", stays.
        if (it.value() > best.value())
            best = it;
    }
    return OrvoCompany {best.key(), displayName(best.key())};
}

std::optional<OrvoCompany> OrvoCompany::fromWebsite(const QString &text)
{
    QString host = text.trimmed().toLower();
    if (host.startsWith(u"https://"))
        host.remove(0, 8);
    if (host.startsWith(u"http://"))
        host.remove(0, 7);
    host = host.section(u'/', 0, 0);
    if (host.startsWith(u"www."))
        host.remove(0, 4);
    if (const qsizetype at = host.indexOf(u'@'); at >= 0)
        host = host.mid(at + 1);
    if (host.isEmpty() || host.startsWith(u'.') || host.endsWith(u'.'))
        return std::nullopt;
    const QStringList labels = host.split(u'.');
    if (labels.size() < 2)
        return std::nullopt;
    for (const QString &label : labels) {
        // A port fails here, since the colon in "com:8080" is no label character.
        if (!isLabel(label))
            return std::nullopt;
    }
    const QString &last = labels.last();
    if (last.size() < 2 || !std::all_of(last.begin(), last.end(), [](QChar c) { return c.isLetter(); }))
        return std::nullopt;
    if (isFreeMailDomain(host))
        return std::nullopt;
    return OrvoCompany {host, displayName(host)};
}

std::optional<OrvoCompany> OrvoCompany::fromName(const QString &text)
{
    const QString name = text.trimmed();
    QString key;
    // Dots are dropped too, so a key made from a name never equals one made from a website, which
    // has at least one dot.
    for (const QChar c : name.toLower()) {
        if (c.isLetterOrNumber())
            key.append(c);
    }
    if (key.isEmpty())
        return std::nullopt;
    return OrvoCompany {key, name};
}

QString OrvoCompany::displayName(const QString &domain)
{
    const QStringList labels = domain.toLower().split(u'.', Qt::SkipEmptyParts);
    const QString first = labels.isEmpty() ? domain : labels.first();
    QStringList words = first.split(u'-', Qt::SkipEmptyParts);
    // Skipping empty parts above guarantees that each word has a first character: "acme--labs"
    // gives "Acme Labs".
    for (QString &word : words)
        word[0] = word[0].toUpper();
    return words.join(u' ');
}

OrvoCompany OrvoCompany::fromJson(const Json &value)
{
    return wire::decodeFields<OrvoCompany>(value, "company", companyFields);
}

Json OrvoCompany::toJson() const
{
    return wire::encodeFields(*this, companyFields);
}

QStringList lowercasedSet(const QSet<QString> &set)
{
    // Members that differ only in case come out as duplicates, and the order is that of the hash
    // set, so callers can't rely on it.
    QStringList list;
    list.reserve(set.size());
    for (const QString &member : set)
        list.append(member.toLower());
    return list;
}

std::optional<QString> selfAttendeeDomain(const records::PredictedMeetingData &event)
{
    if (!event.attendees)
        return std::nullopt;
    for (const records::MeetingAttendee &attendee : *event.attendees) {
        // The first attendee marked as the user decides, even if that address yields no domain; an
        // unset mark counts as no.
        if (attendee.isSelf.value_or(false))
            return emailDomain(attendee.email);
    }
    return std::nullopt;
}

} // namespace ph::recorder
