#pragma once

#include <QString>
#include <QStringView>

namespace ph::recorder {

// A space within a line: a tab or any Unicode space separator, never a line
// break.
inline bool isHorizontalSpace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// `text` without the horizontal space at either end (its line breaks stay).
inline QString trimHorizontal(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isHorizontalSpace(text.at(begin)))
        ++begin;
    while (end > begin && isHorizontalSpace(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin).toString();
}

} // namespace ph::recorder
