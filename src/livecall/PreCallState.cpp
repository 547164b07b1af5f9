/*
 * Holds the inputs of the next call as observable values, each written through assignAndNotify, so
 * writing an equal value emits nothing and wakes no binding. The two combined operations go
 * through the single setters, so their signals come one at a time and a listener may run while
 * later fields still hold old values. QML reads the optional fields through the variant getters.
 */
#include "livecall/PreCallState.h"

#include "livecall/Observable.h"

namespace ph::livecall {

PreCallState::PreCallState(QObject *parent)
    : QObject(parent)
{ }

void PreCallState::setPreCallContext(const std::optional<QString> &context)
{
    assignAndNotify(this, m_preCallContext, context, &PreCallState::preCallContextChanged);
}

void PreCallState::setCompanyWebsite(const std::optional<QString> &website)
{
    assignAndNotify(this, m_companyWebsite, website, &PreCallState::companyWebsiteChanged);
}

void PreCallState::setProspectName(const std::optional<QString> &name)
{
    assignAndNotify(this, m_prospectName, name, &PreCallState::prospectNameChanged);
}

void PreCallState::setPreparationRequired(bool required)
{
    assignAndNotify(this, m_isPreparationRequired, required, &PreCallState::isPreparationRequiredChanged);
}

void PreCallState::setExistingCallId(const std::optional<QString> &callId)
{
    assignAndNotify(this, m_existingCallId, callId, &PreCallState::existingCallIdChanged);
}

void PreCallState::setPreparedMeeting(bool prepared)
{
    assignAndNotify(this, m_isPreparedMeeting, prepared, &PreCallState::isPreparedMeetingChanged);
}

// Leaves the existing call id and the prepared-meeting flag as they were.
void PreCallState::setNewCallForm(const QString &website, const QString &context, const QString &prospectName,
                                  bool researchFirst)
{
    setCompanyWebsite(website.isEmpty() ? std::nullopt : std::optional<QString>(website));
    setPreCallContext(context);
    setProspectName(prospectName);
    setPreparationRequired(researchFirst);
}

// Does not touch the preparation flag, the existing call id or the prepared-meeting flag.
void PreCallState::clearContext()
{
    setCompanyWebsite(std::nullopt);
    setPreCallContext(std::nullopt);
    setProspectName(std::nullopt);
}

// An absent context gives an invalid QVariant, while an empty text stays a text, so QML can tell
// the two apart.
QVariant PreCallState::preCallContextVariant() const
{
    return variantOf(m_preCallContext);
}

QVariant PreCallState::companyWebsiteVariant() const
{
    return variantOf(m_companyWebsite);
}

QVariant PreCallState::prospectNameVariant() const
{
    return variantOf(m_prospectName);
}

QVariant PreCallState::existingCallIdVariant() const
{
    return variantOf(m_existingCallId);
}

} // namespace ph::livecall

#include "moc_PreCallState.cpp"
