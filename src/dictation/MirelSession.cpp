/*
 * Builds and tears down the three parts of a dictation session: a hotkey source, a coordinator and
 * a display. arm() asks isEnabled() first, while a change of the stored switch goes straight to
 * armNow() or disarm(), and each of these returns at once when m_armed already has the wanted
 * value. While armed, a hotkey action travels from the source's callback through
 * handleHotkeyAction() to the coordinator. The outcome of the registration is kept here and
 * mirrored in the preferences and HotkeyControl before armedChanged is emitted.
 */
#include "dictation/MirelSession.h"

#include "core/Log.h"
#include "dictation/HotkeyControl.h"
#include "dictation/PreferencesStore.h"
#include "platform/UserDefaults.h"

namespace ph::dictation {

namespace {

MirelSession *g_sharedSession = nullptr;

} // namespace

MirelSession::MirelSession(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    Q_ASSERT(m_deps.preferences);
    if (!m_deps.makeHotkey)
        m_deps.makeHotkey = [] {
            return std::make_unique<UnavailableHotkeySource>();
        };
    if (!m_deps.makeFeedback)
        m_deps.makeFeedback = [] {
            return std::make_unique<NoopDictationFeedback>();
        };
    if (!m_deps.environment)
        m_deps.environment = [](const char *name) {
            return qEnvironmentVariable(name);
        };
}

MirelSession::~MirelSession()
{
    // Another session may have been installed since, and its pointer must survive this one's end.
    if (g_sharedSession == this)
        g_sharedSession = nullptr;
    // Members are destroyed in reverse order of declaration, so the display goes before the
    // coordinator. Shutting down here ends a take while its display still exists.
    if (m_coordinator)
        m_coordinator->shutDown();
    if (m_hotkey)
        m_hotkey->unregisterHotkey();
}

MirelSession *MirelSession::shared()
{
    return g_sharedSession;
}

void MirelSession::setShared(MirelSession *session)
{
    g_sharedSession = session;
}

bool MirelSession::isEnabled() const
{
    // Only the exact text "1" forces dictation on; with "0" or "true" the stored switch decides.
    if (m_deps.environment("PH_MIREL") == QLatin1String("1"))
        return true;
    return m_deps.preferences->defaults().boolValue(QString::fromLatin1(Keys::MirelEnabled));
}

void MirelSession::arm()
{
    if (isEnabled())
        armNow();
}

void MirelSession::armNow()
{
    if (m_armed)
        return;
    PreferencesStore &preferences = *m_deps.preferences;
    // disarm() keeps the last display, so one from an earlier arming lives until this assignment
    // replaces it.
    m_feedback = m_deps.makeFeedback();

    // This factory has no default: an empty one throws std::bad_function_call here.
    DictationCoordinator::Dependencies dependencies = m_deps.coordinator();
    dependencies.preferences = &preferences;
    dependencies.feedback = [this] {
        return m_feedback.get();
    };
    m_coordinator = std::make_unique<DictationCoordinator>(std::move(dependencies));

    m_hotkey = m_deps.makeHotkey();
    // The hotkey source holds the callback, so a late call must find a null pointer rather than a
    // destroyed session.
    QPointer<MirelSession> self(this);
    const bool registered = m_hotkey->registerHotkey(preferences.hotkeyKeyCode(), preferences.hotkeyModifiers(),
                                                     preferences.hotkeyMode(), [self](HotkeyAction action) {
                                                         if (self)
                                                             self->handleHotkeyAction(action);
                                                     });
    m_registrationOK = registered;
    preferences.setHotkeyRegistrationOK(registered);
    HotkeyControl::instance().setRegistered(registered);
    // A refused hotkey still arms the session: the coordinator exists and registrationOK() tells
    // the difference.
    m_armed = true;
    if (m_deps.onArm)
        m_deps.onArm();

    const QString line = QStringLiteral("MIREL armed — hotkey ")
        + m_hotkey->displayName(preferences.hotkeyKeyCode(), preferences.hotkeyModifiers())
        + QStringLiteral(" registration ")
        + (registered ? QStringLiteral("accepted") : QStringLiteral("REJECTED by the OS"));
    Log::dictation().info(line);
    Log::dictation().debug(QStringLiteral("PH_MIREL: ") + line);
    emit armedChanged();
}

void MirelSession::disarm()
{
    if (!m_armed)
        return;
    // The hotkey goes first, so that no new action can start a take on a coordinator being shut
    // down.
    if (m_hotkey)
        m_hotkey->unregisterHotkey();
    // A take under way ends here, discarded, and the display goes with it.
    if (m_coordinator)
        m_coordinator->shutDown();
    m_hotkey.reset();
    m_coordinator.reset();
    m_armed = false;
    m_registrationOK = false;
    // In the preferences, false stands for a refused registration; a disarmed session has had
    // nothing refused, so the flag returns to true.
    m_deps.preferences->setHotkeyRegistrationOK(true);
    HotkeyControl::instance().setRegistered(false);
    Log::dictation().info(QStringLiteral("MIREL disarmed — hotkey unregistered"));
    Log::dictation().debug(QStringLiteral("PH_MIREL: disarmed"));
    emit armedChanged();
}

void MirelSession::followSwitch()
{
    // A second connection would run the handler twice for each change.
    if (m_following)
        return;
    m_following = true;
    connect(m_deps.preferences, &PreferencesStore::mirelEnabledChanged, this, [this] {
        // The switch itself enables it (the stored value may follow later).
        if (m_deps.preferences->mirelEnabled())
            armNow();
        else
            disarm();
    });
}

void MirelSession::handleHotkeyAction(HotkeyAction action)
{
    DictationCoordinator *coordinator = m_coordinator.get();
    if (!coordinator)
        return; // disarmed meanwhile
    switch (action) {
    case HotkeyAction::StartRecording: coordinator->start(); break;
    case HotkeyAction::StopRecording: coordinator->stop(); break;
    case HotkeyAction::Nothing: break;
    }
}

} // namespace ph::dictation

#include "moc_MirelSession.cpp"
