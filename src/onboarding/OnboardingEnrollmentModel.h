#pragma once

#include "onboarding/OnboardingEnrollmentLists.h"
#include "onboarding/OnboardingState.h"
#include "recorder/OrvoEnrollment.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace ph::recorder {
class OrvoEnrollmentRecorder;
}
namespace ph::speech {
class OrvoModelManager;
}

namespace ph::onboarding {

// The voice enrolment step: lines built from the user's first name, the
// seller's company and its first competitor; a reading recorded with the
// calibration recorder; the judging of each name against what was heard; and
// the teaching of a missed name as a dictionary correction.
//
// Each reading is judged on its own words only (the recorder starts it
// empty). A word of the system's word list is never offered for teaching, and
// a correction counts as taught only once it is written. The enrolment counts
// as done (the mark handed to completeEnrollment) only after a reading in
// which a name was heard, or after a correction was saved.
class OnboardingEnrollmentModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ph::onboarding::OnboardingState *onboarding READ onboarding WRITE setOnboarding NOTIFY onboardingChanged)
    Q_PROPERTY(QString firstName READ firstName WRITE setFirstName NOTIFY firstNameChanged)
    Q_PROPERTY(ph::onboarding::EnrollmentLinesModel *lines READ lines CONSTANT)
    Q_PROPERTY(ph::onboarding::EnrollmentReviewModel *review READ review CONSTANT)
    Q_PROPERTY(QString phase READ phaseName NOTIFY changed)
    Q_PROPERTY(bool micCheck READ isMicCheck NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString primaryLabel READ primaryLabel NOTIFY changed)
    Q_PROPERTY(QString primaryIcon READ primaryIcon NOTIFY changed)
    Q_PROPERTY(QString secondaryLabel READ secondaryLabel NOTIFY changed)
    Q_PROPERTY(bool showListening READ showListening NOTIFY changed)
    Q_PROPERTY(bool recording READ isRecording NOTIFY changed)
    Q_PROPERTY(QString listeningLabel READ listeningLabel NOTIFY changed)
    Q_PROPERTY(QString listeningText READ listeningText NOTIFY changed)
    Q_PROPERTY(bool listeningEmpty READ listeningEmpty NOTIFY changed)
    Q_PROPERTY(QString startError READ startError NOTIFY changed)
    // Without a speech model: "Downloading the speech model — 37 %" while it
    // downloads, then why it failed; empty once a model is in place.
    Q_PROPERTY(QString modelNote READ modelNote NOTIFY changed)
    Q_PROPERTY(bool modelFailed READ modelFailed NOTIFY changed)
    // The particulars of a failed download (the way to set the model up by
    // hand), behind "Details".
    Q_PROPERTY(QString modelDetails READ modelDetails NOTIFY changed)
public:
    enum class Phase { Intro, Recording, Review };
    static constexpr char kMicCheckLine[] = "Hi there, I’m testing that Parleyhound can hear me clearly.";

    explicit OnboardingEnrollmentModel(QObject *parent = nullptr);
    ~OnboardingEnrollmentModel() override;

    OnboardingState *onboarding() const { return m_onboarding; }
    void setOnboarding(OnboardingState *onboarding);
    QString firstName() const { return m_firstName; }
    void setFirstName(const QString &name);
    EnrollmentLinesModel *lines() const { return m_lines; }
    EnrollmentReviewModel *review() const { return m_review; }
    recorder::OrvoEnrollmentRecorder &recorder() const { return *m_recorder; }

    Phase phase() const { return m_phase; }
    QString phaseName() const;
    // The names to judge, each once ignoring case.
    QStringList names() const;
    bool isMicCheck() const { return names().isEmpty(); }
    QString subtitle() const;
    QString primaryLabel() const;
    QString primaryIcon() const;
    QString secondaryLabel() const;
    bool showListening() const { return m_phase != Phase::Intro; }
    bool isRecording() const;
    QString listeningLabel() const;
    QString listeningText() const;
    bool listeningEmpty() const;
    QString startError() const;
    QString modelNote() const;
    bool modelFailed() const;
    QString modelDetails() const;
    // A reading asked for before the model was in place starts by itself
    // once the model arrives.
    bool waitsForModel() const { return m_startWhenModelArrives; }
    // The reading was asked for and waits for the model ("Waiting for the
    // speech model", "Stop waiting"); stopping it then judges nothing.
    bool waitingForModel() const;
    const QList<recorder::OrvoEnrollment::Match> &matches() const { return m_matches; }
    const QSet<QString> &confirmed() const { return m_confirmed; }
    // What finishing or skipping hands to completeEnrollment.
    bool enrollmentEarned() const { return m_earned; }
    // The name the demo cue is about, if any.
    std::optional<QString> demoCueSubject() const;

    // The step is shown: the lines, and the report when there is none yet.
    Q_INVOKABLE void begin();
    // The step goes away by any other way than its buttons: the microphone closes.
    Q_INVOKABLE void leave();
    // The large button: start reading, done reading, keep going.
    Q_INVOKABLE void primaryAction();
    // The footer button: skip for now, or read again.
    Q_INVOKABLE void secondaryAction();
    // The review's row `row` (a word to teach): stores the correction.
    Q_INVOKABLE void teach(int row);
    // Fetches the speech model again after a failed download.
    Q_INVOKABLE void retryModel();

    // Builds the lines from what is known now.
    void loadPhrases();

signals:
    void onboardingChanged();
    void firstNameChanged();
    void changed();

private:
    void startReading();
    void finishReading();
    void judge(const QString &heard);
    void complete();
    void readAgain();
    void setPhase(Phase phase);
    void revealCue();
    void modelArrived();

    QPointer<OnboardingState> m_onboarding;
    QPointer<speech::OrvoModelManager> m_models;
    QString m_firstName;
    std::unique_ptr<recorder::OrvoEnrollmentRecorder> m_recorder;
    EnrollmentLinesModel *m_lines;
    EnrollmentReviewModel *m_review;
    Phase m_phase = Phase::Intro;
    QList<recorder::OrvoEnrollment::Match> m_matches;
    QSet<QString> m_confirmed;
    bool m_didLoad = false;
    bool m_earned = false;
    bool m_leaving = false;
    bool m_startWhenModelArrives = false;
};

} // namespace ph::onboarding
