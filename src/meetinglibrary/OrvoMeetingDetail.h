#pragma once

// The state of one stored meeting's detail screen: the meeting as shown, kept
// current from the meeting, decision and dictionary stores; its list models;
// the kept recording's player and waveform; and the screen's actions (copy,
// save as text, regenerate the summary, set the account, name a speaker,
// correct a word, triage a commitment). Actions write through the stores and
// the screen redraws from what they publish. A short status text in the
// header confirms a copy for 1.8 s and shows an outcome or a failure for
// 4 s; a newer text restarts the time. Main thread only.

#include "core/Clock.h"
#include "meetinglibrary/DetailModels.h"
#include "meetinglibrary/OrvoAudioPlayer.h"
#include "recorder/OrvoMeeting.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <QUrl>

#include <memory>

namespace ph::platform {
class UserDefaults;
}
namespace ph::recorder {
class OrvoHistoryStore;
class OrvoThreadStore;
} // namespace ph::recorder
namespace ph::intelligence {
class OrvoResummarizer;
}

namespace ph::meetinglibrary {

class OrvoMeetingDetail : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The meeting's id (with or without braces); set by the host.
    Q_PROPERTY(QString meetingId READ meetingIdText WRITE setMeetingId NOTIFY meetingChanged)
    Q_PROPERTY(bool hasMeeting READ hasMeeting NOTIFY meetingChanged)
    Q_PROPERTY(QString title READ title NOTIFY meetingChanged)
    Q_PROPERTY(QString meta READ meta NOTIFY meetingChanged)
    Q_PROPERTY(bool hasLines READ hasLines NOTIFY meetingChanged)
    Q_PROPERTY(bool hasSummary READ hasSummary NOTIFY meetingChanged)
    // A summary with neither key points nor action items: "Nothing quotable…".
    Q_PROPERTY(bool summaryIsEmpty READ summaryIsEmpty NOTIFY meetingChanged)
    // The summary's headline, empty when it is a placeholder.
    Q_PROPERTY(QString headline READ headline NOTIFY meetingChanged)
    Q_PROPERTY(bool hasActionItems READ hasActionItems NOTIFY meetingChanged)
    Q_PROPERTY(bool triageable READ triageable NOTIFY meetingChanged)
    Q_PROPERTY(bool hasCompany READ hasCompany NOTIFY meetingChanged)
    Q_PROPERTY(int topicCount READ topicCount NOTIFY meetingChanged)
    Q_PROPERTY(QString exportFileName READ exportFileName NOTIFY meetingChanged)
    // Where the save dialog opens: the documents folder, else home.
    Q_PROPERTY(QUrl exportFolder READ exportFolder CONSTANT)
    Q_PROPERTY(ph::meetinglibrary::TurnListModel *turns READ turns CONSTANT)
    Q_PROPERTY(ph::meetinglibrary::CommitmentListModel *commitments READ commitments CONSTANT)
    Q_PROPERTY(ph::meetinglibrary::TextListModel *bullets READ bullets CONSTANT)
    Q_PROPERTY(ph::meetinglibrary::TextListModel *openQuestions READ openQuestions CONSTANT)
    Q_PROPERTY(ph::meetinglibrary::PeopleListModel *people READ people CONSTANT)
    Q_PROPERTY(ph::meetinglibrary::TopicListModel *topics READ topics CONSTANT)
    // The topics as the player's markers and as the outline's sections.
    Q_PROPERTY(ph::meetinglibrary::MarkerListModel *markers READ markers CONSTANT)
    Q_PROPERTY(ph::meetinglibrary::SectionListModel *sections READ sections CONSTANT)
    Q_PROPERTY(ph::meetinglibrary::OrvoAudioPlayer *player READ player CONSTANT)
    // The meeting kept a recording whose file is there.
    Q_PROPERTY(bool hasRecording READ hasRecording NOTIFY recordingChanged)
    Q_PROPERTY(QVariantList peaks READ peaks NOTIFY peaksChanged)
    Q_PROPERTY(bool peaksDecoding READ peaksDecoding NOTIFY peaksChanged)
    // "Regenerating…" while a regeneration runs, else the latest short text.
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool statusIsProgress READ resummarizing NOTIFY statusChanged)
    Q_PROPERTY(bool resummarizing READ resummarizing NOTIFY statusChanged)
    Q_MOC_INCLUDE("meetinglibrary/DetailModels.h")
public:
    static constexpr std::chrono::milliseconds kCopyLabelTime {1800};
    static constexpr std::chrono::milliseconds kOutcomeTime {4000};
    static constexpr int kPeakBuckets = 160;

    // What the screen works with; the shared instances where none is given.
    struct Services
    {
        recorder::OrvoHistoryStore *history = nullptr;
        recorder::OrvoDecisionStore *decisions = nullptr;
        recorder::OrvoDictionaryStore *dictionary = nullptr;
        recorder::OrvoThreadStore *threads = nullptr;
        intelligence::OrvoResummarizer *resummarizer = nullptr;
        platform::UserDefaults *defaults = nullptr;
        Clock *clock = nullptr;
    };
    // What screens made from QML get (the application, or a test, sets them).
    static void setDefaultServices(const Services &services);
    static const Services &defaultServices();

    explicit OrvoMeetingDetail(QObject *parent = nullptr);
    OrvoMeetingDetail(const Services &services, QObject *parent = nullptr);
    ~OrvoMeetingDetail() override;

    QString meetingIdText() const;
    void setMeetingId(const QString &id);
    // Shows the meeting at once (no store access needed for the first frame).
    void show(const recorder::OrvoMeeting &meeting);
    // Makes a stored meeting of the same id the shown one; turns are rebuilt
    // only when its lines changed.
    void apply(const recorder::OrvoMeeting &meeting);
    const std::optional<recorder::OrvoMeeting> &meeting() const { return m_meeting; }

    bool hasMeeting() const { return m_meeting.has_value(); }
    QString title() const;
    QString meta() const;
    bool hasLines() const;
    bool hasSummary() const;
    bool summaryIsEmpty() const;
    QString headline() const;
    bool hasActionItems() const;
    bool triageable() const { return m_commitments->triageable(); }
    bool hasCompany() const;
    int topicCount() const;
    QString exportFileName() const;
    QUrl exportFolder() const;
    QMap<QString, QString> speakerNames() const { return m_speakerNames; }

    TurnListModel *turns() const { return m_turns.get(); }
    CommitmentListModel *commitments() const { return m_commitments.get(); }
    TextListModel *bullets() const { return m_bullets.get(); }
    TextListModel *openQuestions() const { return m_openQuestions.get(); }
    PeopleListModel *people() const { return m_people.get(); }
    TopicListModel *topics() const { return m_topics.get(); }
    MarkerListModel *markers() const { return m_markers.get(); }
    SectionListModel *sections() const { return m_sections.get(); }
    OrvoAudioPlayer *player() const { return m_player.get(); }
    bool hasRecording() const { return m_audioPath.has_value(); }
    QVariantList peaks() const;
    bool peaksDecoding() const { return m_peaksDecoding; }
    QString status() const;
    bool resummarizing() const { return m_resummarizing; }

    // The screen came on screen: store copy, speaker names, the recording.
    Q_INVOKABLE void appeared();
    // It left: playback stops.
    Q_INVOKABLE void disappeared();

    Q_INVOKABLE void copyTranscript();
    Q_INVOKABLE void copySummary();
    Q_INVOKABLE void copyActionItems();
    // Writes the whole meeting as UTF-8 text; false (and the status says why)
    // when it could not be written.
    Q_INVOKABLE bool exportTo(const QUrl &file);
    Q_INVOKABLE void regenerate();
    // The account sheet's answer; false (status "Couldn't set the account")
    // when no account could be set. A blank answer changes nothing.
    Q_INVOKABLE bool setAccount(const QString &text);
    // A far-end voice's name; blank removes it.
    Q_INVOKABLE void renameSpeaker(const QString &speakerId, const QString &name);
    // The name the rename field starts with.
    Q_INVOKABLE QString speakerName(const QString &speakerId) const;
    // The words of a line the correction sheet offers.
    Q_INVOKABLE QStringList correctableWords(const QString &text) const;
    // A case-insensitive correction, shown at once; false when blank. It is
    // written in the background: a failed write takes it back and the
    // status says "Couldn't save that change".
    Q_INVOKABLE bool addCorrection(const QString &heard, const QString &correct);
    // A verdict ("accept", "dismiss", "complete", "undo") on a commitment row.
    Q_INVOKABLE void decide(int row, const QString &verdict);
    // Plays from a moment (seconds from the start) while a recording is loaded.
    Q_INVOKABLE void playFrom(double seconds);

    // Shows a text in the header for the given time (a later one replaces it).
    void showStatus(const QString &text, std::chrono::milliseconds time);

signals:
    void meetingChanged();
    void recordingChanged();
    void peaksChanged();
    void statusChanged();
    // The text that went to the clipboard.
    void copied(const QString &text);

private:
    recorder::OrvoHistoryStore &history() const;
    recorder::OrvoDecisionStore &decisionStore() const;
    recorder::OrvoDictionaryStore &dictionary() const;
    recorder::OrvoTranscriptFormatter::Footer footer() const;
    void storeChanged();
    void meetingRemoved(const QUuid &id);
    void refreshCommitments();
    void copyAndConfirm(const QString &text, const QString &label);
    void reset();

    Services m_services;
    QUuid m_meetingId;
    std::optional<recorder::OrvoMeeting> m_meeting;
    QMap<QString, QString> m_speakerNames;
    std::optional<QString> m_audioPath;
    QList<float> m_peaks;
    bool m_peaksDecoding = false;
    bool m_resummarizing = false;
    bool m_onScreen = false;
    QString m_statusText;
    std::unique_ptr<Timer> m_statusTimer;
    std::unique_ptr<TurnListModel> m_turns;
    std::unique_ptr<CommitmentListModel> m_commitments;
    std::unique_ptr<TextListModel> m_bullets;
    std::unique_ptr<TextListModel> m_openQuestions;
    std::unique_ptr<PeopleListModel> m_people;
    std::unique_ptr<TopicListModel> m_topics;
    std::unique_ptr<MarkerListModel> m_markers;
    std::unique_ptr<SectionListModel> m_sections;
    std::unique_ptr<OrvoAudioPlayer> m_player;
    // Bumped whenever the shown meeting changes, so a late peak result for
    // an earlier meeting is dropped.
    int m_generation = 0;
};

} // namespace ph::meetinglibrary
