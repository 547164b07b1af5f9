#include "workmemory/WorkMemorySurfaceClass.h"

#include <QHash>

#include <array>
#include <utility>

namespace ph::workmemory {

namespace {

using Class = WorkMemorySurfaceClass;

// Sites by domain, lower case; a subdomain has its domain's class unless it
// is listed itself.
const QHash<QString, Class> &domainTable()
{
    static const QHash<QString, Class> table {
        {QStringLiteral("salesforce.com"), Class::DealEvidence},
        {QStringLiteral("force.com"), Class::DealEvidence},
        {QStringLiteral("salesforce-sites.com"), Class::DealEvidence},
        {QStringLiteral("zoominfo.com"), Class::DealEvidence},
        {QStringLiteral("outreach.io"), Class::DealEvidence},
        {QStringLiteral("salesloft.com"), Class::DealEvidence},
        {QStringLiteral("gong.io"), Class::DealEvidence},
        {QStringLiteral("clari.com"), Class::DealEvidence},
        {QStringLiteral("boostup.ai"), Class::DealEvidence},
        {QStringLiteral("hubspot.com"), Class::DealEvidence},
        {QStringLiteral("apollo.io"), Class::DealEvidence},
        {QStringLiteral("6sense.com"), Class::DealEvidence},
        {QStringLiteral("goto.com"), Class::Conversation},
        {QStringLiteral("gotomeeting.com"), Class::Conversation},
        {QStringLiteral("gotowebinar.com"), Class::Conversation},
        {QStringLiteral("slack.com"), Class::Conversation},
        {QStringLiteral("teams.microsoft.com"), Class::Conversation},
        {QStringLiteral("teams.live.com"), Class::Conversation},
        {QStringLiteral("zoom.us"), Class::Conversation},
        {QStringLiteral("meet.google.com"), Class::Conversation},
        {QStringLiteral("webex.com"), Class::Conversation},
        {QStringLiteral("whereby.com"), Class::Conversation},
        {QStringLiteral("web.telegram.org"), Class::Conversation},
        {QStringLiteral("discord.com"), Class::Conversation},
        {QStringLiteral("sharepoint.com"), Class::Learning},
        {QStringLiteral("google.com"), Class::Learning},
        {QStringLiteral("bing.com"), Class::Learning},
        {QStringLiteral("duckduckgo.com"), Class::Learning},
        {QStringLiteral("wikipedia.org"), Class::Learning},
        {QStringLiteral("stackoverflow.com"), Class::Learning},
        {QStringLiteral("notion.so"), Class::Learning},
        {QStringLiteral("atlassian.net"), Class::Learning},
        {QStringLiteral("workday.com"), Class::Personal},
        {QStringLiteral("myworkday.com"), Class::Personal},
        {QStringLiteral("adp.com"), Class::Personal},
        {QStringLiteral("gusto.com"), Class::Personal},
        {QStringLiteral("bamboohr.com"), Class::Personal},
        {QStringLiteral("amazon.com"), Class::Personal},
        {QStringLiteral("ebay.com"), Class::Personal},
        {QStringLiteral("etsy.com"), Class::Personal},
        {QStringLiteral("temu.com"), Class::Personal},
        {QStringLiteral("aliexpress.com"), Class::Personal},
        {QStringLiteral("instagram.com"), Class::Personal},
        {QStringLiteral("facebook.com"), Class::Personal},
        {QStringLiteral("reddit.com"), Class::Personal},
        {QStringLiteral("spotify.com"), Class::Ambient},
        {QStringLiteral("music.apple.com"), Class::Ambient},
        {QStringLiteral("youtube.com"), Class::Ambient},
        {QStringLiteral("netflix.com"), Class::Ambient},
        {QStringLiteral("twitch.tv"), Class::Ambient},
    };
    return table;
}

// Applications by the name they show, lower case.
const QHash<QString, Class> &appTable()
{
    static const QHash<QString, Class> table {
        {QStringLiteral("slack"), Class::Conversation},
        {QStringLiteral("microsoft teams"), Class::Conversation},
        {QStringLiteral("microsoft outlook"), Class::Conversation},
        {QStringLiteral("mail"), Class::Conversation},
        {QStringLiteral("messages"), Class::Conversation},
        {QStringLiteral("telegram"), Class::Conversation},
        {QStringLiteral("whatsapp"), Class::Conversation},
        {QStringLiteral("zoom.us"), Class::Conversation},
        {QStringLiteral("goto"), Class::Conversation},
        {QStringLiteral("discord"), Class::Conversation},
        {QStringLiteral("find my"), Class::Personal},
        {QStringLiteral("photos"), Class::Personal},
        {QStringLiteral("music"), Class::Ambient},
        {QStringLiteral("spotify"), Class::Ambient},
        {QStringLiteral("tv"), Class::Ambient},
        {QStringLiteral("podcasts"), Class::Ambient},
    };
    return table;
}

constexpr std::array<std::pair<Class, const char16_t *>, 6> kTexts {{
    {Class::DealEvidence, u"deal evidence"},
    {Class::Conversation, u"conversation"},
    {Class::Learning, u"learning"},
    {Class::Personal, u"personal"},
    {Class::Ambient, u"ambient"},
    {Class::Unclassified, u"unclassified"},
}};

} // namespace

QString surfaceClassText(WorkMemorySurfaceClass surface)
{
    for (const auto &[value, text] : kTexts) {
        if (value == surface)
            return QString::fromUtf16(text);
    }
    return QStringLiteral("unclassified");
}

std::optional<WorkMemorySurfaceClass> surfaceClassFromText(QStringView text)
{
    for (const auto &[value, name] : kTexts) {
        if (text == QStringView(name))
            return value;
    }
    return std::nullopt;
}

std::optional<QString> surfaceLabel(WorkMemorySurfaceClass surface)
{
    if (surface == WorkMemorySurfaceClass::Unclassified)
        return std::nullopt;
    return surfaceClassText(surface);
}

std::optional<WorkMemorySurfaceClass> domainClass(QStringView host)
{
    std::optional<WorkMemorySurfaceClass> best;
    qsizetype bestLength = 0;
    const auto &table = domainTable();
    for (auto entry = table.constBegin(); entry != table.constEnd(); ++entry) {
        const QString &domain = entry.key();
        const bool matches = host == domain
            || (host.size() > domain.size() && host.endsWith(domain) && host[host.size() - domain.size() - 1] == u'.');
        if (matches && domain.size() > bestLength) {
            best = entry.value();
            bestLength = domain.size();
        }
    }
    return best;
}

WorkMemorySurfaceClass classifySurface(const std::optional<QString> &domain, const QString &appName)
{
    const QString host = domain ? domain->trimmed().toLower() : QString();
    if (!host.isEmpty() && host != QLatin1String("newtab"))
        return domainClass(host).value_or(WorkMemorySurfaceClass::Unclassified);
    if (const auto found = appTable().constFind(appName.trimmed().toLower()); found != appTable().constEnd())
        return *found;
    return WorkMemorySurfaceClass::Unclassified;
}

} // namespace ph::workmemory
