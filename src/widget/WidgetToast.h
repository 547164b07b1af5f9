#pragma once

#include <QMetaType>
#include <QString>
#include <QUuid>

namespace ph::widget {

// One toast of the widget: a fresh id for every toast, even for the same text.
struct WidgetToast
{
    enum class Kind { Error, Info };

    QUuid id = QUuid::createUuid();
    QString message;
    Kind kind = Kind::Error;

    bool operator==(const WidgetToast &) const = default;
};

} // namespace ph::widget

Q_DECLARE_METATYPE(ph::widget::WidgetToast)
