#include "workmemory/WorkMemorySurfaceClass.h"

#include <QHash>

#include <array>
#include <utility>

namespace ph::workmemory {

namespace {

using Class = WorkMemorySurfaceClass;

// Sites by host name, lower case.
const QHash<QString, Class> &domainTable()
{
    static const QHash<QString, Class> table {
        {QStringLiteral("salesforce.com"), Class::DealEvidence},
        {QStringLiteral("lightning.force.com"), Class::DealEvidence},
        {QStringLiteral("app.hubspot.com"), Class::DealEvidence},
        {QStringLiteral("hubspot.com"), Class::DealEvidence},
        {QStringLiteral("pipedrive.com"), Class::DealEvidence},
        {QStringLiteral("linkedin.com"), Class::DealEvidence},
        {QStringLiteral("www.linkedin.com"), Class::DealEvidence},
        {QStringLiteral("crunchbase.com"), Class::DealEvidence},
        {QStringLiteral("docsend.com"), Class::DealEvidence},
        {QStringLiteral("app.pandadoc.com"), Class::DealEvidence},
        {QStringLiteral("mail.google.com"), Class::Conversation},
        {QStringLiteral("outlook.office.com"), Class::Conversation},
        {QStringLiteral("outlook.live.com"), Class::Conversation},
        {QStringLiteral("app.slack.com"), Class::Conversation},
        {QStringLiteral("teams.microsoft.com"), Class::Conversation},
        {QStringLiteral("meet.google.com"), Class::Conversation},
        {QStringLiteral("app.zoom.us"), Class::Conversation},
        {QStringLiteral("en.wikipedia.org"), Class::Learning},
        {QStringLiteral("wikipedia.org"), Class::Learning},
        {QStringLiteral("stackoverflow.com"), Class::Learning},
        {QStringLiteral("medium.com"), Class::Learning},
        {QStringLiteral("coursera.org"), Class::Learning},
        {QStringLiteral("www.udemy.com"), Class::Learning},
        {QStringLiteral("hbr.org"), Class::Learning},
        {QStringLiteral("facebook.com"), Class::Personal},
        {QStringLiteral("www.facebook.com"), Class::Personal},
        {QStringLiteral("instagram.com"), Class::Personal},
        {QStringLiteral("www.instagram.com"), Class::Personal},
        {QStringLiteral("www.netflix.com"), Class::Personal},
        {QStringLiteral("www.youtube.com"), Class::Personal},
        {QStringLiteral("youtube.com"), Class::Personal},
        {QStringLiteral("www.reddit.com"), Class::Personal},
        {QStringLiteral("www.amazon.com"), Class::Personal},
        {QStringLiteral("x.com"), Class::Personal},
        {QStringLiteral("web.whatsapp.com"), Class::Personal},
        {QStringLiteral("open.spotify.com"), Class::Personal},
        {QStringLiteral("google.com"), Class::Ambient},
        {QStringLiteral("www.google.com"), Class::Ambient},
        {QStringLiteral("calendar.google.com"), Class::Ambient},
        {QStringLiteral("duckduckgo.com"), Class::Ambient},
        {QStringLiteral("www.bing.com"), Class::Ambient},
    };
    return table;
}

// Applications by their name, lower case.
const QHash<QString, Class> &appTable()
{
    static const QHash<QString, Class> table {
        {QStringLiteral("salesforce"), Class::DealEvidence},
        {QStringLiteral("hubspot"), Class::DealEvidence},
        {QStringLiteral("slack"), Class::Conversation},
        {QStringLiteral("zoom"), Class::Conversation},
        {QStringLiteral("microsoft teams"), Class::Conversation},
        {QStringLiteral("thunderbird"), Class::Conversation},
        {QStringLiteral("evolution"), Class::Conversation},
        {QStringLiteral("geary"), Class::Conversation},
        {QStringLiteral("mail"), Class::Conversation},
        {QStringLiteral("zotero"), Class::Learning},
        {QStringLiteral("anki"), Class::Learning},
        {QStringLiteral("spotify"), Class::Personal},
        {QStringLiteral("steam"), Class::Personal},
        {QStringLiteral("signal"), Class::Personal},
        {QStringLiteral("telegram"), Class::Personal},
        {QStringLiteral("discord"), Class::Personal},
        {QStringLiteral("vlc"), Class::Personal},
        {QStringLiteral("rhythmbox"), Class::Personal},
        {QStringLiteral("files"), Class::Ambient},
        {QStringLiteral("nautilus"), Class::Ambient},
        {QStringLiteral("settings"), Class::Ambient},
        {QStringLiteral("gnome-control-center"), Class::Ambient},
        {QStringLiteral("calculator"), Class::Ambient},
        {QStringLiteral("parleyhound"), Class::Ambient},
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

WorkMemorySurfaceClass classifySurface(const std::optional<QString> &domain, const QString &appName)
{
    if (domain) {
        const QString key = domain->trimmed().toLower();
        if (!key.isEmpty() && key != QLatin1String("newtab")) {
            if (const auto found = domainTable().constFind(key); found != domainTable().constEnd())
                return *found;
        }
    }
    if (const auto found = appTable().constFind(appName.toLower()); found != appTable().constEnd())
        return *found;
    return WorkMemorySurfaceClass::Unclassified;
}

} // namespace ph::workmemory
