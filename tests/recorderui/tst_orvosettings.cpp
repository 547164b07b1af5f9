// The "Meeting capture" page's rules and models without a window: the
// summaries card and what it claims about this computer, the file-size note,
// the captions, and the switches and their settings keys.

#include "core/Diagnostics.h"
#include "intelligence/LocalModelServer.h"
#include "intelligence/MeetingSyncUploader.h"
#include "intelligence/ModelStatus.h"
#include "intelligence/OnDeviceSummarizer.h"
#include "intelligence/ScriptedLanguageModel.h"
#include "platform/UserDefaults.h"
#include "recorder/OrvoHistoryStore.h"
#include "recorder/OrvoTranscriptFormatter.h"
#include "recorderui/OrvoSettingsModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ph;
using namespace ph::recorderui;
using intelligence::ModelAvailability;
using Setting = OrvoSettingsModel::Setting;

namespace {

// A sentence made up for these tests; the card has to show it unchanged as its body.
const QString kUnavailable = QStringLiteral("The on-device model is not installed.");

// The optional works the other way round from what one may expect: empty means the model is
// usable, and a value is the reason why it is not.
std::optional<QString> availabilityOf(bool usable)
{
    return usable ? std::nullopt : std::optional<QString>(kUnavailable);
}

// QVERIFY leaves only this helper when it fails. The calling test is marked as failed but goes on
// with its next line.
void writeBytes(const QString &path, qint64 size)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(QByteArray(size, 'a')) == size);
}

} // namespace

// The tests check the fixed texts through the static functions of OrvoSettingsText, and the
// behaviour through an OrvoSettingsModel built over fresh defaults and a history folder. The model
// gets its availability from a function, so a test decides what it hears without a server.
class TestOrvoSettings : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Only the audio file name matters to the callers. The id is new on each call, so several such
    // meetings can be saved side by side.
    recorder::OrvoMeeting meetingWithAudio(const QString &audioFileName)
    {
        const QDateTime start = QDateTime::fromString(QStringLiteral("2026-03-04T15:00:00Z"), Qt::ISODate);
        return recorder::OrvoMeeting::make(QUuid::createUuid(), start, start.addSecs(600), 600, QStringLiteral("Zoom"),
                                           {}, {}, {}, audioFileName);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The expected texts have a decimal point; with the machine's own locale "1.5 MB" could
        // come out with a comma.
        QLocale::setDefault(QLocale::c());
    }

    // The card never says nothing leaves this computer while meeting sync
    // uploads the meetings; the basic engine shows the model's own sentence.
    void summariesCard_data()
    {
        // The first two columns are the input and make up all four combinations; the others are
        // what the card must say for each.
        QTest::addColumn<bool>("usable");
        QTest::addColumn<bool>("sync");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("syncNote");
        const QString written = QStringLiteral("Written on this computer by its on-device model.");
        // The promise that nothing leaves is a second sentence after the first, present only in
        // this row: it needs both a usable model and sync switched off.
        QTest::newRow("model, sync off") << true << false << "sparkles"
                                         << "On-device AI" << written + QStringLiteral(" Nothing leaves this computer.")
                                         << false;
        QTest::newRow("model, sync on") << true << true << "sparkles"
                                        << "On-device AI" << written << true;
        QTest::newRow("basic, sync off") << false << false << "exclamationmark.circle"
                                         << "Basic summaries" << kUnavailable << false;
        QTest::newRow("basic, sync on") << false << true << "exclamationmark.circle"
                                        << "Basic summaries" << kUnavailable << true;
    }
    void summariesCard()
    {
        QFETCH(bool, usable);
        QFETCH(bool, sync);
        QFETCH(QString, symbol);
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(bool, syncNote);
        const auto card = OrvoSettingsText::summariesCard(availabilityOf(usable), sync);
        QCOMPARE(card.modelUsable, usable);
        QCOMPARE(card.symbol, symbol);
        QCOMPARE(card.title, title);
        QCOMPARE(card.body, body);
        // Only whether there is a note is compared, so its wording can change without touching the
        // table.
        QCOMPARE(!card.syncNote.isEmpty(), syncNote);
        // Joined, so that a forbidden word is found in whichever part of the card it turns up.
        const QString all = card.title + card.body + card.syncNote;
        QVERIFY(!all.contains(QLatin1String("Mac")));
        // With sync on, the word itself is banned, not just the one sentence, so a reworded
        // promise is caught too.
        if (sync)
            QVERIFY2(!all.contains(QLatin1String("leaves")), qPrintable(all));
    }

    // The sentence this build's model gives reaches the card as it stands.
    void summariesCardOnThisComputer()
    {
        const auto availability
            = intelligence::availabilityText(intelligence::makeSystemLanguageModel()->availability());
        // The test counts on a model that is not ready: an empty optional would mean a usable one,
        // and there would be no sentence to compare.
        QVERIFY(availability.has_value());
        platform::UserDefaults defaults(platform::UserDefaults::memoryStore());
        recorder::OrvoHistoryStore history(m_dir.filePath(QStringLiteral("none")));
        // Asks a newly made model each time, the same way the expected sentence was obtained
        // above.
        OrvoSettingsModel model(defaults, history,
                                [] { return intelligence::makeSystemLanguageModel()->availability(); });
        QCOMPARE(model.summariesTitle(), QStringLiteral("Basic summaries"));
        QCOMPARE(model.summariesBody(), *availability);
        QVERIFY(!model.modelUsable());
    }

    // A usable model is named in the title; an address off this computer is
    // refused with its sentence and not saved; "Check again" asks the
    // status, whose answer reaches the card.
    void summariesCardNamesTheModelAndRefusesRemoteAddresses()
    {
        // The third argument is the model's name, set after a colon. The table above leaves it out
        // and gets the bare "On-device AI".
        QCOMPARE(OrvoSettingsText::summariesCard(std::nullopt, false, QStringLiteral("llama3.2:3b")).title,
                 QStringLiteral("On-device AI: llama3.2:3b"));
        platform::UserDefaults defaults(platform::UserDefaults::memoryStore());
        recorder::OrvoHistoryStore history(m_dir.filePath(QStringLiteral("none")));
        // This function says ready, yet the card reads "Basic summaries" further down: once a
        // ModelStatus is set, its answer decides.
        OrvoSettingsModel model(defaults, history, [] { return ModelAvailability::ready(); });
        auto scripted = std::make_unique<intelligence::ScriptedLanguageModel>();
        // Taken before the pointer is moved. The move hands over ownership and leaves the object
        // where it is, so the test can still change the script while `status` lives.
        intelligence::ScriptedLanguageModel &script = *scripted;
        script.setAvailability(ModelAvailability::notAvailable(ModelAvailability::Reason::NoServer));
        intelligence::ModelStatus status(std::move(scripted));
        model.setModelStatus(&status);

        const QString key = QString::fromLatin1(intelligence::ModelServerAddress::kSettingKey);
        QVERIFY(!model.setModelServerAddress(QStringLiteral("http://10.1.2.3:8080")));
        QVERIFY(model.modelServerAddressError().contains(QLatin1String("must run on this computer")));
        QVERIFY(!defaults.contains(key));

        // Created after the refused address and before the accepted one, so the counts 1 and 2
        // below stand for the two checks.
        QSignalSpy checked(&status, &intelligence::ModelStatus::changed);
        // The blanks around the address are cut off before it is saved, and it is kept without a
        // scheme, just as it was typed.
        QVERIFY(model.setModelServerAddress(QStringLiteral(" localhost:8081 ")));
        QCOMPARE(defaults.string(key), QStringLiteral("localhost:8081"));
        QVERIFY(model.modelServerAddressError().isEmpty());
        // Accepting an address starts a check by itself. Its answer comes later through the event
        // loop, so the model is still checking at this point.
        QVERIFY(model.checkingModel());
        QTRY_COMPARE(checked.size(), 1);
        QVERIFY(!model.checkingModel());
        QCOMPARE(model.summariesTitle(), QStringLiteral("Basic summaries"));
        QVERIFY(model.summariesBody().contains(QLatin1String("No local model server answers")));

        // The same scripted model now answers ready, with a name; checkAgain() fetches that answer
        // and brings the count to 2.
        script.setAvailability(ModelAvailability::ready(QStringLiteral("llama3.2:3b")));
        model.checkAgain();
        QTRY_COMPARE(checked.size(), 2);
        QCOMPARE(model.summariesTitle(), QStringLiteral("On-device AI: llama3.2:3b"));
    }

    // Units go up in steps of 1000, not 1024. One decimal is kept, and dropped when it is zero:
    // 2'000'000'000'000 bytes read "2 TB", not "2.0 TB".
    void fileSizeText_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // Zero and negative sizes give an empty text, so a note built from it simply has nothing
        // to show.
        QTest::newRow("nothing") << qint64(0) << QString();
        QTest::newRow("negative") << qint64(-5) << QString();
        QTest::newRow("one byte") << qint64(1) << "1 byte";
        QTest::newRow("bytes") << qint64(999) << "999 bytes";
        QTest::newRow("one KB") << qint64(1000) << "1 KB";
        // 1250 bytes are 1.25 KB, exactly halfway; the half goes up to 1.3.
        QTest::newRow("KB with a decimal") << qint64(1250) << "1.3 KB";
        // The unit is settled after rounding: 999'950 bytes are 999.95 KB, which would round to
        // "1000 KB" and so moves up to "1 MB".
        QTest::newRow("rounds up to MB") << qint64(999'950) << "1 MB";
        QTest::newRow("MB") << qint64(48'200'000) << "48.2 MB";
        // 48.249999 rounds down to 48.2. Rounding in two steps, first to 48.25 and then to 48.3,
        // would fail here.
        QTest::newRow("MB rounded") << qint64(48'249'999) << "48.2 MB";
        QTest::newRow("GB") << qint64(1'500'000'000) << "1.5 GB";
        QTest::newRow("TB") << qint64(2'000'000'000'000) << "2 TB";
    }
    void fileSizeText()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(OrvoSettingsText::fileSizeText(bytes), text);
    }

    void homeRelative_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("shown");
        QTest::newRow("under home") << "/home/ann/.local/state/Parleyhound"
                                    << "/home/ann"
                                    << "~/.local/state/Parleyhound";
        // The slash at the end goes as well: the result is "~", not "~/".
        QTest::newRow("home itself") << "/home/ann/"
                                     << "/home/ann"
                                     << "~";
        // "/home/anna" begins with the letters of "/home/ann", but the match has to end at a
        // folder boundary, so the path stays whole.
        QTest::newRow("a name that only starts alike") << "/home/anna/logs"
                                                       << "/home/ann"
                                                       << "/home/anna/logs";
        QTest::newRow("elsewhere") << "/var/log/Parleyhound"
                                   << "/home/ann"
                                   << "/var/log/Parleyhound";
        // Every absolute path lies under "/", so shortening with it would help nobody; the path is
        // shown in full.
        QTest::newRow("root as home") << "/state/Parleyhound"
                                      << "/"
                                      << "/state/Parleyhound";
    }
    void homeRelative()
    {
        QFETCH(QString, path);
        QFETCH(QString, home);
        QFETCH(QString, shown);
        QCOMPARE(OrvoSettingsText::homeRelative(path, home), shown);
    }

    // The captions name what this installation really does: the footer line
    // the copies append and the folder the diagnostics log is written to.
    void captionsQuoteThisInstallation()
    {
        using recorder::OrvoTranscriptFormatter::Footer;
        const QString footer = recorder::OrvoTranscriptFormatter::footerLine(Footer::Local);
        // The expected text is taken from the formatter, so the caption has to follow when the
        // footer's wording changes. The curly quotes show that it is quoted as a whole.
        QVERIFY(OrvoSettingsText::exportFooterCaption(false).contains(u'\u201C' + footer + u'\u201D'));
        const QString synced = recorder::OrvoTranscriptFormatter::footerLine(Footer::Synced);
        QVERIFY(OrvoSettingsText::exportFooterCaption(true).contains(u'\u201C' + synced + u'\u201D'));

        // Set before the log path is asked for, so the folder is one the test knows.
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("state"))));
        platform::UserDefaults defaults(platform::UserDefaults::memoryStore());
        recorder::OrvoHistoryStore history(m_dir.filePath(QStringLiteral("none")));
        OrvoSettingsModel model(defaults, history, [] { return ModelAvailability::ready(); });
        // Shortened by the same function as the caption, so the comparison holds whether or not
        // the temporary folder lies under the user's home.
        const QString folder
            = OrvoSettingsText::homeRelative(QFileInfo(orvoDiagnosticsLogPath()).absolutePath(), QDir::homePath());
        QVERIFY(folder.endsWith(QLatin1String("/state/Parleyhound")));
        QVERIFY2(model.diagnosticsCaption().contains(QStringLiteral(" - to ") + folder + u'.'),
                 qPrintable(model.diagnosticsCaption()));
        // The environment belongs to the whole process; without this the tests that follow would
        // keep the temporary state folder.
        qunsetenv("XDG_STATE_HOME");
        QVERIFY(!model.keepAudioCaption().contains(QLatin1String("Mac")));
        // Nothing plays a meeting's audio back yet: the caption promises no replay.
        QCOMPARE(model.keepAudioCaption(),
                 QStringLiteral("Saves each meeting's audio on this computer. Off by default."));
    }

    // A first run shows every default; each switch writes its own key at
    // once and nothing else.
    void switchesWriteTheirKeys_data()
    {
        // The setting goes through the table as an int and is cast back in the test, which spares
        // the enum from being declared as a metatype.
        QTest::addColumn<int>("setting");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("firstRun");
        // The last column is what a first run shows: four switches start on, while keeping audio
        // and diagnostics start off.
        QTest::newRow("auto-start") << int(Setting::AutoStart) << "orvoAutoStart" << true;
        QTest::newRow("auto-stop") << int(Setting::AutoStop) << "orvoAutoStop" << true;
        QTest::newRow("guidance") << int(Setting::LiveCoachAutoStart) << "liveCoachAutoStart" << true;
        QTest::newRow("footer") << int(Setting::ExportFooter) << "orvoExportFooter" << true;
        QTest::newRow("keep audio") << int(Setting::KeepAudio) << "orvoKeepAudio" << false;
        QTest::newRow("diagnostics") << int(Setting::Diagnostics) << "orvoDiagnostics" << false;
    }
    void switchesWriteTheirKeys()
    {
        QFETCH(int, setting);
        QFETCH(QString, key);
        QFETCH(bool, firstRun);
        const auto which = Setting(setting);
        platform::UserDefaults defaults(platform::UserDefaults::memoryStore());
        recorder::OrvoHistoryStore history(m_dir.filePath(QStringLiteral("none")));
        OrvoSettingsModel model(defaults, history, [] { return ModelAvailability::ready(); });
        // Nothing has been written to these defaults yet, so this is the built-in default and not
        // a stored value.
        QCOMPARE(model.value(which), firstRun);

        QSignalSpy changed(&defaults, &platform::UserDefaults::changed);
        QSignalSpy modelChanged(&model, &OrvoSettingsModel::settingsChanged);
        // Writes the opposite of the default, so it is a real change whichever way the switch
        // starts.
        model.setValue(which, !firstRun);
        // Exactly one change, carrying this key, is the proof that no other setting was written
        // along with it.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().toString(), key);
        QCOMPARE(defaults.object(key), QVariant(!firstRun));
        QCOMPARE(model.value(which), !firstRun);
        QCOMPARE(modelChanged.size(), 1);

        // A value set elsewhere (the tray menu) shows at once.
        defaults.set(key, firstRun);
        QCOMPARE(model.value(which), firstRun);
        // One signal for the model's own write and one for the write from outside. A third would
        // mean that a change is announced twice.
        QCOMPARE(modelChanged.size(), 2);
    }

    // The stop row goes with auto-start; its setting stays as it was.
    void stopRowFollowsAutoStart()
    {
        platform::UserDefaults defaults(platform::UserDefaults::memoryStore());
        recorder::OrvoHistoryStore history(m_dir.filePath(QStringLiteral("none")));
        OrvoSettingsModel model(defaults, history, [] { return ModelAvailability::ready(); });
        // Auto-stop is on by default. Turning it off first makes it possible to tell a kept value
        // from one that fell back to its default.
        model.setAutoStop(false);
        model.setAutoStart(false);
        // Read by name through the property system, the way QML reaches it.
        QVERIFY(!model.property("stopRowShown").toBool());
        QCOMPARE(defaults.object(QStringLiteral("orvoAutoStop")), QVariant(false));
        model.setAutoStart(true);
        QVERIFY(model.property("stopRowShown").toBool());
        QVERIFY(!model.autoStop());
    }

    // The note shows the kept audio as it stood when the page last came on
    // screen, and nothing while there is none.
    void audioNoteRefreshesOnlyOnRefresh()
    {
        const QString folder = m_dir.filePath(QStringLiteral("audio"));
        recorder::OrvoHistoryStore history(folder);
        platform::UserDefaults defaults(platform::UserDefaults::memoryStore());
        OrvoSettingsModel model(defaults, history, [] { return ModelAvailability::ready(); });
        // With no meetings stored, the sum is 0 and the note is empty. This is the state that has
        // to survive the saves below.
        model.refresh();
        QCOMPARE(model.audioBytes(), qint64(0));
        QCOMPARE(model.audioNote(), QString());

        // QFile does not create folders, so the history folder has to exist by now.
        writeBytes(folder + QStringLiteral("/a.m4a"), 1'200'000);
        writeBytes(folder + QStringLiteral("/b.m4a"), 300'000);
        QVERIFY(history.save(meetingWithAudio(QStringLiteral("a.m4a"))));
        QVERIFY(history.save(meetingWithAudio(QStringLiteral("b.m4a"))));
        // Names a file that was never written. It must add nothing to the sum and must not spoil
        // it either: 1'200'000 + 300'000 stays 1'500'000.
        QVERIFY(history.save(meetingWithAudio(QStringLiteral("missing.m4a"))));
        // The files and meetings are there, but the note still shows the old sum, because
        // refresh() has not been called.
        QCOMPARE(model.audioNote(), QString());

        // Starts after the first refresh, so the single signal expected below belongs to the
        // second one.
        QSignalSpy changed(&model, &OrvoSettingsModel::audioBytesChanged);
        model.refresh();
        QCOMPARE(model.audioBytes(), qint64(1'500'000));
        QCOMPARE(model.audioNote(), QStringLiteral("1.5 MB"));
        QCOMPARE(changed.size(), 1);
    }

    // The card follows the sync setting; the model's state is read again
    // only when the page comes on screen.
    void summariesFollowSyncAndRefresh()
    {
        platform::UserDefaults defaults(platform::UserDefaults::memoryStore());
        recorder::OrvoHistoryStore history(m_dir.filePath(QStringLiteral("none")));
        ModelAvailability availability = ModelAvailability::ready();
        // Captures the variable by reference, so the assignment further down changes what the
        // model hears the next time it asks.
        OrvoSettingsModel model(defaults, history, [&] { return availability; });
        QVERIFY(model.modelUsable());
        QVERIFY(model.summariesBody().contains(QLatin1String("Nothing leaves this computer.")));

        QSignalSpy changed(&model, &OrvoSettingsModel::summariesChanged);
        // Written to the defaults directly, as another part of the application would do; the model
        // has to notice and announce it once.
        defaults.set(QString::fromLatin1(intelligence::kMeetingSyncEnabledKey), true);
        QCOMPARE(changed.size(), 1);
        QVERIFY(!model.summariesBody().contains(QLatin1String("leaves")));
        QVERIFY(!model.syncNote().isEmpty());

        availability = ModelAvailability::notAvailable(ModelAvailability::Reason::ModelNotReady);
        // Still usable although the function would now say otherwise: the model works with the
        // answer it read last until refresh() asks again.
        QVERIFY(model.modelUsable());
        model.refresh();
        QVERIFY(!model.modelUsable());
        QCOMPARE(model.summariesTitle(), QStringLiteral("Basic summaries"));
    }
};

// No window is opened, so a core application is enough and the tests run without a display.
QTEST_GUILESS_MAIN(TestOrvoSettings)
#include "tst_orvosettings.moc"
