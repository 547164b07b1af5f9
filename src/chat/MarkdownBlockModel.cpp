/*
 * Turns an answer's Markdown text into list rows, one per visible block, and keeps those rows in
 * step as the text grows. A changed text or streaming flag reparses the whole text, and the result
 * is compared with the current rows so that views hear only about rows that differ. The blocks and
 * their rendered HTML sit in two parallel lists, which must be resized and written together
 * because a row number indexes both.
 */
#include "chat/MarkdownBlockModel.h"

#include "chat/ChatInlineMarkdown.h"

namespace ph::chat {

using StreamingMarkdownBuffer::Block;

MarkdownBlockModel::MarkdownBlockModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

int MarkdownBlockModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MarkdownBlockModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int row = index.row();
    const Block &block = m_rows.at(row);
    switch (role) {
    case BlockIdRole: return block.id;
    case KindRole:
        switch (block.kind) {
        case Block::Kind::Code: return QStringLiteral("code");
        case Block::Kind::Paragraph: return QStringLiteral("paragraph");
        case Block::Kind::ListItem: return QStringLiteral("listItem");
        }
        return {};
    case Qt::DisplayRole:
    case TextRole: return block.text;
    case HtmlRole: return m_html.at(row);
    case LanguageRole: return block.language.value_or(QString());
    case ClosedRole: return block.closed;
    case IsLastRole: return row == m_rows.size() - 1;
    // The first row gets no gap, a list item directly after another list item gets 4, and any
    // other row gets 12. A paragraph followed by two list items therefore yields 0, 12, 4.
    case SpaceAboveRole:
        if (row == 0)
            return 0;
        return block.kind == Block::Kind::ListItem && m_rows.at(row - 1).kind == Block::Kind::ListItem ? 4 : 12;
    default: return {};
    }
}

QHash<int, QByteArray> MarkdownBlockModel::roleNames() const
{
    return {{BlockIdRole, "blockId"},   {KindRole, "kind"},     {TextRole, "text"},     {HtmlRole, "html"},
            {LanguageRole, "language"}, {ClosedRole, "closed"}, {IsLastRole, "isLast"}, {SpaceAboveRole, "spaceAbove"}};
}

void MarkdownBlockModel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    // Runs after the new text is stored, since it parses the member, and before the signal, so
    // that handlers already find the new rows.
    update();
    emit textChanged();
}

void MarkdownBlockModel::setStreaming(bool streaming)
{
    if (streaming == m_streaming)
        return;
    m_streaming = streaming;
    // The same text can split into different blocks once streaming ends, so the flag alone forces
    // a new parse.
    update();
    emit streamingChanged();
}

bool MarkdownBlockModel::openLink(const QString &url)
{
    // Strict parsing leaves a malformed address as an invalid QUrl instead of repairing it.
    return openAnswerLink(QUrl(url, QUrl::StrictMode));
}

QString MarkdownBlockModel::inlineHtml(const QString &text)
{
    return inlineMarkdownHtml(text);
}

// Drops blocks with empty text, except code blocks, which stay visible while empty. The remaining
// ids can therefore have gaps.
QList<Block> MarkdownBlockModel::visibleBlocks(const QList<Block> &blocks)
{
    QList<Block> shown;
    shown.reserve(blocks.size());
    for (const Block &block : blocks) {
        if (block.kind == Block::Kind::Code || !block.text.isEmpty())
            shown.append(block);
    }
    return shown;
}

void MarkdownBlockModel::update()
{
    const QList<Block> target = visibleBlocks(StreamingMarkdownBuffer::parseStreaming(m_text, !m_streaming));
    const qsizetype before = m_rows.size();
    const auto htmlOf = [](const Block &block) {
        return block.kind == Block::Kind::Code ? QString() : inlineMarkdownHtml(block.text);
    };

    // Rows are matched by id; ids are positions, so the shared part is a prefix.
    qsizetype shared = 0;
    // Rows with ids 0, 2 against a target of 0, 1, 2 share only the first row; the second is
    // removed and two are inserted.
    while (shared < m_rows.size() && shared < target.size() && m_rows.at(shared).id == target.at(shared).id)
        ++shared;
    if (shared < m_rows.size()) {
        beginRemoveRows({}, int(shared), int(m_rows.size() - 1));
        m_rows.resize(shared);
        m_html.resize(shared);
        endRemoveRows();
    }
    for (qsizetype row = 0; row < shared; ++row) {
        // Equal blocks keep their rendered HTML and send no signal.
        if (m_rows.at(row) == target.at(row))
            continue;
        m_rows[row] = target.at(row);
        m_html[row] = htmlOf(target.at(row));
        emit dataChanged(index(int(row)), index(int(row)));
    }
    if (shared < target.size()) {
        // The row that was last no longer is.
        if (shared > 0)
            emit dataChanged(index(int(shared - 1)), index(int(shared - 1)), {IsLastRole});
        beginInsertRows({}, int(shared), int(target.size() - 1));
        for (qsizetype row = shared; row < target.size(); ++row) {
            m_rows.append(target.at(row));
            m_html.append(htmlOf(target.at(row)));
        }
        endInsertRows();
    } else if (shared < before && shared > 0) {
        emit dataChanged(index(int(shared - 1)), index(int(shared - 1)), {IsLastRole});
    }
    // Replacing rows one for one leaves the count unchanged and stays silent here.
    if (before != m_rows.size())
        emit countChanged();
}

} // namespace ph::chat

#include "moc_MarkdownBlockModel.cpp"
