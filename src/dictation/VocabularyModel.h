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

    // The pane's editing: a new row at the end with both texts empty and
    // "Ignore case" on (its row), and each cell stored as typed.
    Q_INVOKABLE int addBlank();
    Q_INVOKABLE void setFrom(int row, const QString &from);
    Q_INVOKABLE void setTo(int row, const QString &to);
    Q_INVOKABLE void setCaseInsensitive(int row, bool caseInsensitive);
    // Pasted lines, each "heard<Tab>replacement" (or "heard -> replacement",
    // "heard → replacement"): one entry per line with both sides non-blank,
    // added at the end with "Ignore case" on. Returns how many were added;
    // a line with an empty side, or no separator, is left out.
    Q_INVOKABLE int paste(const QString &text);

signals:
    void countChanged();

private:
    void sync();
    template<typename Change> void edit(int row, Change change);

    QPointer<PreferencesStore> m_store;
    QList<Vocabulary::Entry> m_rows;
};

} // namespace ph::dictation
