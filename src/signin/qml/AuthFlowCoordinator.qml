import QtQuick
import QtQuick.Controls
import Parleyhound.SignIn

// The sign-in screens in a stack: log in at the bottom, then registration,
// the forgotten password or a reset link's screen, as the flow's path says.
// Shown in the sign-in sheet and, while a reset link is pending, in place of
// the window's content. Escape goes one screen back (leaving a reset screen
// abandons that reset) and, on the log-in screen of the sheet, closes it.
FocusScope {
    id: root

    // Handed over by the window.
    property var session: null
    property var router: null
    property bool inSheet: false
    readonly property AuthFlow flow: authFlow
    readonly property Item currentScreen: stack.currentItem

    objectName: "authFlowCoordinator"
    focus: true

    AuthFlow {
        id: authFlow
        session: root.session
        inSheet: root.inSheet
        onPathChanged: root.sync()
    }

    // Makes the stack follow the flow's path: screens that still match stay,
    // the rest are replaced.
    function sync() {
        if (!stack.currentItem)
            return;
        let keep = 0;
        while (keep < authFlow.depth && keep + 1 < stack.depth) {
            const item = stack.get(keep + 1, StackView.DontLoad);
            if (!item || item.routeKind !== authFlow.routeAt(keep) || item.routeToken !== authFlow.tokenAt(keep))
                break;
            ++keep;
        }
        const popping = stack.depth - 1 > keep;
        const pushing = authFlow.depth > keep;
        // A rebuilt path (a new reset link) swaps the screens without sliding.
        const immediate = popping && pushing;
        if (popping) {
            const target = stack.get(keep, StackView.DontLoad);
            if (immediate)
                stack.pop(target, StackView.Immediate);
            else
                stack.pop(target);
        }
        for (let i = keep; i < authFlow.depth; ++i) {
            const route = authFlow.routeAt(i);
            const properties = route === AuthRoute.ResetPassword
                    ? { flow: authFlow, routeToken: authFlow.tokenAt(i) }
                    : { flow: authFlow };
            if (immediate)
                stack.push(componentFor(route), properties, StackView.Immediate);
            else
                stack.push(componentFor(route), properties);
        }
    }

    function componentFor(route) {
        switch (route) {
        case AuthRoute.Register: return registerView;
        case AuthRoute.ForgotPassword: return forgotPasswordView;
        default: return resetPasswordView;
        }
    }

    Keys.onEscapePressed: event => {
        if (authFlow.resetToken.length > 0 && authFlow.routeAt(authFlow.depth - 1) === AuthRoute.ResetPassword)
            authFlow.popToRoot();
        else if (!authFlow.pop() && root.inSheet && root.router)
            root.router.showingAuth = false;
        event.accepted = true;
    }

    StackView {
        id: stack
        objectName: "authStack"
        anchors.fill: parent
        focus: true
        initialItem: LoginView {
            flow: authFlow
        }
    }

    Component {
        id: registerView
        RegisterView {}
    }
    Component {
        id: forgotPasswordView
        ForgotPasswordView {}
    }
    Component {
        id: resetPasswordView
        ResetPasswordView {}
    }

    Component.onCompleted: sync()
}
