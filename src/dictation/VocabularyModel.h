#pragma once

// The user's vocabulary as the vocabulary pane lists it: one row per entry,
// in the stored order, with the roles "from", "to" and "caseInsensitive".
// Edits go through the store at once (it writes the setting); a change the
// store makes elsewhere reaches the rows as inserts, removals or one
// dataChanged per changed row.

#include "dictation/DictationSettings.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace ph::dictation {

class PreferencesStore;

class VocabularyModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the dictation settings")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        FromRole = Qt::UserRole + 1,
        ToRole,
        CaseInsensitiveRole,
    };

    explicit VocabularyModel(PreferencesStore &store, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }

    // Adds an entry at the end; false (and nothing stored) when `from` is
    // blank once trimmed.
    Q_INVOKABLE bool add(const QString &from, const QString &to, bool caseInsensitive);
    Q_INVOKABLE bool update(int row, const QString &from, const QString &to, bool caseInsensitive);
    Q_INVOKABLE void remove(int row);

signals:
    void countChanged();

private:
    void sync();

    QPointer<PreferencesStore> m_store;
    QList<Vocabulary::Entry> m_rows;
};

} // namespace ph::dictation
