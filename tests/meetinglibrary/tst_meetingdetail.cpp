// A stored meeting's detail without a window: the rules (owner groups,
// verdict buttons, placeholder headlines, the meta line's parts, the export
// name, outcome texts), the list models (turns at 40 and 50 s, offsets and
// play times, commitment groups, in-place changes) and the screen state's
// actions against stores in a temporary folder (copies and their labels,
// export, verdicts, names, corrections, the account, regeneration), with the
// failures that must show.

#include "Fixtures.h"
#include "support/ReadOnlyFolder.h"
#include "support/TestFiles.h"

#include "intelligence/MeetingSummarizer.h"
#include "intelligence/Resummarize.h"
#include "intelligence/ScriptedLanguageModel.h"
#include "meetinglibrary/DetailRules.h"
#include "meetinglibrary/OrvoMeetingDetail.h"
#include "platform/UserDefaults.h"
#include "recorder/OrvoTranscriptFormatter.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

using namespace ph;
using namespace ph::meetinglibrary;
using recorder::OrvoCommitmentState;
using recorder::OrvoCommitmentVerdict;
namespace Formatter = recorder::OrvoTranscriptFormatter;

namespace {

// A detail over its own stores, clock and settings.
struct Screen
{
    // Declaration order matters from here on: the resummarizer is built from the history and the
    // summarizer, and the detail receives pointers to the members above it. Members are destroyed
    // in reverse, so the detail goes first, while everything it points to still exists.
    test::Stores stores;
    // Time moves only when a test calls advance(), so label durations are checked exactly and
    // without sleeping.
    ManualClock clock;
    platform::UserDefaults defaults {platform::UserDefaults::memoryStore()};
    // The lambda is called on the spot, because the model's availability has to be set before the
    // summarizer receives it. With the model reported as not available, regeneration runs to an
    // outcome without a real language model.
    intelligence::MeetingSummarizer summarizer {[] {
        auto model = std::make_unique<intelligence::ScriptedLanguageModel>();
        model->setAvailability(
            intelligence::ModelAvailability::notAvailable(intelligence::ModelAvailability::Reason::Other));
        return model;
    }()};
    intelligence::OrvoResummarizer resummarizer {stores.history, summarizer};
    std::unique_ptr<OrvoMeetingDetail> detail;

    explicit Screen(const recorder::OrvoMeeting &meeting = test::sampleMeeting())
    {
        // A meeting with a null id is not stored, so such a Screen starts with nothing in its
        // history.
        if (!meeting.id.isNull())
            stores.history.save(meeting);
        OrvoMeetingDetail::Services services;
        services.history = &stores.history;
        services.decisions = &stores.decisions;
        services.dictionary = &stores.dictionary;
        services.threads = &stores.threads;
        services.resummarizer = &resummarizer;
        services.defaults = &defaults;
        services.clock = &clock;
        detail = std::make_unique<OrvoMeetingDetail>(services);
        // Comes last: the meeting is already in the history and the services are set, so the
        // detail can show it at once.
        detail->setMeetingId(meeting.id.toString());
    }

    // Reads the turns through the model as a view would, so corrections are included; the stored
    // lines do not contain them.
    QStringList turnTexts() const
    {
        QStringList texts;
        for (int row = 0; row < detail->turns()->rowCount(); ++row)
            texts.append(detail->turns()->index(row).data(TurnListModel::TextRole).toString());
        return texts;
    }
    QString commitmentState(int row) const
    {
        return detail->commitments()->index(row).data(CommitmentListModel::StateRole).toString();
    }
    // Each button is a map; only its "verdict" string is collected. These are the same strings
    // that decide() takes, in the order the buttons are shown.
    QStringList buttons(int row) const
    {
        QStringList verdicts;
        for (const QVariant &button : detail->commitments()->index(row).data(CommitmentListModel::ButtonsRole).toList())
            verdicts.append(button.toMap().value(QStringLiteral("verdict")).toString());
        return verdicts;
    }
};

QString clipboardText()
{
    return QGuiApplication::clipboard()->text();
}

} // namespace

// Each test that needs a detail builds its own Screen, so stores, clock and settings do not carry
// over. The clipboard is the exception: it belongs to the application and keeps its text between
// tests.
class TestMeetingDetail : public QObject
{
    Q_OBJECT

private slots:
    void ownerGroups_data()
    {
        // An optional column, so that an absent owner and a blank one can be separate rows. Both
        // end up as Unassigned.
        QTest::addColumn<std::optional<QString>>("owner");
        QTest::addColumn<OwnerGroup>("group");
        // Case and outer white space do not count: " i " and "\tUs" are still the user's own.
        for (const char *mine : {"you", "ME", " i ", "\tUs", "we\t", "Your Team"})
            QTest::addRow("mine %s", mine) << std::optional(QString::fromLatin1(mine)) << OwnerGroup::Mine;
        // White space inside the text does count: with two spaces it is no longer "your team" and
        // falls to Others.
        QTest::newRow("two spaces") << std::optional(QStringLiteral("your  team")) << OwnerGroup::Others;
        QTest::newRow("a name") << std::optional(QStringLiteral("Sam")) << OwnerGroup::Others;
        QTest::newRow("absent") << std::optional<QString>() << OwnerGroup::Unassigned;
        QTest::newRow("blank") << std::optional(QStringLiteral(" \t ")) << OwnerGroup::Unassigned;
    }
    void ownerGroups()
    {
        QFETCH(std::optional<QString>, owner);
        QFETCH(OwnerGroup, group);
        QCOMPARE(ownerGroup(owner), group);
    }

    void smallRules()
    {
        // Placeholder headlines.
        QVERIFY(isPlaceholderHeadline(QStringLiteral("Nothing Was Transcribed")));
        // The generated form of a headline: a source, a duration in minutes or, in the next case,
        // seconds, a middle dot, and who spoke.
        QVERIFY(isPlaceholderHeadline(QStringLiteral("Zoom 12 min \u00B7 3 speakers")));
        QVERIFY(isPlaceholderHeadline(QStringLiteral("Call 40 sec \u00B7 you")));
        QVERIFY(!isPlaceholderHeadline(QStringLiteral("Pricing review")));
        // The export name is the UTC date: late evening west of UTC is the next day.
        auto meeting = test::sampleMeeting();
        // Los Angeles is on daylight time on that day, seven hours behind UTC, so 21:30 on 12
        // March is 04:30 UTC on 13 March. A name built from the local date would say 12.
        meeting.startedAt = QDateTime(QDate(2026, 3, 12), QTime(21, 30), QTimeZone("America/Los_Angeles"));
        QCOMPARE(exportFileName(meeting), QStringLiteral("meeting-2026-03-13.txt"));
        // Outcomes.
        QCOMPARE(regenerationText(RegenerationResult::Rewritten, {}), QStringLiteral("Summary regenerated"));
        // A refusal's reason is put into a sentence of its own, while a skip's reason, in the next
        // check, is the whole text.
        QCOMPARE(regenerationText(RegenerationResult::Refused, QStringLiteral("it lost 2 action items")),
                 QStringLiteral("Kept the current summary: it lost 2 action items"));
        QCOMPARE(regenerationText(RegenerationResult::Skipped, QStringLiteral("why")), QStringLiteral("why"));
        QCOMPARE(regenerationText(RegenerationResult::WriteFailed, {}),
                 QStringLiteral("Could not save the new summary"));
        // Buttons per state.
        QCOMPARE(verdictButtons(OrvoCommitmentState::Candidate),
                 (QList {OrvoCommitmentVerdict::Accept, OrvoCommitmentVerdict::Dismiss}));
        QCOMPARE(
            verdictButtons(OrvoCommitmentState::Open),
            (QList {OrvoCommitmentVerdict::Complete, OrvoCommitmentVerdict::Dismiss, OrvoCommitmentVerdict::Undo}));
        QCOMPARE(verdictButtons(OrvoCommitmentState::Handled), (QList {OrvoCommitmentVerdict::Undo}));
        // The meta line: start, duration and source, joined by middle dots.
        const QStringList parts = metaLine(test::sampleMeeting()).split(QStringLiteral(" \u00B7 "));
        QCOMPARE(parts.size(), 3);
        // Seconds are padded to two digits: 12 minutes and 3 seconds read "12m 03s".
        QCOMPARE(parts.at(1), QStringLiteral("12m 03s"));
        QCOMPARE(parts.at(2), QStringLiteral("Zoom"));
    }

    // Turns: 40 s apart one, 50 s apart two; offsets from the first line,
    // play times from the start; labels by voice.
    void turnsAndLabels()
    {
        Screen s;
        TurnListModel *turns = s.detail->turns();
        QAbstractItemModelTester tester(turns, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(turns->rowCount(), 4);
        const auto value = [turns](int row, int role) {
            return turns->index(row).data(role);
        };
        // Two time bases: the label counts from the first line, the play time from the start of
        // the recording. The first line begins 3 seconds in, so row 0 reads "0:00" but plays at
        // 3.0, and "1:30" on row 1 lies about 93 seconds into the recording.
        QCOMPARE(value(0, TurnListModel::OffsetLabelRole).toString(), QStringLiteral("0:00"));
        QCOMPARE(value(0, TurnListModel::PlayAtRole).toDouble(), 3.0);
        QCOMPARE(value(1, TurnListModel::OffsetLabelRole).toString(), QStringLiteral("1:30"));
        QCOMPARE(value(0, TurnListModel::SpeakerLabelRole).toString(), QStringLiteral("Speaker S1"));
        // Renaming is offered for the voice S1, but not for "You" or "Unknown participant".
        QVERIFY(value(0, TurnListModel::CanRenameRole).toBool());
        QCOMPARE(value(2, TurnListModel::SpeakerLabelRole).toString(), QStringLiteral("You"));
        QVERIFY(!value(2, TurnListModel::CanRenameRole).toBool());
        QCOMPARE(value(3, TurnListModel::SpeakerLabelRole).toString(), QStringLiteral("Unknown participant"));
        QVERIFY(!value(3, TurnListModel::CanRenameRole).toBool());
        // speakerName() gives the name a user has set, not the label. It is empty here although
        // the turn is labelled "Speaker S1".
        QCOMPARE(s.detail->speakerName(QStringLiteral("S1")), QString());
    }

    // Commitments in groups; without owners one plain list.
    void commitmentGroups()
    {
        Screen s;
        CommitmentListModel *model = s.detail->commitments();
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(s.detail->triageable());
        QStringList groups;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row);
            // Only a row that opens a group contributes its title; a further row of the same group
            // would add "-". The three titles expected below therefore also say that each group
            // has exactly one row.
            groups.append(index.data(CommitmentListModel::FirstInGroupRole).toBool()
                              ? index.data(CommitmentListModel::GroupTitleRole).toString()
                              : QStringLiteral("-"));
        }
        QCOMPARE(groups, (QStringList {"MY COMMITMENTS", "OTHER PEOPLE\u2019S COMMITMENTS", "UNASSIGNED"}));
        QCOMPARE(model->index(0).data(CommitmentListModel::DisplayTextRole).toString(),
                 QStringLiteral("You: Send the deck (due Friday)"));
        // A commitment without an owner can still be triaged, as long as the meeting has owners
        // elsewhere.
        QVERIFY(model->index(2).data(CommitmentListModel::TriageableRole).toBool());

        auto unowned = test::sampleMeeting();
        // With every owner removed, triage is off for the whole meeting: the three rows stay, but
        // without buttons or group titles.
        for (auto &item : unowned.summary->actionItems)
            item.owner.reset();
        Screen plain(unowned);
        QVERIFY(!plain.detail->triageable());
        QCOMPARE(plain.detail->commitments()->rowCount(), 3);
        QVERIFY(plain.buttons(0).isEmpty());
        QVERIFY(!plain.detail->commitments()->index(0).data(CommitmentListModel::TriageableRole).toBool());
        QCOMPARE(plain.detail->commitments()->index(0).data(CommitmentListModel::GroupTitleRole).toString(), QString());
    }

    // The summary's lists under the model tester while the stored summary
    // changes and goes: key points, open questions, people, and the topics
    // with their markers and sections.
    void summaryLists()
    {
        Screen s;
        OrvoMeetingDetail &d = *s.detail;
        // The testers must live until the end of the function to watch the later saves. They are
        // held by pointer because a QObject can be neither copied nor moved into a vector.
        std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
        for (QAbstractItemModel *model : std::initializer_list<QAbstractItemModel *> {
                 d.bullets(), d.openQuestions(), d.people(), d.topics(), d.markers(), d.sections()})
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                model, QAbstractItemModelTester::FailureReportingMode::QtTest));
        // Finds the role by its name, as a QML delegate does, so the role names are tested too. An
        // unknown name gives -1; without that default the lookup would return 0, which is
        // Qt::DisplayRole, a real role.
        const auto value = [](QAbstractItemModel *model, int row, const QByteArray &role) {
            return model->index(row, 0).data(model->roleNames().key(role, -1));
        };
        QCOMPARE(value(d.bullets(), 1, "text").toString(), QStringLiteral("Budget is set for Q3"));
        QCOMPARE(value(d.openQuestions(), 0, "text").toString(), QStringLiteral("Who signs off?"));
        QCOMPARE(value(d.people(), 0, "name").toString(), QStringLiteral("Dana Reyes"));
        QCOMPARE(value(d.people(), 0, "roleText").toString(), QStringLiteral("VP Sales"));
        QCOMPARE(value(d.people(), 0, "side").toString(), QStringLiteral("Them"));
        QCOMPARE(value(d.people(), 0, "context").toString(), QStringLiteral("Owns the budget"));
        QCOMPARE(value(d.topics(), 1, "title").toString(), QStringLiteral("Pricing"));
        // Markers and sections are built from the same topics: the second topic, "Pricing", is
        // marker 1 at 40 seconds, and the first, "Intro", is section 0 at 0.
        QCOMPARE(value(d.markers(), 1, "at").toDouble(), 40.0);
        QCOMPARE(value(d.markers(), 1, "label").toString(), QStringLiteral("Pricing"));
        QCOMPARE(value(d.sections(), 0, "at").toDouble(), 0.0);
        QCOMPARE(value(d.sections(), 0, "title").toString(), QStringLiteral("Intro"));
        QCOMPARE(value(d.sections(), 0, "captured").toBool(), false);
        // Out of range and unknown roles give nothing.
        QVERIFY(!d.markers()->index(2, 0).data(MarkerListModel::AtRole).isValid());
        QVERIFY(!d.sections()->index(0, 0).data(Qt::DisplayRole).isValid());

        // A regenerated summary: other topics, a person without role or side,
        // no open questions.
        auto changed = *s.stores.history.meeting(test::kMeetingId);
        // Each topic is a title with two times. The first is where its marker and section stand:
        // "Scope" with 30 and 60 appears at 30.0 in sections row 1.
        changed.summary->topics = QList<recorder::OrvoSummary::Topic> {
            {QStringLiteral("Intro"), 0, 30}, {QStringLiteral("Scope"), 30, 60}, {QStringLiteral("Price"), 60, 110}};
        changed.summary->people->first().role.reset();
        changed.summary->people->first().side = recorder::OrvoSummary::Person::Side::Unknown;
        changed.summary->openLoops.reset();
        // Saving to the history is the only trigger; the detail is not called. The checks follow
        // without a wait, so the lists must be up to date when save() returns.
        QVERIFY(s.stores.history.save(changed));
        QCOMPARE(d.markers()->rowCount(), 3);
        QCOMPARE(d.sections()->rowCount(), 3);
        QCOMPARE(d.topicCount(), 3);
        QCOMPARE(value(d.markers(), 2, "label").toString(), QStringLiteral("Price"));
        QCOMPARE(value(d.sections(), 1, "at").toDouble(), 30.0);
        // A missing role and an unknown side both come out as empty text, not as a word the view
        // would have to hide.
        QCOMPARE(value(d.people(), 0, "roleText").toString(), QString());
        QCOMPARE(value(d.people(), 0, "side").toString(), QString());
        QCOMPARE(d.openQuestions()->rowCount(), 0);

        // Without a summary the six lists must become empty, not keep the rows of the last one.
        changed.summary.reset();
        QVERIFY(s.stores.history.save(changed));
        for (QAbstractItemModel *model : std::initializer_list<QAbstractItemModel *> {
                 d.bullets(), d.openQuestions(), d.people(), d.topics(), d.markers(), d.sections()})
            QCOMPARE(model->rowCount(), 0);
    }

    // Accept, Done, Undo: the stored history grows, the row follows; a
    // verdict the file cannot take is not shown and the header says so.
    void verdicts()
    {
        Screen s;
        // Counts resets over the three verdicts that follow. A verdict may change its row but not
        // rebuild the list.
        QSignalSpy resets(s.detail->commitments(), &QAbstractItemModel::modelReset);
        QCOMPARE(s.buttons(0), (QStringList {"accept", "dismiss"}));
        s.detail->decide(0, QStringLiteral("accept"));
        QCOMPARE(s.commitmentState(0), QStringLiteral("open"));
        QCOMPARE(s.buttons(0), (QStringList {"complete", "dismiss", "undo"}));
        s.detail->decide(0, QStringLiteral("complete"));
        QCOMPARE(s.commitmentState(0), QStringLiteral("handled"));
        QCOMPARE(s.buttons(0), (QStringList {"undo"}));
        s.detail->decide(0, QStringLiteral("undo"));
        // Undo takes back only the latest verdict: "complete" is withdrawn, the accept before it
        // stands, and the row is open again, not a candidate.
        QCOMPARE(s.commitmentState(0), QStringLiteral("open"));
        // Undo is added to the history instead of erasing from it: accept, complete and undo make
        // 3. The lookup text differs from the stored one in case and in a double space, and still
        // matches.
        QCOMPARE(s.stores.decisions.verdicts(test::kMeetingId, QStringLiteral("send the  DECK")).size(), 3);
        QCOMPARE(resets.count(), 0);

        const QString file = s.stores.decisions.filePath(test::kMeetingId);
        // Taken after the three successful verdicts. Comparing the bytes later shows that a failed
        // write neither truncates nor alters the file.
        const QByteArray before = test::readAll(file);
        {
            const test::ReadOnlyFolder readOnly(s.stores.decisions.directory());
            s.detail->decide(1, QStringLiteral("accept"));
        }
        // The row keeps the state the file has; showing "open" would promise a verdict that is
        // gone after a restart.
        QCOMPARE(s.commitmentState(1), QStringLiteral("candidate"));
        QCOMPARE(s.detail->status(), QStringLiteral("Couldn't save that change"));
        QCOMPARE(test::readAll(file), before);
        // A new store on the same folder reads from disk, so this does not rest on what the first
        // store has in memory.
        QCOMPARE(recorder::OrvoDecisionStore(s.stores.decisions.directory())
                     .verdicts(test::kMeetingId, QStringLiteral("Book the room"))
                     .size(),
                 0);
        // Unknown verdicts and plain rows do nothing.
        s.detail->decide(2, QStringLiteral("maybe"));
        // Only three rows exist, so row 9 is out of range and must be ignored.
        s.detail->decide(9, QStringLiteral("accept"));
        QCOMPARE(s.commitmentState(2), QStringLiteral("candidate"));
    }

    // A copy's label stays 1.8 s; a later label gets its full time (the
    // earlier clear does not take it); outcomes stay 4 s.
    void statusTimes()
    {
        Screen s;
        // With the clock at 0 this label is due to go at 1800 ms. The second copy at 1000 ms moves
        // that to 2800 ms: at 2000 ms its label must still stand, although the first clear would
        // have come by then, and at 2800 ms it is gone.
        s.detail->copyTranscript();
        QCOMPARE(s.detail->status(), QStringLiteral("Transcript copied"));
        s.clock.advance(std::chrono::milliseconds(1000));
        s.detail->copySummary();
        QCOMPARE(s.detail->status(), QStringLiteral("Summary copied"));
        s.clock.advance(std::chrono::milliseconds(1000));
        QCOMPARE(s.detail->status(), QStringLiteral("Summary copied"));
        s.clock.advance(std::chrono::milliseconds(800));
        QCOMPARE(s.detail->status(), QString());
        s.detail->showStatus(QStringLiteral("Summary regenerated"), OrvoMeetingDetail::kOutcomeTime);
        s.clock.advance(std::chrono::milliseconds(3900));
        QCOMPARE(s.detail->status(), QStringLiteral("Summary regenerated"));
        // 3900 and 100 ms make exactly 4000, so the text goes at the full time, not some time
        // after it.
        s.clock.advance(std::chrono::milliseconds(100));
        QCOMPARE(s.detail->status(), QString());
    }

    // The three copies with and without the footer, read back from the clipboard.
    void copies()
    {
        Screen s;
        const recorder::OrvoMeeting meeting = test::sampleMeeting();
        for (const bool footerOn : {true, false}) {
            // Changed on a Screen already in use, so the setting has to be read at each copy and
            // not once at construction.
            s.defaults.set(QStringLiteral("orvoExportFooter"), footerOn);
            const auto footer = footerOn ? Formatter::Footer::Local : Formatter::Footer::None;
            s.detail->copyTranscript();
            QCOMPARE(clipboardText(), Formatter::appendFooter(Formatter::transcriptText(meeting, {}), footer));
            // "Thanks." ends the transcript itself. This check does not go through the formatter,
            // so it would notice if the footer setting made no difference to the text.
            QCOMPARE(clipboardText().endsWith(QLatin1String("Thanks.")), !footerOn);
            s.detail->copySummary();
            // The summary export takes the footer as an argument, while the transcript and the
            // action items get theirs from appendFooter().
            QCOMPARE(clipboardText(), Formatter::summaryExport(meeting, footer));
            s.detail->copyActionItems();
            QCOMPARE(clipboardText(), Formatter::appendFooter(Formatter::actionItemsText(meeting), footer));
            QCOMPARE(s.detail->status(), QStringLiteral("Action items copied"));
        }
        // What the menu offers follows the meeting.
        QVERIFY(s.detail->hasLines() && s.detail->hasSummary() && s.detail->hasActionItems());
        // Lines and action items are removed but the summary stays, so the three menu conditions
        // are shown to be independent of each other.
        auto bare = test::sampleMeeting();
        bare.lines.clear();
        bare.summary->actionItems.clear();
        Screen empty(bare);
        QVERIFY(!empty.detail->hasLines());
        QVERIFY(empty.detail->hasSummary());
        QVERIFY(!empty.detail->hasActionItems());
        // A known text is put on the clipboard first, so that a copy with nothing to copy would be
        // noticed by overwriting it. Such a copy shows no label either.
        QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
        empty.detail->copyTranscript();
        empty.detail->copyActionItems();
        QCOMPARE(clipboardText(), QStringLiteral("kept"));
        QCOMPARE(empty.detail->status(), QString());
        QCOMPARE(empty.detail->turns()->rowCount(), 0);
    }

    // Save as: the whole meeting in UTF-8; a folder that cannot be written
    // says so (and why) for 4 s.
    void exportToFile()
    {
        Screen s;
        const QString path = s.stores.dir.filePath(QStringLiteral("out/") + s.detail->exportFileName());
        QDir().mkpath(QFileInfo(path).absolutePath());
        QVERIFY(s.detail->exportTo(QUrl::fromLocalFile(path)));
        // The footer is expected although this Screen never set orvoExportFooter: an absent
        // setting counts as on.
        QCOMPARE(QString::fromUtf8(test::readAll(path)),
                 Formatter::fullExport(test::sampleMeeting(), {}, Formatter::Footer::Local));
        // A successful export leaves the status empty; only a failure speaks up.
        QCOMPARE(s.detail->status(), QString());
        {
            const test::ReadOnlyFolder readOnly(QFileInfo(path).absolutePath());
            // Uses a name that does not exist yet, so that the check below can tell whether a
            // failed export leaves a partial file behind.
            QVERIFY(
                !s.detail->exportTo(QUrl::fromLocalFile(QFileInfo(path).absolutePath() + QStringLiteral("/b.txt"))));
        }
        QVERIFY(s.detail->status().startsWith(QLatin1String("Couldn't save the file: ")));
        // Longer than the prefix alone, so a reason follows it. The wording is not compared.
        QVERIFY(s.detail->status().size() > QStringLiteral("Couldn't save the file: ").size());
        QVERIFY(!QFile::exists(QFileInfo(path).absolutePath() + QStringLiteral("/b.txt")));
        s.clock.advance(OrvoMeetingDetail::kOutcomeTime);
        QCOMPARE(s.detail->status(), QString());
    }

    // A correction changes every turn where the word stands, in any case,
    // in place; the stored lines stay; blank ones are refused.
    void corrections()
    {
        Screen s;
        // Copied before any correction, to show later that corrections apply to the displayed text
        // and not to the stored lines.
        const auto linesBefore = s.stores.history.meeting(test::kMeetingId)->lines;
        QSignalSpy resets(s.detail->turns(), &QAbstractItemModel::modelReset);
        QSignalSpy changes(s.detail->turns(), &QAbstractItemModel::dataChanged);
        const QString line = s.detail->turns()->index(0).data(TurnListModel::TextRole).toString();
        const QStringList words = s.detail->correctableWords(line);
        // "Sales" stands twice in the turn and is offered once.
        QCOMPARE(words.count(QStringLiteral("Sales")), 1);
        QVERIFY(words.contains(QStringLiteral("force")));
        QVERIFY(words.contains(QStringLiteral("netties")));
        // Single letters and bare punctuation are not offered for correction.
        QVERIFY(s.detail->correctableWords(QStringLiteral("a b ! ?")).isEmpty());

        // Both sides are checked: a replacement of white space only and an empty original are each
        // refused, and neither leaves an entry in the dictionary.
        QVERIFY(!s.detail->addCorrection(QStringLiteral("force"), QStringLiteral(" \n ")));
        QVERIFY(!s.detail->addCorrection(QString(), QStringLiteral("Force")));
        QVERIFY(s.stores.dictionary.entries().isEmpty());
        // The replacement is trimmed before it is stored: "  Forge " becomes "Forge".
        QVERIFY(s.detail->addCorrection(QStringLiteral("force"), QStringLiteral("  Forge ")));
        QCOMPARE(s.stores.dictionary.entries().first().to, QStringLiteral("Forge"));
        const QStringList texts = s.turnTexts();
        QVERIFY(texts.at(0).contains(QLatin1String("Sales Forge")));
        // The stored line has the word after a lower-case "sales"; only the corrected word
        // changes, the text around it stays as it was.
        QVERIFY(texts.at(1).contains(QLatin1String("A sales Forge question.")));
        QCOMPARE(resets.count(), 0);
        // Two turns changed, yet one signal is expected, and it names TextRole alone so that a
        // view need not re-read labels or times.
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.first().at(2).value<QList<int>>(), QList<int>({TurnListModel::TextRole}));
        QCOMPARE(s.stores.history.meeting(test::kMeetingId)->lines, linesBefore);
        // The dictionary writes in the background. Reading the file without this wait could find
        // it without the new entry.
        s.stores.dictionary.waitForWrites();
        QVERIFY(QString::fromUtf8(test::readAll(s.stores.dictionary.filePath())).contains(u"Forge"));

        // A correction the file cannot take shows at once, then goes with
        // "Couldn't save that change"; the list is what the file holds.
        {
            const test::ReadOnlyFolder readOnly(QFileInfo(s.stores.dictionary.filePath()).absolutePath());
            // True means the correction was accepted, not that it was written. The failure arrives
            // later, so the status check below runs the event loop, and the folder has to stay
            // read-only until then.
            QVERIFY(s.detail->addCorrection(QStringLiteral("cooper"), QStringLiteral("Kuber")));
            QVERIFY(s.turnTexts().at(0).contains(QLatin1String("Kuber")));
            QTRY_COMPARE(s.detail->status(), QStringLiteral("Couldn't save that change"));
        }
        // The failed correction is withdrawn from the turns as well, while the earlier one, which
        // the file holds, stays in force.
        QVERIFY(!s.turnTexts().at(0).contains(QLatin1String("Kuber")));
        QCOMPARE(s.stores.dictionary.correctedTerms(), QStringList({"Forge"}));
        QVERIFY(s.turnTexts().at(0).contains(QLatin1String("Sales Forge")));
    }

    // A name relabels every turn of that voice in place; blank removes it.
    void speakerNames()
    {
        Screen s;
        QSignalSpy resets(s.detail->turns(), &QAbstractItemModel::modelReset);
        // The name is trimmed before it is stored and shown. Rows 0 and 1 are the same voice, so
        // one call has to relabel both.
        s.detail->renameSpeaker(QStringLiteral("S1"), QStringLiteral("  Dana "));
        QCOMPARE(s.detail->turns()->index(0).data(TurnListModel::SpeakerLabelRole).toString(), QStringLiteral("Dana"));
        QCOMPARE(s.detail->turns()->index(1).data(TurnListModel::SpeakerLabelRole).toString(), QStringLiteral("Dana"));
        QCOMPARE(s.stores.history.meeting(test::kMeetingId)->speakerNames->value(QStringLiteral("S1")),
                 QStringLiteral("Dana"));
        QCOMPARE(s.detail->speakerName(QStringLiteral("S1")), QStringLiteral("Dana"));
        // With the name gone, the label falls back to the one made from the voice id.
        s.detail->renameSpeaker(QStringLiteral("S1"), QStringLiteral("  "));
        QCOMPARE(s.detail->turns()->index(0).data(TurnListModel::SpeakerLabelRole).toString(),
                 QStringLiteral("Speaker S1"));
        // Covers the renaming and the removal: both must reach the rows as changes in place.
        QCOMPARE(resets.count(), 0);
    }

    // The account: a website sets it (the menu then says "Change"), a text
    // that names nothing shows that it was not set, blank does nothing.
    void account()
    {
        Screen s;
        QVERIFY(!s.detail->hasCompany());
        // Blank input returns false and says nothing, while "!!!" is an attempt that failed and
        // gets a message. The return value alone does not tell the two apart.
        QVERIFY(!s.detail->setAccount(QStringLiteral("   ")));
        QCOMPARE(s.detail->status(), QString());
        QVERIFY(!s.detail->setAccount(QStringLiteral("!!!")));
        QCOMPARE(s.detail->status(), QStringLiteral("Couldn't set the account"));
        QVERIFY(!s.detail->hasCompany());
        QVERIFY(s.detail->setAccount(QStringLiteral(" https://www.acme-labs.com ")));
        QVERIFY(s.detail->hasCompany());
        // The one far-end voice is named after the account.
        QCOMPARE(s.detail->turns()->index(0).data(TurnListModel::SpeakerLabelRole).toString(),
                 QStringLiteral("Acme Labs"));
    }

    // Regeneration: "Regenerating…" while it runs, then the outcome; a
    // meeting without lines gives the no-transcript sentence.
    void regeneration()
    {
        Screen s;
        // Puts a label on screen first, so that the progress text has to replace one that is still
        // showing. The clock is not advanced in this test, so the label cannot expire by itself.
        s.detail->copyTranscript();
        s.detail->regenerate();
        // regenerate() returns while the work is still running. The outcome arrives through the
        // event loop, which the waiting check below keeps turning.
        QVERIFY(s.detail->resummarizing());
        QCOMPARE(s.detail->status(), QStringLiteral("Regenerating\u2026"));
        QTRY_VERIFY_WITH_TIMEOUT(!s.detail->resummarizing(), 20000);
        // Which outcome comes is left open; it only has to be a text other than the progress one.
        QVERIFY(!s.detail->status().isEmpty());
        QVERIFY(s.detail->status() != QStringLiteral("Regenerating\u2026"));

        auto bare = test::sampleMeeting();
        bare.lines.clear();
        Screen empty(bare);
        empty.detail->regenerate();
        QTRY_VERIFY_WITH_TIMEOUT(!empty.detail->resummarizing(), 20000);
        // The reason is shown as it is, without a prefix, as for a skipped regeneration in
        // smallRules().
        QCOMPARE(empty.detail->status(), QStringLiteral("this meeting has no transcript to work from"));
    }

    // The store's publications reach the screen; other meetings' do not
    // rebuild it; a deleted meeting stays as last shown.
    void followsTheStore()
    {
        Screen s;
        QSignalSpy resets(s.detail->turns(), &QAbstractItemModel::modelReset);
        auto changed = *s.stores.history.meeting(test::kMeetingId);
        // Only the headline differs from what is stored, so the turns have no reason to be rebuilt
        // and the reset count stays at zero.
        changed.summary->headline = QStringLiteral("A new headline");
        QVERIFY(s.stores.history.save(changed));
        QCOMPARE(s.detail->headline(), QStringLiteral("A new headline"));
        QCOMPARE(resets.count(), 0);
        // The same sample under another id carries the original headline. If the detail took it
        // for its own meeting, the headline would change back.
        QVERIFY(s.stores.history.save(test::sampleMeeting(QUuid::createUuid())));
        QCOMPARE(s.detail->headline(), QStringLiteral("A new headline"));
        QVERIFY(s.stores.history.remove(test::kMeetingId));
        // The store no longer has the meeting, so the title is compared with the copy saved last.
        QCOMPARE(s.detail->title(), changed.displayTitle());

        // Placeholder headlines are not shown; a summary without key points
        // or action items is "nothing quotable".
        auto placeholder = test::sampleMeeting();
        placeholder.summary->headline = QStringLiteral("nothing was transcribed");
        placeholder.summary->bullets.clear();
        placeholder.summary->actionItems.clear();
        Screen nothing(placeholder);
        QCOMPARE(nothing.detail->headline(), QString());
        // Key points and action items decide this, not topics: the two topics are still there and
        // still give two markers.
        QVERIFY(nothing.detail->summaryIsEmpty());
        QCOMPARE(nothing.detail->topicCount(), 2);
        QCOMPARE(nothing.detail->markers()->rowCount(), 2);
    }
};

// The copies need the clipboard, which belongs to a GUI application, so the GUI-less main would
// not do here.
QTEST_MAIN(TestMeetingDetail)
#include "tst_meetingdetail.moc"
