#pragma once

#include "onboarding/OnboardingFlow.h"
#include "onboarding/OnboardingState.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace ph::onboarding {

// The company website step: the field as typed, its own message, the first-run
// or re-analysis texts, and the start of the analysis. The field is filled
// when the screen opens: from a website handed over for a re-analysis
// ("ph_reboard_company_url", used once), else from the report's website.
//
// Only an http or https address whose host is a domain name is sent; an IP
// address, a local name, a port or a user name is refused with a sentence
// under the field. Return while an analysis is starting does nothing.
class OnboardingURLModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ph::onboarding::OnboardingState *onboarding READ onboarding WRITE setOnboarding NOTIFY changed)
    Q_PROPERTY(ph::onboarding::OnboardingFlow *flow READ flow WRITE setFlow NOTIFY changed)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY changed)
    // The field's own message; empty when there is none.
    Q_PROPERTY(QString urlError READ urlError NOTIFY changed)
    Q_PROPERTY(bool isReboard READ isReboard NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(bool hasWebsite READ hasWebsite NOTIFY changed)
    // The analyze button takes clicks.
    Q_PROPERTY(bool isActive READ isActive NOTIFY changed)
    Q_PROPERTY(bool isStarting READ isStarting NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // The error speaks of the sign-in: the screen offers "← Back to log in".
    Q_PROPERTY(bool showsBackToLogin READ showsBackToLogin NOTIFY changed)
    // The onboarding's status could not be read: the screen offers to try again.
    Q_PROPERTY(bool showsRetry READ showsRetry NOTIFY changed)
public:
    static constexpr char kReboardKey[] = "ph_reboard_company_url";
    static constexpr char kEverCompletedKey[] = "ph_onboarding_ever_completed";

    explicit OnboardingURLModel(QObject *parent = nullptr);

    OnboardingState *onboarding() const { return m_state; }
    void setOnboarding(OnboardingState *state);
    OnboardingFlow *flow() const { return m_flow; }
    void setFlow(OnboardingFlow *flow);
    QString url() const { return m_url; }
    void setUrl(const QString &url);
    QString urlError() const { return m_urlError; }
    bool isReboard() const { return m_isReboard; }
    QString title() const;
    QString subtitle() const;
    bool hasWebsite() const;
    bool isStarting() const;
    bool isActive() const { return hasWebsite() && !isStarting(); }
    QString errorText() const;
    bool showsBackToLogin() const;
    bool showsRetry() const;

    // Fills an empty field as the screen opens.
    Q_INVOKABLE void prefill();
    // The analyze button and Return in the field.
    Q_INVOKABLE void submit();
    Q_INVOKABLE void backToLogin();
    Q_INVOKABLE void retry();

    // The website without a leading "https://" or "http://" (any letter case).
    static QString stripScheme(const QString &text);
    // Spaces and tabs (not line breaks) off both ends.
    static QString trimmedBlanks(const QString &text);
    // An error that speaks of the sign-in ("unauthorized", "log in"; our own
    // sentences say "sign in"), in any letter case.
    static bool offersBackToLogin(const QString &error);
    // Why a trimmed, non-empty website cannot be analysed; none when it can.
    static std::optional<QString> websiteProblem(const QString &website);

signals:
    void changed();

private:
    void setUrlError(const QString &error);

    QPointer<OnboardingState> m_state;
    QPointer<OnboardingFlow> m_flow;
    QString m_url;
    QString m_urlError;
    bool m_isReboard = false;
};

} // namespace ph::onboarding
