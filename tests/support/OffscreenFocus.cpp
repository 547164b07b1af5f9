// Linked into every test (ph_add_test, ph_add_qml_test): on Qt's offscreen
// platform a window shown without being meant to take the focus leaves it
// where it was, as it does on the X server. Offscreen activates every window
// it shows, whatever the window asks, so a panel the application shows by
// itself (a detected meeting's widget, the dictation HUD) would take the keys
// a test sends to the window it types into: the window that had the focus
// loses it, and with it its active item.
//
// A window shown with "_q_showWithoutActivating" or with
// Qt::WindowDoesNotAcceptFocus hands the focus straight back to the window
// that had it. Only the activation that comes with the show is undone: one
// the test asks for later (requestActivate) is kept, and a window shown
// without either stays focused, as offscreen has it. Elsewhere (xcb) it does
// nothing: there the platform and window manager decide, and the tests check
// what they do. It reads windows through their properties alone, so the many
// tests that link no Qt GUI carry it at no cost.

#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QVariant>

namespace {

class OffscreenFocusKeeper final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWindowType())
            return false;
        switch (event->type()) {
        case QEvent::Show:
            if (onOffscreen() && showsWithoutActivation(watched))
                m_justShown.append(watched);
            break;
        case QEvent::Hide: m_justShown.removeAll(watched); break;
        case QEvent::FocusIn:
            m_justShown.removeAll(nullptr);
            if (m_justShown.removeAll(watched) > 0) {
                if (m_focused && m_focused != watched && m_focused->property("visible").toBool())
                    QMetaObject::invokeMethod(m_focused, "requestActivate");
            } else {
                m_focused = watched;
            }
            break;
        default: break;
        }
        return false;
    }

private:
    static bool onOffscreen()
    {
        return QCoreApplication::instance()->property("platformName").toString() == QLatin1String("offscreen");
    }
    static bool showsWithoutActivation(const QObject *window)
    {
        return window->property("_q_showWithoutActivating").toBool()
            || (window->property("flags").toInt() & Qt::WindowDoesNotAcceptFocus);
    }

    QPointer<QObject> m_focused;
    QList<QPointer<QObject>> m_justShown;
};

void installOffscreenFocusKeeper()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (app->inherits("QGuiApplication"))
        app->installEventFilter(new OffscreenFocusKeeper(app));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installOffscreenFocusKeeper)
