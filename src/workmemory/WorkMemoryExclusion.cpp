#include "workmemory/WorkMemoryExclusion.h"

#include <QCoreApplication>
#include <QFile>

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace ph::workmemory {

namespace {

// Identifier prefixes. Each list holds the desktop ids and window classes of
// the Linux programs of its kind as well as the identifiers other systems use.
constexpr std::array kSelf {"com.new.parleyhound", "parleyhound"};

constexpr std::array kPasswordManagers {"com.1password", "com.agilebits", "com.bitwarden", "com.dashlane",
                                        "com.lastpass", "com.sinew", "org.keepassxc", "com.kee", "in.enpass",
                                        "com.nordpass", "com.proton.pass",
                                        // Linux desktop ids and window classes.
                                        "1password", "bitwarden", "keepassxc", "keepass2", "org.gnome.world.secrets",
                                        "org.gnome.passwordsafe", "gnome-passwordsafe", "enpass", "proton-pass",
                                        "proton pass", "nordpass", "org.kde.keepassxc", "com.github.keepassxreboot"};

constexpr std::array kCredentialSurfaces {
    "com.apple.keychainaccess", "com.apple.password", "com.apple.loginwindow", "com.apple.CryptoTokenKit",
    "com.apple.coreautha",
    // The keyring, its prompts and the polkit authentication agents.
    "org.gnome.seahorse", "seahorse", "gcr-prompter", "org.gnome.keyring", "gnome-keyring", "polkit-gnome",
    "polkit-kde", "org.kde.polkit-kde-authentication-agent", "lxpolkit", "lxqt-policykit", "mate-polkit", "xfce-polkit",
    "org.kde.kwalletmanager", "kwalletmanager", "org.kde.kwalletd", "kwalletd", "org.kde.ksecretd", "ksshaskpass",
    "ssh-askpass", "pinentry"};

constexpr std::array kTerminals {
    "com.apple.terminal", "com.googlecode.iterm2", "dev.warp.", "com.mitchellh.ghostty", "net.kovidgoyal.kitty",
    "org.alacritty", "com.github.wez.wezterm", "co.zeit.hyper", "org.tabby",
    // Linux desktop ids and window classes.
    "org.gnome.terminal", "gnome-terminal", "org.gnome.console", "kgx", "org.gnome.ptyxis", "ptyxis", "org.kde.konsole",
    "konsole", "org.kde.yakuake", "yakuake", "xterm", "uxterm", "urxvt", "rxvt", "xfce4-terminal", "mate-terminal",
    "lxterminal", "qterminal", "tilix", "com.gexperts.tilix", "terminator", "guake", "io.elementary.terminal",
    "com.raggesilver.blackbox", "kitty", "alacritty", "org.wezfurlong.wezterm", "wezterm", "ghostty", "sakura",
    "terminology", "cool-retro-term", "warp-terminal", "dev.warp"};

template<std::size_t N> std::optional<QString> firstMatch(const QString &lower, const std::array<const char *, N> &list)
{
    for (const char *entry : list) {
        const QString text = QString::fromLatin1(entry);
        if (lower.startsWith(lowerCased(text)))
            return text;
    }
    return std::nullopt;
}

// White space that trimming removes: tabs and the space separators, not line breaks.
bool isTrimmedSpace(QChar c)
{
    return c == u'\t' || u_charType(c.unicode()) == U_SPACE_SEPARATOR;
}

QStringView trimmedSpaces(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isTrimmedSpace(text[start]))
        ++start;
    while (end > start && isTrimmedSpace(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

int compareBytes(QByteArrayView a, QByteArrayView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    if (common > 0) {
        if (const int order = std::memcmp(a.data(), b.data(), size_t(common)))
            return order;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

QString lowerCased(QStringView text)
{
    if (text.isEmpty())
        return {};
    QString out(text.size(), Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = u_strToLower(reinterpret_cast<UChar *>(out.data()), int32_t(out.size()),
                                  reinterpret_cast<const UChar *>(text.data()), int32_t(text.size()), "", &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.resize(length);
        status = U_ZERO_ERROR;
        length = u_strToLower(reinterpret_cast<UChar *>(out.data()), int32_t(out.size()),
                              reinterpret_cast<const UChar *>(text.data()), int32_t(text.size()), "", &status);
    }
    if (U_FAILURE(status))
        return text.toString().toLower();
    out.resize(length);
    return out;
}

std::optional<ExclusionReason> exclusionForBundleId(QStringView bundleId, std::optional<qint64> pid)
{
    if (pid && *pid == QCoreApplication::applicationPid())
        return ExclusionReason::selfCapture();
    const QString lower = lowerCased(bundleId);
    if (firstMatch(lower, kSelf))
        return ExclusionReason::selfCapture();
    if (auto entry = firstMatch(lower, kPasswordManagers))
        return ExclusionReason::passwordManager(*entry);
    if (auto entry = firstMatch(lower, kCredentialSurfaces))
        return ExclusionReason::systemCredentialSurface(*entry);
    if (auto entry = firstMatch(lower, kTerminals))
        return ExclusionReason::terminal(*entry);
    return std::nullopt;
}

std::optional<QString> normalizedHost(QStringView address)
{
    QString text = lowerCased(trimmedSpaces(address));
    if (const qsizetype scheme = text.indexOf(QLatin1String("://")); scheme >= 0)
        text = text.mid(scheme + 3);
    // The authority ends at the first "/", "?" or "#"; user information is
    // everything in it up to its last "@". An "@" in the path, the query or
    // the fragment never decides the host.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'/' || text[i] == u'?' || text[i] == u'#') {
            text.truncate(i);
            break;
        }
    }
    if (const qsizetype at = text.lastIndexOf(u'@'); at >= 0)
        text = text.mid(at + 1);
    if (const qsizetype colon = text.indexOf(u':'); colon >= 0) {
        const bool numericPort
            = std::all_of(text.cbegin() + colon + 1, text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (numericPort)
            text.truncate(colon);
    }
    while (text.endsWith(u'.'))
        text.chop(1);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<SortedDomainFile> SortedDomainFile::load(const QString &path)
{
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = file->size();
    if (size >= qint64(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    SortedDomainFile list;
    if (size == 0) {
        list.indexLines();
        return list;
    }
    if (uchar *mapped = file->map(0, size)) {
        list.m_mapped = std::move(file);
        list.m_data = reinterpret_cast<const char *>(mapped);
        list.m_size = qsizetype(size);
    } else {
        list.m_owned = file->readAll();
        if (list.m_owned.size() != size)
            return std::nullopt;
        list.m_data = list.m_owned.constData();
        list.m_size = list.m_owned.size();
    }
    list.indexLines();
    return list;
}

SortedDomainFile SortedDomainFile::fromBytes(QByteArray bytes)
{
    SortedDomainFile list;
    list.m_owned = std::move(bytes);
    list.m_data = list.m_owned.constData();
    list.m_size = list.m_owned.size();
    list.indexLines();
    return list;
}

void SortedDomainFile::indexLines()
{
    m_lineStarts.clear();
    if (m_size == 0)
        return;
    m_lineStarts.reserve(size_t(m_size / 16 + 1));
    m_lineStarts.push_back(0);
    const char *at = m_data;
    const char *end = m_data + m_size;
    while (const void *found = std::memchr(at, '\n', size_t(end - at))) {
        const char *next = static_cast<const char *>(found) + 1;
        if (next == end)
            break;
        m_lineStarts.push_back(qint32(next - m_data));
        at = next;
    }
}

QByteArrayView SortedDomainFile::line(qsizetype index) const
{
    const qint32 start = m_lineStarts[size_t(index)];
    const char *begin = m_data + start;
    const void *lf = std::memchr(begin, '\n', size_t(m_size - start));
    const char *end = lf ? static_cast<const char *>(lf) : m_data + m_size;
    return QByteArrayView(begin, end - begin);
}

bool SortedDomainFile::contains(QByteArrayView domain) const
{
    qsizetype low = 0;
    qsizetype high = lineCount() - 1;
    while (low <= high) {
        const qsizetype middle = (low + high) / 2;
        const int order = compareBytes(line(middle), domain);
        if (order == 0)
            return true;
        if (order < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return false;
}

const DomainCategoryIndex &DomainCategoryIndex::shared()
{
    static const DomainCategoryIndex index = loadShipped();
    return index;
}

DomainCategoryIndex DomainCategoryIndex::loadShipped(const QString &resourceFolder)
{
    // Only the program's own resources: a folder found through the working
    // directory would let whoever owns it decide what is excluded.
    if (!resourceFolder.startsWith(u':'))
        return {};
    return loadFolder(resourceFolder);
}

DomainCategoryIndex DomainCategoryIndex::loadFolder(const QString &folder)
{
    DomainCategoryIndex index;
    index.banking = parseList(readAll(folder + QStringLiteral("/domains-banking.txt")));
    index.health = parseList(readAll(folder + QStringLiteral("/domains-health.txt")));
    index.adult = SortedDomainFile::load(folder + QStringLiteral("/domains-adult.txt"));
    return index;
}

QSet<QString> DomainCategoryIndex::parseList(const QByteArray &utf8)
{
    QSet<QString> set;
    const QString text = QString::fromUtf8(utf8);
    for (QStringView line : QStringView(text).split(u'\n')) {
        const QString entry = lowerCased(trimmedSpaces(line));
        if (!entry.isEmpty() && !entry.startsWith(u'#'))
            set.insert(entry);
    }
    return set;
}

QStringList DomainCategoryIndex::candidates(const QString &host)
{
    QStringList list {host};
    QStringView rest(host);
    for (;;) {
        const qsizetype dot = rest.indexOf(u'.');
        if (dot < 0)
            break;
        rest = rest.mid(dot + 1);
        if (!rest.contains(u'.'))
            break;
        list.append(rest.toString());
    }
    return list;
}

std::optional<DomainCategory> DomainCategoryIndex::category(const QString &host) const
{
    for (const QString &candidate : candidates(host)) {
        if (banking.contains(candidate))
            return DomainCategory::Banking;
        if (health.contains(candidate))
            return DomainCategory::Health;
        if (adult && adult->contains(candidate.toUtf8()))
            return DomainCategory::Adult;
    }
    return std::nullopt;
}

bool DomainCategoryIndex::isLoaded() const
{
    return !banking.isEmpty() && !health.isEmpty() && adult && adult->lineCount() > 0;
}

const CapturePolicy &CapturePolicy::shared()
{
    static const CapturePolicy policy {{DomainCategory::Adult, DomainCategory::Banking, DomainCategory::Health},
                                       std::nullopt};
    return policy;
}

std::optional<ExclusionReason> exclusionFor(QStringView bundleId, std::optional<qint64> pid,
                                            const std::optional<QString> &pageAddress, const DomainCategoryIndex &index,
                                            const CapturePolicy &policy)
{
    if (auto reason = exclusionForBundleId(bundleId, pid))
        return reason;
    if (policy.captureScopeBundleIds && !policy.captureScopeBundleIds->contains(bundleId.toString()))
        return ExclusionReason::outOfScope(bundleId.toString());
    if (!pageAddress)
        return std::nullopt;
    const auto host = normalizedHost(*pageAddress);
    if (!host)
        return std::nullopt;
    if (!index.isLoaded())
        return ExclusionReason::denylistUnavailable();
    if (const auto category = index.category(*host); category && policy.blockedDomainCategories.contains(*category))
        return ExclusionReason::domainCategory(*category, *host);
    return std::nullopt;
}

} // namespace ph::workmemory
