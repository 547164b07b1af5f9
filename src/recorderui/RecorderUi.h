#pragma once

// What the recorder's views read, in every QML engine that shows them (the
// main window, the floating widget panel, the tray menu): the widget's
// controller, the recording coordinator, the call kind, the live signals, the
// session and the speech models, the upcoming-meeting monitor and the stores.
// The application installs the process's objects once; tests install their
// own. The views' own models (brief card, menu, settings) are made in QML
// over these.

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace ph {
class AuthManager;
class Clock;
namespace platform {
class UserDefaults;
}
namespace speech {
class OrvoModelManager;
}
namespace recorder {
class CallKindStore;
class OrvoDictionaryStore;
class OrvoHistoryStore;
class OrvoThreadStore;
class OrvoTranscriptionCoordinator;
class OrvoUpcomingMonitor;
} // namespace recorder
} // namespace ph

namespace ph::recorderui {

class OrvoWidgetController;

class RecorderUi : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(ph::recorderui::OrvoWidgetController *controller READ controller NOTIFY installed)
    Q_PROPERTY(QObject *coordinator READ coordinatorObject NOTIFY installed)
    Q_PROPERTY(QObject *callKind READ callKindObject NOTIFY installed)
    Q_PROPERTY(QAbstractListModel *liveSignals READ liveSignals NOTIFY installed)
    Q_PROPERTY(QObject *session READ sessionObject NOTIFY installed)
    Q_PROPERTY(QObject *models READ modelsObject NOTIFY installed)
public:
    struct Services
    {
        OrvoWidgetController *controller = nullptr;
        recorder::OrvoTranscriptionCoordinator *coordinator = nullptr;
        recorder::CallKindStore *callKind = nullptr; // CallKindStore::shared() when none
        QAbstractListModel *liveSignals = nullptr;
        AuthManager *session = nullptr;
        speech::OrvoModelManager *models = nullptr;
        recorder::OrvoUpcomingMonitor *upcoming = nullptr;
        recorder::OrvoThreadStore *threads = nullptr; // the shared stores when none
        recorder::OrvoHistoryStore *history = nullptr;
        recorder::OrvoDictionaryStore *dictionary = nullptr;
        platform::UserDefaults *defaults = nullptr; // the standard settings when none
        Clock *clock = nullptr; // Clock::shared() when none
    };

    static RecorderUi &instance();
    static RecorderUi *create(QQmlEngine *, QJSEngine *);

    // Replaces the services (the application once; tests per case).
    void install(Services services);
    const Services &services() const { return m_services; }

    OrvoWidgetController *controller() const { return m_services.controller; }
    recorder::OrvoTranscriptionCoordinator *coordinator() const { return m_services.coordinator; }
    recorder::CallKindStore &callKind() const;
    QAbstractListModel *liveSignals() const { return m_services.liveSignals; }
    AuthManager *session() const { return m_services.session; }
    speech::OrvoModelManager *models() const { return m_services.models; }
    recorder::OrvoUpcomingMonitor *upcoming() const { return m_services.upcoming; }
    recorder::OrvoThreadStore &threads() const;
    recorder::OrvoHistoryStore &history() const;
    recorder::OrvoDictionaryStore &dictionary() const;
    platform::UserDefaults &defaults() const;
    Clock &clock() const;

signals:
    void installed();

private:
    explicit RecorderUi(QObject *parent = nullptr);
    QObject *coordinatorObject() const;
    QObject *callKindObject() const;
    QObject *sessionObject() const;
    QObject *modelsObject() const;

    Services m_services;
};

} // namespace ph::recorderui
