#pragma once

// The desktop pieces a dictation drives, as interfaces: the global hotkey,
// the heads-up display, the text insertion, the probe of the window the user
// was typing in and the hand-off of action-mode instructions. The desktop
// integration fills them; until it does, the defaults below stand in, and
// tests use in-memory doubles.

#include "dictation/DictationSettings.h"

#include <QString>

#include <functional>

namespace ph::dictation {

// Where one dictation's text goes: the window that had the focus when the
// take started, its application's id (desktop-file id or window class) and
// its name. Each take keeps its own; any part may be empty.
struct DictationTarget
{
    QString windowId;
    QString applicationId;
    QString name;

    bool operator==(const DictationTarget &) const = default;
};

// What the hotkey asks for, as the press/release interpreter decides it.
enum class HotkeyAction { Nothing, StartRecording, StopRecording };

// The global dictation hotkey.
class HotkeySource
{
public:
    using ActionHandler = std::function<void(HotkeyAction)>;

    virtual ~HotkeySource() = default;
    // Installs the key; false when the desktop refused it.
    virtual bool registerHotkey(quint32 keyCode, quint32 modifiers, HotkeyMode mode, ActionHandler onAction) = 0;
    virtual void unregisterHotkey() = 0;
    // The key as the settings show it ("F5", "Ctrl+Shift+D").
    virtual QString displayName(quint32 keyCode, quint32 modifiers) const = 0;
};

// Stands in until the desktop integration brings a global hotkey: nothing is
// installed, so the registration is refused.
class UnavailableHotkeySource : public HotkeySource
{
public:
    bool registerHotkey(quint32, quint32, HotkeyMode, ActionHandler) override { return false; }
    void unregisterHotkey() override { }
    QString displayName(quint32 keyCode, quint32 modifiers) const override;
};

// What the heads-up display shows.
struct DictationFeedbackState
{
    enum class Kind { Error, Recording, Transcribing };
    Kind kind = Kind::Recording;
    QString message; // Error; Transcribing: what it waits for, none: "Transcribing…"

    static DictationFeedbackState error(QString message) { return {Kind::Error, std::move(message)}; }
    static DictationFeedbackState recording() { return {Kind::Recording, {}}; }
    static DictationFeedbackState transcribing(QString message = {})
    {
        return {Kind::Transcribing, std::move(message)};
    }
    bool operator==(const DictationFeedbackState &) const = default;
};

// The heads-up display as a dictation drives it.
class DictationFeedbackPresenting
{
public:
    virtual ~DictationFeedbackPresenting() = default;
    virtual void show(const DictationFeedbackState &state) = 0; // set and bring on screen
    virtual void update(const DictationFeedbackState &state) = 0; // set, without bringing forward
    virtual void setLevel(float level) = 0;
    virtual void setMode(const QString &name) = 0;
    // An error state brought on screen; it takes itself off after 3.5 s.
    virtual void showError(const QString &message) = 0;
    virtual void hide() = 0;
};

class NoopDictationFeedback : public DictationFeedbackPresenting
{
public:
    void show(const DictationFeedbackState &) override { }
    void update(const DictationFeedbackState &) override { }
    void setLevel(float) override { }
    void setMode(const QString &) override { }
    void showError(const QString &) override { }
    void hide() override { }
};

// Puts the final text where the user was typing.
class TextInserter
{
public:
    virtual ~TextInserter() = default;
    // Whether this session allows synthetic input at all (an X11 display with
    // XTest); when it does not, a start is refused with `refusalText`.
    virtual bool canInsert() const = 0;
    virtual QString refusalText() const { return QStringLiteral("Pasting needs an X11 session"); }
    virtual void insert(const QString &text, const DictationTarget &target) = 0;
};

// Stands in until the desktop integration brings pasting: every start is
// refused with its sentence.
class UnavailableTextInserter : public TextInserter
{
public:
    bool canInsert() const override { return false; }
    void insert(const QString &, const DictationTarget &) override { }
};

// The window that has the keyboard focus now.
class FrontWindowProbe
{
public:
    virtual ~FrontWindowProbe() = default;
    virtual DictationTarget frontWindow() const = 0;
};

class NoFrontWindowProbe : public FrontWindowProbe
{
public:
    DictationTarget frontWindow() const override { return {}; }
};

// Where an action-mode instruction goes instead of being inserted.
class DictationActionHandling
{
public:
    virtual ~DictationActionHandling() = default;
    // False when no action can be taken: the take is then inserted as text.
    virtual bool handle(const QString &instruction, APIProvider provider, LLMCleanupModel model) = 0;
};

// The only handler so far: it logs the instruction's size and takes no
// action.
class UnavailableDictationActions : public DictationActionHandling
{
public:
    bool handle(const QString &instruction, APIProvider provider, LLMCleanupModel model) override;
};

} // namespace ph::dictation
