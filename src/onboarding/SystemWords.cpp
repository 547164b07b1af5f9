#include "onboarding/SystemWords.h"

#include <QFile>
#include <QHash>
#include <QLoggingCategory>

#include <memory>

namespace ph::onboarding {

Q_LOGGING_CATEGORY(lcSystemWords, "com.Tarnwick.Mirel.onboarding.SystemWords", QtInfoMsg)

SystemWords::SystemWords(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCWarning(lcSystemWords, "No system word list at %s", qUtf8Printable(path));
        return;
    }
    while (!file.atEnd()) {
        QString word = QString::fromUtf8(file.readLine()).trimmed().toLower();
        if (word.endsWith(QLatin1String("'s")))
            word.chop(2);
        if (!word.isEmpty())
            m_words.insert(word);
    }
}

bool SystemWords::contains(const QString &word) const
{
    return m_words.contains(word.trimmed().toLower());
}

const SystemWords &SystemWords::at(const QString &path)
{
    static QHash<QString, std::shared_ptr<SystemWords>> lists;
    std::shared_ptr<SystemWords> &list = lists[path];
    if (!list)
        list = std::make_shared<SystemWords>(path);
    return *list;
}

} // namespace ph::onboarding
