/*
 * Turns an optional report and three flags into a list of five readiness entries, each with a
 * state and, in some states, a hint for the next step. Blank text in the report counts as absent
 * throughout. The list is rebuilt from its inputs on each call and nothing is kept between calls,
 * while the two query functions work on any such list and find entries by id or state, not by
 * position.
 */
#include "onboarding/Capability.h"

namespace ph::onboarding {
namespace {

bool filled(const std::optional<QString> &text)
{
    return text && !text->trimmed().isEmpty();
}

qint64 filledCount(const std::optional<QStringList> &texts)
{
    // Counts the entries that still have text after trimming: a list holding "a", " " and "b"
    // gives 2, and a missing list gives 0.
    qint64 count = 0;
    for (const QString &text : texts.value_or(QStringList()))
        count += text.trimmed().isEmpty() ? 0 : 1;
    return count;
}

} // namespace

QString stateKey(Capability::Kind kind)
{
    switch (kind) {
    case Capability::Kind::Armed: return QStringLiteral("armed");
    case Capability::Kind::Partial: return QStringLiteral("partial");
    case Capability::Kind::NotYet: return QStringLiteral("notYet");
    }
    // Reached only by a value outside the enum; the switch has no default, so compilers can warn
    // when a new kind is not handled.
    return {};
}

QList<Capability> Capability::build(const std::optional<records::OnboardingReport> &report, bool micGranted,
                                    bool systemAudioGranted, bool dictionarySeeded)
{
    QList<Capability> list;

    Capability hearing {QStringLiteral("hearing"), QStringLiteral("Hearing the call"),
                        QStringLiteral("Both sides of the conversation, live."), notYet(), std::nullopt};
    // The microphone is checked first: without it the state stays NotYet even if system audio is
    // granted. The microphone alone counts as 1 of 2.
    if (!micGranted) {
        hearing.unlock = QStringLiteral("Allow your microphone to switch this on.");
    } else if (!systemAudioGranted) {
        hearing.state = partial(1, 2);
        hearing.unlock = QStringLiteral("Allow system audio and it hears them too, not just you.");
    } else {
        hearing.state = armed();
    }
    list.append(hearing);

    Capability names {QStringLiteral("names"), QStringLiteral("Your words"),
                      QStringLiteral("Your company and rivals spelled right in every transcript."), notYet(),
                      std::nullopt};
    if (dictionarySeeded)
        names.state = armed();
    else
        names.unlock = QStringLiteral("Read one line out loud and it learns them.");
    list.append(names);

    Capability business {QStringLiteral("business"), QStringLiteral("Knowing your business"),
                         QStringLiteral("Every cue grounded in what you actually sell."), notYet(), std::nullopt};
    // A missing report and a blank overview end the same way, with the entry at NotYet and a hint.
    if (report && filled(report->companyOverview))
        business.state = armed();
    else
        business.unlock = QStringLiteral("Tell us in a sentence what you sell.");
    list.append(business);

    Capability objections {QStringLiteral("objections"), QStringLiteral("Objection handling"),
                           QStringLiteral("When a rival comes up, you get the contrast."), notYet(), std::nullopt};
    // Rivals and answers are counted separately. An answer is a filled solution or a filled key
    // feature, so a challenge without a solution adds nothing.
    const qint64 competitors = report ? filledCount(report->mainCompetitors) : 0;
    qint64 answers = 0;
    if (report) {
        for (const auto &pair : report->howItHelps.value_or(QList<records::ChallengeSolution>()))
            answers += filled(pair.solution) ? 1 : 0;
        answers += filledCount(report->keyFeatures);
    }
    // Rivals are tested before answers: without a rival the entry stays NotYet however many
    // answers there are.
    if (competitors == 0) {
        objections.unlock = QStringLiteral("Name one competitor and this arms itself.");
    } else if (answers > 0) {
        objections.state = armed();
    } else {
        // The target is always one above the rivals named, as the missing part is an answer: 2
        // rivals without an answer read as 2 of 3. Naming more rivals raises both numbers and
        // never arms the entry.
        objections.state = partial(competitors, competitors + 1);
        objections.unlock
            = QStringLiteral("We know who you are up against. Tell us what you do better and we can answer them.");
    }
    list.append(objections);

    Capability buyers {QStringLiteral("buyers"), QStringLiteral("Buyer intel"),
                       QStringLiteral("Cues tuned to whoever is actually on the call."), notYet(), std::nullopt};
    qint64 roles = 0;
    if (report) {
        for (const auto &role : report->idealBuyerRoles.value_or(QList<records::BuyerRole>()))
            roles += filled(role.role) ? 1 : 0;
    }
    // One or two filled roles give 1 of 3 or 2 of 3, and three or more arm the entry. The partial
    // state carries no hint, so nextToUnlock passes over it.
    if (roles == 0)
        buyers.unlock = QStringLiteral("Add one buyer role to switch this on.");
    else if (roles < 3)
        buyers.state = partial(roles, 3);
    else
        buyers.state = armed();
    list.append(buyers);

    return list;
}

std::optional<Capability> Capability::nextToUnlock(const QList<Capability> &capabilities)
{
    // This order of priority differs from the build order: "names" comes second in the list but is
    // suggested last. An id missing from the list is skipped, and an empty list gives nullopt.
    for (const char *id : {"hearing", "business", "objections", "buyers", "names"}) {
        const auto it = std::find_if(capabilities.begin(), capabilities.end(),
                                     [id](const Capability &c) { return c.id == QLatin1String(id); });
        if (it != capabilities.end() && !it->isArmed() && it->unlock)
            return *it;
    }
    return std::nullopt;
}

qsizetype Capability::armedCount(const QList<Capability> &capabilities)
{
    // Partial entries do not count, so two armed and one partial give 2.
    return std::count_if(capabilities.begin(), capabilities.end(), [](const Capability &c) { return c.isArmed(); });
}

} // namespace ph::onboarding
