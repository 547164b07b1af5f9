#pragma once

// The Ask overlay's controller over doubles of the desktop: the raw keys
// (both Alts, Shift and Caps Lock mapped), one active window, the window
// states, the accessibility answer and the pointer, none of them the real
// desktop's.

#include "ask/AskOverlayController.h"
#include "core/AuthManager.h"
#include "platform/MemoryKeychain.h"
#include "platform/UserDefaults.h"
#include "platform/x11/ActiveWindow.h"
#include "platform/x11/RawKeyMonitor.h"
#include "platform/x11/WindowStates.h"
#include "workmemory/WorkMemoryDoubles.h"

#include <QCursor>
#include <QPoint>

#include <memory>
#include <optional>

namespace ph::ask::test {

inline constexpr quint32 kAltL = 64, kAltR = 108, kShift = 50, kCaps = 66;

struct AskOverlayRig
{
    std::unique_ptr<platform::MemoryKeychain> keychain = std::make_unique<platform::MemoryKeychain>();
    platform::UserDefaults defaults {platform::UserDefaults::memoryStore()};
    AuthManager auth {AuthManager::defaultService(), *keychain, defaults};
    platform::x11::MemoryActiveWindow windows;
    platform::x11::MemoryWindowStates states;
    workmemory::FakeWindowSource source;
    platform::x11::MemoryRawKeyMonitor *keys = nullptr;
    // Where the pointer is; the real cursor's when none. Off every screen
    // until a test moves it.
    std::optional<QPoint> pointer = QPoint(5000, 5000);
    std::unique_ptr<AskOverlayController> controller;

    // `trusted`: the desktop's accessibility answer; `active`: the window
    // in front.
    explicit AskOverlayRig(bool trusted = true,
                           const platform::x11::WindowInfo &active
                           = {7, QStringLiteral("Pricing - Firefox"), QStringLiteral("fixture-app"),
                              QStringLiteral("Fixture-App"), 4242})
    {
        source.setTrusted(trusted);
        auto monitor = std::make_unique<platform::x11::MemoryRawKeyMonitor>();
        keys = monitor.get();
        keys->mapKey(0xffe9, kAltL);
        keys->mapKey(0xffea, kAltR);
        keys->mapKey(0xffe1, kShift);
        keys->mapKey(0xffe5, kCaps);
        windows.addWindow(active);
        windows.setActive(active.id);
        AskOverlayController::Dependencies deps;
        deps.keys = std::move(monitor);
        deps.windows = &windows;
        deps.states = &states;
        deps.windowSource = &source;
        deps.ownPid = 1;
        deps.localInput = [] {
            return chat::ChatSelectionInput();
        };
        deps.pointer = [this] {
            return pointer ? *pointer : QCursor::pos();
        };
        controller = std::make_unique<AskOverlayController>(std::move(deps));
    }

    // One tap of `key`: down at `at`, up `hold` seconds later (in ms on the wire).
    void tap(double at, double hold, quint32 key = kAltL)
    {
        keys->press(key, quint32(at * 1000));
        keys->release(key, quint32((at + hold) * 1000));
    }
};

} // namespace ph::ask::test
