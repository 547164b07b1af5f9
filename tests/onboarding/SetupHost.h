#pragma once

// A window that shows one of the onboarding's setup screens as the onboarding
// shows it: the screen made from its module file with the onboarding state
// and flow set, filling the window, on the onboarding's page colour.

#include "support/QuickItems.h"
#include "support/WaitUntilStill.h"
#include "support/WindowPictures.h"

#include "onboarding/OnboardingFlow.h"
#include "onboarding/OnboardingState.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <memory>

namespace ph::test {

struct SetupHost
{
    std::unique_ptr<QQuickView> view;

    // `screen`: the file name without ".qml".
    bool show(const QString &screen, onboarding::OnboardingState *state, onboarding::OnboardingFlow *flow, QSize size)
    {
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/"));
        view->setColor(QColor(0xFB, 0xFA, 0xF7));
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->setInitialProperties({{QStringLiteral("onboarding"), QVariant::fromValue(state)},
                                    {QStringLiteral("flow"), QVariant::fromValue(flow)}});
        view->setSource(QUrl(QStringLiteral("qrc:/Parleyhound/Onboarding/%1.qml").arg(screen)));
        if (view->status() != QQuickView::Ready) {
            for (const auto &error : view->errors())
                qWarning("%s", qPrintable(error.toString()));
            return false;
        }
        view->resize(size);
        view->show();
        view->requestActivate();
        return QTest::qWaitForWindowExposed(view.get());
    }
    void close() { view.reset(); }

    QQuickItem *root() const { return view ? view->rootObject() : nullptr; }
    QQuickItem *item(const QString &name) const { return findItem(root(), name); }
    // The first item of that name that is shown (its whole branch visible).
    QQuickItem *shown(const QString &name) const { return shownItem(root(), name); }
    static QQuickItem *shownItem(QQuickItem *from, const QString &name)
    {
        if (!from || !from->isVisible())
            return nullptr;
        if (from->objectName() == name)
            return from;
        for (QQuickItem *child : from->childItems()) {
            if (QQuickItem *found = shownItem(child, name))
                return found;
        }
        return nullptr;
    }
    // The screen's view model.
    template<typename Model> Model *model() const
    {
        return qobject_cast<Model *>(root()->property("model").value<QObject *>());
    }
    QString text(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found ? found->property("text").toString() : QString();
    }
    // Within the item `within` (a row).
    QString textIn(const QString &within, const QString &name) const
    {
        QQuickItem *found = findItem(item(within), name);
        return found ? found->property("text").toString() : QString();
    }

    bool click(QQuickItem *target)
    {
        if (!target || !target->isVisible() || !waitUntilStill(target))
            return false;
        QTest::mouseClick(view.get(), Qt::LeftButton, {},
                          target->mapToScene(target->boundingRect().center()).toPoint());
        return true;
    }

    // Saves the window as build/screenshots/onboarding/<name>-<width>.png;
    // false on a blank picture.
    bool picture(const QString &name)
    {
        QTest::qWait(350); // animations settle
        const QImage image = view->grabWindow();
        if (!hasContent(image))
            return false;
        const QString dir = screenshotDir() + QStringLiteral("/onboarding");
        QDir().mkpath(dir);
        return image.save(QStringLiteral("%1/%2-%3.png").arg(dir, name).arg(view->width()));
    }
};

} // namespace ph::test
