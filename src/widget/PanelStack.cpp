/*
 * Turns the on/off flags of two models into a back-to-front list of panel names for QML. A model
 * signal reaches a handler connected in start(), which asks holds() for the current flag and moves
 * the panel to the front of m_order or takes it out. What is drawn is worked out on reading, by
 * passing that order through holds() again. Once start() has run, a new widget or live call makes
 * it run again.
 */
#include "widget/PanelStack.h"

#include "addcontext/AddContextViewModel.h"
#include "livecall/LiveCallState.h"

namespace ph::widget {

QString panelName(PanelType type)
{
    switch (type) {
    case PanelType::QuickTip: return QStringLiteral("quickTip");
    case PanelType::CallOpener: return QStringLiteral("callOpener");
    case PanelType::Guidance: return QStringLiteral("guidance");
    case PanelType::Context: return QStringLiteral("context");
    }
    return {};
}

// Removing first keeps a type from appearing twice: with guidance, context, quickTip, bringing
// guidance forward gives context, quickTip, guidance.
void PanelOrder::bringToFront(PanelType type)
{
    m_types.removeAll(type);
    m_types.append(type);
}

void PanelOrder::remove(PanelType type)
{
    m_types.removeAll(type);
}

WidgetPanelStack::WidgetPanelStack(QObject *parent)
    : QObject(parent)
{ }

WidgetPanelStack::~WidgetPanelStack() = default;

// Before start() the pointer is only stored, since QML sets properties before componentComplete();
// afterwards the connections must move from the old model to the new one.
void WidgetPanelStack::setWidget(WidgetViewModel *widget)
{
    if (m_widget == widget)
        return;
    m_widget = widget;
    emit widgetChanged();
    if (m_started)
        start();
}

void WidgetPanelStack::setLiveCall(livecall::LiveCallState *state)
{
    if (m_liveCall == state)
        return;
    m_liveCall = state;
    emit liveCallChanged();
    if (m_started)
        start();
}

void WidgetPanelStack::setAddContext(addcontext::AddContextViewModel *model)
{
    if (m_addContext == model)
        return;
    m_addContext = model;
    emit addContextChanged();
}

QStringList WidgetPanelStack::orderNames() const
{
    QStringList names;
    for (PanelType type : m_order.types())
        names.append(panelName(type));
    return names;
}

bool WidgetPanelStack::holds(PanelType type) const
{
    switch (type) {
    case PanelType::QuickTip: return m_liveCall && m_liveCall->activeQuickTip().has_value();
    case PanelType::CallOpener: return m_liveCall && m_liveCall->activeCallOpener().has_value();
    case PanelType::Guidance: return m_widget && m_widget->isPanelOpen();
    case PanelType::Context: return m_widget && m_widget->isContextOpen();
    }
    return false;
}

// The filter matters because start() only adds: after a switch to another live call the order may
// still hold a panel whose flag is now off.
QStringList WidgetPanelStack::shownNames() const
{
    QStringList names;
    for (PanelType type : m_order.types()) {
        if (holds(type))
            names.append(panelName(type));
    }
    return names;
}

// A context panel open during a call cannot make the stack visible by itself, and in
// MeetingDetected or Preparing the result is false whatever the flags say.
bool WidgetPanelStack::isVisible() const
{
    if (!m_widget)
        return false;
    using Mode = WidgetViewModel::WidgetMode;
    if (m_widget->widgetMode() == Mode::ActiveCall)
        return holds(PanelType::QuickTip) || holds(PanelType::CallOpener) || holds(PanelType::Guidance);
    return m_widget->widgetMode() == Mode::Idle && holds(PanelType::Context);
}

void WidgetPanelStack::start()
{
    // Without this, a second start would leave handlers on the old model and double those on an
    // unchanged one.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_started = true;

    // The panels already up when the widget is first shown are drawn too,
    // in their stacking order.
    for (PanelType type : {PanelType::QuickTip, PanelType::CallOpener, PanelType::Guidance, PanelType::Context}) {
        // Panels already in the order keep their place; of several new ones, the later in this
        // list ends up in front.
        if (holds(type) && !m_order.types().contains(type)) {
            if (type == PanelType::Context && m_addContext)
                m_addContext->load();
            bringToFront(type);
        }
    }

    // The handler asks for the flag instead of using a signal argument, so one shape serves
    // signals with and without one.
    const auto follow = [this](PanelType type) {
        return [this, type] {
            if (holds(type))
                bringToFront(type);
            else
                remove(type);
        };
    };
    if (m_liveCall) {
        m_connections << connect(m_liveCall, &livecall::LiveCallState::activeQuickTipChanged, this,
                                 follow(PanelType::QuickTip));
        m_connections << connect(m_liveCall, &livecall::LiveCallState::activeCallOpenerChanged, this,
                                 follow(PanelType::CallOpener));
    }
    if (m_widget) {
        m_connections << connect(m_widget, &WidgetViewModel::isPanelOpenChanged, this, follow(PanelType::Guidance));
        m_connections << connect(m_widget, &WidgetViewModel::isContextOpenChanged, this,
                                 &WidgetPanelStack::contextOpenChanged);
        // A mode change leaves the order alone but can flip isVisible, which notifies through
        // shownChanged.
        m_connections << connect(m_widget, &WidgetViewModel::widgetModeChanged, this, &WidgetPanelStack::shownChanged);
    }
    emit shownChanged();
}

void WidgetPanelStack::contextOpenChanged()
{
    if (holds(PanelType::Context)) {
        if (m_addContext)
            m_addContext->load();
        bringToFront(PanelType::Context);
        return;
    }
    // An edit still waiting for its debounce is saved now, before dictation
    // stops and the panel goes.
    if (m_addContext) {
        m_addContext->flushPendingSaves();
        m_addContext->stopMic();
    }
    remove(PanelType::Context);
}

void WidgetPanelStack::bringToFront(PanelType type)
{
    m_order.bringToFront(type);
    emit orderChanged();
    emit shownChanged();
}

void WidgetPanelStack::remove(PanelType type)
{
    m_order.remove(type);
    emit orderChanged();
    emit shownChanged();
}

void WidgetPanelStack::dismissQuickTip()
{
    // The setter may already lead to a removal through the connected handler; the explicit remove
    // covers a stack with no live call or not yet started.
    if (m_liveCall)
        m_liveCall->setActiveQuickTip(std::nullopt);
    remove(PanelType::QuickTip);
}

void WidgetPanelStack::dismissCallOpener()
{
    if (m_liveCall)
        m_liveCall->setActiveCallOpener(std::nullopt);
    remove(PanelType::CallOpener);
}

void WidgetPanelStack::toggleCallPanel()
{
    if (m_widget)
        m_widget->setPanelOpen(!m_widget->isPanelOpen());
}

// Only the flag is cleared here; its signal leads to contextOpenChanged(), which saves, stops the
// microphone and removes the panel.
void WidgetPanelStack::closeContext()
{
    if (m_widget)
        m_widget->setContextOpen(false);
}

} // namespace ph::widget

#include "moc_PanelStack.cpp"
