#pragma once

// The product's symbols: one table from each symbol name the views use
// ("chevron.down", "play.fill", ...) to a file of the bundled icon set, drawn
// by an image provider in any colour.

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace ph::design {

// The icon file (a path under the bundled set, e.g. "regular/eye.svg") for a
// symbol name; empty for a name the table does not hold.
QString iconFile(const QString &symbol);

// Symbols as QML sees them: Icons.source(name, colour) is the image URL that
// draws the symbol in that colour, or an empty URL for an unknown name, which
// is logged once.
class Icons : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static Icons *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    Q_INVOKABLE bool has(const QString &symbol) const;
    Q_INVOKABLE QString source(const QString &symbol, const QColor &colour) const;

    // The image provider's id: sources read "image://phicon/<file>?c=<hex>".
    static QString providerId();

private:
    explicit Icons(QObject *parent = nullptr);
};

} // namespace ph::design
