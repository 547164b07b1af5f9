#include "brief/BriefRules.h"

#include "core/CompanyDomain.h"
#include "core/DateFormat.h"
#include "records/CallBrief.h"
#include "records/TimeText.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace ph::brief {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QString trimBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text.at(start)))
        ++start;
    while (end > start && isBlank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

QString firstCharacter(const QString &text)
{
    if (text.isEmpty())
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype next = finder.toNextBoundary();
    return text.left(next > 0 ? next : 1);
}

} // namespace

bool isWebLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

std::optional<QUrl> meetingJoinUrl(const std::optional<QString> &link)
{
    if (!link)
        return std::nullopt;
    const QString trimmed = link->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!isWebLink(url))
        return std::nullopt;
    return url;
}

std::optional<QUrl> prospectWebsiteUrl(const std::optional<QString> &website)
{
    if (!website)
        return std::nullopt;
    // Another scheme is never taken for a host ("ftp://x" is not "https://ftp//x").
    const QString trimmed = website->trimmed();
    if (trimmed.contains(QLatin1String("://")) && !trimmed.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        && !trimmed.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return std::nullopt;
    const QString address = websiteWithScheme(trimmed);
    if (address.isEmpty())
        return std::nullopt;
    const QUrl url(address, QUrl::StrictMode);
    if (!isWebLink(url))
        return std::nullopt;
    return url;
}

QString preparingStatusText(const QString &status)
{
    switch (records::parseCallPreparationStatus(status).value_or(records::CallPreparationStatus::Failed)) {
    case records::CallPreparationStatus::PreparingContext: return QStringLiteral("Preparing context…");
    case records::CallPreparationStatus::ContextAvailable: return QStringLiteral("Researching prospect…");
    default: return QStringLiteral("Preparing brief…");
    }
}

QString makeInitials(const std::optional<QString> &name, const std::optional<QString> &email)
{
    QString source;
    if (name && !name->isEmpty())
        source = *name;
    else if (email)
        source = *email;
    else
        source = QStringLiteral("?");
    const QStringList pieces = source.split(u' ', Qt::SkipEmptyParts);
    QString initials;
    for (qsizetype i = 0; i < pieces.size() && i < 2; ++i)
        initials += firstCharacter(pieces.at(i));
    if (initials.isEmpty())
        initials = firstCharacter(source);
    return initials.toUpper();
}

QString attendeeDisplayName(const std::optional<QString> &name, const std::optional<QString> &email)
{
    if (name && !name->isEmpty())
        return *name;
    if (email && !email->isEmpty()) {
        const qsizetype at = email->indexOf(u'@');
        return at < 0 ? *email : email->left(at);
    }
    return QStringLiteral("Unknown");
}

QString sectionSymbol(const std::optional<QString> &type)
{
    using records::BriefContextSectionType;
    switch (records::parseBriefContextSectionType(type).value_or(BriefContextSectionType::Other)) {
    case BriefContextSectionType::Meeting:
    case BriefContextSectionType::MeetingPrep: return QStringLiteral("calendar");
    case BriefContextSectionType::Hubspot: return QStringLiteral("person.crop.rectangle");
    case BriefContextSectionType::Salesforce: return QStringLiteral("cloud");
    case BriefContextSectionType::ActiveCampaign: return QStringLiteral("envelope.badge");
    case BriefContextSectionType::Outlook: return QStringLiteral("envelope");
    case BriefContextSectionType::Gmail: return QStringLiteral("envelope.fill");
    case BriefContextSectionType::Crm: return QStringLiteral("rectangle.stack.person.crop");
    case BriefContextSectionType::Other: break;
    }
    return QStringLiteral("doc.text");
}

bool isAttendeeLabel(const QString &label)
{
    const QString key = trimBlanks(label).toLower();
    return key == u"attendee" || key == u"attendees";
}

std::optional<QStringList> listItems(const QString &value)
{
    static const QRegularExpression separators(QStringLiteral("[,;\\n]"));
    QStringList items;
    for (const QString &piece : value.split(separators)) {
        const QString item = trimBlanks(piece);
        if (!item.isEmpty())
            items.append(item);
    }
    if (items.size() < 2)
        return std::nullopt;
    return items;
}

QList<SourceLine> sourceLines(const QString &content)
{
    // Every line break counts: LF, VT, FF, CR (CRLF once), NEL, LS and PS.
    static const QRegularExpression breaks(QStringLiteral("\\r\\n|[\\n\\x{0B}\\x{0C}\\r\\x{85}\\x{2028}\\x{2029}]"));
    QList<SourceLine> lines;
    for (const QString &line : content.split(breaks)) {
        SourceLine out;
        const qsizetype colon = line.indexOf(u':');
        if (trimBlanks(line).isEmpty()) {
            out.kind = SourceLine::Kind::Gap;
        } else if (colon < 0) {
            out.kind = SourceLine::Kind::Plain;
            out.text = line;
        } else {
            out.label = line.left(colon);
            out.value = trimBlanks(line.mid(colon + 1));
            const auto items = isAttendeeLabel(out.label) ? listItems(out.value) : std::nullopt;
            if (items) {
                out.kind = SourceLine::Kind::List;
                out.items = *items;
                out.value.clear();
            } else {
                out.kind = SourceLine::Kind::Labelled;
            }
        }
        lines.append(out);
    }
    return lines;
}

BulletParts bulletParts(const QString &text, bool emphasizeLabel)
{
    const qsizetype colon = text.indexOf(u':');
    if (!emphasizeLabel || colon < 0)
        return {std::nullopt, text};
    return {text.left(colon), trimBlanks(text.mid(colon + 1))};
}

std::optional<QDateTime> parseBriefStart(const std::optional<QString> &text)
{
    return text ? records::parseInternetDateTime(*text) : std::nullopt;
}

std::optional<QString> meetingDateText(const std::optional<QString> &startTime, const QTimeZone &zone,
                                       const QLocale &locale)
{
    const auto start = parseBriefStart(startTime);
    if (!start)
        return std::nullopt;
    return formatDate(*start, "d MMMM yyyy", zone, locale);
}

std::optional<QString> meetingTimeText(const std::optional<QString> &startTime, const QTimeZone &zone,
                                       const QLocale &locale)
{
    const auto start = parseBriefStart(startTime);
    if (!start)
        return std::nullopt;
    // "3:30pm": the hour and minute in the locale, the day half as "am"/"pm".
    const QString clock = formatDate(*start, "h:mm", zone, locale);
    const int hour = start->toTimeZone(zone.isValid() ? zone : QTimeZone::utc()).time().hour();
    return clock + (hour < 12 ? QStringLiteral("am") : QStringLiteral("pm"));
}

std::optional<MeetingPlatform> meetingPlatform(const std::optional<QString> &meetingLink,
                                               const std::optional<QString> &calendarProvider)
{
    struct Rule
    {
        const char *needle;
        const char *asset;
        const char *name;
    };
    static constexpr Rule kRules[] = {
        {"zoom.us", "zoom_icon", "Zoom"},
        {"teams.microsoft", "teams_icon", "Microsoft Teams"},
        {"webex.com", "webex_icon", "Webex"},
        {"gotomeeting", "gotomeeting_icon", "GoTo Meeting"},
        {"goto.com", "gotomeeting_icon", "GoTo Meeting"},
        {"meet.google.com", "google_meet_icon", "Google Meet"},
    };
    if (meetingLink) {
        const QString link = meetingLink->toLower();
        for (const Rule &rule : kRules) {
            if (link.contains(QLatin1String(rule.needle)))
                return MeetingPlatform {QString::fromLatin1(rule.asset), QString::fromLatin1(rule.name)};
        }
        if (!meetingLink->isEmpty() && calendarProvider) {
            const QString provider = calendarProvider->toLower();
            if (provider == u"google_calendar" || provider == u"google")
                return MeetingPlatform {QStringLiteral("google_meet_icon"), QStringLiteral("Google Meet")};
            if (provider == u"outlook" || provider == u"microsoft")
                return MeetingPlatform {QStringLiteral("teams_icon"), QStringLiteral("Microsoft Teams")};
        }
    }
    return std::nullopt;
}

QString platformLogoSource(const QString &asset)
{
    if (asset.isEmpty())
        return {};
    const QString path = QStringLiteral(":/Parleyhound/Widget/logos/%1.svg").arg(asset);
    return QFile::exists(path) ? QStringLiteral("qrc") + path : QString();
}

CardColumn cardColumn(const CardInput &input)
{
    using records::CallPreparationStatus;
    if (input.source == u"local")
        return CardColumn::None;
    const auto status = input.status ? records::parseCallPreparationStatus(*input.status) : std::nullopt;
    if (input.isPast)
        return status == CallPreparationStatus::PreparationComplete ? CardColumn::ViewOnly : CardColumn::None;
    if (!status)
        return input.isPreparingOptimistically ? CardColumn::Preparing : CardColumn::Prepare;
    // A stalled preparation offers its retry, and while that request runs
    // the card waits with it.
    if (input.isStalled && records::isPreparationRunning(status))
        return input.isPreparingOptimistically ? CardColumn::Preparing : CardColumn::Stalled;
    switch (*status) {
    case CallPreparationStatus::PreparingContext: return CardColumn::Preparing;
    case CallPreparationStatus::ContextAvailable: return CardColumn::Researching;
    case CallPreparationStatus::PreparationComplete:
        return input.isLive ? CardColumn::PreparedLive : CardColumn::Prepared;
    case CallPreparationStatus::Failed: return CardColumn::Failed;
    case CallPreparationStatus::RefreshTokenExpired: return CardColumn::Reconnect;
    case CallPreparationStatus::CallAnyway: return CardColumn::NoPrep;
    }
    return CardColumn::Prepare;
}

QString cardColumnKey(CardColumn column)
{
    switch (column) {
    case CardColumn::None: return QStringLiteral("none");
    case CardColumn::Preparing: return QStringLiteral("preparing");
    case CardColumn::Researching: return QStringLiteral("researching");
    case CardColumn::Prepared: return QStringLiteral("prepared");
    case CardColumn::PreparedLive: return QStringLiteral("preparedLive");
    case CardColumn::ViewOnly: return QStringLiteral("viewOnly");
    case CardColumn::Failed: return QStringLiteral("failed");
    case CardColumn::Stalled: return QStringLiteral("stalled");
    case CardColumn::Reconnect: return QStringLiteral("reconnect");
    case CardColumn::NoPrep: return QStringLiteral("noPrep");
    case CardColumn::Prepare: return QStringLiteral("prepare");
    }
    return QStringLiteral("none");
}

bool isNow(const std::optional<QDateTime> &start, const std::optional<QDateTime> &end, const QDateTime &now)
{
    return start && end && *start <= now && now <= *end;
}

bool isPast(const std::optional<QDateTime> &end, const QDateTime &now)
{
    return end && now > *end;
}

} // namespace ph::brief
