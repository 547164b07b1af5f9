#include "workmemory/WorkMemoryAXReader.h"

#include "meetings/MeetingModel.h"
#include "workmemory/SecretRedactor.h"

namespace ph::workmemory::WorkMemoryAXReader {

namespace ax = platform::accessibility;

const QSet<QString> &browserBundleIds()
{
    static const QSet<QString> ids = [] {
        QSet<QString> set {
            QStringLiteral("com.google.chrome"),
            QStringLiteral("com.google.chrome.beta"),
            QStringLiteral("com.google.chrome.canary"),
            QStringLiteral("com.apple.safari"),
            QStringLiteral("com.apple.safaritechnologypreview"),
            QStringLiteral("company.thebrowser.browser"),
            QStringLiteral("com.microsoft.edgemac"),
            QStringLiteral("com.microsoft.edgemac.beta"),
            QStringLiteral("org.mozilla.firefox"),
            QStringLiteral("org.mozilla.firefoxdeveloperedition"),
            QStringLiteral("com.brave.browser"),
            QStringLiteral("com.operasoftware.opera"),
            QStringLiteral("com.vivaldi.vivaldi"),
            // The Flatpak ids of the browsers on this desktop.
            QStringLiteral("org.chromium.chromium"),
            QStringLiteral("com.microsoft.edge"),
            QStringLiteral("com.opera.opera"),
            QStringLiteral("org.gnome.epiphany"),
            QStringLiteral("io.github.ungoogled_software.ungoogled_chromium"),
        };
        // Desktop entries and window classes name them too.
        for (const meetings::KnownBrowser &browser : meetings::knownBrowsers()) {
            for (const QString &name : browser.binaries)
                set.insert(name.toLower());
            for (const QString &name : browser.windowClasses)
                set.insert(name.toLower());
        }
        return set;
    }();
    return ids;
}

bool isBrowser(const QString &bundleId)
{
    return browserBundleIds().contains(bundleId.toLower());
}

std::optional<QString> stringAttribute(ax::Reader &reader, const ax::ElementPtr &element, ax::Attribute attribute)
{
    const ax::Value value = reader.attribute(element, attribute);
    const auto *text = std::get_if<QString>(&value);
    if (!text || text->isEmpty())
        return std::nullopt;
    return *text;
}

namespace {

QString textOf(const ax::Value &value)
{
    const auto *text = std::get_if<QString>(&value);
    return text ? *text : QString();
}

// The bus's role and subrole in the names the rest of work memory reads: a
// web document is a web area; a password field, and an editable field named
// like a secret, carry the secure subrole.
std::pair<QString, std::optional<QString>> nodeRole(const QList<ax::Value> &values)
{
    QString role = textOf(values.at(int(ax::WalkValue::Role)));
    if (role == ax::kDocumentWebRole)
        role = kWebAreaRole;
    std::optional<QString> subrole;
    bool editable = false;
    if (const auto *text = std::get_if<QString>(&values.at(int(ax::WalkValue::Subrole)))) {
        if (*text == ax::kEditableSubrole)
            editable = true;
        else
            subrole = *text;
    }
    if (role == ax::kPasswordTextRole)
        return {role, kSecureSubrole};
    return {role,
            readerSubrole(subrole, editable, textOf(values.at(int(ax::WalkValue::Title))),
                          textOf(values.at(int(ax::WalkValue::Description))))};
}

} // namespace

bool isMenuRole(const QString &role)
{
    static const QSet<QString> roles {
        QStringLiteral("menu bar"),        QStringLiteral("menu"),
        QStringLiteral("menu item"),       QStringLiteral("check menu item"),
        QStringLiteral("radio menu item"), QStringLiteral("tear off menu item"),
        QStringLiteral("popup menu"),
    };
    return roles.contains(role);
}

bool isHidden(const QList<ax::Value> &values)
{
    const auto *state = std::get_if<QString>(&values.at(int(ax::WalkValue::Shown)));
    return state && *state == ax::kHiddenState;
}

Walk walk(ax::Reader &reader, const ax::ElementPtr &root, const Clock &clock)
{
    Walk state;
    QList<ax::ElementPtr> stack {root};
    const auto started = clock.elapsed();
    while (!stack.isEmpty()) {
        const ax::ElementPtr element = stack.takeLast();
        if (state.count >= kElementLimit)
            break;
        if (clock.elapsed() - started > kTimeLimit)
            break;
        const auto values = reader.walkValues(element, kElementLimit - state.count - 1);
        ++state.count;
        if (!values || values->size() != ax::kWalkValueCount)
            continue;
        // What is not on screen (a closed menu's items, a hidden page) is
        // not read; the layer lists no children under it.
        if (isHidden(*values))
            continue;
        const auto [role, subrole] = nodeRole(*values);
        if (role == kWebAreaRole) {
            state.hasWebArea = true;
            if (!state.webAreaURL)
                state.webAreaURL = stringAttribute(reader, element, ax::Attribute::Address);
        }
        if (role == kColumnRole || isMenuRole(role))
            continue;
        for (ax::WalkValue which : {ax::WalkValue::Value, ax::WalkValue::Title, ax::WalkValue::Description}) {
            const auto *text = std::get_if<QString>(&values->at(int(which)));
            if (!text || text->isEmpty() || (state.lastEmitted && *state.lastEmitted == *text))
                continue;
            state.nodes.append({role, subrole, *text});
            state.chars += graphemeCount(*text);
            state.lastEmitted = *text;
        }
        if (const auto *children = std::get_if<QList<ax::ElementPtr>>(&values->at(int(ax::WalkValue::Children)))) {
            for (auto child = children->crbegin(); child != children->crend(); ++child)
                stack.append(*child);
        }
    }
    return state;
}

std::optional<Reading> readFocusedWindow(const FrontApplication &application, ax::Accessibility &accessibility,
                                         const Clock &clock)
{
    if (application.bundleId.isEmpty())
        return std::nullopt;
    std::optional<Reading> reading;
    accessibility.read([&](ax::Reader &reader) {
        reader.setMessagingTimeout(kMessagingTimeout);
        const ax::ElementPtr window = reader.focusedWindow(application.pid, application.title);
        if (!window)
            return;
        const auto started = clock.elapsed();
        Walk walked = walk(reader, window, clock);
        Reading result;
        result.windowTitle = stringAttribute(reader, window, ax::Attribute::Title);
        if (isBrowser(application.bundleId)) {
            result.url = stringAttribute(reader, window, ax::Attribute::Address);
            if (!result.url)
                result.url = walked.webAreaURL;
        }
        result.nodes = std::move(walked.nodes);
        result.stats = {walked.count, walked.chars, walked.hasWebArea};
        result.latency = std::chrono::duration<double>(clock.elapsed() - started).count();
        reading = std::move(result);
    });
    return reading;
}

} // namespace ph::workmemory::WorkMemoryAXReader
