/*
 * Turns a meeting's turns, commitments, texts, people and topics into flat list models whose roles
 * QML reads by name. The setters take whole lists, compare them with what is held and signal
 * nothing when nothing changed; otherwise they reset the model or, where the rows themselves stay,
 * emit dataChanged. The transcript model keeps several lists parallel to its turns, so they are
 * replaced together, and it corrects a text when that row is first read. For commitments, rowsFor
 * groups and orders the items into the rows that setRows takes.
 */
#include "meetinglibrary/DetailModels.h"

#include "meetinglibrary/DetailRules.h"

namespace ph::meetinglibrary {

using recorder::OrvoCommitmentState;
using recorder::TranscriptLine;
namespace Formatter = recorder::OrvoTranscriptFormatter;

namespace {

// The data() methods call this before they index their lists. It refuses an invalid index, one
// from another model, one outside the row and column counts and one below another row, so
// at(index.row()) stays in range.
bool validRow(const QAbstractListModel &model, const QModelIndex &index)
{
    return model.checkIndex(index,
                            QAbstractItemModel::CheckIndexOption::IndexIsValid
                                | QAbstractItemModel::CheckIndexOption::ParentIsInvalid);
}

// The switch has no default, so a compiler that checks enum switches can point out an enumerator
// added later. A value outside the enum ends in the empty string below.
QString stateText(OrvoCommitmentState state)
{
    switch (state) {
    case OrvoCommitmentState::Candidate: return QStringLiteral("candidate");
    case OrvoCommitmentState::Open: return QStringLiteral("open");
    case OrvoCommitmentState::Handled: return QStringLiteral("handled");
    }
    return {};
}

} // namespace

// ---- turns

int TurnListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is itself a row, and rows have no children here, so a view asking below one
    // gets 0.
    return parent.isValid() ? 0 : int(m_turns.size());
}

QVariant TurnListModel::data(const QModelIndex &index, int role) const
{
    if (!validRow(*this, index))
        return {};
    const Formatter::Turn &turn = m_turns.at(index.row());
    switch (role) {
    case TurnIdRole: return turn.id.toString(QUuid::WithoutBraces);
    case SpeakerLabelRole: return Formatter::speakerLabel(turn, m_names);
    // setTurns fills m_offsets and m_playAt in turn order with one entry per turn, so the row
    // number indexes them too.
    case OffsetLabelRole: return m_offsets.at(index.row());
    case TextRole: return shownText(index.row());
    case IsMeRole: return turn.speaker == TranscriptLine::Speaker::Me;
    // True only for a Them turn that has a speaker id; setNames refreshes exactly the rows that
    // pass this same test.
    case CanRenameRole: return turn.speaker == TranscriptLine::Speaker::Them && turn.speakerId.has_value();
    case SpeakerIdRole: return turn.speakerId.value_or(QString());
    case PlayAtRole: return m_playAt.at(index.row());
    default: return {};
    }
}

QHash<int, QByteArray> TurnListModel::roleNames() const
{
    return {{TurnIdRole, "turnId"},
            {SpeakerLabelRole, "speakerLabel"},
            {OffsetLabelRole, "offsetLabel"},
            {TextRole, "text"},
            {IsMeRole, "isMe"},
            {CanRenameRole, "canRename"},
            {SpeakerIdRole, "speakerId"},
            {PlayAtRole, "playAt"}};
}

void TurnListModel::setTurns(const QList<Formatter::Turn> &turns, const recorder::OrvoMeeting &meeting)
{
    // Worked out before the comparison because both depend on the meeting as well: unchanged turns
    // with another startedAt must still refresh the play positions.
    QStringList offsets;
    QList<double> playAt;
    for (const Formatter::Turn &turn : turns) {
        offsets.append(Formatter::offsetLabel(turn.at, meeting));
        // Seconds from the meeting's start, with a fraction: a turn 2500 ms in gives 2.5, while
        // one stamped 800 ms before the start gives -0.8 and is raised to 0.
        playAt.append(std::max<double>(0, double(meeting.startedAt.msecsTo(turn.at)) / 1000.0));
    }
    if (turns == m_turns && offsets == m_offsets && playAt == m_playAt)
        return;
    beginResetModel();
    m_turns = turns;
    m_offsets = offsets;
    m_playAt = playAt;
    // One empty text and one false flag per turn. Texts cached for the earlier turns no longer
    // match the rows, and shownText fills these in on demand.
    m_texts = QStringList(turns.size());
    m_textReady = QList<bool>(turns.size(), false);
    endResetModel();
}

// Corrects a turn's text on its first read and keeps the result, so this const method writes to
// its caches. The separate flag lets a row count as done even when its corrected text is empty.
QString TurnListModel::shownText(int row) const
{
    if (!m_textReady.at(row)) {
        m_texts[row] = m_corrections.apply(m_turns.at(row).text);
        m_textReady[row] = true;
    }
    return m_texts.at(row);
}

void TurnListModel::setNames(const QMap<QString, QString> &names)
{
    if (names == m_names)
        return;
    // Replaced before the signals go out, so a view that reads the label again on dataChanged gets
    // the new name.
    m_names = names;
    for (int row = 0; row < m_turns.size(); ++row) {
        const Formatter::Turn &turn = m_turns.at(row);
        if (turn.speaker == TranscriptLine::Speaker::Them && turn.speakerId)
            emit dataChanged(index(row), index(row), {SpeakerLabelRole});
    }
}

void TurnListModel::setCorrections(const QList<recorder::OrvoVocabulary::Entry> &entries)
{
    if (entries == m_entries)
        return;
    // Stored even when there are no turns, so that turns set later are corrected with these
    // entries.
    m_entries = entries;
    // Compiled once for every turn that asks.
    m_corrections = recorder::OrvoVocabulary::Compiled(entries);
    // Without turns, the range signalled below would end at row -1, which has no valid index.
    if (m_turns.isEmpty())
        return;
    // The texts are corrected again as they are asked for: only the turns on
    // screen pay for a new correction.
    m_textReady.fill(false);
    // Must follow the clearing of the flags: a view that reads again on this signal would
    // otherwise get the old cached text.
    emit dataChanged(index(0), index(int(m_turns.size()) - 1), {TextRole});
}

// ---- commitments

int CommitmentListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CommitmentListModel::data(const QModelIndex &index, int role) const
{
    if (!validRow(*this, index))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case ItemIdRole: return row.item.identity();
    case DisplayTextRole: return row.item.displayText();
    case GroupTitleRole: return row.group.toUpper();
    case FirstInGroupRole: return row.firstInGroup;
    case StateRole: return stateText(row.state);
    case ButtonsRole: {
        QVariantList buttons;
        // An empty group marks a row of the plain list built by rowsFor, which offers no buttons;
        // TriageableRole uses the same test.
        if (row.group.isEmpty())
            return buttons;
        for (const auto verdict : verdictButtons(row.state)) {
            buttons.append(QVariantMap {{QStringLiteral("verdict"), recorder::verdictText(verdict)},
                                        {QStringLiteral("title"), verdictTitle(verdict)},
                                        {QStringLiteral("symbol"), verdictSymbol(verdict)}});
        }
        return buttons;
    }
    case TriageableRole: return !row.group.isEmpty();
    default: return {};
    }
}

QHash<int, QByteArray> CommitmentListModel::roleNames() const
{
    return {{ItemIdRole, "itemId"},         {DisplayTextRole, "displayText"},
            {GroupTitleRole, "groupTitle"}, {FirstInGroupRole, "firstInGroup"},
            {StateRole, "commitmentState"}, {ButtonsRole, "buttons"},
            {TriageableRole, "triageable"}};
}

QList<CommitmentListModel::Row> CommitmentListModel::rowsFor(const QList<recorder::OrvoSummary::ActionItem> &items,
                                                             const recorder::OrvoDecisionStore &decisions,
                                                             const QUuid &meetingId)
{
    // Indexed by the numeric value of OwnerGroup, which must stay within 0 to 2. That value also
    // sets the order of the groups in the result, while items inside a group keep their incoming
    // order.
    QList<Row> byGroup[3];
    for (const auto &item : items) {
        const OwnerGroup group = ownerGroup(item.owner);
        // Looked up by meeting and task, so two items with the same task in one meeting get the
        // same state.
        const auto state = recorder::commitmentStateFromVerdicts(decisions.verdicts(meetingId, item.task));
        byGroup[int(group)].append(Row {item, ownerGroupTitle(group), false, state});
    }
    QList<Row> rows;
    if (byGroup[int(OwnerGroup::Mine)].isEmpty() && byGroup[int(OwnerGroup::Others)].isEmpty()) {
        // Nobody owns anything: a plain list, not triaged here.
        for (Row row : std::as_const(byGroup[int(OwnerGroup::Unassigned)])) {
            // Clearing the title is what makes data() and triageable() treat the row as not
            // triaged. firstInGroup is still false from above, so no row here starts a group.
            row.group.clear();
            rows.append(row);
        }
        return rows;
    }
    // Reached once at least one item is Mine or Others; unassigned items then keep their group
    // title as well.
    for (QList<Row> &group : byGroup) {
        for (qsizetype i = 0; i < group.size(); ++i) {
            // Groups of two, zero and one rows give true, false, true: the empty group leaves no
            // trace.
            group[i].firstInGroup = i == 0;
            rows.append(group.at(i));
        }
    }
    return rows;
}

// Tells a change of state from a change of items. A new verdict alone touches just its own rows,
// so views keep their delegates; a differing item, title, group start or row count resets the
// model.
void CommitmentListModel::setRows(const QList<Row> &rows)
{
    const auto sameItems = [&] {
        // Must come first: the loop reads both lists with the same index.
        if (rows.size() != m_rows.size())
            return false;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (rows.at(i).item != m_rows.at(i).item || rows.at(i).group != m_rows.at(i).group
                || rows.at(i).firstInGroup != m_rows.at(i).firstInGroup)
                return false;
        }
        return true;
    };
    if (!sameItems()) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
        return;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i).state == m_rows.at(i).state)
            continue;
        m_rows[i].state = rows.at(i).state;
        // The buttons are derived from the state, so both roles are announced together.
        emit dataChanged(index(int(i)), index(int(i)), {StateRole, ButtonsRole});
    }
}

bool CommitmentListModel::triageable() const
{
    // The first row can answer for the list because rowsFor clears the title on all rows or on
    // none. An empty list is not triageable.
    return !m_rows.isEmpty() && !m_rows.first().group.isEmpty();
}

// ---- texts

int TextListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_texts.size());
}

QVariant TextListModel::data(const QModelIndex &index, int role) const
{
    if (!validRow(*this, index) || role != TextRole)
        return {};
    return m_texts.at(index.row());
}

QHash<int, QByteArray> TextListModel::roleNames() const
{
    return {{TextRole, "text"}};
}

void TextListModel::setTexts(const QStringList &texts)
{
    // A reset makes views drop their delegates, so an equal list is not worth one.
    if (texts == m_texts)
        return;
    beginResetModel();
    m_texts = texts;
    endResetModel();
}

// ---- people

int PeopleListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_people.size());
}

QVariant PeopleListModel::data(const QModelIndex &index, int role) const
{
    if (!validRow(*this, index))
        return {};
    const auto &person = m_people.at(index.row());
    switch (role) {
    case NameRole: return person.name;
    // A missing role, like a missing context below, reaches the view as an empty string rather
    // than an undefined value.
    case RoleTextRole: return person.role.value_or(QString());
    case SideRole: return sideText(person.side);
    case ContextRole: return person.context.value_or(QString());
    default: return {};
    }
}

QHash<int, QByteArray> PeopleListModel::roleNames() const
{
    return {{NameRole, "name"}, {RoleTextRole, "roleText"}, {SideRole, "side"}, {ContextRole, "context"}};
}

void PeopleListModel::setPeople(const QList<recorder::OrvoSummary::Person> &people)
{
    if (people == m_people)
        return;
    beginResetModel();
    m_people = people;
    endResetModel();
}

QString PeopleListModel::sideText(recorder::OrvoSummary::Person::Side side)
{
    switch (side) {
    case recorder::OrvoSummary::Person::Side::Ours: return QStringLiteral("Us");
    case recorder::OrvoSummary::Person::Side::Theirs: return QStringLiteral("Them");
    // Shares the empty text with values outside the enum, so a view can test for it to leave the
    // side out.
    case recorder::OrvoSummary::Person::Side::Unknown: return {};
    }
    return {};
}

// ---- topics

int TopicListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_topics.size());
}

QVariant TopicListModel::data(const QModelIndex &index, int role) const
{
    if (!validRow(*this, index))
        return {};
    const auto &topic = m_topics.at(index.row());
    switch (role) {
    case TitleRole: return topic.title;
    case AtRole: return topic.offset;
    default: return {};
    }
}

QHash<int, QByteArray> TopicListModel::roleNames() const
{
    return {{TitleRole, "title"}, {AtRole, "at"}};
}

void TopicListModel::setTopics(const QList<recorder::OrvoSummary::Topic> &topics)
{
    if (topics == m_topics)
        return;
    beginResetModel();
    m_topics = topics;
    endResetModel();
}

// ---- markers and sections

QVariant MarkerListModel::data(const QModelIndex &index, int role) const
{
    if (!validRow(*this, index))
        return {};
    // Reads the same title and offset fields that TopicListModel serves, under role names of its
    // own.
    const auto &topic = topics().at(index.row());
    switch (role) {
    case AtRole: return topic.offset;
    case LabelRole: return topic.title;
    default: return {};
    }
}

QHash<int, QByteArray> MarkerListModel::roleNames() const
{
    return {{AtRole, "at"}, {LabelRole, "label"}};
}

QVariant SectionListModel::data(const QModelIndex &index, int role) const
{
    if (!validRow(*this, index))
        return {};
    const auto &topic = topics().at(index.row());
    switch (role) {
    case AtRole: return topic.offset;
    case TitleRole: return topic.title;
    // The same for all rows: nothing in a topic is consulted for it.
    case CapturedRole: return false;
    default: return {};
    }
}

QHash<int, QByteArray> SectionListModel::roleNames() const
{
    // Delegates bind to these names, so renaming one here breaks them without a compile error in
    // this code.
    return {{AtRole, "at"}, {TitleRole, "title"}, {CapturedRole, "captured"}};
}

} // namespace ph::meetinglibrary

#include "moc_DetailModels.cpp"
