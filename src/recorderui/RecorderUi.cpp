/*
 * Gives every QML engine the same process-wide object and resolves the services behind it. Stores,
 * settings and clock fall back to the shared ones, decided anew on each call, while the
 * coordinator, session and models are null until install() supplies them.
 */
#include "recorderui/RecorderUi.h"

#include "core/AuthManager.h"
#include "core/Clock.h"
#include "platform/UserDefaults.h"
#include "recorder/CallKindStore.h"
#include "recorder/OrvoHistoryStore.h"
#include "recorder/OrvoStores.h"
#include "recorder/OrvoTranscriptionCoordinator.h"
#include "recorderui/OrvoWidgetController.h"
#include "speech/OrvoModelManager.h"

#include <QJSEngine>

namespace ph::recorderui {

RecorderUi::RecorderUi(QObject *parent)
    : QObject(parent)
{ }

RecorderUi &RecorderUi::instance()
{
    static RecorderUi *ui = new RecorderUi; // lives as long as the process
    return *ui;
}

RecorderUi *RecorderUi::create(QQmlEngine *, QJSEngine *)
{
    RecorderUi *ui = &instance();
    // An engine would otherwise own the object create() returns and delete it on shutdown, leaving
    // other engines with a dangling pointer.
    QJSEngine::setObjectOwnership(ui, QJSEngine::CppOwnership);
    return ui;
}

void RecorderUi::install(Services services)
{
    // Only pointers are copied, so the installed objects must outlive their use here. They are
    // stored before the signal because bindings reread the properties when it fires.
    m_services = services;
    emit installed();
}

recorder::CallKindStore &RecorderUi::callKind() const
{
    return m_services.callKind ? *m_services.callKind : recorder::CallKindStore::shared();
}

recorder::OrvoThreadStore &RecorderUi::threads() const
{
    return m_services.threads ? *m_services.threads : recorder::OrvoThreadStore::shared();
}

recorder::OrvoHistoryStore &RecorderUi::history() const
{
    return m_services.history ? *m_services.history : recorder::OrvoHistoryStore::shared();
}

recorder::OrvoDictionaryStore &RecorderUi::dictionary() const
{
    return m_services.dictionary ? *m_services.dictionary : recorder::OrvoDictionaryStore::shared();
}

platform::UserDefaults &RecorderUi::defaults() const
{
    return m_services.defaults ? *m_services.defaults : platform::UserDefaults::standard();
}

Clock &RecorderUi::clock() const
{
    return m_services.clock ? *m_services.clock : Clock::shared();
}

QObject *RecorderUi::coordinatorObject() const
{
    // Converting to QObject needs the complete class, which the header only forward-declares.
    return m_services.coordinator;
}

QObject *RecorderUi::callKindObject() const
{
    return &callKind();
}

QObject *RecorderUi::sessionObject() const
{
    return m_services.session;
}

QObject *RecorderUi::modelsObject() const
{
    return m_services.models;
}

} // namespace ph::recorderui

#include "moc_RecorderUi.cpp"
