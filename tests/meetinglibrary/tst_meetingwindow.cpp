// A meeting recorded on this computer in the real main window on the test
// services' X server, over a fixture store: opened from the Calls tab and by
// the meetings router (twice, and for a deleted id); its recording plays;
// a commitment is triaged with its buttons and a speaker named by Return
// and left by Escape, with meeting sync off (the development backend hears
// nothing) and on (it receives the decisions in order); a word is corrected
// from a turn's menu; the menu's copies reach the clipboard; "Save as…"
// goes through the file dialog to a writable and to a read-only folder; the
// account is set; the summary regenerates; the settings page lists the
// correction; the summary card's Open, the tray menu's "Open meetings" and a
// parleyhound://orvo link bring the meetings back. Pictures of every state
// go to screenshots/meetinglibrary, each failing on a blank picture, and any
// QML warning fails the test.

#include "dashboard/AppFixture.h"
#include "Fixtures.h"
#include "RecorderCard.h"
#include "support/MainWindowLaunch.h"
#include "support/ReadOnlyFolder.h"
#include "support/TestFiles.h"
#include "support/WaitUntilStill.h"
#include "support/WindowDriver.h"
#include "support/WindowPictures.h"
#include "support/WindowTestMain.h"

#include "app/Application.h"
#include "app/RootRouter.h"
#include "app/TrayIcon.h"
#include "calls/CallsViewState.h"
#include "calls/MeetingsRouter.h"
#include "dashboard/AppShell.h"
#include "dashboard/DashboardState.h"
#include "design/Theme.h"
#include "devserver/SyncRoutes.h"
#include "intelligence/MeetingSyncUploader.h"
#include "intelligence/SummaryCardContent.h"
#include "livecoachwindows/Feature.h"
#include "livecoachwindows/WindowManager.h"
#include "meetinglibrary/OrvoMeetingDetail.h"
#include "platform/UserDefaults.h"
#include "recorder/OrvoHistoryStore.h"
#include "recorder/OrvoStores.h"
#include "recorder/OrvoTranscriptFormatter.h"
#include "recorder/StoreFiles.h"
#include "recorderui/OrvoMenuPopup.h"
#include "recorderui/OrvoWidgetController.h"
#include "recorderui/RecorderDesktop.h"
#include "shell/AppEvents.h"
#include "speech/AudioFiles.h"

#include <QClipboard>
#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <cmath>
#include <optional>

using namespace ph;
using namespace ph::app;
using ph::meetinglibrary::OrvoMeetingDetail;
using ph::test::QmlWarnings;

namespace {

const QUuid kOther = QUuid::fromString(QStringLiteral("5a6b7c8d-1111-4222-8333-944455556666"));

QString localRowId(const QUuid &id)
{
    return QStringLiteral("local-") + id.toString(QUuid::WithoutBraces).toUpper();
}

// Where the save dialog opens: the documents folder the test's settings
// folder names (never the user's own).
QString documentsFolder()
{
    return QDir::cleanPath(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/../Documents"));
}

void setMeetingSync(bool on)
{
    platform::UserDefaults::standard().set(QString::fromLatin1(intelligence::kMeetingSyncEnabledKey), on);
}

} // namespace

class TestMeetingWindow
    : public QObject
    , test::WindowDriver
{
    Q_OBJECT

    // Made once the test logs: QtTest's message handler replaces any
    // installed before it starts.
    std::optional<QmlWarnings> m_warnings;
    std::unique_ptr<test::AppFixture> m_fixture;
    std::unique_ptr<Application> m_app;

    calls::CallsViewState *calls() const
    {
        QQuickItem *view = item(QStringLiteral("callsView"));
        return view ? view->property("viewState").value<calls::CallsViewState *>() : nullptr;
    }
    OrvoMeetingDetail *detail() const
    {
        QQuickItem *view = item(QStringLiteral("meetingDetail"));
        return view ? view->property("detail").value<OrvoMeetingDetail *>() : nullptr;
    }

    void menu(const QString &entry)
    {
        QTRY_VERIFY(!item(entry));
        click(item(QStringLiteral("detailMenuButton")));
        click(waitFor(entry, 5000));
        QTRY_VERIFY(!item(entry));
    }
    void picture(const QString &name) { savePicture(QStringLiteral("meetinglibrary/") + name); }
    // Scrolls a turn into view and returns it.
    QQuickItem *turn(int index)
    {
        QMetaObject::invokeMethod(item(QStringLiteral("turnList")), "positionViewAtIndex", Q_ARG(int, index),
                                  Q_ARG(int, 3)); // ListView.Contain
        QQuickItem *found = nullptr;
        (void)QTest::qWaitFor(
            [&] { return (found = item(QStringLiteral("turn-") + QString::number(index))) != nullptr; }, 5000);
        return found;
    }
    QString turnLabel(int index) const
    {
        return detail()->turns()->index(index).data(meetinglibrary::TurnListModel::SpeakerLabelRole).toString();
    }
    QString commitmentState(int row) const
    {
        return detail()->commitments()->index(row).data(meetinglibrary::CommitmentListModel::StateRole).toString();
    }
    // The decisions the development backend took, each as
    // "subject ref verdict[ value]".
    QStringList decisionsAtServer() const
    {
        QStringList out;
        for (const auto &decision : m_fixture->backend.sync().acceptedDecisions()) {
            QString text = QString::fromStdString(decision.value("subject", std::string())) + u' '
                + QString::fromStdString(decision.value("ref", std::string())) + u' '
                + QString::fromStdString(decision.value("verdict", std::string()));
            if (decision.contains("value") && decision["value"].is_string())
                text += u' ' + QString::fromStdString(decision["value"].get<std::string>());
            out.append(text);
        }
        return out;
    }
    dashboard::DashboardState *dashboard() const { return m_app->router()->shell()->dashState(); }
    // Another tab than Calls, so that an entry has to bring it back.
    void leaveCalls()
    {
        dashboard()->setTab(dashboard::DashboardTab::Settings);
        QTRY_VERIFY_WITH_TIMEOUT(!item(QStringLiteral("callsView")), 10000);
    }
    void saveThroughTheDialog(const QString &pictureName = {})
    {
        menu(QStringLiteral("detailSaveAs"));
        QQuickItem *field = waitFor(QStringLiteral("fileNameTextField"), 5000);
        QVERIFY(field);
        QCOMPARE(field->property("text").toString(), detail()->exportFileName());
        if (!pictureName.isEmpty())
            picture(pictureName);
        QQuickItem *save = nullptr;
        QTRY_VERIFY((save = itemWith(QStringLiteral("Save"))));
        click(save);
        QTRY_VERIFY(!item(QStringLiteral("fileNameTextField")));
    }

private slots:
    void initTestCase()
    {
        m_warnings.emplace();
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "No X server: run the tests through tools/test-services");
        QVERIFY(design::registerBundledFonts() > 0);
        // The desktop's documents folder, as the user's folder settings name it.
        QVERIFY(QDir().mkpath(documentsFolder()));
        QVERIFY(QDir().mkpath(qEnvironmentVariable("XDG_CONFIG_HOME")));
        {
            QFile dirs(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/user-dirs.dirs"));
            QVERIFY(dirs.open(QIODevice::WriteOnly));
            dirs.write("XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(documentsFolder()) + "\"\n");
        }
        const QString meetings = recorder::storeDirectory(QStringLiteral("Meetings"));
        {
            recorder::OrvoHistoryStore store(meetings);
            recorder::OrvoMeeting meeting = test::sampleMeeting();
            meeting.startedAt = QDateTime::currentDateTimeUtc().addSecs(-900);
            meeting.lines.clear();
            for (recorder::TranscriptLine line : test::sampleMeeting().lines) {
                line.at = meeting.startedAt.addSecs(test::kStart.secsTo(line.at));
                meeting.lines.append(line);
            }
            meeting = meeting.normalized();
            const QString audio = QDir(meetings).filePath(QStringLiteral("kept.m4a"));
            auto writer = speech::AudioFileWriter::create(audio, speech::AudioFileWriter::Format::Aac, 16'000);
            QVERIFY(writer);
            std::vector<float> samples(16'000 * 120);
            for (size_t i = 0; i < samples.size(); ++i)
                samples[i] = 0.4f * float(std::sin(2 * M_PI * 220 * double(i) / 16'000)) * float(i % 4000) / 4000.0f;
            QVERIFY(writer->write(samples.data(), samples.size()));
            writer->close();
            meeting.audioFileName = QStringLiteral("kept.m4a");
            QVERIFY(store.save(meeting));
            recorder::OrvoMeeting other = test::sampleMeeting(kOther);
            other.startedAt = QDateTime::currentDateTimeUtc().addDays(-2);
            other.summary.reset();
            other.lines.clear();
            other.audioFileName = QStringLiteral("../outside.m4a");
            QVERIFY(store.save(other.normalized()));
        }

        m_fixture = std::make_unique<test::AppFixture>();
        QVERIFY(m_fixture->signInCompleted());
        m_app = test::launchMainWindow(m_fixture->auth);
        QVERIFY(m_app);
        m_window = m_app->mainWindow();
        click(waitFor(QStringLiteral("tab:0")));
        QTRY_VERIFY_WITH_TIMEOUT(calls() && calls()->rows()->rowCount() >= 2, 10000);
    }

    void cleanupTestCase()
    {
        m_app.reset();
        m_fixture.reset();
    }

    void init() { QmlWarnings::seen().clear(); }
    void cleanup() { QVERIFY2(QmlWarnings::seen().isEmpty(), qPrintable(QmlWarnings::seen().join(u'\n'))); }

    // From the list, then by the router: the same meeting twice is two
    // requests; an id no meeting has selects nothing.
    void opening()
    {
        calls()->select(localRowId(kOther));
        QTRY_VERIFY(detail());
        QTRY_COMPARE(detail()->meetingIdText(), kOther.toString(QUuid::WithoutBraces));
        QVERIFY(item(QStringLiteral("noTranscript")));
        // Its audio name leads out of the folder: neither player nor notice.
        QVERIFY(!detail()->hasRecording());
        QVERIFY(!item(QStringLiteral("recordingNotice")));
        picture(QStringLiteral("no-transcript"));

        calls::MeetingsRouter::instance().open(test::kMeetingId);
        QTRY_COMPARE(detail()->meetingIdText(), test::kMeetingId.toString(QUuid::WithoutBraces));
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("meetingPlayer")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!detail()->peaksDecoding(), 10000);
        QCOMPARE(detail()->peaks().size(), OrvoMeetingDetail::kPeakBuckets);
        picture(QStringLiteral("detail"));

        calls()->select(localRowId(kOther));
        QTRY_COMPARE(detail()->meetingIdText(), kOther.toString(QUuid::WithoutBraces));
        calls::MeetingsRouter::instance().open(test::kMeetingId);
        QTRY_COMPARE(detail()->meetingIdText(), test::kMeetingId.toString(QUuid::WithoutBraces));
        // Peaks come from the cache: no decoding phase on the way back.
        QVERIFY(!detail()->peaksDecoding());
        calls::MeetingsRouter::instance().open(QUuid::createUuid());
        QCOMPARE(detail()->meetingIdText(), test::kMeetingId.toString(QUuid::WithoutBraces));
    }

    // A turn plays from its moment; leaving and coming back keeps the
    // playhead moving.
    void playing()
    {
        OrvoMeetingDetail *shown = detail();
        QVERIFY(shown);
        click(test::findVisibleItem(turn(1), QStringLiteral("turnText")));
        QTRY_VERIFY(shown->player()->isPlaying());
        QVERIFY(shown->player()->position() >= 2.0);
        picture(QStringLiteral("playing"));
        shown->player()->stop();
        shown->player()->playFrom(0);
        shown->disappeared();
        shown->appeared();
        shown->player()->togglePlayback();
        const double before = shown->player()->position();
        QTRY_VERIFY(shown->player()->position() > before + 0.2);
        shown->player()->stop();
    }

    // Accept, Done, Undo with meeting sync off: the rows follow the stored
    // history and nothing reaches the backend. Done, Undo with sync on: the
    // backend receives both, in order.
    void triage()
    {
        setMeetingSync(false);
        QQuickItem *row = item(QStringLiteral("commitment-0"));
        QVERIFY(row);
        click(test::findVisibleItem(row, QStringLiteral("verdict-accept")));
        QTRY_COMPARE(commitmentState(0), QStringLiteral("open"));
        click(test::findVisibleItem(row, QStringLiteral("verdict-complete")));
        QTRY_COMPARE(commitmentState(0), QStringLiteral("handled"));
        picture(QStringLiteral("commitment-handled"));
        click(test::findVisibleItem(row, QStringLiteral("verdict-undo")));
        QTRY_COMPARE(commitmentState(0), QStringLiteral("open"));
        const QString task = QStringLiteral("Send the deck");
        QCOMPARE(recorder::OrvoDecisionStore::shared().verdicts(test::kMeetingId, task).size(), 3);
        QTest::qWait(500);
        QCOMPARE(decisionsAtServer(), QStringList());

        setMeetingSync(true);
        click(test::findVisibleItem(row, QStringLiteral("verdict-complete")));
        QTRY_COMPARE(commitmentState(0), QStringLiteral("handled"));
        click(test::findVisibleItem(row, QStringLiteral("verdict-undo")));
        QTRY_COMPARE(commitmentState(0), QStringLiteral("open"));
        QTRY_COMPARE_WITH_TIMEOUT(decisionsAtServer(),
                                  (QStringList {"commitment Send the deck complete", "commitment Send the deck undo"}),
                                  10000);
        QCOMPARE(recorder::OrvoDecisionStore::shared().verdicts(test::kMeetingId, task).size(), 5);
        setMeetingSync(false);
    }

    // Right click on a turn, "Correct a word…", pick, type, Return: every
    // turn changes, the dictionary file holds it, the lines stay.
    void correctAWord()
    {
        const auto linesBefore = recorder::OrvoHistoryStore::shared().meeting(test::kMeetingId)->lines;
        click(test::findVisibleItem(turn(0), QStringLiteral("turnText")), Qt::RightButton);
        click(waitFor(QStringLiteral("correctWord"), 5000));
        QQuickItem *picker = waitFor(QStringLiteral("heardPicker"), 5000);
        QVERIFY(picker);
        // Escape closes without saving.
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!item(QStringLiteral("heardPicker")));
        QVERIFY(recorder::OrvoDictionaryStore::shared().entries().isEmpty());

        turn(0)->forceActiveFocus();
        QTest::keyClick(m_window, Qt::Key_F10, Qt::ShiftModifier);
        click(waitFor(QStringLiteral("correctWord"), 5000));
        picker = waitFor(QStringLiteral("heardPicker"), 5000);
        QVERIFY(picker);
        const QStringList words = detail()->correctableWords(
            detail()->turns()->index(0).data(meetinglibrary::TurnListModel::TextRole).toString());
        QVERIFY(words.contains(QStringLiteral("force")));
        // The first entry is "Pick the wrong word".
        picker->setProperty("currentIndex", words.indexOf(QStringLiteral("force")) + 1);
        click(waitFor(QStringLiteral("correctField")));
        keys(QStringLiteral("Forge"));
        picture(QStringLiteral("correction-sheet"));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY(!item(QStringLiteral("heardPicker")));
        QCOMPARE(recorder::OrvoDictionaryStore::shared().correctedTerms(), QStringList({"Forge"}));
        recorder::OrvoDictionaryStore::shared().waitForWrites(); // written off the GUI thread
        QVERIFY(
            QString::fromUtf8(test::readAll(recorder::OrvoDictionaryStore::shared().filePath())).contains(u"Forge"));
        for (int row : {0, 1})
            QVERIFY(detail()
                        ->turns()
                        ->index(row)
                        .data(meetinglibrary::TurnListModel::TextRole)
                        .toString()
                        .contains(u"Forge"));
        QCOMPARE(recorder::OrvoHistoryStore::shared().meeting(test::kMeetingId)->lines, linesBefore);
    }

    // Named by Return with sync off (nothing sent), again with sync on (the
    // backend hears the name); Escape keeps the name and sends nothing.
    void nameASpeaker()
    {
        const qsizetype before = decisionsAtServer().size();
        click(test::findVisibleItem(turn(0), QStringLiteral("renameSpeaker")));
        QQuickItem *field = waitFor(QStringLiteral("speakerNameField"), 5000);
        QVERIFY(field);
        QTRY_VERIFY(field->hasActiveFocus());
        keys(QStringLiteral("Dana"));
        picture(QStringLiteral("rename"));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY(!item(QStringLiteral("speakerNameField")));
        QCOMPARE(turnLabel(0), QStringLiteral("Dana"));
        QCOMPARE(turnLabel(1), QStringLiteral("Dana"));
        QTest::qWait(500);
        QCOMPARE(decisionsAtServer().size(), before);

        setMeetingSync(true);
        click(test::findVisibleItem(turn(0), QStringLiteral("renameSpeaker")));
        field = waitFor(QStringLiteral("speakerNameField"), 5000);
        QVERIFY(field);
        QTRY_VERIFY(field->hasActiveFocus());
        QCOMPARE(field->property("text").toString(), QStringLiteral("Dana"));
        keys(QStringLiteral(" Dana "));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY(!item(QStringLiteral("speakerNameField")));
        QTRY_COMPARE_WITH_TIMEOUT(decisionsAtServer().mid(before), QStringList {"person S1 correct Dana"}, 10000);

        click(test::findVisibleItem(turn(0), QStringLiteral("renameSpeaker")));
        field = waitFor(QStringLiteral("speakerNameField"), 5000);
        QCOMPARE(field->property("text").toString(), QStringLiteral("Dana"));
        keys(QStringLiteral("Someone"));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!item(QStringLiteral("speakerNameField")));
        QCOMPARE(turnLabel(0), QStringLiteral("Dana"));
        QTest::qWait(500);
        QCOMPARE(decisionsAtServer().size(), before + 1);
        setMeetingSync(false);
    }

    void copies()
    {
        menu(QStringLiteral("detailCopyTranscript"));
        QVERIFY(QGuiApplication::clipboard()->text().contains(QLatin1String("Dana: ")));
        QVERIFY(QGuiApplication::clipboard()->text().contains(QLatin1String("Forge")));
        QCOMPARE(detail()->status(), QStringLiteral("Transcript copied"));
        QTRY_VERIFY(item(QStringLiteral("detailStatus")));
        picture(QStringLiteral("copied"));
        menu(QStringLiteral("detailCopyActionItems"));
        QVERIFY(QGuiApplication::clipboard()->text().contains(QLatin1String("Send the deck")));
    }

    // "Save as…" opens the file dialog in the documents folder with the
    // proposed name; its Save writes the meeting there as UTF-8 text. Into a
    // folder that cannot be written, the header says why and no file is left.
    void saveAs()
    {
        const QString file = QDir(documentsFolder()).filePath(detail()->exportFileName());
        QVERIFY(detail()->exportFileName().startsWith(u"meeting-"));
        saveThroughTheDialog(QStringLiteral("save-dialog"));
        QTRY_VERIFY(QFile::exists(file));
        const QString text = QString::fromUtf8(test::readAll(file));
        QVERIFY(text.contains(detail()->title()));
        QVERIFY(text.contains(u"Thanks."));
        QVERIFY(!detail()->status().startsWith(u"Couldn't"));

        QVERIFY(QFile::remove(file));
        {
            test::ReadOnlyFolder readOnly(documentsFolder());
            saveThroughTheDialog();
            QTRY_VERIFY(detail()->status().startsWith(QStringLiteral("Couldn't save the file: ")));
            QTRY_VERIFY(item(QStringLiteral("detailStatus")));
            picture(QStringLiteral("save-failed"));
        }
        QVERIFY(!QFile::exists(file));
        QVERIFY(QDir(documentsFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    void account()
    {
        menu(QStringLiteral("detailAccount"));
        QQuickItem *field = waitFor(QStringLiteral("accountField"), 5000);
        QVERIFY(field);
        QTRY_VERIFY(field->hasActiveFocus());
        keys(QStringLiteral("acme-labs.com"));
        picture(QStringLiteral("account"));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY(!item(QStringLiteral("accountField")));
        QTRY_VERIFY(detail()->hasCompany());
        QCOMPARE(recorder::OrvoHistoryStore::shared().meeting(test::kMeetingId)->company->key,
                 QStringLiteral("acme-labs.com"));
    }

    void regenerate()
    {
        menu(QStringLiteral("detailRegenerate"));
        QVERIFY(waitFor(QStringLiteral("regenerateConfirm"), 5000));
        picture(QStringLiteral("regenerate-confirm"));
        click(item(QStringLiteral("regenerateConfirm")));
        QTRY_VERIFY_WITH_TIMEOUT(!detail()->resummarizing(), 30000);
        QVERIFY(!detail()->status().isEmpty());
        picture(QStringLiteral("regenerated"));
    }

    // The page of the settings tab lists the correction made above.
    void dictionaryOnTheSettingsPage()
    {
        click(item(QStringLiteral("callsSettings")));
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("dictionaryList")), 10000);
        QTRY_VERIFY(item(QStringLiteral("removeCorrection")));
        picture(QStringLiteral("settings-dictionary"));
    }

    // From another tab: the summary card's Open shows its meeting; the tray
    // menu's "Open meetings" and a parleyhound://orvo link show the meetings.
    void entries()
    {
        dashboard()->setTab(dashboard::DashboardTab::Calls);
        QTRY_VERIFY_WITH_TIMEOUT(calls(), 10000);
        calls()->select(localRowId(kOther));
        QTRY_COMPARE(detail()->meetingIdText(), kOther.toString(QUuid::WithoutBraces));
        leaveCalls();

        test::openFromTheRecorderCard(test::kMeetingId);
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE(dashboard()->tab(), dashboard::DashboardTab::Calls);
        QTRY_VERIFY(detail());
        QTRY_COMPARE(detail()->meetingIdText(), test::kMeetingId.toString(QUuid::WithoutBraces));
        picture(QStringLiteral("opened-from-card"));

        leaveCalls();
        emit m_app->trayIcon()->clicked(QPoint(200, 40));
        recorderui::OrvoMenuPopup *menu = m_app->trayIcon()->recorderMenu();
        QVERIFY(menu);
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QQuickItem *openMeetings = nullptr;
        QTRY_VERIFY((openMeetings = test::findVisibleItem(menu->contentItem(), QStringLiteral("menuOpenMeetings"))));
        QVERIFY(test::waitUntilStill(openMeetings));
        QTest::mouseClick(menu, Qt::LeftButton, {},
                          openMeetings->mapToScene(openMeetings->boundingRect().center()).toPoint());
        QTRY_COMPARE(dashboard()->tab(), dashboard::DashboardTab::Calls);
        QTRY_VERIFY(item(QStringLiteral("callsView")));
        menu->hide();

        leaveCalls();
        shell::AppEvents::instance().openUrl(QUrl(QStringLiteral("parleyhound://orvo")));
        QTRY_COMPARE(dashboard()->tab(), dashboard::DashboardTab::Calls);
        QTRY_VERIFY(item(QStringLiteral("callsView")));
        picture(QStringLiteral("opened-from-link"));
    }
};

PH_REAL_WINDOW_TEST_MAIN(TestMeetingWindow)

#include "tst_meetingwindow.moc"
