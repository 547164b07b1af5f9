// A take whose transcription fails is kept on the disk, and the pill says so;
// the kept take becomes a history entry (never pasted) when a transcription
// can run again, and its audio goes only after that entry is stored. A
// history that does not store keeps the take; kept takes outlive the
// process, and the settings pane shows them and deletes them on the user's
// word.

#include "CoordinatorRig.h"
#include "dictation/DictationSettingsModels.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace ph::dictation;
using ph::test::CoordinatorRig;
using ph::test::LogRecorder;
using ph::test::ScriptedTranscriber;
using Kind = TranscriptionService::Error::Kind;

class TestDictationKeptTakes : public QObject
{
    Q_OBJECT

private:
    static TranscriptionFailure noModel()
    {
        return TranscriptionFailure::onDevice(QStringLiteral("no active speech model, and none can be downloaded"));
    }
    static TranscriptionFailure cloud(Kind kind, int status = 0)
    {
        return TranscriptionFailure::service(APIProvider::Groq, TranscriptionService::Error {kind, status});
    }

    // One take through the coordinator, answered with `failure`: the WAV
    // that was sent.
    static QByteArray failTake(CoordinatorRig &rig, DictationCoordinator &coordinator,
                               const TranscriptionFailure &failure)
    {
        const size_t index = rig.transcriber.calls.size();
        coordinator.start();
        rig.speak();
        coordinator.stop();
        rig.transcriber.answer(index, TranscriptResult(failure));
        QCoreApplication::processEvents();
        return rig.transcriber.calls[index].wav;
    }

    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void failedTakeIsKept_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("kept");
        QTest::newRow("no speech model") << 0 << "No speech model yet - take kept" << 1;
        QTest::newRow("network") << 1 << "Take kept - Network error: Groq did not answer" << 1;
        QTest::newRow("rate limited") << 2 << "Take kept - Groq is rate limiting, try again" << 1;
        // The service heard nobody: there is nothing to transcribe later.
        QTest::newRow("no speech") << 3 << "No speech detected" << 0;
    }
    void failedTakeIsKept()
    {
        QFETCH(int, which);
        const TranscriptionFailure failures[]
            = {noModel(), cloud(Kind::Transient), cloud(Kind::RateLimited, 429), cloud(Kind::NoSpeech)};
        const TranscriptionFailure &failure = failures[which];
        QFETCH(QString, shown);
        QFETCH(int, kept);
        LogRecorder log;
        CoordinatorRig rig;
        rig.probe.target
            = {QStringLiteral("0x3a00007"), QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Offer Marguerite")};
        DictationCoordinator coordinator(rig.dependencies());
        const QByteArray wav = failTake(rig, coordinator, failure);
        QCOMPARE(rig.feedback.lastError, shown);
        QCOMPARE(rig.kept->count(), kept);
        QVERIFY(rig.inserter.inserted.empty());
        if (kept == 0)
            return;
        // The very bytes that were sent, private to the user.
        const QString path = rig.kept->takes().constFirst();
        QCOMPARE(contents(path), wav);
        const auto others
            = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
        QVERIFY(!(QFileInfo(path).permissions() & others));
        QVERIFY(log.contains(QStringLiteral("Failed take kept for a later transcription")));
        QVERIFY(!log.contains(QStringLiteral("Marguerite")));
    }

    // Without a place to keep it, the pill says the take is lost.
    void takeThatCannotBeKeptSaysSo()
    {
        CoordinatorRig rig;
        QFile blocker(rig.keptFolder.filePath(QStringLiteral("blocked")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        KeptTakes nowhere({blocker.fileName() + QStringLiteral("/Kept"), &rig.transcriber, {}, {}});
        auto deps = rig.dependencies();
        deps.keptTakes = &nowhere;
        DictationCoordinator coordinator(deps);
        failTake(rig, coordinator, noModel());
        QCOMPARE(rig.feedback.lastError, QStringLiteral("No speech model - take not kept"));
        failTake(rig, coordinator, cloud(Kind::Transient));
        QCOMPARE(rig.feedback.lastError, QStringLiteral("Take not kept - Network error: Groq did not answer"));
        QCOMPARE(nowhere.count(), 0);
    }

    // The speech model arrives: the kept take is transcribed into the
    // history, not pasted, and its audio goes after the entry is stored.
    void modelReadyTurnsTheTakeIntoHistory()
    {
        CoordinatorRig rig;
        rig.modelReady = false;
        rig.probe.target
            = {QStringLiteral("0x3a00007"), QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor")};
        DictationCoordinator coordinator(rig.dependencies());
        const QByteArray wav = failTake(rig, coordinator, noModel());
        const QString path = rig.kept->takes().constFirst();
        QVERIFY(rig.kept->waitsForModel());

        // Nothing starts while the model is missing.
        rig.kept->transcribePending();
        QCOMPARE(rig.transcriber.calls.size(), size_t(1));

        rig.modelReady = true;
        rig.kept->transcribePending();
        QCOMPARE(rig.transcriber.calls.size(), size_t(2));
        QCOMPARE(rig.transcriber.calls[1].wav, wav);
        QCOMPARE(rig.transcriber.calls[1].target.applicationId, QStringLiteral("org.gnome.TextEditor"));
        bool wavThereWhenStored = false;
        rig.onStore = [&] {
            wavThereWhenStored = QFileInfo::exists(path);
        };
        rig.transcriber.answer(1, QStringLiteral("Send the offer to Marguerite"));
        QTRY_COMPARE(rig.keptHistory.size(), size_t(1));
        QVERIFY(wavThereWhenStored);
        const TranscriptHistory::Entry &entry = rig.keptHistory.front();
        QCOMPARE(entry.text, QStringLiteral("Send the offer to Marguerite"));
        QCOMPARE(entry.bundleIdentifier, std::optional<QString>(QStringLiteral("org.gnome.TextEditor")));
        QCOMPARE(entry.appName, std::optional<QString>(QStringLiteral("Text Editor")));
        QVERIFY(rig.inserter.inserted.empty());
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(rig.kept->count(), 0);
    }

    // A history that does not store keeps the take; a transcription that
    // fails again does too; the next success moves it.
    void takeStaysUntilItsEntryIsStored()
    {
        CoordinatorRig rig;
        DictationCoordinator coordinator(rig.dependencies());
        failTake(rig, coordinator, cloud(Kind::Transient));
        QCOMPARE(rig.kept->count(), 1);

        rig.kept->transcribePending();
        rig.transcriber.answer(1, TranscriptResult(cloud(Kind::Transient)));
        QTRY_VERIFY(!rig.kept->isTranscribing());
        QCOMPARE(rig.kept->count(), 1);

        rig.historyStores = false;
        rig.kept->transcribePending();
        rig.transcriber.answer(2, QStringLiteral("Call Ines back"));
        QTRY_VERIFY(!rig.kept->isTranscribing());
        QCOMPARE(rig.kept->count(), 1);
        QVERIFY(rig.keptHistory.empty());

        // The next take that is transcribed brings the kept one along.
        rig.historyStores = true;
        coordinator.start();
        rig.speak();
        coordinator.stop();
        rig.transcriber.answer(3, QStringLiteral("Hello"));
        QTRY_COMPARE(rig.transcriber.calls.size(), size_t(5));
        rig.transcriber.answer(4, QStringLiteral("Call Ines back"));
        QTRY_COMPARE(rig.keptHistory.size(), size_t(1));
        QCOMPARE(rig.keptHistory.front().text, QStringLiteral("Call Ines back"));
        QCOMPARE(rig.kept->count(), 0);
        QCOMPARE(rig.inserter.inserted.size(), size_t(1)); // only the new take
    }

    // A take that gives no text stays kept, and is not sent again at every
    // later trigger of this process.
    void takeWithoutTextIsTriedOncePerProcess()
    {
        CoordinatorRig rig;
        DictationCoordinator coordinator(rig.dependencies());
        failTake(rig, coordinator, cloud(Kind::Transient));
        rig.kept->transcribePending();
        rig.transcriber.answer(1, QString());
        QTRY_VERIFY(!rig.kept->isTranscribing());
        QCOMPARE(rig.kept->count(), 1);

        rig.kept->transcribePending();
        QCOMPARE(rig.transcriber.calls.size(), size_t(2));
        KeptTakes nextProcess(rig.keptDependencies(rig.transcriber));
        QCOMPARE(nextProcess.count(), 1);
        nextProcess.transcribePending();
        QCOMPARE(rig.transcriber.calls.size(), size_t(3));
    }

    // The process ends with a take kept; the next one finds it, with when it
    // was dictated and for which application.
    void keptTakeSurvivesARestart()
    {
        CoordinatorRig rig;
        rig.probe.target = {QStringLiteral("0x1"), QStringLiteral("org.kde.kate"), QStringLiteral("Kate")};
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        QByteArray wav;
        {
            DictationCoordinator coordinator(rig.dependencies());
            wav = failTake(rig, coordinator, noModel());
        }
        rig.kept.reset();

        ScriptedTranscriber later;
        KeptTakes next(rig.keptDependencies(later));
        QCOMPARE(next.count(), 1);
        next.transcribePending();
        QCOMPARE(later.calls.size(), size_t(1));
        QCOMPARE(later.calls[0].wav, wav);
        later.answer(0, QStringLiteral("Quarterly numbers"));
        QTRY_COMPARE(rig.keptHistory.size(), size_t(1));
        const TranscriptHistory::Entry &entry = rig.keptHistory.front();
        QCOMPARE(entry.appName, std::optional<QString>(QStringLiteral("Kate")));
        QVERIFY(entry.date >= before && entry.date <= QDateTime::currentDateTime());
        QCOMPARE(next.count(), 0);
    }

    // The Transcription pane says what waits and deletes it on the user's
    // word.
    void paneShowsAndDeletesKeptTakes()
    {
        CoordinatorRig rig;
        rig.modelReady = false;
        DictationSettingsServices services;
        services.preferences = &rig.preferences;
        services.keptTakes = rig.kept.get();
        DictationSettingsServices::install(services);
        TranscriptionPaneModel pane;
        QCOMPARE(pane.keptNote(), QString());
        DictationCoordinator coordinator(rig.dependencies());
        failTake(rig, coordinator, noModel());
        QCOMPARE(pane.keptNote(), QStringLiteral("1 take waits for the speech model"));
        failTake(rig, coordinator, noModel());
        QCOMPARE(pane.keptNote(), QStringLiteral("2 takes wait for the speech model"));
        rig.modelReady = true;
        QCOMPARE(pane.keptNote(), QStringLiteral("2 takes wait to be transcribed"));
        // Deleted while one is being transcribed: its text does not follow.
        rig.kept->transcribePending();
        pane.deleteKeptTakes();
        QCOMPARE(pane.keptNote(), QString());
        QCOMPARE(QDir(rig.keptFolder.path()).entryList(QDir::Files), QStringList());
        rig.transcriber.answer(2, QStringLiteral("Too late"));
        QTRY_VERIFY(!rig.kept->isTranscribing());
        QVERIFY(rig.keptHistory.empty());
        DictationSettingsServices::install({});
    }
};

QTEST_GUILESS_MAIN(TestDictationKeptTakes)
#include "tst_dictationkepttakes.moc"
