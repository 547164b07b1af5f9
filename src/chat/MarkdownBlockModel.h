#pragma once

// The drawn blocks of one answer's text, one row per block that shows (every
// code block; paragraphs and list items with text), keyed by block id. Setting
// new text splits it again and updates rows in place: while text is only
// appended, a new word changes the last row alone and a new block adds a row.
// Main thread.

#include "chat/StreamingMarkdownBuffer.h"

#include <QAbstractListModel>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace ph::chat {

// The list models' base as QML's tools know it.
struct ItemModelForeign
{
    Q_GADGET
    QML_FOREIGN(QAbstractItemModel)
    QML_ANONYMOUS
};

class MarkdownBlockModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    // The answer text so far, and whether it is still arriving (then the last
    // paragraph or list item holds only its stable prefix).
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool streaming READ streaming WRITE setStreaming NOTIFY streamingChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(qint64 lastBlockId READ lastBlockId NOTIFY countChanged)
public:
    enum Role {
        BlockIdRole = Qt::UserRole + 1,
        KindRole, // "code", "paragraph" or "listItem"
        TextRole, // as written (code unchanged; paragraphs with their markers)
        HtmlRole, // paragraphs and list items: the styled text, every character escaped
        LanguageRole, // code: the word after the fence, or ""
        ClosedRole,
        IsLastRole,
        SpaceAboveRole, // 0 for the first row, 4 between list items, 12 otherwise
    };
    Q_ENUM(Role)

    explicit MarkdownBlockModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString text() const { return m_text; }
    void setText(const QString &text);
    bool streaming() const { return m_streaming; }
    void setStreaming(bool streaming);
    qint64 lastBlockId() const { return m_rows.isEmpty() ? -1 : m_rows.last().id; }
    const QList<StreamingMarkdownBuffer::Block> &blocks() const { return m_rows; }

    // Opens an answer's link when it is http or https; false otherwise.
    Q_INVOKABLE static bool openLink(const QString &url);
    // One text's inline markup as the escaped rich text the views draw.
    Q_INVOKABLE static QString inlineHtml(const QString &text);

    // The blocks that are drawn: code blocks, and paragraphs and list items
    // whose text is not empty, in order.
    static QList<StreamingMarkdownBuffer::Block> visibleBlocks(const QList<StreamingMarkdownBuffer::Block> &blocks);

signals:
    void textChanged();
    void streamingChanged();
    void countChanged();

private:
    void update();

    QString m_text;
    bool m_streaming = false;
    QList<StreamingMarkdownBuffer::Block> m_rows;
    QList<QString> m_html;
};

} // namespace ph::chat
