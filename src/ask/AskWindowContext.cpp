#include "ask/AskWindowContext.h"

#include "ask/AskFrontApp.h"
#include "workmemory/SecretRedactor.h"
#include "workmemory/WorkMemoryExclusion.h"
#include "workmemory/WorkMemoryWindowSource.h"

#include <QPointer>

namespace ph::ask {

using workmemory::DomainCategory;

AskWindowRead AskWindowContext::fromReading(const std::optional<workmemory::WorkMemoryAXReader::Reading> &reading,
                                            const QString &bundleId, const QString &appName,
                                            const workmemory::DomainCategoryIndex &domains)
{
    if (!reading)
        return {std::nullopt, Refusal::NoReading};
    const std::optional<QString> domain = reading->url ? workmemory::normalizedHost(*reading->url) : std::nullopt;
    if (workmemory::exclusionForBundleId(bundleId))
        return {std::nullopt, Refusal::Application};
    if (domain) {
        if (!domains.isLoaded())
            return {std::nullopt, Refusal::ListsNotLoaded};
        const std::optional<DomainCategory> category = domains.category(*domain);
        if (category
            && (*category == DomainCategory::Adult || *category == DomainCategory::Banking
                || *category == DomainCategory::Health))
            return {std::nullopt, Refusal::SensitiveSite};
    }
    const QString flattened = workmemory::flattenCapturedNodes(reading->nodes).text;
    const QString capped = capText(workmemory::redactSecrets(flattened).text);
    AskWindowContext context;
    context.appName = appName;
    if (reading->windowTitle)
        context.windowTitle = workmemory::redactSecrets(*reading->windowTitle).text;
    context.domain = domain;
    if (capped.size() < kMinimumText)
        context.readFoundNothing = true;
    else
        context.text = capped;
    return {context, Refusal::NoReading};
}

AskWindowContext AskWindowContext::fallback(const QString &appName, const std::optional<QString> &rawTitle,
                                            Refusal refusal)
{
    AskWindowContext context;
    context.appName = appName;
    // A sensitive page's title names the page (an account, a diagnosis): it
    // stays on this computer. Any other title is sent redacted.
    const bool titleMayLeave = refusal != Refusal::SensitiveSite && refusal != Refusal::ListsNotLoaded;
    if (titleMayLeave && rawTitle && !rawTitle->trimmed().isEmpty())
        context.windowTitle = workmemory::redactSecrets(*rawTitle).text;
    return context;
}

QString AskWindowContext::capText(const QString &text)
{
    if (text.size() <= kTextCap)
        return text;
    QString result;
    for (const QStringView line : QStringView(text).split(u'\n')) {
        if (result.size() + line.size() + 1 > kTextCap)
            break;
        if (!result.isEmpty())
            result += u'\n';
        result += line;
    }
    return result;
}

records::ChatContextBlock AskWindowContext::screenBlock(const AskWindowContext &context)
{
    records::ChatContextBlock block;
    block.source = QStringLiteral("screen");
    if (context.text && !context.text->isEmpty()) {
        block.sourceId = QStringLiteral("screen-now");
        QString title = QStringLiteral("On screen right now: ") + context.windowTitle.value_or(context.appName)
            + QStringLiteral(" (") + context.appName;
        if (context.domain)
            title += QStringLiteral(", ") + *context.domain;
        block.title = title + u')';
        block.text = *context.text;
        return block;
    }
    const QString windowName
        = context.windowTitle ? *context.windowTitle + QStringLiteral(" in ") + context.appName : context.appName;
    block.sourceId = context.appName;
    block.title = context.windowTitle.value_or(context.appName);
    if (context.readFoundNothing)
        block.text = QStringLiteral("The rep is looking at ") + windowName
            + QStringLiteral(". This app exposes no readable content to ")
            + QStringLiteral("accessibility, so its contents are NOT available for this question. Do not ")
            + QStringLiteral("describe what is on their screen from older captures \u2014 say you cannot see it.");
    else
        block.text = QStringLiteral("The rep is looking at ") + windowName + u'.';
    return block;
}

AskWindowReader::AskWindowReader(workmemory::WorkMemoryWindowSource &windows,
                                 const workmemory::DomainCategoryIndex *domains, QObject *parent)
    : QObject(parent)
    , m_windows(windows)
    , m_domains(domains)
{
    m_pool.setMaxThreadCount(1);
}

AskWindowReader::~AskWindowReader()
{
    m_pool.waitForDone();
}

void AskWindowReader::read(const AskFrontApp &app, const std::optional<QString> &title, Done done)
{
    if (app.bundleId.isEmpty() || app.name.isEmpty() || workmemory::exclusionForBundleId(app.bundleId, app.pid)) {
        done(std::nullopt);
        return;
    }
    const workmemory::FrontApplication front {app.bundleId, app.pid.value_or(0), app.window, app.name,
                                              title.value_or(QString())};
    QPointer<AskWindowReader> self(this);
    m_pool.start([self, front, title, done = std::move(done), windows = &m_windows, domains = m_domains] {
        const workmemory::DomainCategoryIndex &index = domains ? *domains : workmemory::DomainCategoryIndex::shared();
        const AskWindowRead result
            = AskWindowContext::fromReading(windows->readFocusedWindow(front), front.bundleId, front.name, index);
        if (!self)
            return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, result, front, title, done] {
                if (!self)
                    return;
                if (result.context)
                    done(result.context);
                else if (result.refusal == AskWindowContext::Refusal::Application)
                    done(std::nullopt);
                else
                    done(AskWindowContext::fallback(front.name, title, result.refusal));
            },
            Qt::QueuedConnection);
    });
}

} // namespace ph::ask

#include "moc_AskWindowContext.cpp"
