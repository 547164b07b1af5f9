#include "recorder/CallKindStore.h"

#include "core/CompanyDomain.h"
#include "recorder/OrvoCompany.h"

namespace ph::recorder {

QString callKindText(CallKind kind)
{
    return kind == CallKind::External ? QStringLiteral("external") : QStringLiteral("internal");
}

QString callKindSignalText(CallKindSignal signal)
{
    switch (signal) {
    case CallKindSignal::External: return QStringLiteral("external");
    case CallKindSignal::InternalMeeting: return QStringLiteral("internalMeeting");
    case CallKindSignal::Unknown: break;
    }
    return QStringLiteral("unknown");
}

CallKindStore &CallKindStore::shared()
{
    static CallKindStore store;
    return store;
}

CallKindSignal CallKindStore::classify(const std::optional<QStringList> &attendeeEmails,
                                       const QSet<QString> &ownDomains)
{
    if (!attendeeEmails)
        return CallKindSignal::Unknown;
    QSet<QString> own;
    for (const QString &domain : ownDomains) {
        if (!domain.isEmpty())
            own.insert(domain.toLower());
    }
    if (own.isEmpty())
        return CallKindSignal::Unknown;
    if (OrvoCompany::fromAttendeeEmails(*attendeeEmails, own))
        return CallKindSignal::External;
    if (std::any_of(own.begin(), own.end(), [](const QString &domain) { return isFreeMailDomain(domain); }))
        return CallKindSignal::Unknown;
    QStringList domains;
    for (const QString &email : *attendeeEmails) {
        if (const auto domain = emailDomain(email))
            domains.append(*domain);
    }
    if (domains.isEmpty())
        return CallKindSignal::Unknown;
    const bool allOwn
        = std::all_of(domains.begin(), domains.end(), [&own](const QString &domain) { return own.contains(domain); });
    return allOwn ? CallKindSignal::InternalMeeting : CallKindSignal::Unknown;
}

void CallKindStore::update(const std::optional<QStringList> &attendeeEmails, const QSet<QString> &ownDomains)
{
    if (m_overridden)
        return;
    m_signal = classify(attendeeEmails, ownDomains);
    emit stateChanged();
    setKind(m_signal == CallKindSignal::InternalMeeting ? CallKind::InternalCall : CallKind::External);
}

void CallKindStore::override(CallKind kind)
{
    m_overridden = true;
    emit stateChanged();
    setKind(kind);
}

void CallKindStore::reset()
{
    m_signal = CallKindSignal::Unknown;
    m_kind = CallKind::External;
    m_overridden = false;
    emit stateChanged();
}

void CallKindStore::setKind(CallKind kind)
{
    if (m_kind == kind)
        return;
    m_kind = kind;
    emit stateChanged();
    emit kindChanged(kind);
}

} // namespace ph::recorder

#include "moc_CallKindStore.cpp"
