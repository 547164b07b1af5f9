/*
 * Feeds transcript lines to a view and picks the smallest signal that fits each new list. setLines
 * compares the new list with the held one and either inserts rows at the end or resets the model;
 * rowCount, data and roleNames then serve whatever m_lines holds.
 */
#include "recorder/TranscriptLinesModel.h"

#include <algorithm>

namespace ph::recorder {

void TranscriptLinesModel::setLines(const QList<TranscriptLine> &lines)
{
    // Only ids are compared, in order: going from ids 1, 2 to 1, 2, 3 extends the list and inserts
    // row 2, while 1, 3 resets it. The size test must come first, as std::equal reads as many new
    // lines as there are held ones.
    const bool extends = lines.size() >= m_lines.size()
        && std::equal(m_lines.begin(), m_lines.end(), lines.begin(),
                      [](const TranscriptLine &a, const TranscriptLine &b) { return a.id == b.id; });
    if (!extends) {
        beginResetModel();
        m_lines = lines;
        endResetModel();
        return;
    }
    if (lines.size() == m_lines.size())
        return;
    beginInsertRows({}, int(m_lines.size()), int(lines.size()) - 1);
    m_lines = lines;
    endInsertRows();
}

int TranscriptLinesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant TranscriptLinesModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const TranscriptLine &line = m_lines.at(index.row());
    switch (role) {
    case IdRole: return line.id.toString(QUuid::WithoutBraces);
    case SpeakerRole: return TranscriptLine::speakerText(line.speaker);
    case Qt::DisplayRole:
    case TextRole: return line.text;
    // A missing time becomes an invalid QVariant, which QML sees as undefined, so it cannot be
    // mistaken for 0 ms.
    case StartMsRole: return line.startMs ? QVariant(*line.startMs) : QVariant();
    case EndMsRole: return line.endMs ? QVariant(*line.endMs) : QVariant();
    default: return {};
    }
}

QHash<int, QByteArray> TranscriptLinesModel::roleNames() const
{
    return {
        {IdRole, "id"}, {SpeakerRole, "speaker"}, {TextRole, "text"}, {StartMsRole, "startMs"}, {EndMsRole, "endMs"}};
}

} // namespace ph::recorder

#include "moc_TranscriptLinesModel.cpp"
