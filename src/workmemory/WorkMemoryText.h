#pragma once

// Text rules that work memory's recall shares, through ICU: word characters
// (letters, marks and digits of any script), full lower-casing, user-perceived
// characters, patterns replaced in place, and the user's calendar (time zone,
// locale and first weekday) for day and week arithmetic.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTimeZone>

#include <optional>
#include <vector>

namespace ph::workmemory {

// A scalar of the alphanumeric set: letters, marks and digits.
bool isWordScalar(char32_t scalar);
// Full Unicode lower-casing (root locale).
QString lowerFull(QStringView text);
// The code-unit offsets of the grapheme boundaries: 0, each boundary, and
// the text's size (just 0 for an empty text).
std::vector<qsizetype> graphemeBoundaries(QStringView text);
// Whether the character (first scalar) is a letter.
bool isLetterAt(QStringView text, qsizetype at);

// Patterns in ICU syntax, compiled once per thread; a pattern ICU refuses is
// skipped. replaceEach replaces every match of each pattern, in order, by one
// space.
class TextPatterns
{
public:
    explicit TextPatterns(QStringList patterns);
    QString replaceEach(const QString &text) const;

private:
    QStringList m_patterns;
    int m_id;
};

// Splits at the space character, drops empty pieces and joins with one space.
QString collapseSpaces(const QString &text);

// The user's calendar: its time zone and the ICU locale that decides the
// first day of the week.
struct WorkMemoryCalendar
{
    QTimeZone zone = QTimeZone::systemTimeZone();
    QString locale; // an ICU locale id ("en_US", "de_DE"); empty: the default locale

    static WorkMemoryCalendar current();

    // Start of the day that holds `at`.
    QDateTime startOfDay(const QDateTime &at) const;
    // Start of the day `days` calendar days after the day of `at`'s start.
    std::optional<QDateTime> addDays(const QDateTime &startOfDay, int days) const;
    // Start of the week (the locale's first weekday) that holds `at`.
    std::optional<QDateTime> startOfWeek(const QDateTime &at) const;
    // 1 = Sunday ... 7 = Saturday.
    int firstWeekday() const;
    // "HH:mm" in the zone.
    QString hourMinute(const QDateTime &at) const;
};

} // namespace ph::workmemory
