/*
 * Keeps a pretend player's position, playing flag and rate, beside a read-only list model of the
 * call's sections. The controls change a value and then emit its signal; skipBack goes through
 * seek, and cycleSpeed through nextRate. The rows are fixed at construction, so the model has no
 * changes to announce.
 */
#include "harness/preview/boards/CallPlayerBoardState.h"

#include <algorithm>

namespace ph::harness {

CallSectionRows::CallSectionRows(QList<BoardFixtures::CallSection> sections, QObject *parent)
    : QAbstractListModel(parent)
    , m_sections(std::move(sections))
{ }

int CallSectionRows::rowCount(const QModelIndex &parent) const
{
    // A valid parent is itself a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : int(m_sections.size());
}

QVariant CallSectionRows::data(const QModelIndex &index, int role) const
{
    // Turns away indexes that are out of range or from another model, so at() below can't overrun.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const BoardFixtures::CallSection &section = m_sections.at(index.row());
    switch (role) {
    case AtRole: return section.at;
    case TitleRole:
    case LabelRole: return section.title;
    case NoteRole: return section.note;
    case SpeakerRole: return section.speaker;
    case CapturedRole: return section.captured;
    default: return {};
    }
}

QHash<int, QByteArray> CallSectionRows::roleNames() const
{
    return {{AtRole, "at"},     {TitleRole, "title"},     {LabelRole, "label"},
            {NoteRole, "note"}, {SpeakerRole, "speaker"}, {CapturedRole, "captured"}};
}

CallPlayerBoardState::CallPlayerBoardState(QObject *parent)
    : QObject(parent)
    , m_sections(new CallSectionRows(BoardFixtures::callSections(), this))
{ }

void CallPlayerBoardState::toggle()
{
    m_playing = !m_playing;
    emit playingChanged();
}

void CallPlayerBoardState::seek(double seconds)
{
    // An exact repeat emits nothing, so skipping back at 0 is silent.
    if (seconds == m_position)
        return;
    m_position = seconds;
    emit positionChanged();
}

void CallPlayerBoardState::skipBack()
{
    // 252 goes to 237, while 10 stops at 0.
    seek(std::max(m_position - kSkipBack, 0.0));
}

void CallPlayerBoardState::cycleSpeed()
{
    m_rate = nextRate(m_rate);
    emit rateChanged();
}

double CallPlayerBoardState::nextRate(double rate)
{
    // Exact comparison works here because 1.0, 1.5 and 2.0 have exact binary forms.
    if (rate == 1.0)
        return 1.5;
    if (rate == 1.5)
        return 2.0;
    if (rate == 2.0)
        return 1.0;
    return 1.5;
}

} // namespace ph::harness

#include "moc_CallPlayerBoardState.cpp"
