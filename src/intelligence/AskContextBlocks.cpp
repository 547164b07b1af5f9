#include "intelligence/AskContextBlocks.h"

#include <QStringList>

namespace ph::intelligence {

namespace {

QString withEvidence(const MomentBrief::Line &line)
{
    return line.text + QStringLiteral(" (") + line.evidence + u')';
}

} // namespace

QString renderMomentBrief(const MomentBrief &brief)
{
    QStringList lines;
    if (brief.happening)
        lines.append(withEvidence(*brief.happening));
    if (!brief.involved.isEmpty()) {
        QStringList names;
        for (const MomentBrief::Line &line : brief.involved)
            names.append(line.text);
        lines.append(QStringLiteral("With: ") + names.join(QStringLiteral(", ")) + QStringLiteral(" (calendar)"));
    }
    for (const MomentBrief::Line &line : brief.matters)
        lines.append(withEvidence(line));
    return lines.join(u'\n');
}

std::optional<records::ChatContextBlock> momentContextBlock(const MomentBrief::Input &input)
{
    if (!MomentWindow::current(input.meetings, input.now))
        return std::nullopt;
    const MomentBrief brief = MomentBrief::build(input);
    if (brief.isEmpty())
        return std::nullopt;
    return records::ChatContextBlock {QStringLiteral("screen"), QStringLiteral("moment"),
                                      QStringLiteral("What is happening right now"), renderMomentBrief(brief)};
}

std::optional<records::ChatContextBlock> aideNotesContextBlock(const QString &workHabits)
{
    if (workHabits.isEmpty())
        return std::nullopt;
    return records::ChatContextBlock {QStringLiteral("screen"), QStringLiteral("aide-notes"),
                                      QStringLiteral("What you work in, learned from your own activity"), workHabits};
}

} // namespace ph::intelligence
