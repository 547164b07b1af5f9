// The tray menu's rules: the shared words (ordinal, minutes to a meeting,
// relative dates), the status line, the record button, the icon's badge and
// form, the next-meeting block, the preview board's columns, the popup's
// placement, and what the record button does in each state, a live-coached
// call included, over a real coordinator on the in-memory sound server.

#include "design/TextRowsModel.h"
#include "MenuFixture.h"

#include "design/Theme.h"
#include "harness/preview/boards/OrvoAidePreview.h"
#include "recorderui/OrvoMenuModel.h"
#include "recorderui/OrvoMenuPopup.h"
#include "recorderui/OrvoMenuSections.h"
#include "recorderui/RecorderText.h"
#include "shell/AppEvents.h"

#include <QSignalSpy>
#include <QTest>

using namespace ph;
using namespace ph::recorderui;
using namespace std::chrono_literals;
using recorder::OrvoNudge;
using recorder::OrvoThread;
using recorder::RankedItem;

namespace {

// The texts of a view model's list property, as the view reads them.
QStringList textRows(const QObject &owner, const char *property)
{
    QStringList texts;
    // A property that is missing or holds another type converts to a null model, and the loop
    // condition then leaves the list empty instead of dereferencing it.
    auto *model = owner.property(property).value<ph::design::TextRowsModel *>();
    for (int row = 0; model && row < model->rowCount(); ++row)
        texts << model->index(row).data(ph::design::TextRowsModel::TextRole).toString();
    return texts;
}

// Only the company and the start are filled in; the brief keeps its defaults until a test sets it.
// The name matters where a header such as "Next: Acme in 14 min" is compared.
OrvoNudge nudgeAt(const QDateTime &startsAt)
{
    OrvoNudge nudge;
    nudge.companyName = QStringLiteral("Acme");
    nudge.startsAt = startsAt;
    return nudge;
}

} // namespace

// Qt Test runs a function once for each row that its _data twin adds. The table-driven rules take
// plain values and a fixed now. The later tests build a MenuRig first and the menu after it, so
// the menu finds the rig's services when it is created and is destroyed before them.
class TestMenuRules : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests. The pointer type has to be known to the meta-type system before
    // a queued signal can carry it.
    void initTestCase() { qRegisterMetaType<std::shared_ptr<recorder::OrvoRecording>>(); }

    // The suffix follows the last two digits before the last one: 21 gives "21st", but 11 and 111
    // give "th". Zero and negative numbers take "th" whatever their last digit, so -22 is "-22th"
    // although 22 is "22nd".
    void ordinal_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("text");
        const QList<std::pair<qint64, const char *>> cases {
            {1, "1st"},     {2, "2nd"},   {3, "3rd"},   {4, "4th"},     {11, "11th"},   {12, "12th"},
            {13, "13th"},   {21, "21st"}, {22, "22nd"}, {23, "23rd"},   {101, "101st"}, {111, "111th"},
            {112, "112th"}, {0, "0th"},   {-1, "-1th"}, {-22, "-22th"},
        };
        // The expected text doubles as the row name. The number goes in as qint64, because the
        // type streamed into a row must be the type the column was declared with.
        for (const auto &[n, text] : cases)
            QTest::newRow(text) << n << QString::fromLatin1(text);
    }

    void ordinal()
    {
        QFETCH(qint64, n);
        QFETCH(QString, text);
        QCOMPARE(RecorderText::ordinal(n), text);
    }

    // Minutes are whole and rounded down, and a start in the past counts as 0.
    void minutesUntil_data()
    {
        QTest::addColumn<qint64>("secondsAhead");
        QTest::addColumn<qint64>("minutes");
        // 14 * 60 + 59 is 899 s, or 14.98 minutes, which must read 14 and not round up to 15.
        QTest::newRow("14:59 away") << qint64(14 * 60 + 59) << qint64(14);
        QTest::newRow("exactly 15 min") << qint64(900) << qint64(15);
        QTest::newRow("59 s away") << qint64(59) << qint64(0);
        QTest::newRow("starting now") << qint64(0) << qint64(0);
        QTest::newRow("started 30 s ago") << qint64(-30) << qint64(0);
        // This row proves the floor at zero. Plain division already turns -30 s into 0 minutes,
        // but would turn -3600 s into -60.
        QTest::newRow("started an hour ago") << qint64(-3600) << qint64(0);
    }

    void minutesUntil()
    {
        QFETCH(qint64, secondsAhead);
        QFETCH(qint64, minutes);
        // A fixed instant serves as now, so the result depends on the row's offset alone and not
        // on when the test runs.
        const QDateTime now = test::menuUtc(6, 9, 0);
        QCOMPARE(RecorderText::minutesUntil(now.addSecs(secondsAhead), now), minutes);
    }

    // The text names one unit, the largest that fits, with the rest cut off: 119 s is "1 minute",
    // 8 days are "1 week", 40 days "1 month" and 400 days "1 year". The sign of the offset picks
    // "in" or "ago", and a count of one takes the singular.
    void relativeDate_data()
    {
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<QString>("text");
        // An offset of zero falls on the future side and reads "in", with the plural for a count
        // of zero.
        QTest::newRow("same instant") << qint64(0) << QStringLiteral("in 0 seconds");
        QTest::newRow("one minute ago") << qint64(-60) << QStringLiteral("1 minute ago");
        QTest::newRow("119 s ago") << qint64(-119) << QStringLiteral("1 minute ago");
        // The 5 s over two hours are dropped, as are the 100 s over three days in the next row.
        QTest::newRow("in 2 hours") << qint64(2 * 3600 + 5) << QStringLiteral("in 2 hours");
        QTest::newRow("3 days ago") << qint64(-3 * 86400 - 100) << QStringLiteral("3 days ago");
        QTest::newRow("8 days ago") << qint64(-8 * 86400) << QStringLiteral("1 week ago");
        QTest::newRow("in 40 days") << qint64(40 * 86400) << QStringLiteral("in 1 month");
        QTest::newRow("400 days ago") << qint64(-400 * 86400) << QStringLiteral("1 year ago");
    }

    void relativeDate()
    {
        QFETCH(qint64, offset);
        QFETCH(QString, text);
        const QDateTime now = test::menuUtc(6, 9, 0);
        QCOMPARE(RecorderText::relativeDate(now.addSecs(offset), now), text);
    }

    // Not running wins over the rest, then waiting, then the elapsed time. The model's name comes
    // last and is left out together with its separator when there is none to show.
    void statusLine_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("awaiting");
        QTest::addColumn<qint64>("elapsed");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("line");
        // The elapsed time and the model are filled in on purpose: an idle line must ignore both.
        QTest::newRow("idle") << false << false << qint64(725) << "tiny.en"
                              << QStringLiteral("Local meeting transcription");
        QTest::newRow("waiting, tiny") << true << true << qint64(0) << "tiny.en"
                                       << QStringLiteral("Waiting for the call · tiny.en");
        // The 40 elapsed seconds must not appear while the call is still awaited.
        QTest::newRow("waiting, base") << true << true << qint64(40) << "base.en"
                                       << QStringLiteral("Waiting for the call · base.en");
        // 725 s is 12 * 60 + 5, so the clock reads 12:05. Hours appear only from 3600 s on: 3599 s
        // is still 59:59, and one second more is 1:00:00.
        QTest::newRow("12:05") << true << false << qint64(725) << "tiny.en"
                               << QStringLiteral("Recording · 12:05 · tiny.en");
        QTest::newRow("59:59") << true << false << qint64(3599) << "base.en"
                               << QStringLiteral("Recording · 59:59 · base.en");
        QTest::newRow("1:00:00") << true << false << qint64(3600) << "tiny.en"
                                 << QStringLiteral("Recording · 1:00:00 · tiny.en");
        // A negative elapsed time is held at zero, so no minus sign reaches the line.
        QTest::newRow("negative reads 0")
            << true << false << qint64(-5) << "tiny.en" << QStringLiteral("Recording · 0:00 · tiny.en");
        QTest::newRow("no model: no name") << true << false << qint64(61) << "" << QStringLiteral("Recording · 1:01");
        QTest::newRow("waiting, no model") << true << true << qint64(0) << "" << QStringLiteral("Waiting for the call");
        // A name outside the known ones is treated like an empty one: the line ends after the
        // time, with no trailing separator.
        QTest::newRow("an unknown name is not shown")
            << true << false << qint64(61) << "large-v3" << QStringLiteral("Recording · 1:01");
    }

    // While the speech model downloads, its share stands for the idle line and
    // for the model's name.
    void statusLineWhileTheModelDownloads()
    {
        const QString download = QStringLiteral("Downloading the speech model — 37 %");
        // When idle, the download text is the whole line, without a prefix or separator.
        QCOMPARE(OrvoMenuModel::statusLineFor(false, false, 0, QString(), download), download);
        QCOMPARE(OrvoMenuModel::statusLineFor(true, true, 0, QString(), download),
                 QStringLiteral("Waiting for the call · ") + download);
        // Both a known model name and a download are passed here, and the download takes the
        // name's place.
        QCOMPARE(OrvoMenuModel::statusLineFor(true, false, 725, QStringLiteral("tiny.en"), download),
                 QStringLiteral("Recording · 12:05 · ") + download);
    }

    void statusLine()
    {
        QFETCH(bool, running);
        QFETCH(bool, awaiting);
        QFETCH(qint64, elapsed);
        QFETCH(QString, model);
        QFETCH(QString, line);
        // The download argument is left at its default, so these rows cover the line with no
        // download under way.
        QCOMPARE(OrvoMenuModel::statusLineFor(running, awaiting, elapsed, model), line);
    }

    // Running is decided before the sign-in. Text and fill are held as colour names and turned
    // into colours in the test.
    void recordButton_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fill");
        QTest::newRow("running") << true << true << "Stop"
                                 << "ink"
                                 << "fillHover";
        // Signing out during a recording must leave the button as Stop; asking for the sign-in
        // here would leave no way to end the recording from it.
        QTest::newRow("running, signed out") << true << false << "Stop"
                                             << "ink"
                                             << "fillHover";
        QTest::newRow("signed in") << false << true << "Record"
                                   << "white"
                                   << "ink";
        QTest::newRow("not signed in") << false << false << "Sign in to record"
                                       << "white"
                                       << "ink";
    }

    void recordButton()
    {
        QFETCH(bool, running);
        QFETCH(bool, signedIn);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QString, fill);
        // White is compared with Qt's own constant, while the other names are looked up in the
        // theme, so the test follows the theme's colours rather than fixed values.
        const auto colour = [](const QString &name) {
            return name == QLatin1String("white") ? QColor(Qt::white) : design::namedColor(name);
        };
        const OrvoMenuModel::RecordButton button = OrvoMenuModel::recordButtonFor(running, signedIn);
        QCOMPARE(button.title, title);
        QCOMPARE(button.text, colour(text));
        QCOMPARE(button.fill, colour(fill));
    }

    // The badge shows when something is owed or a meeting starts within 1 to 900 s, both ends
    // included. A running recording hides it in either case.
    void badge_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<std::optional<qint64>>("startsIn"); // none: no nudge
        QTest::addColumn<bool>("ranked");
        QTest::addColumn<bool>("badge");
        const std::optional<qint64> none;
        QTest::newRow("nothing") << false << none << false << false;
        // The optional is spelled out because the column stores exactly that type; a bare number
        // would not match it.
        QTest::newRow("meeting in 900 s") << false << std::optional<qint64>(900) << false << true;
        QTest::newRow("meeting in 1 s") << false << std::optional<qint64>(1) << false << true;
        QTest::newRow("meeting in 901 s") << false << std::optional<qint64>(901) << false << false;
        // The meeting is one second too far away to count, so the badge here comes from the
        // ranking alone.
        QTest::newRow("901 s, something owed") << false << std::optional<qint64>(901) << true << true;
        QTest::newRow("meeting starting now") << false << std::optional<qint64>(0) << false << false;
        QTest::newRow("meeting begun") << false << std::optional<qint64>(-30) << false << false;
        QTest::newRow("owed, no meeting") << false << none << true << true;
        QTest::newRow("recording, meeting soon") << true << std::optional<qint64>(300) << false << false;
        QTest::newRow("recording, owed") << true << none << true << false;
    }

    void badge()
    {
        QFETCH(bool, running);
        QFETCH(std::optional<qint64>, startsIn);
        QFETCH(bool, ranked);
        QFETCH(bool, badge);
        const QDateTime now = test::menuUtc(6, 9, 0);
        std::optional<OrvoNudge> nudge;
        // Without a value the nudge stays empty. That is a different case from a value of 0, which
        // is a nudge whose meeting starts right now.
        if (startsIn)
            nudge = nudgeAt(now.addSecs(*startsIn));
        QCOMPARE(OrvoMenuModel::badgeFor(running, nudge, ranked, now), badge);
    }

    // The dot stands for sound being recorded from the call: a recording that still waits for
    // speech is running but shows no dot.
    void iconForm_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("awaiting");
        QTest::addColumn<bool>("dot");
        QTest::newRow("idle") << false << false << false;
        QTest::newRow("waiting for speech") << true << true << false;
        QTest::newRow("recording") << true << false << true;
    }

    void iconForm()
    {
        QFETCH(bool, running);
        QFETCH(bool, awaiting);
        QFETCH(bool, dot);
        QCOMPARE(OrvoMenuModel::recordingDotFor(running, awaiting), dot);
    }

    // The block lists at most two open threads in the brief's order, skips
    // resolved ones wherever they stand, and shows the recap's first line.
    void nextMeetingBlock_data()
    {
        using State = OrvoThread::State;
        QTest::addColumn<QList<OrvoThread>>("threads");
        QTest::addColumn<QStringList>("recap");
        QTest::addColumn<int>("ordinal");
        QTest::addColumn<QStringList>("shownThreads");
        QTest::addColumn<QString>("shownRecap");
        QTest::addColumn<QString>("count");
        const auto open = [](const char *text) {
            return test::menuThread(QString::fromLatin1(text), State::Open);
        };
        const auto done = [](const char *text) {
            return test::menuThread(QString::fromLatin1(text), State::Resolved);
        };
        // An empty brief still gives a block: the header and the meeting count need neither
        // threads nor a recap.
        QTest::newRow("bare") << QList<OrvoThread>() << QStringList() << 1 << QStringList() << QString()
                              << "1st meeting";
        QTest::newRow("three open show two")
            << QList<OrvoThread> {open("A"), open("B"), open("C")} << QStringList {"Budget approved", "Next: pilot"}
            << 3 << QStringList {"A", "B"} << "Budget approved"
            << "3rd meeting";
        // Resolved threads must be dropped before the limit of two is applied. Cutting the list
        // first would keep only A and B, both resolved, and show nothing instead of C and D.
        QTest::newRow("resolved first are skipped")
            << QList<OrvoThread> {done("A"), done("B"), open("C"), open("D"), open("E")} << QStringList() << 12
            << QStringList {"C", "D"} << QString() << "12th meeting";
        QTest::newRow("all resolved") << QList<OrvoThread> {done("A")} << QStringList {"Recap"} << 22 << QStringList()
                                      << "Recap"
                                      << "22nd meeting";
    }

    void nextMeetingBlock()
    {
        QFETCH(QList<OrvoThread>, threads);
        QFETCH(QStringList, recap);
        QFETCH(int, ordinal);
        QFETCH(QStringList, shownThreads);
        QFETCH(QString, shownRecap);
        QFETCH(QString, count);
        const QDateTime now = test::menuUtc(6, 9, 0);
        // The meeting is 899 s away, which the header rounds down to 14 minutes.
        OrvoNudge nudge = nudgeAt(now.addSecs(14 * 60 + 59));
        nudge.brief.openThreads = threads;
        nudge.brief.lastRecap = recap;
        nudge.brief.meetingOrdinal = ordinal;
        OrvoNextMeetingModel block;
        QSignalSpy changed(&block, &OrvoNextMeetingModel::changed);
        block.show(nudge, now);
        QVERIFY(block.shown());
        QCOMPARE(block.header(), QStringLiteral("Next: Acme in 14 min"));
        QCOMPARE(block.meetingCount(), count);
        QCOMPARE(block.threads(), shownThreads);
        // The same rows are read through the property the view binds to, so the getter and the
        // view's model are held to one result.
        QCOMPARE(textRows(block, "threads"), shownThreads);
        QCOMPARE(block.recap(), shownRecap);
        block.show(nudge, now.addSecs(1)); // the same minute: nothing changes
        // The two calls see the meeting 899 s and 898 s away. Both round down to 14 minutes, so
        // only the first call may signal a change.
        QCOMPARE(changed.count(), 1);
        block.show(std::nullopt, now);
        QVERIFY(!block.shown());
    }

    // The board's columns through the real ranking: one item, three of four
    // (never the weakest), the long texts, and nothing on the quiet day.
    void previewBoardColumns()
    {
        const QDateTime reference = test::menuUtc(6, 9, 0);
        const auto columns = OrvoAidePreviewModel::fixtures(reference);
        // A failed comparison leaves the test at once, so the indexes 0 to 3 used below are in
        // range.
        QCOMPARE(columns.size(), 4);
        QList<QList<RankedItem>> ranked;
        for (const auto &column : columns)
            ranked.append(OrvoAidePreviewModel::rankedItems(column, reference));
        QCOMPARE(ranked.at(0).size(), 1);
        QVERIFY2(ranked.at(0).first().evidence.endsWith(QStringLiteral("in 9 min")),
                 qPrintable(ranked.at(0).first().evidence));
        QCOMPARE(ranked.at(1).size(), 3);
        // The size alone would not tell which of the four items was dropped; the marker in the
        // weakest one's text does.
        for (const RankedItem &item : ranked.at(1))
            QVERIFY2(!item.text.contains(QStringLiteral("must not render")), qPrintable(item.text));
        QCOMPARE(ranked.at(2).size(), 1);
        // The length check makes sure the long text comes through the ranking uncut enough to
        // exercise the layout.
        QVERIFY(ranked.at(2).first().text.size() > 150);
        QVERIFY(ranked.at(3).isEmpty());
    }

    // The popup is 300 by 400. It is centred on the click and held inside the available area, 6
    // pixels below a click in the upper half and 6 above one in the lower half. A click at (960,
    // 12) gives x = 960 - 150 = 810 and y = 12 + 6 = 18.
    void popupPlacement_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QPoint>("anchor");
        QTest::addColumn<QPoint>("topLeft");
        const QRect screen(0, 0, 1920, 1080);
        QTest::newRow("top bar, middle") << screen << QPoint(960, 12) << QPoint(810, 18);
        // Centring gives x = 1765, and 1765 + 300 passes the edge at 1920, so x is pulled back to
        // 1620.
        QTest::newRow("top bar, right edge") << screen << QPoint(1915, 12) << QPoint(1620, 18);
        // Centring gives x = -146, which is held at 0. The popup opens upwards: 1070 - 400 - 6 =
        // 664.
        QTest::newRow("bottom panel, left edge") << screen << QPoint(4, 1070) << QPoint(0, 664);
        // The limits come from the area's own origin, not from zero: its right edge is 1920 + 1280
        // = 3200, so x is at most 2900.
        QTest::newRow("second screen") << QRect(1920, 30, 1280, 994) << QPoint(3190, 40) << QPoint(2900, 46);
    }

    void popupPlacement()
    {
        QFETCH(QRect, available);
        QFETCH(QPoint, anchor);
        QFETCH(QPoint, topLeft);
        QCOMPARE(OrvoMenuPopup::placement(available, QSize(300, 400), anchor), topLeft);
    }

    // Not fully signed in: the button asks for the sign-in and records nothing.
    void recordAsksForSignInWhenSignedOut()
    {
        test::MenuRig rig;
        OrvoMenuModel menu;
        QCOMPARE(menu.recordTitle(), QStringLiteral("Sign in to record"));
        // The event hub is shared by the whole process, so the spy is set up just before the click
        // and counts only what is posted from here on.
        QSignalSpy posted(&shell::AppEvents::instance(), &shell::AppEvents::posted);
        menu.recordOrStop();
        QCOMPARE(posted.count(), 1);
        QCOMPARE(posted.first().first().toString(), QStringLiteral("ph.orvoOpenSignIn"));
        // Starting takes time, so a recording on its way would not yet count as running; both
        // states have to be false.
        QVERIFY(!rig.coordinator->isStarting());
        QVERIFY(!rig.coordinator->isRunning());
    }

    // The menu's Record goes through the widget's own record action: during
    // a live-coached call it refuses and the widget says why, no recording
    // starts beside the call; with no call it starts the recording, which
    // the widget follows.
    void recordGoesThroughTheWidget_data()
    {
        QTest::addColumn<bool>("coaching");
        QTest::newRow("live-coached call") << true;
        QTest::newRow("no call") << false;
    }
    void recordGoesThroughTheWidget()
    {
        QFETCH(bool, coaching);
        test::MenuRig rig;
        QVERIFY(rig.signIn());
        // The call has to be in place before the click, since the record action decides at that
        // moment whether to refuse.
        rig.coaching = coaching;
        OrvoMenuModel menu;
        QCOMPARE(menu.recordTitle(), QStringLiteral("Record"));
        QSignalSpy posted(&shell::AppEvents::instance(), &shell::AppEvents::posted);
        QSignalSpy running(rig.coordinator.get(), &recorder::RecordingControl::isRunningChanged);
        menu.recordOrStop();
        // Signed in, neither row may fall back to asking for the sign-in.
        QCOMPARE(posted.count(), 0);
        if (coaching) {
            QVERIFY(!rig.coordinator->isStarting());
            // The wait lets the event loop run, so a start that was merely delayed would show up.
            // The spy also catches a recording that began and ended in between.
            QTest::qWait(200);
            QVERIFY(!rig.coordinator->isRunning());
            QCOMPARE(running.count(), 0);
            QCOMPARE(rig.controller->modeKind(), OrvoWidgetController::Error);
            QCOMPARE(rig.controller->errorMessage(), QStringLiteral("A live-coach call is running. End it first."));
            return;
        }
        // The start finishes later through the event loop, so the test waits until the recording
        // runs and the starting phase is over before it reads the widget.
        QTRY_VERIFY_WITH_TIMEOUT(rig.coordinator->isRunning() && !rig.coordinator->isStarting(), 30'000);
        QVERIFY(!rig.coordinator->awaitingSpeech());
        QCOMPARE(rig.controller->modeKind(), OrvoWidgetController::Recording);
        QCOMPARE(menu.recordTitle(), QStringLiteral("Stop"));
        menu.recordOrStop();
        QTRY_VERIFY(!rig.coordinator->isRunning());
        QCOMPARE(rig.controller->modeKind(), OrvoWidgetController::Off);
    }

    // While a recording runs the button reads Stop and stops it; the status
    // line and the icon follow the coordinator.
    void stopEndsTheRunningRecording()
    {
        test::MenuRig rig;
        QVERIFY(rig.signIn());
        OrvoMenuModel menu;
        QSignalSpy changed(&menu, &OrvoMenuModel::changed);
        // The argument true leaves the recording waiting for speech; the second start below passes
        // false and goes straight to the recording state.
        QVERIFY(rig.startRecording(true));
        QVERIFY(menu.running());
        QCOMPARE(menu.statusLine(), QStringLiteral("Waiting for the call · tiny.en"));
        QVERIFY(!menu.showsRecordingDot());
        QCOMPARE(menu.recordTitle(), QStringLiteral("Stop"));
        QVERIFY(changed.count() > 0);
        menu.recordOrStop();
        QTRY_VERIFY(!rig.coordinator->isRunning());
        QCOMPARE(menu.recordTitle(), QStringLiteral("Record"));
        QCOMPARE(menu.statusLine(), QStringLiteral("Local meeting transcription"));
        // When idle, the tooltip is the name alone; the status line is added as a second line
        // while recording.
        QCOMPARE(menu.toolTip(), QStringLiteral("Parleyhound"));

        QVERIFY(rig.startRecording(false));
        // The elapsed time is set by hand, so the line can be checked at 12:05 without waiting for
        // it.
        rig.coordinator->setElapsedSeconds(725);
        QCOMPARE(menu.statusLine(), QStringLiteral("Recording · 12:05 · tiny.en"));
        QVERIFY(menu.showsRecordingDot());
        QCOMPARE(menu.toolTip(), QStringLiteral("Parleyhound\nRecording · 12:05 · tiny.en"));
        menu.recordOrStop();
        QTRY_VERIFY(!rig.coordinator->isRunning());
    }

    // The switches write the settings at once and read their registered
    // defaults (on) while unset.
    void switchesWriteTheSettings()
    {
        test::MenuRig rig;
        OrvoMenuModel menu;
        QVERIFY(menu.autoStart());
        QVERIFY(menu.hideFromShare());
        QSignalSpy switches(&menu, &OrvoMenuModel::switchesChanged);
        menu.setAutoStart(false);
        // The default is on, so a stored false shows that the setter wrote through to the settings
        // and did not just change the menu's own state.
        QCOMPARE(rig.defaults.object(OrvoMenuModel::kAutoStartKey), QVariant(false));
        menu.setHideFromShare(false);
        QCOMPARE(rig.defaults.object(OrvoMenuModel::kHideFromShareKey), QVariant(false));
        QVERIFY(!menu.autoStart());
        QVERIFY(!menu.hideFromShare());
        QCOMPARE(switches.count(), 2);
        // This write goes past the menu's setters. The menu must still pick it up and signal once
        // more, the third time after its own two writes.
        rig.defaults.set(OrvoMenuModel::kAutoStartKey, true); // the settings page
        QVERIFY(menu.autoStart());
        QCOMPARE(switches.count(), 3);
    }

    // The monitor's nudge and ranking reach the menu; the countdown and the
    // badge follow the clock alone: on at 900 s before the meeting, off once
    // it began.
    void nudgeAndRankingFollowTheClock()
    {
        test::MenuRig rig;
        // The clock is set before the nudge is published and the menu is built, so the first
        // reading is 9:14:59, or 901 s before the meeting.
        rig.clock.setNow(test::menuUtc(6, 9, 14, 59)); // Acme at 9:30
        recorder::OrvoBrief brief;
        brief.meetingOrdinal = 3;
        brief.openThreads = {test::menuThread(QStringLiteral("Send the proposal"), OrvoThread::State::Open)};
        // The nudge is published before the menu exists, so the menu has to read the current state
        // when it is created and not only later changes.
        QVERIFY(rig.publish(brief, {}));
        OrvoMenuModel menu;
        QVERIFY(menu.nextMeeting()->shown());
        QCOMPARE(menu.nextMeeting()->header(), QStringLiteral("Next: Acme in 15 min"));
        QVERIFY(!menu.showsBadge()); // 901 s away
        QCOMPARE(menu.ranked()->count(), 0);
        // At 900 s the badge comes on while the header still reads 15. One second later, 899 s
        // round down to 14. The two change at different ticks.
        rig.clock.advance(1s);
        QVERIFY(menu.showsBadge()); // 900 s away
        QCOMPARE(menu.nextMeeting()->header(), QStringLiteral("Next: Acme in 15 min"));
        rig.clock.advance(1s);
        QCOMPARE(menu.nextMeeting()->header(), QStringLiteral("Next: Acme in 14 min"));
        // 899 s more bring the clock to 9:30:00. The badge goes off at the start itself, but the
        // block stays and reads 0 minutes until the nudge is withdrawn.
        rig.clock.advance(899s);
        QVERIFY(!menu.showsBadge()); // the meeting began
        QCOMPARE(menu.nextMeeting()->header(), QStringLiteral("Next: Acme in 0 min"));

        // With the nudge gone, the badge can only come from the one ranked item, which separates
        // its two sources.
        QVERIFY(rig.publish(std::nullopt, {{QStringLiteral("Send the proposal"), QStringLiteral("you owe Acme")}}));
        QTRY_COMPARE(menu.ranked()->count(), 1);
        QVERIFY(!menu.nextMeeting()->shown());
        QVERIFY(menu.showsBadge());
        QVERIFY(rig.startRecording(false));
        QVERIFY(!menu.showsBadge()); // never while recording
        menu.recordOrStop();
        QTRY_VERIFY(!rig.coordinator->isRunning());
    }
};

// Supplies main() and runs the slots above. The include after it is needed because a class with
// Q_OBJECT is defined in this source and not in a header; without it the meta-object code would be
// missing at link time.
QTEST_MAIN(TestMenuRules)
#include "tst_menurules.moc"
