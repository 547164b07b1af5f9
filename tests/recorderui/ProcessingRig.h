/*
 * Wires the processing that follows a recording to real stores in a temporary folder, with its
 * clock, settings and summaries under the test's control. A test sets the public members it cares
 * about, calls make() and hands recordings to the processor it returns. The callbacks given to the
 * processor write what they receive into lists on the rig, where the test reads it back. Summaries
 * are written at once or, when held, kept as functions that the test runs itself.
 */
#pragma once

// What follows a recording, over temporary stores: the meeting and thread
// stores, a calendar of `.ics` files, a speaker step that finds nobody, the
// usage events, the uploader and the summarizer, with summaries the test may
// hold back, all on one manual clock.

#include "core/Clock.h"
#include "core/TelemetryClient.h"
#include "intelligence/MeetingSummarizer.h"
#include "intelligence/MeetingSyncUploader.h"
#include "meetings/OrvoCalendarService.h"
#include "platform/calendar/CalendarStore.h"
#include "platform/UserDefaults.h"
#include "recorder/OrvoDiarizationStep.h"
#include "recorder/OrvoHistoryStore.h"
#include "recorder/OrvoStores.h"
#include "recorderui/OrvoPostRecording.h"

#include <QDir>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace ph::test {

// Member order matters: the folder, settings and clock come first because the later members are
// built from them, and destruction runs the other way round. Callbacks capture `this`, so the rig
// must not be moved.
struct ProcessingRig
{
    QTemporaryDir dir;
    platform::UserDefaults defaults {platform::UserDefaults::memoryStore()};
    ManualClock clock;
    recorder::OrvoHistoryStore history {dir.filePath(QStringLiteral("Meetings"))};
    recorder::OrvoThreadStore threads {dir.filePath(QStringLiteral("Memory"))};
    // The folder is worked out when the store asks for it. It lies under `dir`, so a test can add
    // `.ics` files there after the rig is built.
    meetings::OrvoCalendarService calendar {std::make_shared<platform::calendar::IcsCalendarStore>(
                                                [this] { return QStringList {calendarFolder()}; },
                                                [] { return QStringList {QStringLiteral("ana@seller.example")}; }),
                                            &clock};
    QList<QUuid> diarized;
    recorder::OrvoDiarizationStep diarization {
        recorder::OrvoDiarizationStep::Options {&history, &defaults, [](const QString &, const std::atomic<bool> &) {
                                                    // An empty result: no speakers are found, whatever
                                                    // the audio holds.
                                                    return speech::Diarization();
                                                }}};
    TelemetryClient telemetry {&clock};
    // The uploader asks the history for its meetings through this callback, so it sees what is
    // stored at the time of the call.
    intelligence::MeetingSyncUploader uploader {intelligence::MeetingSyncUploader::Dependencies {
        dir.filePath(QStringLiteral("Sync")), &clock, &defaults, [this] {
            return history.meetings();
        }}};
    intelligence::MeetingSummarizer summarizer;
    bool keepAudio = true;
    QList<QStringList> knownNames; // what each summary was given
    QList<recorder::OrvoSummary> published;
    // Summaries waiting (held) instead of being written at once.
    bool holdSummaries = false;
    // Each entry writes one summary when called. The rig neither runs nor removes them; that is up
    // to the test.
    QList<std::function<void()>> heldSummaries;
    // Transcribes windows given up during a recording; none when empty.
    recorderui::OrvoPostRecording::TranscribeLater transcribeLater;
    // Declared last, so it is destroyed first, while the stores it points to still exist.
    std::unique_ptr<recorderui::OrvoPostRecording> processor;

    explicit ProcessingRig(const QDateTime &start = QDateTime(QDate(2025, 1, 6), QTime(9, 0), Qt::UTC))
        : clock(start)
    {
        // The calendar and working folders are created here, but recoveryFolder() is not, so
        // processing begins without it.
        QDir().mkpath(calendarFolder());
        QDir().mkpath(tmp());
        // Notes the meetings whose speaker step has finished, in the order they finish.
        QObject::connect(&diarization, &recorder::OrvoDiarizationStep::finished, &diarization,
                         [this](const QUuid &id) { diarized << id; });
    }

    QString calendarFolder() const { return dir.filePath(QStringLiteral("calendar")); }
    QString recoveryFolder() const { return dir.filePath(QStringLiteral("state/unsaved-meetings")); }
    QString tmp() const { return dir.filePath(QStringLiteral("tmp")); }

    // The processing over these stores, made once.
    recorderui::OrvoPostRecording &make()
    {
        // Later calls return the same processor. `transcribeLater` is copied into it on the first
        // call, so it has to be set before then; `keepAudio` and `holdSummaries` are read through
        // `this` and can be changed at a later time.
        if (processor)
            return *processor;
        recorderui::OrvoPostRecording::Dependencies deps;
        deps.history = &history;
        deps.threads = &threads;
        deps.calendar = &calendar;
        deps.diarization = &diarization;
        deps.telemetry = &telemetry;
        deps.uploader = &uploader;
        deps.defaults = &defaults;
        deps.clock = &clock;
        deps.keepAudio = [this] {
            return keepAudio;
        };
        deps.summarize = [this](const recorder::OrvoMeeting &draft, const QStringList &names,
                                std::function<void(const recorder::OrvoSummary &)> done) {
            // Noted before the choice below, so a held summary also leaves its names here.
            knownNames << names;
            // Draft, names and callback are captured by copy, because a held summary runs after
            // the arguments of this call are gone.
            auto write = [this, draft, names, done] {
                summarizer.summarize(draft, names, &summarizer, done);
            };
            if (holdSummaries)
                heldSummaries << write;
            else
                write();
        };
        deps.publishSummary = [this](const recorder::OrvoSummary &summary) {
            published << summary;
        };
        deps.recoveryDirectory = recoveryFolder();
        deps.workingAudioDirectory = tmp();
        deps.transcribeLater = transcribeLater;
        processor = std::make_unique<recorderui::OrvoPostRecording>(std::move(deps));
        return *processor;
    }
};

} // namespace ph::test
