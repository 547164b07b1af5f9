#include "workmemory/WorkMemoryText.h"

#include <QLocale>

#include <unicode/ubrk.h>
#include <unicode/ucal.h>
#include <unicode/uchar.h>
#include <unicode/uregex.h>
#include <unicode/ustring.h>

#include <atomic>
#include <memory>
#include <unordered_map>

namespace ph::workmemory {

namespace {

struct RegexCloser
{
    void operator()(URegularExpression *regex) const { uregex_close(regex); }
};
using Regex = std::unique_ptr<URegularExpression, RegexCloser>;

std::atomic<int> g_nextPatternsId {0};

const UChar *units(QStringView text)
{
    return reinterpret_cast<const UChar *>(text.utf16());
}

} // namespace

bool isWordScalar(char32_t scalar)
{
    return (U_GET_GC_MASK(UChar32(scalar)) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

QString lowerFull(QStringView text)
{
    if (text.isEmpty())
        return {};
    QString result(text.size() + 8, Qt::Uninitialized);
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = u_strToLower(reinterpret_cast<UChar *>(result.data()), int32_t(result.size()),
                                            units(text), int32_t(text.size()), "", &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            result.resize(length);
            continue;
        }
        if (U_FAILURE(status))
            return text.toString().toLower();
        result.resize(length);
        return result;
    }
    return text.toString().toLower();
}

std::vector<qsizetype> graphemeBoundaries(QStringView text)
{
    std::vector<qsizetype> bounds {0};
    if (text.isEmpty())
        return bounds;
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator *iterator = ubrk_open(UBRK_CHARACTER, "", units(text), int32_t(text.size()), &status);
    if (U_FAILURE(status) || !iterator) {
        for (qsizetype i = 1; i <= text.size(); ++i)
            bounds.push_back(i);
        return bounds;
    }
    bounds.reserve(size_t(text.size()) + 1);
    for (int32_t at = ubrk_next(iterator); at != UBRK_DONE; at = ubrk_next(iterator))
        bounds.push_back(at);
    ubrk_close(iterator);
    return bounds;
}

bool isLetterAt(QStringView text, qsizetype at)
{
    if (at < 0 || at >= text.size())
        return false;
    char32_t scalar = text[at].unicode();
    if (QChar::isHighSurrogate(scalar) && at + 1 < text.size() && text[at + 1].isLowSurrogate())
        scalar = QChar::surrogateToUcs4(text[at], text[at + 1]);
    return u_isalpha(UChar32(scalar));
}

TextPatterns::TextPatterns(QStringList patterns)
    : m_patterns(std::move(patterns))
    , m_id(g_nextPatternsId++)
{ }

QString TextPatterns::replaceEach(const QString &text) const
{
    // ICU's compiled patterns are not shared between threads: each thread
    // compiles its own set once.
    thread_local std::unordered_map<int, std::vector<Regex>> compiled;
    auto found = compiled.find(m_id);
    if (found == compiled.end()) {
        std::vector<Regex> regexes;
        for (const QString &pattern : m_patterns) {
            UErrorCode status = U_ZERO_ERROR;
            Regex regex(uregex_open(units(pattern), int32_t(pattern.size()), 0, nullptr, &status));
            if (U_SUCCESS(status) && regex)
                regexes.push_back(std::move(regex));
        }
        found = compiled.emplace(m_id, std::move(regexes)).first;
    }
    static const UChar space[] = {u' ', 0};
    QString current = text;
    for (const Regex &regex : found->second) {
        if (current.isEmpty())
            break;
        UErrorCode status = U_ZERO_ERROR;
        uregex_setText(regex.get(), units(current), int32_t(current.size()), &status);
        if (U_FAILURE(status) || !uregex_find(regex.get(), 0, &status))
            continue;
        status = U_ZERO_ERROR;
        QString out(current.size() + 16, Qt::Uninitialized);
        int32_t length = uregex_replaceAll(regex.get(), space, 1, reinterpret_cast<UChar *>(out.data()),
                                           int32_t(out.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            status = U_ZERO_ERROR;
            out.resize(length);
            uregex_reset(regex.get(), 0, &status);
            length = uregex_replaceAll(regex.get(), space, 1, reinterpret_cast<UChar *>(out.data()),
                                       int32_t(out.size()), &status);
        }
        if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING)
            continue;
        out.resize(length);
        current = std::move(out);
    }
    return current;
}

QString collapseSpaces(const QString &text)
{
    return text.split(u' ', Qt::SkipEmptyParts).join(u' ');
}

WorkMemoryCalendar WorkMemoryCalendar::current()
{
    WorkMemoryCalendar calendar;
    calendar.zone = QTimeZone::systemTimeZone();
    calendar.locale = QLocale::system().name();
    return calendar;
}

QDateTime WorkMemoryCalendar::startOfDay(const QDateTime &at) const
{
    return at.toTimeZone(zone).date().startOfDay(zone);
}

std::optional<QDateTime> WorkMemoryCalendar::addDays(const QDateTime &startOfDay, int days) const
{
    const QDate date = startOfDay.toTimeZone(zone).date().addDays(days);
    const QDateTime start = date.startOfDay(zone);
    if (!start.isValid())
        return std::nullopt;
    return start;
}

int WorkMemoryCalendar::firstWeekday() const
{
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray name = locale.toUtf8();
    UCalendar *calendar = ucal_open(nullptr, -1, name.isEmpty() ? nullptr : name.constData(), UCAL_GREGORIAN, &status);
    if (U_FAILURE(status) || !calendar)
        return 1;
    const int first = ucal_getAttribute(calendar, UCAL_FIRST_DAY_OF_WEEK);
    ucal_close(calendar);
    return first >= 1 && first <= 7 ? first : 1;
}

std::optional<QDateTime> WorkMemoryCalendar::startOfWeek(const QDateTime &at) const
{
    const QDate date = at.toTimeZone(zone).date();
    if (!date.isValid())
        return std::nullopt;
    // Qt counts Monday 1 ... Sunday 7; ICU Sunday 1 ... Saturday 7.
    const int weekday = date.dayOfWeek() % 7 + 1;
    const int back = (weekday - firstWeekday() + 7) % 7;
    const QDateTime start = date.addDays(-back).startOfDay(zone);
    if (!start.isValid())
        return std::nullopt;
    return start;
}

QString WorkMemoryCalendar::hourMinute(const QDateTime &at) const
{
    return at.toTimeZone(zone).toString(QStringLiteral("HH:mm"));
}

} // namespace ph::workmemory
