#pragma once

// The word corrections as the "Meeting capture" settings page lists them: one
// row per stored correction, in the store's order, each removable. A removal
// is written to the dictionary file at once; one that could not be written
// leaves the list as the file holds it and `error` says so. Corrections are
// added from a transcript turn's menu, not here.

#include "recorder/OrvoVocabulary.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QString>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace ph::recorder {
class OrvoDictionaryStore;
}

namespace ph::meetinglibrary {

// The model's base as QML's tools know it.
struct ItemModelForeign
{
    Q_GADGET
    QML_FOREIGN(QAbstractItemModel)
    QML_ANONYMOUS
};

class OrvoDictionaryModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    // The dictionary listed; the shared one until another is set.
    Q_PROPERTY(QObject *store READ storeObject WRITE setStoreObject NOTIFY storeChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // Why the last removal was not kept; empty after one that was.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
public:
    enum Role {
        HeardRole = Qt::UserRole + 1, // what the recognizer writes
        WrittenRole, // what the transcript shows instead
        AnyCaseRole, // the heard word matches in any letter case
    };

    explicit OrvoDictionaryModel(QObject *parent = nullptr);
    explicit OrvoDictionaryModel(recorder::OrvoDictionaryStore &store, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QObject *storeObject() const;
    void setStoreObject(QObject *store);
    void setStore(recorder::OrvoDictionaryStore &store);
    int count() const { return int(m_entries.size()); }
    QString error() const { return m_error; }

    // False with `error` set when the file could not be written.
    Q_INVOKABLE bool remove(int row);

signals:
    void storeChanged();
    void countChanged();
    void errorChanged();

private:
    void setError(const QString &error);
    void entriesChanged();

    QPointer<recorder::OrvoDictionaryStore> m_store;
    QList<recorder::OrvoVocabulary::Entry> m_entries; // the rows, as the store held them last
    QMetaObject::Connection m_connection;
    QString m_error;
};

} // namespace ph::meetinglibrary
