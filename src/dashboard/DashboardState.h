#pragma once

#include "dashboard/CallListModel.h"
#include "dashboard/DashboardTab.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace ph::dashboard {

struct NavigationEntry;

// The observable state of the main window's dashboard: the open tab, the
// selected call and brief, the open settings page, the new-call dialog, the
// chat's unsent text, and the backend calls (CallListModel). Nothing of it is
// saved. Main thread only.
class DashboardState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the dashboard shell")
    Q_PROPERTY(ph::dashboard::DashboardTabs::Tab tab READ tab WRITE setTab NOTIFY tabChanged)
    // The open tab's screen slot ("calls", "settings", ...; see tabKey).
    Q_PROPERTY(QString tabKey READ tabKey NOTIFY tabChanged)
    Q_PROPERTY(
        QVariant selectedCallId READ selectedCallIdValue WRITE setSelectedCallIdValue NOTIFY selectedCallIdChanged)
    // The selected call's row of the calls list (CallListModel::get); empty
    // while no call is selected or the selected one is not in the list.
    Q_PROPERTY(QVariantMap selectedCall READ selectedCall NOTIFY selectedCallChanged)
    Q_PROPERTY(QVariant selectedBriefCallId READ selectedBriefCallIdValue WRITE setSelectedBriefCallIdValue NOTIFY
                   selectedBriefCallIdChanged)
    // The settings tab's open sub-page key (see isSettingsSubPage); empty for
    // the main settings page.
    Q_PROPERTY(QString settingsPage READ settingsPage WRITE setSettingsPage NOTIFY settingsPageChanged)
    Q_PROPERTY(bool showNewCall READ showNewCall WRITE setShowNewCall NOTIFY showNewCallChanged)
    Q_PROPERTY(QString chatDraft READ chatDraft WRITE setChatDraft NOTIFY chatDraftChanged)
    Q_PROPERTY(ph::dashboard::CallListModel *calls READ calls CONSTANT)
public:
    explicit DashboardState(QObject *parent = nullptr);
    ~DashboardState() override;

    DashboardTab tab() const { return m_tab; }
    void setTab(DashboardTab tab);
    QString tabKey() const { return dashboard::tabKey(m_tab); }
    std::optional<qint64> selectedCallId() const { return m_selectedCallId; }
    void setSelectedCallId(std::optional<qint64> id);
    QVariantMap selectedCall() const;
    std::optional<qint64> selectedBriefCallId() const { return m_selectedBriefCallId; }
    void setSelectedBriefCallId(std::optional<qint64> id);
    QString settingsPage() const { return m_settingsPage; }
    void setSettingsPage(const QString &key);
    bool showNewCall() const { return m_showNewCall; }
    void setShowNewCall(bool show);
    QString chatDraft() const { return m_chatDraft; }
    void setChatDraft(const QString &draft);
    CallListModel *calls() const { return m_calls.get(); }

    // Opens the settings sub-page of a key; false for an unknown key (nothing
    // changes).
    bool openSubPage(const QString &key);
    // Writes a history place into the state: tab, call, brief, and the
    // sub-page the entry names (the main settings page for none or an unknown
    // key). The new-call dialog, the draft and the list stay as they are.
    void apply(const NavigationEntry &entry);
    // Clears the selected call and brief and the open sub-page (a tab was
    // chosen in the sidebar).
    void clearSelection();

signals:
    void tabChanged();
    void selectedCallIdChanged();
    void selectedCallChanged();
    void selectedBriefCallIdChanged();
    void settingsPageChanged();
    void showNewCallChanged();
    void chatDraftChanged();

private:
    QVariant selectedCallIdValue() const;
    void setSelectedCallIdValue(const QVariant &value);
    QVariant selectedBriefCallIdValue() const;
    void setSelectedBriefCallIdValue(const QVariant &value);

    DashboardTab m_tab = DashboardTab::Calls;
    std::optional<qint64> m_selectedCallId;
    std::optional<qint64> m_selectedBriefCallId;
    QString m_settingsPage;
    bool m_showNewCall = false;
    QString m_chatDraft;
    std::unique_ptr<CallListModel> m_calls;
};

} // namespace ph::dashboard
