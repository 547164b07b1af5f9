#include "livecall/PreCallState.h"

namespace ph::livecall {

namespace {

template<typename T> void assign(T &field, const T &value, PreCallState *state, void (PreCallState::*changed)())
{
    if (field == value)
        return;
    field = value;
    emit(state->*changed)();
}

QVariant variantOf(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}

} // namespace

PreCallState::PreCallState(QObject *parent)
    : QObject(parent)
{ }

void PreCallState::setPreCallContext(const std::optional<QString> &context)
{
    assign(m_preCallContext, context, this, &PreCallState::preCallContextChanged);
}

void PreCallState::setCompanyWebsite(const std::optional<QString> &website)
{
    assign(m_companyWebsite, website, this, &PreCallState::companyWebsiteChanged);
}

void PreCallState::setProspectName(const std::optional<QString> &name)
{
    assign(m_prospectName, name, this, &PreCallState::prospectNameChanged);
}

void PreCallState::setPreparationRequired(bool required)
{
    assign(m_isPreparationRequired, required, this, &PreCallState::isPreparationRequiredChanged);
}

void PreCallState::setExistingCallId(const std::optional<QString> &callId)
{
    assign(m_existingCallId, callId, this, &PreCallState::existingCallIdChanged);
}

void PreCallState::setPreparedMeeting(bool prepared)
{
    assign(m_isPreparedMeeting, prepared, this, &PreCallState::isPreparedMeetingChanged);
}

void PreCallState::setNewCallForm(const QString &website, const QString &context, const QString &prospectName,
                                  bool researchFirst)
{
    setCompanyWebsite(website.isEmpty() ? std::nullopt : std::optional<QString>(website));
    setPreCallContext(context);
    setProspectName(prospectName);
    setPreparationRequired(researchFirst);
}

void PreCallState::clearContext()
{
    setCompanyWebsite(std::nullopt);
    setPreCallContext(std::nullopt);
    setProspectName(std::nullopt);
}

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
