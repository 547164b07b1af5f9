#pragma once

#include "records/Knowledge.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace ph::knowledge {

// The knowledge files the Files screen lists, in list order, one row per uuid.
// A new page is an insert at the end (files already listed are not repeated),
// a new search a reset. The view pages on through fetchMore, which the owner
// answers.
class KnowledgeFileListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by KnowledgeFilesController")
public:
    enum Role {
        KnowledgeUuidRole = Qt::UserRole + 1,
        DisplayNameRole,
        IsIndexedRole,
        CreatedTextRole,
    };

    explicit KnowledgeFileListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    void setPaging(std::function<bool()> canFetchMore, std::function<void()> fetchMore);

    void replace(const QList<records::KnowledgeItem> &items);
    void append(const QList<records::KnowledgeItem> &items);
    void prepend(const records::KnowledgeItem &item);
    // Removes the file's row; false when it is not listed.
    bool remove(const QString &knowledgeUuid);

    std::optional<records::KnowledgeItem> at(int row) const;
    const QList<records::KnowledgeItem> &items() const { return m_items; }

    // The first of the file's names, or "Untitled".
    static QString displayName(const records::KnowledgeItem &item);

private:
    int indexOf(const QString &knowledgeUuid) const;

    QList<records::KnowledgeItem> m_items;
    std::function<bool()> m_canFetchMore;
    std::function<void()> m_fetchMore;
};

} // namespace ph::knowledge
