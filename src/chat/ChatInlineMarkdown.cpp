/*
 * Turns answer text into a small HTML subset and decides which of its links may be opened. run()
 * scans a range from left to right; at an emphasis marker with a matching close it calls itself
 * for the inner range, and a marker without one is shown as typed. Characters of the text reach
 * the output through literal(), which escapes them, while link() escapes the address separately.
 * Drawing and opening share one link test, so both accept the same addresses.
 */
#include "chat/ChatInlineMarkdown.h"

#include "core/Loopback.h"

#include <QDesktopServices>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcChatLinks, "com.Tarnwick.Mirel.chat.links", QtInfoMsg)

namespace ph::chat {

namespace {

bool isWordCharacter(QStringView text, qsizetype at)
{
    return at >= 0 && at < text.size() && text.at(at).isLetterOrNumber();
}

class InlineWriter
{
public:
    explicit InlineWriter(QStringView text)
        : m_text(text)
    { }

    QString run(qsizetype from, qsizetype to)
    {
        QString out;
        qsizetype at = from;
        while (at < to) {
            const QChar c = m_text.at(at);
            if (c == u'\\' && at + 1 < to && m_text.at(at + 1).isPunct()) {
                literal(out, m_text.at(at + 1));
                at += 2;
            } else if (c == u'`') {
                // The search runs to the end of the whole text, so close < to is what keeps a code
                // span from reaching past the emphasis or label being filled. An empty pair of
                // backticks is shown as typed.
                const qsizetype close = m_text.indexOf(u'`', at + 1);
                if (close > at + 1 && close < to) {
                    out += QStringLiteral("<code>");
                    for (qsizetype i = at + 1; i < close; ++i)
                        literal(out, m_text.at(i));
                    out += QStringLiteral("</code>");
                    at = close + 1;
                } else {
                    literal(out, c);
                    ++at;
                }
            } else if ((c == u'*' || c == u'_') && at + 1 < to && m_text.at(at + 1) == c && opens(c, at, 2)) {
                // For "**a**" with at = 0 the search starts at 2 and returns 3, run(2, 3) gives
                // the bold "a" and the scan resumes at 5. An empty pair, where close equals at +
                // 2, counts as no match.
                const qsizetype close = findClose(c, at + 2, to, 2);
                if (close > at + 2) {
                    out += QStringLiteral("<b>") + run(at + 2, close) + QStringLiteral("</b>");
                    at = close + 2;
                } else {
                    literal(out, c);
                    literal(out, c);
                    at += 2;
                }
            } else if ((c == u'*' || c == u'_') && opens(c, at, 1)) {
                const qsizetype close = findClose(c, at + 1, to, 1);
                if (close > at + 1) {
                    out += QStringLiteral("<i>") + run(at + 1, close) + QStringLiteral("</i>");
                    at = close + 1;
                } else {
                    literal(out, c);
                    ++at;
                }
            } else if (c == u'[') {
                at = link(out, at, to);
            } else {
                literal(out, c);
                ++at;
            }
        }
        return out;
    }

private:
    // An underscore inside a word (snake_case) opens nothing; neither does a
    // marker followed by white space.
    bool opens(QChar marker, qsizetype at, qsizetype width) const
    {
        const qsizetype after = at + width;
        if (after >= m_text.size() || m_text.at(after).isSpace())
            return false;
        return marker != u'_' || !isWordCharacter(m_text, at - 1);
    }

    qsizetype findClose(QChar marker, qsizetype from, qsizetype to, qsizetype width) const
    {
        for (qsizetype at = from; at + width <= to; ++at) {
            const QChar c = m_text.at(at);
            if (c == u'\\') {
                ++at;
                continue;
            }
            if (c != marker)
                continue;
            bool run = true;
            for (qsizetype i = 1; i < width; ++i)
                run = run && m_text.at(at + i) == marker;
            // A single marker does not close on half of a double one.
            const bool longer = at + width < to && m_text.at(at + width) == marker;
            // In "*a **b** c*" the stars at 3 and 6 each begin a pair and are jumped over whole,
            // so the close is found at 10. Looking back at at - 1 catches the last star of a run
            // of three.
            if (width == 1 && (longer || (at > from && m_text.at(at - 1) == marker))) {
                if (longer)
                    ++at;
                continue;
            }
            // The search begins after the opening marker, so at - 1 is never below 0.
            if (!run || m_text.at(at - 1).isSpace())
                continue;
            // In "_a_b_" the underscore at 2 is followed by a letter and is skipped; the one at 4
            // closes.
            if (marker == u'_' && isWordCharacter(m_text, at + width))
                continue;
            return at;
        }
        return -1;
    }

    qsizetype link(QString &out, qsizetype at, qsizetype to)
    {
        const qsizetype labelEnd = m_text.indexOf(QStringLiteral("]("), at + 1);
        const qsizetype targetEnd = labelEnd < 0 ? -1 : m_text.indexOf(u')', labelEnd + 2);
        // A label that holds '[' is refused, so links never nest. Only the bracket is written and
        // the scan moves on by one: in "[a [b](u)" the outer bracket stays text and the inner one,
        // at 3, gets its own try.
        if (labelEnd < 0 || targetEnd < 0 || targetEnd >= to || m_text.mid(at + 1, labelEnd - at - 1).contains(u'[')) {
            literal(out, u'[');
            return at + 1;
        }
        const QString label = run(at + 1, labelEnd);
        const QUrl url(m_text.mid(labelEnd + 2, targetEnd - labelEnd - 2).trimmed().toString());
        if (isOpenableAnswerLink(url)) {
            out += QStringLiteral("<a href=\"") + url.toString(QUrl::FullyEncoded).toHtmlEscaped()
                + QStringLiteral("\">") + label + QStringLiteral("</a>");
        } else {
            out += label; // another scheme: the label alone, as text
        }
        return targetEnd + 1;
    }

    void literal(QString &out, QChar c)
    {
        switch (c.unicode()) {
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '&': out += QStringLiteral("&amp;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        case '\n': out += QStringLiteral("<br/>"); break;
        // Rich text collapses plain spaces and drops them at a line start, so a plain one is
        // written only after other content. An "a" followed by three spaces becomes "a", one plain
        // space and two no-break ones.
        case ' ':
            // Runs of spaces stay as written.
            if (out.endsWith(u' ') || out.endsWith(QStringLiteral("&nbsp;")) || out.endsWith(QStringLiteral("<br/>"))
                || out.isEmpty())
                out += QStringLiteral("&nbsp;");
            else
                out += u' ';
            break;
        case '\t': out += QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;"); break;
        default: out += c;
        }
    }

    // A view without ownership: the text has to outlive the writer, which holds in
    // inlineMarkdownHtml() because the result is complete before it returns.
    QStringView m_text;
};

} // namespace

QString inlineMarkdownHtml(QStringView text)
{
    return InlineWriter(text).run(0, text.size());
}

bool isOpenableAnswerLink(const QUrl &url)
{
    return isAllowedWebAddress(url, /*plainHttpAnywhere=*/true);
}

bool openAnswerLink(const QUrl &url)
{
    // Tested here as well, since the address comes from the caller and need not have passed
    // through link(). The log names the scheme but not the address.
    if (!isOpenableAnswerLink(url)) {
        qCWarning(lcChatLinks) << "an answer link of scheme" << url.scheme() << "was not opened";
        return false;
    }
    return QDesktopServices::openUrl(url);
}

} // namespace ph::chat
