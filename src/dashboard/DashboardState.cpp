/*
 * Holds the dashboard's observable values and announces a change only when a value differs. The
 * setters end in one shared helper, so writing the current value again emits nothing and a binding
 * that writes back comes to rest. The selected call's row is not stored: it is looked up in the
 * call list at each read, and its signal follows both the selection and the list.
 */
#include "dashboard/DashboardState.h"

#include "dashboard/NavigationHistory.h"

namespace ph::dashboard {
namespace {

template<typename T, typename Signal> void assign(DashboardState *state, T &field, T value, Signal changed)
{
    if (field == value)
        return;
    // Written before the signal goes out, so a slot that reads the property back gets the new
    // value.
    field = std::move(value);
    emit(state->*changed)();
}

std::optional<qint64> optionalId(const QVariant &value)
{
    bool ok = false;
    const qint64 id = value.toLongLong(&ok);
    // The text "12" gives 12, while "abc", undefined and null mean no selection; 0 stays a valid
    // id.
    if (!value.isValid() || value.isNull() || !ok)
        return std::nullopt;
    return id;
}

QVariant idValue(std::optional<qint64> id)
{
    return id ? QVariant(*id) : QVariant();
}

} // namespace

DashboardState::DashboardState(QObject *parent)
    : QObject(parent)
    , m_calls(std::make_unique<CallListModel>())
{
    // The selected call's row follows the list as pages come and go.
    CallListModel *calls = m_calls.get();
    connect(this, &DashboardState::selectedCallIdChanged, this, &DashboardState::selectedCallChanged);
    // A reset can take the selected call away and an insert can bring it in with a later page,
    // both without a change of the id.
    connect(calls, &CallListModel::modelReset, this, &DashboardState::selectedCallChanged);
    connect(calls, &CallListModel::rowsInserted, this, &DashboardState::selectedCallChanged);
}

DashboardState::~DashboardState() = default;

void DashboardState::setTab(DashboardTab tab)
{
    assign(this, m_tab, tab, &DashboardState::tabChanged);
}

void DashboardState::setSelectedCallId(std::optional<qint64> id)
{
    assign(this, m_selectedCallId, id, &DashboardState::selectedCallIdChanged);
}

QVariantMap DashboardState::selectedCall() const
{
    // An id outside the list gives row -1, for which get returns an empty map.
    return m_selectedCallId ? m_calls->get(m_calls->indexOfId(*m_selectedCallId)) : QVariantMap();
}

void DashboardState::setSelectedBriefCallId(std::optional<qint64> id)
{
    assign(this, m_selectedBriefCallId, id, &DashboardState::selectedBriefCallIdChanged);
}

QVariant DashboardState::selectedCallIdValue() const
{
    return idValue(m_selectedCallId);
}

void DashboardState::setSelectedCallIdValue(const QVariant &value)
{
    setSelectedCallId(optionalId(value));
}

QVariant DashboardState::selectedBriefCallIdValue() const
{
    return idValue(m_selectedBriefCallId);
}

void DashboardState::setSelectedBriefCallIdValue(const QVariant &value)
{
    setSelectedBriefCallId(optionalId(value));
}

void DashboardState::setSettingsPage(const QString &key)
{
    assign(this, m_settingsPage, key, &DashboardState::settingsPageChanged);
}

void DashboardState::setShowNewCall(bool show)
{
    assign(this, m_showNewCall, show, &DashboardState::showNewCallChanged);
}

void DashboardState::setChatDraft(const QString &draft)
{
    assign(this, m_chatDraft, draft, &DashboardState::chatDraftChanged);
}

bool DashboardState::openSubPage(const QString &key)
{
    // setSettingsPage takes any text, so the key has to be checked here.
    if (!isSettingsSubPage(key))
        return false;
    setSettingsPage(key);
    return true;
}

void DashboardState::apply(const NavigationEntry &entry)
{
    // Each setter emits on its own: a slot run by tabChanged still reads the former call, brief
    // and sub-page.
    setTab(entry.tab);
    setSelectedCallId(entry.callId);
    setSelectedBriefCallId(entry.briefCallId);
    const QString key = entry.subPage.value_or(QString());
    setSettingsPage(isSettingsSubPage(key) ? key : QString());
}

void DashboardState::clearSelection()
{
    // The entry carries the current tab, so setTab emits nothing.
    apply(NavigationEntry {m_tab, {}, {}, {}});
}

} // namespace ph::dashboard

#include "moc_DashboardState.cpp"
