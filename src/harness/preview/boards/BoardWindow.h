#pragma once

// A board's window: the board's QML type of Parleyhound.Preview as the root of
// a view sized to the board. Errors loading it are logged and give none.

#include <QString>

#include <memory>

class QQuickView;

namespace ph::harness {

namespace BoardWindow {

// `type` is the board's QML type name in Parleyhound.Preview ("ChartsPreviewBoard").
std::unique_ptr<QQuickView> make(const QString &type);

} // namespace BoardWindow

} // namespace ph::harness
