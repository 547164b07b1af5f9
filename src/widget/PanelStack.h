#pragma once

// The panels the widget stacks under its bar (quick tip, call opener, call
// panel, add-context panel) and their order, back to front: the panel that
// opened last lies in front. The stack follows the widget's model and the
// live call: a panel enters the order when its flag turns on (and, when the
// widget is first shown, every panel whose flag is already on), and leaves
// it when the flag turns off or the panel is dismissed. Main thread only.

#include "addcontext/AddContextViewModel.h"
#include "livecall/LiveCallState.h"
#include "widget/WidgetViewModel.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace ph::widget {

enum class PanelType { QuickTip, CallOpener, Guidance, Context };

QString panelName(PanelType type);

// The order alone: each type at most once, the last in front.
class PanelOrder
{
public:
    const QList<PanelType> &types() const { return m_types; }
    void bringToFront(PanelType type);
    void remove(PanelType type);
    bool operator==(const PanelOrder &) const = default;

private:
    QList<PanelType> m_types;
};

class WidgetPanelStack
    : public QObject
    , public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(ph::widget::WidgetViewModel *widget READ widget WRITE setWidget NOTIFY widgetChanged)
    // A LiveCallState and an AddContextViewModel (their modules are not this
    // module's imports).
    Q_PROPERTY(QObject *liveCall READ liveCallObject WRITE setLiveCallObject NOTIFY liveCallChanged)
    Q_PROPERTY(QObject *addContext READ addContextObject WRITE setAddContextObject NOTIFY addContextChanged)
    // Back to front, by name: "quickTip", "callOpener", "guidance", "context".
    Q_PROPERTY(QStringList order READ orderNames NOTIFY orderChanged)
    // The panels drawn: those of the order whose own flag holds.
    Q_PROPERTY(QStringList shown READ shownNames NOTIFY shownChanged)
    // Whether the stack is drawn at all: in a call while a tip, an opener or
    // the call panel is up; outside one while the add-context panel is open.
    Q_PROPERTY(bool isVisible READ isVisible NOTIFY shownChanged)

public:
    explicit WidgetPanelStack(QObject *parent = nullptr);
    ~WidgetPanelStack() override;

    WidgetViewModel *widget() const { return m_widget; }
    void setWidget(WidgetViewModel *widget);
    livecall::LiveCallState *liveCall() const { return m_liveCall; }
    void setLiveCall(livecall::LiveCallState *state);
    addcontext::AddContextViewModel *addContext() const { return m_addContext; }
    void setAddContext(addcontext::AddContextViewModel *model);
    QObject *liveCallObject() const { return m_liveCall; }
    void setLiveCallObject(QObject *state) { setLiveCall(qobject_cast<livecall::LiveCallState *>(state)); }
    QObject *addContextObject() const { return m_addContext; }
    void setAddContextObject(QObject *model) { setAddContext(qobject_cast<addcontext::AddContextViewModel *>(model)); }

    const PanelOrder &order() const { return m_order; }
    QStringList orderNames() const;
    QStringList shownNames() const;
    bool isVisible() const;
    bool holds(PanelType type) const;

    // Follows the models from now on, after putting every panel whose flag is
    // already on into the order. QML calls it when the view is complete.
    void start();

    // The panels' own close and dismiss actions.
    Q_INVOKABLE void dismissQuickTip();
    Q_INVOKABLE void dismissCallOpener();
    Q_INVOKABLE void toggleCallPanel();
    Q_INVOKABLE void closeContext();

    void classBegin() override { }
    void componentComplete() override { start(); }

signals:
    void widgetChanged();
    void liveCallChanged();
    void addContextChanged();
    void orderChanged();
    void shownChanged();

private:
    void bringToFront(PanelType type);
    void remove(PanelType type);
    void contextOpenChanged();

    QPointer<WidgetViewModel> m_widget;
    QPointer<livecall::LiveCallState> m_liveCall;
    QPointer<addcontext::AddContextViewModel> m_addContext;
    PanelOrder m_order;
    QList<QMetaObject::Connection> m_connections;
    bool m_started = false;
};

} // namespace ph::widget
