#pragma once

// What the real-window tests do to a window, as a user would: find a visible
// item by name, wait for one to come or go, click it, type keys, and save a
// picture of the window under build/screenshots. A test class derives from
// it beside QObject and sets `m_window` once its window is up.

#include "support/QuickItems.h"
#include "support/WaitUntilStill.h"
#include "support/WindowPictures.h"

#include <QDir>
#include <QImage>
#include <QQuickWindow>
#include <QTest>

namespace ph::test {

class WindowDriver
{
protected:
    QQuickWindow *m_window = nullptr;
    int m_waitMs = 10'000; // how long waitFor and waitGone wait by default

    QQuickItem *item(const QString &name) const { return findVisibleItem(m_window->contentItem(), name); }
    // The first visible item whose `property` reads `value` ("text" by default).
    QQuickItem *itemWith(const QString &value, const char *property = "text") const
    {
        return findVisibleItem(m_window->contentItem(), value, property);
    }
    QQuickItem *waitFor(const QString &name, int timeout = 0) const
    {
        QQuickItem *found = nullptr;
        (void)QTest::qWaitFor([&] { return (found = item(name)) != nullptr; }, timeout > 0 ? timeout : m_waitMs);
        return found;
    }
    bool waitGone(const QString &name, int timeout = 0) const
    {
        return QTest::qWaitFor([&] { return item(name) == nullptr; }, timeout > 0 ? timeout : m_waitMs);
    }

    // Clicks the middle of `target` once it stands still (positioners have
    // placed what just became visible, and its entrance has ended).
    void click(QQuickItem *target, Qt::MouseButton button = Qt::LeftButton) const
    {
        QVERIFY(target);
        QVERIFY(waitUntilStill(target, m_waitMs));
        QTest::mouseClick(m_window, button, {}, target->mapToScene(target->boundingRect().center()).toPoint());
    }
    // Types `text` key by key into whatever holds the focus.
    void keys(const QString &text) const
    {
        for (const QChar c : text)
            QTest::keyClick(m_window, c.toLatin1());
    }

    // Saves the window as build/screenshots/<path>.png once `settleMs` have
    // let transitions end; a blank picture fails the test.
    void savePicture(const QString &path, int settleMs = 300) const
    {
        QTest::qWait(settleMs);
        const QImage image = m_window->grabWindow();
        QVERIFY2(hasContent(image), qPrintable(path + QStringLiteral(" is blank")));
        const QString file = screenshotDir() + u'/' + path + QStringLiteral(".png");
        QDir().mkpath(QFileInfo(file).path());
        QVERIFY(image.save(file));
    }
};

} // namespace ph::test
