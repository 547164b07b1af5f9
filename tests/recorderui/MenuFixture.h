/*
 * Sets up what the tray menu reads and installs it in the RecorderUi singleton. The constructor
 * builds the session and the widget's controller on top of the recording rig and installs them at
 * once. A test then signs in, starts a recording or publishes a brief as it needs, and opens the
 * menu afterwards. RecorderUi is given raw pointers, so install() has to run again when one of the
 * objects is replaced, and the destructor empties the services first. Since the singleton is
 * shared, two rigs must not be alive at the same time.
 */
#pragma once

// The tray menu's world for tests: a recording coordinator on the in-memory
// sound server with a scripted recognizer, a session that is fully signed in
// or not, the widget's controller (told whether a live-coached call runs),
// an upcoming-meeting monitor over the calendar fixtures with a scripted
// brief and ranking, in-memory settings and a manual clock; all installed in
// RecorderUi.

#include "../support/RecordingRig.h"
#include "../support/ScriptedRecognizer.h"
#include "capture/PermissionService.h"
#include "core/AuthManager.h"
#include "core/AuthRecords.h"
#include "core/Clock.h"
#include "meetings/OrvoCalendarService.h"
#include "platform/audio/FakeAudioServer.h"
#include "platform/MemoryKeychain.h"
#include "platform/UserDefaults.h"
#include "recorder/OrvoStores.h"
#include "recorder/OrvoTranscriptionCoordinator.h"
#include "recorder/OrvoUpcomingMonitor.h"
#include "recorderui/OrvoWidgetController.h"
#include "recorderui/RecorderUi.h"
#include "speech/OrvoModelManager.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace ph::test {

inline QDateTime menuUtc(int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2025, 1, day), QTime(hour, minute, second), Qt::UTC);
}

// The brief and the ranking the monitor publishes for the fixtures' Acme
// meeting (9:30 on 6 January).
class MenuKnowledge final : public recorder::UpcomingMeetingKnowledge
{
public:
    // While this is empty, Acme gets no brief either, so the monitor has nothing to announce.
    std::optional<recorder::OrvoBrief> brief;
    QList<recorder::RankedItem> ranked;

    QSet<QString> ownEmailDomains() const override { return {QStringLiteral("seller.example")}; }
    std::optional<recorder::OrvoBrief> buildBrief(const recorder::OrvoCompany &company, const QString &,
                                                  const QDateTime &) const override
    {
        if (company.key != QLatin1String("acme.example") || !brief)
            return std::nullopt;
        // The company is filled in on a copy, which leaves the scripted brief unchanged for later
        // refreshes.
        recorder::OrvoBrief made = *brief;
        made.company = company;
        return made;
    }
    QList<recorder::RankedItem> rank(const QDateTime &, const QList<recorder::RankedMeeting> &) const override
    {
        return ranked;
    }
};

// The text doubles as the id, so two threads made with the same text would share one id.
inline recorder::OrvoThread menuThread(const QString &text, recorder::OrvoThread::State state)
{
    recorder::OrvoThread thread;
    thread.id = text;
    thread.companyKey = QStringLiteral("acme.example");
    thread.text = text;
    thread.owner = recorder::OrvoThread::Owner::You;
    thread.state = state;
    return thread;
}

// Clock, settings, speech models and coordinator come from RecordingRig. Callbacks capture `this`,
// so a rig has to stay where it was constructed.
struct MenuRig : RecordingRig
{
    std::unique_ptr<platform::MemoryKeychain> keychain = std::make_unique<platform::MemoryKeychain>();
    platform::UserDefaults sessionDefaults {platform::UserDefaults::memoryStore()};
    // Declared after the keychain and the settings it is constructed with, so that it is destroyed
    // before them.
    std::unique_ptr<AuthManager> session;
    // Read through the controller's callback at the time of asking, so a test can change it
    // without a new install().
    bool coaching = false;
    std::unique_ptr<recorderui::OrvoWidgetController> controller;
    std::unique_ptr<meetings::OrvoCalendarService> calendar;
    std::shared_ptr<MenuKnowledge> knowledge = std::make_shared<MenuKnowledge>();
    // Null until publish() is called; install() passes that null on, and the menu then has no next
    // meeting.
    std::unique_ptr<recorder::OrvoUpcomingMonitor> upcoming;

    // Static because it runs to build the argument of the base constructor, before the members of
    // this struct exist.
    static Options options()
    {
        Options options;
        options.clockStart = menuUtc(6, 9, 0);
        return options;
    }

    MenuRig()
        : RecordingRig(options())
    {
        session = std::make_unique<AuthManager>(AuthManager::defaultService(), *keychain, sessionDefaults, &clock);
        recorderui::OrvoWidgetController::Dependencies widget;
        widget.coordinator = coordinator.get();
        widget.isCoaching = [this] {
            return coaching;
        };
        widget.clock = &clock;
        controller = std::make_unique<recorderui::OrvoWidgetController>(widget);
        install();
    }

    ~MenuRig()
    {
        // The services are emptied before anything is destroyed, so the interface holds no pointer
        // to a dead object. The monitor goes next, while its calendar still exists, and the
        // controller goes before the coordinator it was given.
        recorderui::RecorderUi::instance().install({});
        upcoming.reset();
        controller.reset();
        coordinator.reset();
    }

    // `otherModels`: the menu reads this speech model manager in place of
    // the rig's own.
    void install(speech::OrvoModelManager *otherModels = nullptr)
    {
        recorderui::RecorderUi::Services services;
        services.controller = controller.get();
        services.coordinator = coordinator.get();
        services.session = session.get();
        services.models = otherModels ? otherModels : models.get();
        services.upcoming = upcoming.get();
        services.defaults = &defaults;
        services.clock = &clock;
        recorderui::RecorderUi::instance().install(services);
    }

    // Signs the session in: token stored, e-mail verified, onboarding done.
    bool signIn()
    {
        sessionDefaults.set(QStringLiteral("ph_onboarding_complete"), true);
        // Three parts joined by dots, as in a JWT. The middle one carries the claims as JSON in
        // base64url without padding, which is the form a JWT uses; it names the user and marks the
        // e-mail as verified.
        const QString token = QStringLiteral("h.")
            + QString::fromLatin1(QByteArray(R"({"user_info":{"email":"ana@seller.example","is_email_verified":true}})")
                                      .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
            + QStringLiteral(".s");
        bool saved = false;
        session->saveAuthResponse({token, QStringLiteral("r1"), QStringLiteral("2030-01-01")},
                                  [&](const APIResult<void> &) { saved = true; });
        // Saving reports through a callback, so the event loop has to run until it arrives.
        // Restoring comes after that, because it needs the stored token.
        if (!QTest::qWaitFor([&] { return saved; }, 10000))
            return false;
        bool restored = false;
        session->restoreSession([&] { restored = true; });
        return QTest::qWaitFor([&] { return restored; }, 10000) && session->isFullySignedIn();
    }

    bool startRecording(bool awaitSpeech) { return startAndWait(awaitSpeech, 30000); }

    // A monitor over the calendar fixtures publishing `brief` for Acme and
    // `ranked`, refreshed once at the clock's time.
    bool publish(std::optional<recorder::OrvoBrief> brief, QList<recorder::RankedItem> ranked)
    {
        knowledge->brief = std::move(brief);
        knowledge->ranked = std::move(ranked);
        // The calendar is made on the first call and kept for later ones, while the monitor is
        // made anew each time.
        if (!calendar) {
            const QString folder = qEnvironmentVariable("PH_TEST_DATA") + QStringLiteral("/../meetings/calendar");
            auto store = std::make_shared<platform::calendar::IcsCalendarStore>(
                [folder] { return QStringList {folder}; },
                [] { return QStringList {QStringLiteral("Ana@Seller.example")}; });
            calendar = std::make_unique<meetings::OrvoCalendarService>(store, &clock);
            if (!calendar->requestAccess())
                return false;
        }
        upcoming = std::make_unique<recorder::OrvoUpcomingMonitor>(*calendar, knowledge, &clock);
        // The assignment above has destroyed an earlier monitor, so the services must be pointed
        // at the new one before the menu reads them.
        install();
        QSignalSpy refreshed(upcoming.get(), &recorder::OrvoUpcomingMonitor::refreshed);
        upcoming->refresh();
        // wait() notices just the signals that arrive after it begins; the count covers one that
        // was emitted inside refresh().
        return refreshed.wait(30000) || refreshed.count() > 0;
    }
};

} // namespace ph::test
