#pragma once

// The word corrections of local transcription as the settings page lists
// them: one row per stored correction, newest first, with adding and
// removing. Every change is written to the dictionary file at once; a change
// that could not be written is taken back and `error` says so.

#include <QAbstractListModel>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "recorder/OrvoVocabulary.h"

namespace ph::recorder {
class OrvoDictionaryStore;
}

namespace ph::recorderui {

class OrvoDictionaryModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // Why the last change was not kept; empty after one that was.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
public:
    enum Role {
        HeardRole = Qt::UserRole + 1, // what the recognizer writes
        WrittenRole, // what the transcript shows instead
        AnyCaseRole, // the heard word matches in any letter case
    };

    // Over RecorderUi's dictionary store.
    explicit OrvoDictionaryModel(QObject *parent = nullptr);
    explicit OrvoDictionaryModel(recorder::OrvoDictionaryStore &store, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_entries.size()); }
    QString error() const { return m_error; }

    // Puts the correction first (an identical one moves up); false with
    // `error` set when a text is blank or the file could not be written.
    Q_INVOKABLE bool add(const QString &heard, const QString &written, bool anyCase);
    // False with `error` set when the file could not be written.
    Q_INVOKABLE bool remove(int row);

signals:
    void countChanged();
    void errorChanged();

private:
    void setError(const QString &error);
    void storeChanged();

    QPointer<recorder::OrvoDictionaryStore> m_store;
    QList<recorder::OrvoVocabulary::Entry> m_entries; // the rows, as the store held them last
    bool m_changing = false; // our own change is under way
    QString m_error;
};

} // namespace ph::recorderui
