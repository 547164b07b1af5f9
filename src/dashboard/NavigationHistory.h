#pragma once

#include "dashboard/DashboardTab.h"

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace ph::dashboard {

// One place of the dashboard.
struct NavigationEntry
{
    DashboardTab tab = DashboardTab::Calls;
    std::optional<qint64> callId;
    std::optional<qint64> briefCallId;
    std::optional<QString> subPage; // a settings sub-page key

    friend bool operator==(const NavigationEntry &, const NavigationEntry &) = default;
};

// The dashboard's back-and-forward history, as in a web browser: places are
// pushed as the user opens them; Back and Forward move a pointer through them
// without changing the list. No capacity limit; nothing is saved.
class NavigationHistory : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the dashboard shell")
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY changed)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY changed)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY changed)
public:
    explicit NavigationHistory(QObject *parent = nullptr);

    const QList<NavigationEntry> &stack() const { return m_stack; }
    int count() const { return int(m_stack.size()); }
    int currentIndex() const { return m_currentIndex; }
    std::optional<NavigationEntry> current() const;
    bool canGoBack() const { return m_currentIndex >= 1; }
    bool canGoForward() const { return m_currentIndex < count() - 1; }

    // Records a newly opened place: nothing when it equals the current one;
    // otherwise the places ahead of the current one are dropped first.
    void push(const NavigationEntry &entry);
    std::optional<NavigationEntry> goBack();
    std::optional<NavigationEntry> goForward();

signals:
    void changed();

private:
    QList<NavigationEntry> m_stack;
    int m_currentIndex = -1;
};

} // namespace ph::dashboard
