#include "workmemory/WorkMemoryCapture.h"

#include "core/Clock.h"
#include "core/JsonRecord.h"

#include <QMap>

#include <cmath>

namespace ph::workmemory {

namespace {

auto redactionFields()
{
    return std::tuple {wire::field("detector", &RedactionRecord::detector),
                       wire::field("count", &RedactionRecord::count)};
}

} // namespace

RedactionRecord RedactionRecord::fromJson(const Json &value)
{
    return wire::decodeFields<RedactionRecord>(value, "redaction", redactionFields());
}

Json RedactionRecord::toJson() const
{
    return wire::encodeFields(*this, redactionFields());
}

QList<RedactionRecord> mergeRedactionRecords(const QList<QList<RedactionRecord>> &lists)
{
    // QMap orders its keys by QString's operator<, plain code-unit order.
    QMap<QString, qint64> sums;
    for (const auto &list : lists)
        for (const auto &record : list)
            sums[record.detector] += record.count;
    QList<RedactionRecord> merged;
    merged.reserve(sums.size());
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        merged.append({it.key(), it.value()});
    return merged;
}

QString domainCategoryText(DomainCategory category)
{
    switch (category) {
    case DomainCategory::Adult: return QStringLiteral("adult");
    case DomainCategory::Banking: return QStringLiteral("banking");
    case DomainCategory::Health: return QStringLiteral("health");
    }
    return {};
}

std::optional<DomainCategory> domainCategoryFromText(QStringView text)
{
    for (DomainCategory category : kAllDomainCategories)
        if (text == domainCategoryText(category))
            return category;
    return std::nullopt;
}

QString ExclusionReason::explanation() const
{
    switch (kind) {
    case Kind::PasswordManager: return QStringLiteral("Not captured: this app is a password manager.");
    case Kind::SystemCredentialSurface: return QStringLiteral("Not captured: this is a system password surface.");
    case Kind::Terminal: return QStringLiteral("Not captured: Parleyhound does not read terminals.");
    case Kind::DomainCategory:
        return QStringLiteral("Not captured: ") + payload + QStringLiteral(" is in the ") + domainCategoryText(category)
            + QStringLiteral(" category.");
    case Kind::OutOfScope: return QStringLiteral("Not captured: this app is not in your capture scope.");
    case Kind::SelfCapture: return QStringLiteral("Not captured: this is Parleyhound's own window.");
    case Kind::DenylistUnavailable:
        return QStringLiteral(
            "Not captured: the exclusion list could not be read, so nothing from the web was captured.");
    }
    return {};
}

PauseState WorkMemoryPause::pauseFor(Duration duration, const QDateTime &now)
{
    switch (duration) {
    case Duration::FiveMinutes: return {true, now.addSecs(300)};
    case Duration::OneHour: return {true, now.addSecs(3600)};
    case Duration::UntilRelaunch: break;
    }
    return {true, std::nullopt};
}

QString WorkMemoryCaptureState::statusText(const QDateTime &now) const
{
    switch (kind) {
    case Kind::Off: return QStringLiteral("Off");
    case Kind::Running: return QStringLiteral("Reading the window you are in");
    case Kind::NeedsPermission: return QStringLiteral("Needs Accessibility permission to read your screen");
    case Kind::Paused: break;
    }
    if (!pausedUntil)
        return QStringLiteral("Paused until you quit Parleyhound");
    const double secondsLeft = double(now.msecsTo(*pausedUntil)) / 1000.0;
    const double minutes = std::ceil(secondsLeft / 60.0);
    const qint64 shown = minutes < 1 ? 1 : qint64(minutes);
    return QStringLiteral("Paused, back in %1 %2")
        .arg(shown)
        .arg(minutes < 2 ? QStringLiteral("minute") : QStringLiteral("minutes"));
}

QString WorkMemoryCaptureState::statusText() const
{
    return statusText(Clock::shared().now());
}

} // namespace ph::workmemory
