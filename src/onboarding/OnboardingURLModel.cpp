/*
 * Fills, checks and submits the company website that an analysis starts from. prefill() gives the
 * field its first value; submit() trims the text, puts it through websiteProblem() and either
 * keeps a message for the field or hands the address to the onboarding state. Loading, errors and
 * failed resumes belong to that state, and the getters read them on demand instead of keeping
 * copies. prefill() needs the flow, and for the report also the state, to be set first; submit()
 * needs only the state.
 */
#include "onboarding/OnboardingURLModel.h"

#include "onboarding/FollowState.h"
#include "onboarding/OnboardingFlow.h"
#include "onboarding/OnboardingState.h"
#include "platform/UserDefaults.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>

namespace ph::onboarding {
namespace {

const QString kEmptyWebsite = QStringLiteral("Please enter your company website");
const QString kNotAWebsite
    = QStringLiteral("That doesn't look like a website. Try your company's domain, like acme.com.");
const QString kWrongScheme = QStringLiteral("Only http:// and https:// websites can be analysed.");
const QString kAddress = QStringLiteral("Enter your company's domain name, like acme.com, not an IP address.");
const QString kLocalName = QStringLiteral("Enter your company's public domain, like acme.com.");
const QString kPort = QStringLiteral("Leave out the port: just the website, like acme.com.");
const QString kUserInfo = QStringLiteral("Leave out the user name and password: just the website, like acme.com.");

// Letters, digits and inner hyphens, 63 characters at most.
bool isLabel(const QString &label)
{
    // One character, up to 61 inner ones and a closing one add up to 63. Upper case does not
    // match, so websiteProblem() lower-cases the host first.
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9]([a-z0-9-]{0,61}[a-z0-9])?$"));
    return pattern.match(label).hasMatch();
}

// The last label names a top-level domain: letters, or a punycode name.
bool isTopLevel(const QString &label)
{
    static const QRegularExpression pattern(QStringLiteral("^([a-z]{2,63}|xn--[a-z0-9-]{1,59})$"));
    return pattern.match(label).hasMatch();
}

} // namespace

OnboardingURLModel::OnboardingURLModel(QObject *parent)
    : QObject(parent)
{ }

void OnboardingURLModel::setOnboarding(OnboardingState *state)
{
    if (!followState(
            m_state, state, this,
            {&OnboardingState::isLoadingChanged, &OnboardingState::errorChanged, &OnboardingState::resumeFailedChanged},
            &OnboardingURLModel::changed))
        return;
    emit changed();
}

void OnboardingURLModel::setFlow(OnboardingFlow *flow)
{
    if (m_flow == flow)
        return;
    m_flow = flow;
    emit changed();
}

void OnboardingURLModel::setUrl(const QString &url)
{
    if (m_url == url)
        return;
    // The field's message is left alone while the text changes; submit() is what replaces or
    // clears it.
    m_url = url;
    emit changed();
}

void OnboardingURLModel::setUrlError(const QString &error)
{
    if (m_urlError == error)
        return;
    m_urlError = error;
    emit changed();
}

QString OnboardingURLModel::title() const
{
    return m_isReboard ? QStringLiteral("Refresh your seller profile") : QStringLiteral("Let\u2019s get you set up");
}

QString OnboardingURLModel::subtitle() const
{
    return m_isReboard ? QStringLiteral("We\u2019ll go through your website, products, and buyers again. Confirm your "
                                        "site or change it.")
                       : QStringLiteral("Start with your company website. We\u2019ll take it from there.");
}

bool OnboardingURLModel::hasWebsite() const
{
    return !trimmedBlanks(m_url).isEmpty();
}

bool OnboardingURLModel::isStarting() const
{
    return m_state && m_state->isLoading();
}

QString OnboardingURLModel::errorText() const
{
    return m_state ? m_state->errorText() : QString();
}

bool OnboardingURLModel::showsBackToLogin() const
{
    return offersBackToLogin(errorText());
}

bool OnboardingURLModel::offersBackToLogin(const QString &error)
{
    const QString lower = error.toLower();
    return lower.contains(QLatin1String("unauthorized")) || lower.contains(QLatin1String("log in"))
        || lower.contains(QLatin1String("sign in"));
}

bool OnboardingURLModel::showsRetry() const
{
    return m_state && m_state->resumeFailed();
}

void OnboardingURLModel::prefill()
{
    // A field with text in it, even only blanks, stops here before the defaults are read, so a
    // handed-over website stays stored for a later call.
    if (!m_url.isEmpty() || !m_flow)
        return;
    platform::UserDefaults &defaults = m_flow->defaults();
    const QString handedOver = defaults.string(QLatin1String(kReboardKey));
    if (!handedOver.isEmpty()) {
        // The members are set directly rather than through setUrl(), so the address and the
        // re-analysis texts reach QML under a single changed().
        m_url = stripScheme(handedOver);
        defaults.remove(QLatin1String(kReboardKey));
        m_isReboard = true;
        emit changed();
        return;
    }
    if (!m_state || !m_state->report())
        return;
    const QString website = m_state->report()->productOrServiceUrl.value_or(QString());
    if (website.isEmpty())
        return;
    m_url = stripScheme(website);
    // A website from the report alone does not make this a re-analysis; that also takes the stored
    // mark of an earlier completion.
    m_isReboard = defaults.boolValue(QLatin1String(kEverCompletedKey));
    emit changed();
}

void OnboardingURLModel::submit()
{
    // A second Return while the analysis starts would start it twice.
    if (!m_state || isStarting())
        return;
    const QString website = trimmedBlanks(m_url);
    if (website.isEmpty()) {
        setUrlError(kEmptyWebsite);
        return;
    }
    if (const std::optional<QString> problem = websiteProblem(website)) {
        setUrlError(*problem);
        return;
    }
    setUrlError({});
    m_state->startAnalysis(website);
}

void OnboardingURLModel::backToLogin()
{
    if (m_flow)
        m_flow->signOut();
}

void OnboardingURLModel::retry()
{
    if (m_state && m_state->resumeFailed())
        m_state->resume();
}

QString OnboardingURLModel::stripScheme(const QString &text)
{
    QString rest = text.trimmed();
    for (const QLatin1String scheme : {QLatin1String("https://"), QLatin1String("http://")}) {
        if (rest.startsWith(scheme, Qt::CaseInsensitive))
            rest = rest.mid(scheme.size());
    }
    return rest;
}

QString OnboardingURLModel::trimmedBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) {
        return c == u' ' || c == u'\t';
    };
    // Text of blanks only, such as two spaces, moves start to end (2 and 2). The second loop then
    // does not run and the result is empty.
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

std::optional<QString> OnboardingURLModel::websiteProblem(const QString &website)
{
    QString address = website;
    const qsizetype schemeEnd = address.indexOf(QLatin1String("://"));
    if (schemeEnd >= 0) {
        const QString scheme = address.left(schemeEnd).toLower();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
            return kWrongScheme;
    } else {
        address.prepend(QLatin1String("https://"));
    }
    // This also catches a line break at either end, which trimmedBlanks() leaves in place.
    for (const QChar c : address) {
        if (c.isSpace())
            return kNotAWebsite;
    }
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid())
        return kNotAWebsite;
    // userInfo() is empty when nothing stands before the "@", so the authority is searched for the
    // sign as well.
    if (!url.userInfo().isEmpty() || url.authority().contains(u'@'))
        return kUserInfo;
    // QUrl gives -1 when no port is written; a written ":443" is refused too, although it is the
    // https default.
    if (url.port() != -1)
        return kPort;
    const QString host = url.host();
    if (host.isEmpty())
        return kNotAWebsite;
    if (!QHostAddress(host).isNull() || url.authority().startsWith(u'['))
        return kAddress;
    // The label patterns know only ASCII, so an international name is checked in its punycode
    // form: "bücher.com" becomes "xn--bcher-kva.com". An empty result means the host could not be
    // converted.
    const QString ace = QString::fromLatin1(QUrl::toAce(host)).toLower();
    if (ace.isEmpty())
        return kNotAWebsite;
    // "acme.com." splits into "acme", "com" and an empty label. Dropping that one first also lets
    // "localhost." be recognised below.
    QStringList labels = ace.split(u'.');
    if (labels.size() > 1 && labels.last().isEmpty())
        labels.removeLast(); // "acme.com."
    if (labels.last() == QLatin1String("localhost") || labels.last() == QLatin1String("local")
        || labels.last() == QLatin1String("internal") || labels.size() < 2)
        return kLocalName;
    for (const QString &label : labels) {
        if (!isLabel(label))
            return kNotAWebsite;
    }
    // "acme.123" passes the label check, but its last label is neither letters nor punycode.
    if (!isTopLevel(labels.last()))
        return kNotAWebsite;
    return std::nullopt;
}

} // namespace ph::onboarding

#include "moc_OnboardingURLModel.cpp"
