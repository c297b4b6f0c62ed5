// lorimo-video: the application. A launch while another instance of the same user runs hands its
// links and files to that instance and exits; otherwise the application delegate builds the
// container and runs the launch. With LORIMO_VIDEO_TEST_HOST set, the process only runs an event
// loop for a test harness.

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <memory>

#include "app/shell/AppAssemblies.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/InstanceChannel.h"
#include "app/shell/platform/DispatchQueue.h"

using namespace lorimo::shell;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lorimo-video"));
    QApplication::setApplicationDisplayName(QStringLiteral("Lorimo Video"));
    if (qEnvironmentVariableIsSet("LORIMO_VIDEO_TEST_HOST")) return QApplication::exec();

    const auto requests = InstanceChannel::requestsFromArguments(QApplication::arguments().mid(1), QDir::currentPath());
    const auto socketPath = InstanceChannel::defaultSocketPath();
    if (socketPath && InstanceChannel::forward(*socketPath, requests)) return 0;

    InstanceChannel channel;
    if (socketPath) channel.listen(*socketPath);

    // The application stays while a window switch briefly leaves none; it ends when no window is
    // left once the switch has settled.
    QApplication::setQuitOnLastWindowClosed(false);
    auto delegate = std::make_shared<AppDelegate>(appAssemblyList());
    delegate->applicationWillFinishLaunching();

    auto deliver = [delegate](const InstanceRequest& request) {
        switch (request.kind) {
        case InstanceRequest::Kind::link: delegate->urlEventDispatcher()->handleURLEvent(request.value); break;
        case InstanceRequest::Kind::file: delegate->openFile(request.value); break;
        case InstanceRequest::Kind::reopen: {
            bool visible = false;
            for (QWidget* window : ApplicationWindowProvider().windows()) visible = visible || window->isVisible();
            delegate->applicationShouldHandleReopen(visible);
            break;
        }
        }
    };
    for (const auto& request : requests) deliver(request);
    channel.onRequest = deliver;

    QObject::connect(&app, &QGuiApplication::lastWindowClosed, &app, [delegate] {
        DispatchQueue::main().async([delegate] {
            for (QWidget* window : ApplicationWindowProvider().windows())
                if (window->isVisible()) return;
            delegate->terminate();
        });
    });

    LaunchNotification notification;
    notification.isDefaultLaunch = requests.empty();
    QTimer::singleShot(0, &app, [delegate, notification] { delegate->applicationDidFinishLaunching(notification); });
    const int status = QApplication::exec();
    setSharedDependencies(nullptr);
    return status;
}
