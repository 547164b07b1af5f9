/*
 * Keeps the opened places in a list with an index to the current one, and turns tabs into the key
 * texts used for screens and events. The index is -1 only while the list is empty: push sets it to
 * the new end, and going back or forward moves it only after a range check.
 */
#include "dashboard/NavigationHistory.h"

namespace ph::dashboard {

QString tabKey(DashboardTab tab)
{
    switch (tab) {
    case DashboardTab::Calls: return QStringLiteral("calls");
    case DashboardTab::Knowledge: return QStringLiteral("knowledge");
    case DashboardTab::Ask: return QStringLiteral("ask");
    case DashboardTab::Accounts: return QStringLiteral("accounts");
    case DashboardTab::Settings: return QStringLiteral("settings");
    }
    // Reached only by a value outside the enumerators; tabSelectedEvent then returns an empty text
    // too, not a bare prefix.
    return {};
}

QString tabSelectedEvent(DashboardTab tab)
{
    const QString key = tabKey(tab);
    return key.isEmpty() ? QString() : QStringLiteral("tab_selected_") + key;
}

bool isSettingsSubPage(const QString &key)
{
    static const QStringList keys
        = {QStringLiteral("integrations"), QStringLiteral("widget"), QStringLiteral("dictation"),
           QStringLiteral("orvo"),         QStringLiteral("sync"),   QStringLiteral("workmemory")};
    return keys.contains(key);
}

NavigationHistory::NavigationHistory(QObject *parent)
    : QObject(parent)
{ }

std::optional<NavigationEntry> NavigationHistory::current() const
{
    if (m_currentIndex < 0 || m_currentIndex >= count())
        return std::nullopt;
    return m_stack[m_currentIndex];
}

void NavigationHistory::push(const NavigationEntry &entry)
{
    // An empty history has no current place, which equals no entry, so the first push is stored.
    if (current() == entry)
        return;
    // With four places and the index at 1, the last two are dropped and the new one lands at index
    // 2.
    if (m_currentIndex < count() - 1)
        m_stack.resize(m_currentIndex + 1);
    m_stack.append(entry);
    m_currentIndex = count() - 1;
    emit changed();
}

std::optional<NavigationEntry> NavigationHistory::goBack()
{
    if (!canGoBack())
        return std::nullopt;
    --m_currentIndex;
    emit changed();
    return current();
}

std::optional<NavigationEntry> NavigationHistory::goForward()
{
    if (!canGoForward())
        return std::nullopt;
    ++m_currentIndex;
    emit changed();
    return current();
}

} // namespace ph::dashboard

#include "moc_NavigationHistory.cpp"
