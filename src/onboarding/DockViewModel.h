#pragma once

#include "design/TextRowsModel.h"
#include "livecoach/Cue.h"
#include "onboarding/OnboardingState.h"
#include "onboarding/RowListModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <QVariant>

namespace ph::onboarding {

// The dock beside the onboarding steps in a wide window, and the readiness
// strip that stands in for it in a narrow one: what the assistant knows of
// the seller so far, as one card per step, above the readiness rows. Read
// from the shown report at every change; it changes nothing.
class DockViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ph::onboarding::OnboardingState *onboarding READ onboarding WRITE setOnboarding NOTIFY onboardingChanged)
    // The step to illustrate (an OnboardingStep); the state's own when not set.
    Q_PROPERTY(int step READ step WRITE setStep NOTIFY changed)
    // "empty", "hearing", "soFar", "grounded", "buyers", "firstCue",
    // "prepped", "armed" or "words".
    Q_PROPERTY(QString card READ card NOTIFY changed)
    Q_PROPERTY(int cardSpacing READ cardSpacing NOTIFY changed)
    Q_PROPERTY(QString companyName READ companyName NOTIFY changed)
    Q_PROPERTY(QString companyUrl READ companyUrl NOTIFY changed)
    // The so-far card heads with the company when the report names it.
    Q_PROPERTY(bool namesCompany READ namesCompany NOTIFY changed)
    // Rows {label, value}: "What you do", "You sell".
    Q_PROPERTY(ph::onboarding::RowListModel *facts READ facts CONSTANT)
    // The first products, buyer roles and rivals, one row each (role "text").
    Q_PROPERTY(ph::design::TextRowsModel *productNames READ productRows CONSTANT)
    Q_PROPERTY(ph::design::TextRowsModel *buyerNames READ buyerRows CONSTANT)
    Q_PROPERTY(ph::design::TextRowsModel *rivalNames READ rivalRows CONSTANT)
    Q_PROPERTY(QString firstRival READ firstRival NOTIFY changed)
    Q_PROPERTY(QVariant cuePill READ cuePill NOTIFY changed)
    Q_PROPERTY(QString cueDetail READ cueDetail NOTIFY changed)
    // The prepped-meeting example.
    Q_PROPERTY(QString preppedCompany READ preppedCompany NOTIFY changed)
    Q_PROPERTY(QString preppedWho READ preppedWho NOTIFY changed)
    Q_PROPERTY(QString preppedAsk READ preppedAsk NOTIFY changed)
    // The strip: "2/5 ready" and the next step's hint.
    Q_PROPERTY(QString readyText READ readyText NOTIFY changed)
    Q_PROPERTY(QString nextHint READ nextHint NOTIFY changed)
public:
    explicit DockViewModel(QObject *parent = nullptr);

    OnboardingState *onboarding() const { return m_state; }
    void setOnboarding(OnboardingState *state);
    int step() const;
    void setStep(int step);

    QString card() const;
    int cardSpacing() const;
    QString companyName() const;
    QString companyUrl() const;
    bool namesCompany() const;
    RowListModel *facts() const { return m_facts; }
    QStringList productNames() const;
    QStringList buyerNames() const;
    QStringList rivalNames() const;
    design::TextRowsModel *productRows() const { return m_productRows; }
    design::TextRowsModel *buyerRows() const { return m_buyerRows; }
    design::TextRowsModel *rivalRows() const { return m_rivalRows; }
    QString firstRival() const;
    QVariant cuePill() const;
    QString cueDetail() const;
    QString preppedCompany() const;
    QString preppedWho() const;
    QString preppedAsk() const;
    QString readyText() const;
    QString nextHint() const;

    // Rules over the shown report, for the tests.
    static QStringList competitorNames(const std::optional<records::OnboardingReport> &report);
    static QStringList buyerRoleNames(const std::optional<records::OnboardingReport> &report);
    static QList<std::pair<QString, QString>> knownFacts(const std::optional<records::OnboardingReport> &report);

signals:
    void onboardingChanged();
    void changed();

private:
    std::optional<records::OnboardingReport> shown() const;
    std::optional<livecoach::CueFrame> demoCue() const;
    void refresh();

    QPointer<OnboardingState> m_state;
    int m_step = -1;
    RowListModel *m_facts;
    design::TextRowsModel *m_productRows;
    design::TextRowsModel *m_buyerRows;
    design::TextRowsModel *m_rivalRows;
};

} // namespace ph::onboarding
