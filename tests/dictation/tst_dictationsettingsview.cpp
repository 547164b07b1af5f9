// The "Dictation" settings page as the settings tab shows it, clicked through
// on the real window: the switch arming and disarming the session, each pane,
// the key test against the devserver, the shortcut field, the vocabulary
// table, the devices, clean-up, the dictation mode, the kept takes and the
// launch-at-login switch. Every state is
// pictured in build/screenshots/dictation; a blank picture or a QML warning
// fails the test that made it.

#include "CoordinatorRig.h"
#include "support/FeatureScreens.h"
#include "support/QuickItems.h"
#include "support/WindowPictures.h"
#include "support/WindowTestMain.h"

#include "core/AppConfig.h"
#include "core/SessionFixture.h"
#include "dashboard/AppShell.h"
#include "dashboard/DashboardState.h"
#include "design/Theme.h"
#include "devserver/DictationCloudRoutes.h"
#include "dictation/DictationMode.h"
#include "dictation/DictationSettingsModels.h"
#include "dictation/Feature.h"
#include "dictation/HotkeyControl.h"
#include "dictation/MirelSession.h"
#include "dictation/PreferencesStore.h"
#include "dictation/TranscriptionService.h"
#include "platform/Autostart.h"
#include "platform/MemoryKeychain.h"
#include "shell/MonitoringHooks.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <nlohmann/json.hpp>

using namespace ph;
using namespace ph::dictation;
using ph::test::QmlWarnings;

namespace {

// The dictation runtime a page works with: the store, the keys in the
// in-memory keychain, the sound server double, the autostart double and a
// session that follows the switch.
struct PageRig : test::CoordinatorRig
{
    // Declared before the key store, which binds to this fixture's keychain while the members are
    // being initialised. Its server also supplies the backend address set in the constructor.
    test::SessionFixture cloud;
    APIKeyStore keys {*cloud.keychain, defaults};
    std::unique_ptr<platform::Autostart> autostart;
    std::unique_ptr<MirelSession> session;
    // Counts calls of the playTestSound callback, so a test can tell that a click on Test had an
    // effect, or none, without any audio.
    int testSounds = 0;

    explicit PageRig(bool refuseLoginItem)
        : autostart(platform::Autostart::memory(refuseLoginItem))
    {
        // Process-wide configuration, pointed at the fixture's own server so that key tests reach
        // it. The destructor resets it, or the next rig would begin with the address of a server
        // that is gone.
        AppConfig::setInfoDictionary(
            nlohmann::json {{"DEVELOPMENT_BACKEND_URL", cloud.server.baseUrl().toString().toStdString()}});
        platform::audio::ServerState state = platform::audio::FakeAudioServer::desktopState();
        // A copy of an existing source with its index, name and description replaced, so the
        // remaining fields hold plausible values. The name is what the preference stores as the
        // device UID; the description is what the picker shows.
        platform::audio::Device usb = state.sources.first();
        usb.index = 90;
        usb.name = QStringLiteral("usb-headset");
        usb.description = QStringLiteral("USB Headset");
        state.sources.append(usb);
        state.sinks[0].description = QStringLiteral("Speakers");
        server.setState(state);

        // The services are installed globally and hold plain pointers to members of this rig, so
        // they may stay installed only as long as the rig lives. The page reads them, so the rig
        // has to exist before the page is loaded.
        DictationSettingsServices services;
        services.preferences = &preferences;
        services.keys = &keys;
        services.autostart = autostart.get();
        services.audio = &server;
        services.playTestSound = [this] {
            ++testSounds;
        };
        services.keptTakes = kept.get();
        DictationSettingsServices::install(std::move(services));

        MirelSession::Dependencies deps;
        deps.preferences = &preferences;
        // Answers each lookup with an empty text, so variables set on the machine running the
        // tests do not reach the session through this hook.
        deps.environment = [](const char *) {
            return QString();
        };
        // A callback and not a finished value: the rig's dependencies are collected when the
        // session asks, so changes a test makes to the rig beforehand are included.
        deps.coordinator = [this] {
            return dependencies();
        };
        session = std::make_unique<MirelSession>(deps);
        // From here on the session arms and disarms with the mirelEnabled preference, without the
        // tests calling it directly.
        session->followSwitch();
    }
    ~PageRig()
    {
        // The session goes first because its callbacks capture this rig. The installed services
        // are cleared next, before the members they point to are destroyed after this body ends.
        session.reset();
        DictationSettingsServices::install({});
        AppConfig::resetInfoDictionary();
    }
};

} // namespace

// Drives the page through a real window: items are found by object name, mouse and key events go
// to the view, and the result is checked in the preferences, the raw defaults and the items
// themselves. The authentication objects live for the whole run, while rig, shell and view are
// made for each test. Changes that reach the screen through bindings are awaited with QTRY checks;
// stored values are mostly compared at once.
class TestDictationSettingsView : public QObject
{
    Q_OBJECT

    QmlWarnings m_warnings;
    // Serves the authentication manager only. The provider keys typed into the page go to the
    // keychain of the rig's cloud fixture instead, so the two do not mix.
    std::unique_ptr<platform::MemoryKeychain> m_keychain = std::make_unique<platform::MemoryKeychain>();
    platform::UserDefaults m_authDefaults {platform::UserDefaults::memoryStore()};
    // Created once and handed to the registered screens, so it has to outlast each test. It is
    // declared after the keychain and defaults it is built on and is therefore destroyed before
    // them.
    std::unique_ptr<AuthManager> m_auth;
    std::unique_ptr<PageRig> m_rig;
    std::unique_ptr<dashboard::AppShell> m_shell;
    std::unique_ptr<QQuickView> m_view;

    PreferencesStore &prefs() { return m_rig->preferences; }
    // Finds an item whether or not it is shown, where visible() below gives null for a hidden one.
    // Tests use the difference: !item(x) says that the item does not exist at all,
    // !item(x)->isVisible() that it exists and is hidden.
    QQuickItem *item(const QString &name) const { return test::findItem(m_view->contentItem(), name); }
    QQuickItem *visible(const QString &name) const { return test::findVisibleItem(m_view->contentItem(), name); }
    QQuickItem *page() const { return item(QStringLiteral("dictationSettings")); }
    QString textOf(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found ? found->property("text").toString() : QString();
    }
    // Searches inside one holder, because names such as "entry", "switch" and "warningText" occur
    // in several parts of the page and a search from the window's root could find the wrong one.
    QString text(QQuickItem *holder, const QString &name) const
    {
        QQuickItem *found = holder ? test::findItem(holder, name) : nullptr;
        return found ? found->property("text").toString() : QString();
    }

    bool show(bool refuseLoginItem = false)
    {
        // Keeps a rig the test has already prepared, so preferences or kept takes set beforehand
        // are there when the page loads. In that case refuseLoginItem has no effect, since it is
        // passed only to a new rig.
        if (!m_rig)
            m_rig = std::make_unique<PageRig>(refuseLoginItem);
        m_shell = std::make_unique<dashboard::AppShell>(false, nullptr, shell::MonitoringHooks {});
        // Tab and sub-page are chosen before the QML is loaded, so the settings tab comes up on
        // the dictation page without a click.
        m_shell->dashState()->setTab(dashboard::DashboardTab::Settings);
        m_shell->dashState()->openSubPage(QStringLiteral("dictation"));
        m_view = std::make_unique<QQuickView>();
        m_view->engine()->addImportPath(QStringLiteral("qrc:/"));
        // Initial properties are applied when the root object is created, so this has to precede
        // setSource.
        m_view->setInitialProperties({{QStringLiteral("shell"), QVariant::fromValue(m_shell.get())}});
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->resize(900, 760);
        m_view->setSource(QUrl(QStringLiteral("qrc:/Parleyhound/Dashboard/SettingsTab.qml")));
        if (!m_view->rootObject())
            return false;
        m_view->show();
        m_view->requestActivate();
        // Exposure of the window does not mean that the page is there, so the page item is awaited
        // separately for up to ten seconds.
        return QTest::qWaitForWindowExposed(m_view.get()) && QTest::qWaitFor([this] { return page(); }, 10000);
    }

    // A failed check in here returns from this helper only: the test is marked as failed, but its
    // function runs on to the next statement.
    void click(QQuickItem *target)
    {
        QVERIFY(target);
        QTRY_VERIFY(target->isVisible());
        QVERIFY(QQuickTest::qWaitForPolish(m_view.get())); // rows just inserted are laid out on the next polish
        // Scrolling comes before the centre is computed, since mapToScene gives the position at
        // that moment and an item scrolled out of the pane could not receive the click. Pages
        // without a scroller skip the step.
        if (QQuickItem *scroller = item(QStringLiteral("paneScroller")))
            test::scrollIntoView(scroller, target);
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre.toPoint());
    }
    // Looks the item up once, without waiting. When an item appears only after a binding or a
    // popup has run, the caller waits for it first; a null result fails in click() above.
    void click(const QString &name) { click(visible(name)); }

    // Sends one press and release per character to whatever has the focus, so the field has to be
    // clicked or focused first. The conversion limits the text to Latin-1 characters.
    void type(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(m_view.get(), c.toLatin1());
    }

    // Relies on the naming of the page: for "audio" it clicks "paneRow-audio" and waits for
    // "audioPane".
    void openPane(const QString &key)
    {
        click(QStringLiteral("paneRow-") + key);
        QTRY_VERIFY(visible(key + QStringLiteral("Pane")));
    }

    // Keys as X11 delivers them: the Qt key with the X keycode.
    void sendKey(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, quint32 scanCode = 0,
                 const QString &text = {})
    {
        // The scan code is passed because the Qt key alone does not tell left from right: 108 is
        // the right Alt key on X11, while Qt::Key_Alt is the same for both. sendEvent delivers
        // before it returns, so callers can check the result on the next line.
        QKeyEvent event(type, key, modifiers, scanCode, 0, 0, text);
        QGuiApplication::sendEvent(m_view.get(), &event);
    }

    void picture(const QString &name)
    {
        QTRY_VERIFY_WITH_TIMEOUT(page()->isVisible(), 10000);
        // Leaves running transitions some time to finish, so that the picture shows the settled
        // state.
        QTest::qWait(250);
        const QImage image = m_view->grabWindow();
        QVERIFY2(test::hasContent(image), qPrintable(name + QStringLiteral(" is blank")));
        const QString dir = test::screenshotDir() + QStringLiteral("/dictation");
        QDir().mkpath(dir);
        QVERIFY(image.save(dir + u'/' + name + QStringLiteral(".png")));
        // The list was emptied in init(), so a warning raised at any earlier step of the same test
        // also fails here, not only one from the moment of the picture.
        QVERIFY2(QmlWarnings::seen().isEmpty(), qPrintable(QmlWarnings::seen().join(u'\n')));
    }

private slots:
    void initTestCase()
    {
        // Fixes the number format to the C locale, so texts on the page do not vary with the
        // machine's language settings.
        QLocale::setDefault(QLocale::c());
        QVERIFY(design::registerBundledFonts() > 0);
        m_auth = std::make_unique<AuthManager>(AuthManager::defaultService(), *m_keychain, m_authDefaults);
        test::registerFeatureScreens(*m_auth, &dictation::registerFeature);
    }

    void init() { QmlWarnings::seen().clear(); }

    void cleanup()
    {
        // The view holds the shell as a property and its items use the services of the rig, so it
        // is destroyed first, then the shell, then the rig.
        m_view.reset();
        m_shell.reset();
        m_rig.reset();
        // HotkeyControl is one instance for the whole process. A test that fails while the
        // shortcut field is listening would otherwise leave the hotkey suspended for the tests
        // after it.
        HotkeyControl::instance().setSuspended(false);
    }

    // The switch writes "mirelEnabled", the session arms and disarms with it,
    // and the note shows while dictation is off.
    void enableSwitchArmsAndDisarms()
    {
        QVERIFY(show());
        QVERIFY(!m_rig->session->isArmed());
        QVERIFY(visible(QStringLiteral("offNote")));
        picture(QStringLiteral("off"));

        click(QStringLiteral("enableSwitch"));
        QVERIFY(prefs().mirelEnabled());
        QVERIFY(m_rig->defaults.boolValue(QString::fromLatin1(Keys::MirelEnabled)));
        // Checked without waiting: by the time the click has been handled the session has already
        // followed the preference. The note is awaited, as its visibility may change a little
        // later.
        QVERIFY(m_rig->session->isArmed());
        QTRY_VERIFY(!item(QStringLiteral("offNote"))->isVisible());
        picture(QStringLiteral("on"));

        click(QStringLiteral("enableSwitch"));
        QVERIFY(!prefs().mirelEnabled());
        QVERIFY(!m_rig->session->isArmed());
        QTRY_VERIFY(item(QStringLiteral("offNote"))->isVisible());
    }

    // Each row shows its pane and marks itself alone; leaving and opening the
    // page again starts on Transcription.
    void panesSwitch()
    {
        QVERIFY(show());
        QVERIFY(visible(QStringLiteral("transcriptionPane")));
        const QStringList keys {"transcription", "hotkey", "vocabulary", "audio", "cleanup"};
        for (const QString &key : keys) {
            openPane(key);
            for (const QString &other : keys) {
                QQuickItem *row = item(QStringLiteral("paneRow-") + other);
                // Compares all five rows for each of the five panes, so a row that stays marked
                // after another is chosen is caught. The width check does the same for a row that
                // changes size when selected.
                QCOMPARE(row->property("selected").toBool(), other == key);
                QCOMPARE(row->width(), 166.0);
            }
            // The pane left behind is gone from the item tree, not just hidden. State kept only in
            // a pane's items is therefore lost on switching.
            if (key != QLatin1String("transcription"))
                QVERIFY(!item(QStringLiteral("transcriptionPane")));
            picture(QStringLiteral("pane-") + key);
        }
        click(QStringLiteral("backToSettings"));
        // An empty page name means the settings list itself. The page was left on "cleanup", the
        // last key of the loop, so opening on Transcription again shows that the choice of pane is
        // not kept.
        QCOMPARE(m_shell->dashState()->settingsPage(), QString());
        m_shell->dashState()->openSubPage(QStringLiteral("dictation"));
        QTRY_VERIFY(visible(QStringLiteral("transcriptionPane")));
        QVERIFY(!item(QStringLiteral("hotkeyPane")));
    }

    // Groq chosen: its key group, the key stored as typed, the test against
    // the devserver refusing a wrong key and accepting the right one, and
    // the other provider's account never touched.
    void transcriptionKeyTest()
    {
        QVERIFY(show());
        QVERIFY(!item(QStringLiteral("keySection"))->isVisible());
        // The drawn mark, not only the row's flag: on this computer.
        const auto mark = [&](const char *row) {
            return test::findItem(item(QString::fromLatin1(row)), QStringLiteral("radioMark"))->property("name");
        };
        // Row 3 is transcription on this computer, row 1 is Groq and row 2 is OpenAI. Both marks
        // are read before and after the click, so two filled marks at once would fail.
        QCOMPARE(mark("providerRow-3"), QStringLiteral("largecircle.fill.circle"));
        QCOMPARE(mark("providerRow-1"), QStringLiteral("circle"));

        click(QStringLiteral("providerRow-1"));
        QTRY_COMPARE(mark("providerRow-1"), QStringLiteral("largecircle.fill.circle"));
        QCOMPARE(mark("providerRow-3"), QStringLiteral("circle"));
        QCOMPARE(prefs().apiProvider(), APIProvider::Groq);
        QCOMPARE(m_rig->defaults.string(QString::fromLatin1(Keys::APIProvider)), QStringLiteral("groq"));
        QTRY_VERIFY(item(QStringLiteral("keySection"))->isVisible());
        QCOMPARE(item(QStringLiteral("keySection"))->property("title").toString(), QStringLiteral("Groq API key"));
        QCOMPARE(textOf(QStringLiteral("billingNote")), QStringLiteral("You'll be billed directly by Groq."));
        // There is nothing to test while the field is empty, so the button stays disabled until a
        // key is typed.
        QVERIFY(!item(QStringLiteral("testKey"))->property("enabled").toBool());
        picture(QStringLiteral("transcription-groq-empty"));

        click(test::findItem(item(QStringLiteral("keyField")), QStringLiteral("entry")));
        type(QStringLiteral("gsk-wrong"));
        // Typing alone stores the key; no button has to be pressed. The wait allows the write to
        // follow the last keystroke after a delay.
        QTRY_COMPARE(m_rig->cloud.keychain->value(APIKeyStore::kService, APIKeyStore::kGroqAccount),
                     QByteArray("gsk-wrong"));
        click(QStringLiteral("testKey"));
        // The answer comes over HTTP from the development server, hence the longer timeout.
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("keyFailure"))->isVisible(), 10000);
        QCOMPARE(text(item(QStringLiteral("keyFailure")), QStringLiteral("warningText")),
                 QStringLiteral("Key rejected - check it's a valid Groq key."));
        picture(QStringLiteral("transcription-key-refused"));

        // Typing clears the result; the right key works.
        QQuickItem *entry = test::findItem(item(QStringLiteral("keyField")), QStringLiteral("entry"));
        // Selects the whole text and deletes it. Without this the right key would be appended to
        // "gsk-wrong" and refused as well.
        QTest::keyClick(m_view.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_view.get(), Qt::Key_Backspace);
        QTRY_VERIFY(!item(QStringLiteral("keyFailure"))->isVisible());
        type(m_rig->cloud.backend.dictationCloud().groqKey);
        click(QStringLiteral("testKey"));
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("keyWorks"))->isVisible(), 10000);
        QVERIFY(!item(QStringLiteral("testSpinner"))->isVisible());
        picture(QStringLiteral("transcription-key-works"));

        // OpenAI and back: each provider keeps its own key.
        click(QStringLiteral("providerRow-2"));
        QTRY_COMPARE(item(QStringLiteral("keySection"))->property("title").toString(),
                     QStringLiteral("OpenAI API key"));
        // The result belongs to the key that was tested, so it is not carried over to the other
        // provider.
        QVERIFY(!item(QStringLiteral("keyWorks"))->isVisible());
        QTRY_COMPARE(entry->property("text").toString(), QString());
        click(QStringLiteral("providerRow-1"));
        QTRY_COMPARE(entry->property("text").toString(), m_rig->cloud.backend.dictationCloud().groqKey);
        // Both providers share one field, so this confirms that a key typed under Groq was written
        // to the Groq account alone and that switching did not copy it.
        QVERIFY(m_rig->cloud.keychain->value(APIKeyStore::kService, APIKeyStore::kOpenAIAccount).isEmpty());

        click(QStringLiteral("providerRow-0"));
        QTRY_VERIFY(!item(QStringLiteral("keySection"))->isVisible());
    }

    // The field: a combination typed with its modifier pressed after the
    // click, a bare right Alt taken on its release, a key that needs a
    // modifier refused, Reset to F5, the mode rows and the pill switch. The
    // global hotkey is lifted only while the field listens.
    void shortcutCapture()
    {
        QVERIFY(show());
        openPane(QStringLiteral("hotkey"));
        QQuickItem *recorder = item(QStringLiteral("shortcutRecorder"));
        QCOMPARE(text(recorder, QStringLiteral("shortcutLabel")), QStringLiteral("F5"));

        click(recorder);
        QTRY_VERIFY(recorder->property("capturing").toBool());
        // While suspended, pressing the present hotkey reaches the field and does not start a
        // dictation.
        QVERIFY(HotkeyControl::instance().isSuspended());
        QCOMPARE(text(recorder, QStringLiteral("shortcutLabel")), QStringLiteral("Press a key…"));
        picture(QStringLiteral("hotkey-capturing"));

        // Ctrl going down does not end the capture: Ctrl+D is recorded.
        sendKey(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier, 37);
        QVERIFY(recorder->property("capturing").toBool());
        // Ctrl+D arrives with the control character 4 as its text, not "d", so the letter has to
        // be taken from the key or the scan code.
        sendKey(QEvent::KeyPress, Qt::Key_D, Qt::ControlModifier, 40, QStringLiteral("\x04"));
        QVERIFY(!recorder->property("capturing").toBool());
        sendKey(QEvent::KeyRelease, Qt::Key_D, Qt::ControlModifier, 40);
        sendKey(QEvent::KeyRelease, Qt::Key_Control, {}, 37);
        // The stored code is neither the Qt key nor the X keycode: D arrives with keycode 40 and
        // is stored as 2, and Ctrl is stored as 0x1000.
        QCOMPARE(prefs().hotkeyKeyCode(), 2u);
        QCOMPARE(prefs().hotkeyModifiers(), 0x1000u);
        QVERIFY(!HotkeyControl::instance().isSuspended());
        QTRY_COMPARE(text(recorder, QStringLiteral("shortcutLabel")), QStringLiteral("Ctrl+D"));

        // Right Alt pressed and released on its own.
        click(recorder);
        sendKey(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier, 108);
        // A modifier going down could still be the start of a combination, so the field decides on
        // the release: nothing else was pressed in between, and the modifier itself becomes the
        // hotkey.
        QVERIFY(recorder->property("capturing").toBool());
        sendKey(QEvent::KeyRelease, Qt::Key_Alt, {}, 108);
        // 0xFFFF marks a hotkey that has no ordinary key; the modifier value 0x40 then tells that
        // it is the right Alt.
        QCOMPARE(prefs().hotkeyKeyCode(), 0xFFFFu);
        QCOMPARE(prefs().hotkeyModifiers(), 0x40u);
        QTRY_COMPARE(text(recorder, QStringLiteral("shortcutLabel")), QStringLiteral("Right Alt"));

        // A alone is refused, the stored hotkey stays.
        click(recorder);
        sendKey(QEvent::KeyPress, Qt::Key_A, {}, 38, QStringLiteral("a"));
        // Still the value from the right Alt capture, so a refused key does not overwrite half of
        // the stored pair.
        QCOMPARE(prefs().hotkeyModifiers(), 0x40u);
        QTRY_VERIFY(item(QStringLiteral("rejectedWarning"))->isVisible());
        QVERIFY(text(item(QStringLiteral("rejectedWarning")), QStringLiteral("warningText"))
                    .startsWith(QStringLiteral("A needs a modifier")));
        picture(QStringLiteral("hotkey-rejected"));

        click(QStringLiteral("resetToF5"));
        // Reset has to write both numbers. Key code 96 with the old modifier 0x40 left in place
        // would be a different shortcut.
        QCOMPARE(prefs().hotkeyKeyCode(), 96u);
        QCOMPARE(prefs().hotkeyModifiers(), 0u);
        QTRY_VERIFY(!item(QStringLiteral("rejectedWarning"))->isVisible());

        click(QStringLiteral("modeToggle"));
        QCOMPARE(m_rig->defaults.string(QString::fromLatin1(Keys::HotkeyMode)), QStringLiteral("toggle"));
        QTRY_VERIFY(item(QStringLiteral("modeToggle"))->property("chosen").toBool());
        QVERIFY(!item(QStringLiteral("modePushToTalk"))->property("chosen").toBool());
        click(test::findItem(item(QStringLiteral("hudSwitch")), QStringLiteral("switch")));
        QVERIFY(!prefs().hudEnabled());
        picture(QStringLiteral("hotkey-toggle"));

        // Leaving the pane while the field listens puts the hotkey back.
        click(recorder);
        QVERIFY(HotkeyControl::instance().isSuspended());
        // The capture is ended by leaving the pane, with no key pressed. If the suspension stayed,
        // the hotkey would be dead until the next capture.
        openPane(QStringLiteral("audio"));
        QVERIFY(!HotkeyControl::instance().isSuspended());
    }

    // A stored hotkey this computer cannot use: a key code outside the
    // table, Fn, a letter without a modifier.
    void storedHotkeyRefused_data()
    {
        QTest::addColumn<quint32>("keyCode");
        QTest::addColumn<quint32>("modifiers");
        QTest::addColumn<bool>("refused");
        // Has a modifier on purpose, so the refusal can come only from the code 200 and not from a
        // missing modifier.
        QTest::newRow("outside the table") << 200u << 0x100u << true;
        QTest::newRow("fn") << 0xFFFFu << 0x800000u << true;
        // Code 0 is a real key, A, and not a sign for "none". It is refused for want of a
        // modifier, while F5 in the next row is accepted without one.
        QTest::newRow("A alone") << 0u << 0u << true;
        QTest::newRow("F5") << 96u << 0u << false;
    }
    void storedHotkeyRefused()
    {
        QFETCH(quint32, keyCode);
        QFETCH(quint32, modifiers);
        QFETCH(bool, refused);
        // Made here and not in show(), so that the hotkey is already stored when the page loads.
        // This also gets past the shortcut field, which would refuse to record such a key.
        m_rig = std::make_unique<PageRig>(false);
        prefs().setHotkeyKeyCode(keyCode);
        prefs().setHotkeyModifiers(modifiers);
        QVERIFY(show());
        openPane(QStringLiteral("hotkey"));
        QCOMPARE(item(QStringLiteral("storedWarning"))->isVisible(), refused);
        if (modifiers == 0x800000u)
            picture(QStringLiteral("hotkey-stored-fn"));
    }

    // The session records the desktop's refusal of the key (another client
    // holds it); the pane says so while it lasts.
    void desktopRefusalWarns()
    {
        QVERIFY(show());
        openPane(QStringLiteral("hotkey"));
        QVERIFY(!item(QStringLiteral("registrationWarning"))->isVisible());
        // Sets the flag straight on the store in place of a real refusal. The warning follows it
        // both ways, so it disappears again without the pane being reopened.
        prefs().setHotkeyRegistrationOK(false);
        QTRY_VERIFY(item(QStringLiteral("registrationWarning"))->isVisible());
        picture(QStringLiteral("hotkey-refused-by-desktop"));
        prefs().setHotkeyRegistrationOK(true);
        QTRY_VERIFY(!item(QStringLiteral("registrationWarning"))->isVisible());
    }

    // Plus adds an empty row with "Ignore case" on and selects it; typing
    // stores each keystroke; minus removes the selected row; pasted lines
    // with an empty side are not stored.
    void vocabularyAddAndRemove()
    {
        QVERIFY(show());
        openPane(QStringLiteral("vocabulary"));
        QVERIFY(!item(QStringLiteral("removeEntry"))->property("enabled").toBool());
        picture(QStringLiteral("vocabulary-empty"));

        click(QStringLiteral("addEntry"));
        QCOMPARE(prefs().vocabulary().size(), 1);
        // The empty row is stored at once, before anything is typed, so the table and the stored
        // vocabulary have the same length and the same indexes.
        QCOMPARE(prefs().vocabulary().at(0), Vocabulary::Entry::make({}, {}, true));
        QTRY_VERIFY(item(QStringLiteral("removeEntry"))->property("enabled").toBool());
        QTRY_VERIFY(test::findItem(item(QStringLiteral("vocabularyRow-0")), QStringLiteral("entry"))->hasActiveFocus());
        type(QStringLiteral("parley hound"));
        QCOMPARE(prefs().vocabulary().at(0).from, QStringLiteral("parley hound"));
        // The row contains two items named "entry". A search from the row finds the heard text
        // first, so the replacement is reached through its own field.
        click(
            test::findItem(test::findItem(item(QStringLiteral("vocabularyRow-0")), QStringLiteral("replacementField")),
                           QStringLiteral("entry")));
        type(QStringLiteral("Parleyhound"));
        QCOMPARE(prefs().vocabulary().at(0), Vocabulary::Entry::make("parley hound", "Parleyhound", true));
        QVERIFY(m_rig->defaults.string(QString::fromLatin1(Keys::Vocabulary)).contains(QLatin1String("Parleyhound")));

        // Four lines, two of them usable: the second has nothing before the tab and the third only
        // spaces after the arrow. With the row typed above this makes three entries, and the note
        // counts the two that were added. Tab and arrow both separate the sides.
        QGuiApplication::clipboard()->setText(
            QStringLiteral("cooper netties\tKubernetes\n\tNothing heard\nempty ->  \nsales force -> Salesforce\n"));
        click(QStringLiteral("pasteEntries"));
        QCOMPARE(prefs().vocabulary().size(), 3);
        QCOMPARE(prefs().vocabulary().at(1), Vocabulary::Entry::make("cooper netties", "Kubernetes", true));
        QCOMPARE(prefs().vocabulary().at(2), Vocabulary::Entry::make("sales force", "Salesforce", true));
        QCOMPARE(textOf(QStringLiteral("pasteNote")), QStringLiteral("2 replacements added."));
        click(test::findItem(item(QStringLiteral("vocabularyRow-1")), QStringLiteral("ignoreCase")));
        QVERIFY(!prefs().vocabulary().at(1).caseInsensitive);
        picture(QStringLiteral("vocabulary-rows"));

        // The click into the field selects row 0, which is the row that minus then removes. The
        // pasted entries move up by one, and no row is selected afterwards, so the button is
        // disabled again.
        click(test::findItem(item(QStringLiteral("vocabularyRow-0")), QStringLiteral("heardField")));
        click(QStringLiteral("removeEntry"));
        QCOMPARE(prefs().vocabulary().size(), 2);
        QCOMPARE(prefs().vocabulary().at(0).from, QStringLiteral("cooper netties"));
        QCOMPARE(prefs().vocabulary().at(1).from, QStringLiteral("sales force"));
        QTRY_VERIFY(!item(QStringLiteral("removeEntry"))->property("enabled").toBool());
    }

    // The pinned microphone that is not connected: shown as unavailable with
    // the warning until "System default" is picked; the volume row follows
    // the sounds switch; Test plays the cue.
    void audioDevices()
    {
        m_rig = std::make_unique<PageRig>(false);
        // The rig's sound server lists no device of this name, and the UID is stored before the
        // page loads, as after a microphone has been unplugged between two runs.
        prefs().setInputDeviceUID(QStringLiteral("usb-gone"));
        QVERIFY(show());
        openPane(QStringLiteral("audio"));
        QQuickItem *inputs = item(QStringLiteral("inputPicker"));
        QCOMPARE(text(inputs, QStringLiteral("shownName")), QStringLiteral("Previously selected device (unavailable)"));
        QVERIFY(item(QStringLiteral("micMissing"))->isVisible());
        click(test::findItem(inputs, QStringLiteral("pickerTrigger")));
        QTRY_VERIFY(visible(QStringLiteral("pickerEntry-3")));
        picture(QStringLiteral("audio-missing-mic"));
        click(visible(QStringLiteral("pickerEntry-0")));
        // Picking "System default" stores an empty UID and no device name, so the choice keeps
        // following the system's own setting.
        QCOMPARE(prefs().inputDeviceUID(), QString());
        QTRY_VERIFY(!item(QStringLiteral("micMissing"))->isVisible());
        QCOMPARE(text(inputs, QStringLiteral("shownName")), QStringLiteral("System default"));

        click(test::findItem(inputs, QStringLiteral("pickerTrigger")));
        QTRY_VERIFY(visible(QStringLiteral("pickerEntry-2")));
        click(visible(QStringLiteral("pickerEntry-2")));
        // The preference holds the device's name, while the picker shows its description, "USB
        // Headset".
        QCOMPARE(prefs().inputDeviceUID(), QStringLiteral("usb-headset"));
        QTRY_COMPARE(text(inputs, QStringLiteral("shownName")), QStringLiteral("USB Headset"));

        click(QStringLiteral("testSound"));
        QCOMPARE(m_rig->testSounds, 1);
        click(test::findItem(item(QStringLiteral("soundsSwitch")), QStringLiteral("switch")));
        QVERIFY(!prefs().soundsEnabled());
        QTRY_VERIFY(!item(QStringLiteral("volumeRow"))->isEnabled());
        // Clicked again with sounds off: the counter stays at 1, so the switch silences the test
        // cue as well.
        click(QStringLiteral("testSound"));
        QCOMPARE(m_rig->testSounds, 1);
        picture(QStringLiteral("audio-sounds-off"));
    }

    // On this computer clean-up is unavailable and disabled; with a cloud
    // route and clean-up off the model and the instructions are disabled;
    // the OpenAI model without a key shows the note; Reset brings back the
    // default prompt.
    void cleanupPane()
    {
        QVERIFY(show());
        openPane(QStringLiteral("cleanup"));
        QVERIFY(item(QStringLiteral("unavailableSection"))->isVisible());
        QVERIFY(!item(QStringLiteral("tidySection"))->isEnabled());
        // The switch agrees with the notice; the stored choice stays.
        const auto switchOn = [this] {
            return test::findItem(item(QStringLiteral("cleanupSwitch")), QStringLiteral("switch"))
                ->property("checked")
                .toBool();
        };
        QVERIFY(prefs().llmCleanupEnabled());
        // The stored choice is true, yet the switch is drawn off because transcription runs on
        // this computer. Drawing it must not write the preference, or the choice would be lost
        // when a cloud provider is picked.
        QVERIFY(!switchOn());
        QVERIFY(!item(QStringLiteral("instructionsSection"))->isEnabled());
        picture(QStringLiteral("cleanup-on-device"));

        prefs().setApiProvider(APIProvider::Groq);
        QTRY_VERIFY(!item(QStringLiteral("unavailableSection"))->isVisible());
        QVERIFY(item(QStringLiteral("tidySection"))->isEnabled());
        // Nothing was clicked: the switch comes back on from the stored choice once the provider
        // allows clean-up.
        QVERIFY(switchOn());
        click(test::findItem(item(QStringLiteral("cleanupSwitch")), QStringLiteral("switch")));
        QVERIFY(!prefs().llmCleanupEnabled());
        QTRY_VERIFY(!item(QStringLiteral("modelPicker"))->isEnabled());
        QVERIFY(!item(QStringLiteral("instructionsSection"))->isEnabled());
        QVERIFY(!item(QStringLiteral("keyNote"))->isVisible());
        // Turned on again because the model picker is disabled while clean-up is off and would not
        // open.
        click(test::findItem(item(QStringLiteral("cleanupSwitch")), QStringLiteral("switch")));

        click(test::findItem(item(QStringLiteral("modelPicker")), QStringLiteral("pickerTrigger")));
        QTRY_VERIFY(visible(QStringLiteral("pickerEntry-0")));
        click(visible(QStringLiteral("pickerEntry-0")));
        QCOMPARE(prefs().llmCleanupModel(), LLMCleanupModel::OpenAIGPT4oMini);
        // The rig's keychain has no OpenAI key, so choosing this model brings up the note. It was
        // hidden before, while clean-up was off.
        QTRY_VERIFY(item(QStringLiteral("keyNote"))->isVisible());
        picture(QStringLiteral("cleanup-key-note"));

        click(QStringLiteral("promptEditor"));
        // The click leaves the cursor wherever it landed in the text, so Ctrl+End is needed for
        // the typed words to come last.
        QTest::keyClick(m_view.get(), Qt::Key_End, Qt::ControlModifier);
        type(QStringLiteral(" Extra."));
        QVERIFY(prefs().llmCleanupPrompt().endsWith(QLatin1String(" Extra.")));
        click(QStringLiteral("resetPrompt"));
        QCOMPARE(prefs().llmCleanupPrompt(), defaultCleanupPrompt());
        QTRY_COMPARE(textOf(QStringLiteral("promptEditor")), defaultCleanupPrompt());
    }

    // A failed take waits in the Transcription pane, and is deleted there
    // only after the second click.
    void keptTakes()
    {
        m_rig = std::make_unique<PageRig>(false);
        // With the model not ready the take has to wait, which keeps it in the list long enough to
        // be looked at. It is set before the page and its counts appear.
        m_rig->modelReady = false;
        QVERIFY(m_rig->kept->keep(encodeWAV(QByteArray(3200, '\x10')), {}, QDateTime::currentDateTime()));
        QVERIFY(show());
        QTRY_VERIFY(visible(QStringLiteral("keptSection")));
        QCOMPARE(textOf(QStringLiteral("keptNote")), QStringLiteral("1 take waits for the speech model"));
        QVERIFY(!item(QStringLiteral("confirmDeleteKept"))->isVisible());
        click(QStringLiteral("deleteKept"));
        QTRY_VERIFY(visible(QStringLiteral("confirmDeleteKept")));
        // The first click only asks; the take is still there. Cancelling also leaves it, and the
        // deletion that follows needs both clicks again.
        QCOMPARE(m_rig->kept->count(), 1);
        picture(QStringLiteral("transcription-kept-takes"));
        click(QStringLiteral("cancelDeleteKept"));
        QCOMPARE(m_rig->kept->count(), 1);
        click(QStringLiteral("deleteKept"));
        click(QStringLiteral("confirmDeleteKept"));
        QCOMPARE(m_rig->kept->count(), 0);
        QTRY_VERIFY(!item(QStringLiteral("keptSection"))->isVisible());
    }

    // The launch-at-login switch calls the autostart entry and then shows
    // what it reports: a refusing system leaves it off.
    void launchAtLogin_data()
    {
        QTest::addColumn<bool>("refuse");
        QTest::newRow("accepted") << false;
        QTest::newRow("refused") << true;
    }
    void launchAtLogin()
    {
        QFETCH(bool, refuse);
        // No rig exists yet at this point, since cleanup() removed the last one, so the flag
        // reaches the new autostart double.
        QVERIFY(show(refuse));
        openPane(QStringLiteral("hotkey"));
        QQuickItem *toggle = test::findItem(item(QStringLiteral("launchAtLogin")), QStringLiteral("switch"));
        QVERIFY(!toggle->property("checked").toBool());
        click(toggle);
        QCOMPARE(m_rig->autostart->isEnabled(), !refuse);
        // In the refused case the expected value is false: the switch must return to off after the
        // click, because it shows the reported state and not the requested one.
        QTRY_COMPARE(toggle->property("checked").toBool(), !refuse);
        if (!refuse) {
            picture(QStringLiteral("hotkey-launch-at-login"));
            click(toggle);
            QVERIFY(!m_rig->autostart->isEnabled());
            QTRY_VERIFY(!toggle->property("checked").toBool());
        }
    }
};

PH_OWN_FOLDERS_TEST_MAIN(TestDictationSettingsView)
#include "tst_dictationsettingsview.moc"
