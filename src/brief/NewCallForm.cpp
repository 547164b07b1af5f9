/*
 * Holds the form's values for QML and passes them on when submitted.
 */
#include "brief/NewCallForm.h"

#include "brief/BriefServices.h"

#include <QLoggingCategory>

// The category starts at info level, so the debug line in submit() stays silent unless logging
// rules enable it.
Q_LOGGING_CATEGORY(lcNewCall, "com.Tarnwick.Mirel.brief.NewCallForm", QtInfoMsg)

namespace ph::brief {

QString NewCallForm::primaryLabel() const
{
    return m_aiResearch ? QStringLiteral("Research & Prepare") : QStringLiteral("Start Without Research");
}

bool NewCallForm::submit()
{
    // Checked here too, whatever the button's state.
    if (!canSubmit())
        return false;
    qCDebug(lcNewCall, "Submit: aiResearch=%s", m_aiResearch ? "true" : "false");
    BriefServices::current().startNewCall(m_prospectName, m_companyWebsite, m_contextText, m_aiResearch);
    return true;
}

} // namespace ph::brief

#include "moc_NewCallForm.cpp"
