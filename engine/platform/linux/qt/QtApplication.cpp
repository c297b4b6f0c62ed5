#include "engine/platform/linux/qt/QtApplication.h"

#include <QApplication>
#include <QScreen>

#include "engine/runtime/DisplayInfo.h"

namespace lorimo::platform {

QtApplication& GetQtApplication() {
    static QtApplication application;
    return application;
}

QtApplication::QtApplication() : runLoop_(std::make_unique<QtRunLoop>()) {}

QtApplication::~QtApplication() = default;

void FillDisplayInfo(DisplayInfo& info) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        info.screenPixelWidth = info.screenPixelHeight = 0;
        return;
    }
    // Points times the backing scale; a scale of 0 counts as 1.
    const qreal scale = screen->devicePixelRatio() > 0 ? screen->devicePixelRatio() : 1.0;
    info.screenPixelWidth = int32_t(screen->size().width() * scale);
    info.screenPixelHeight = int32_t(screen->size().height() * scale);
}

int QtApplication::Run(const ApplicationSettings& settings) {
    if (!delegate_) return -1;
    static int argc = 1;
    static char name[] = "lorimo-engine-shell";
    static char* argv[] = {name, nullptr};
    std::unique_ptr<QApplication> ownApp;
    if (!QCoreApplication::instance()) ownApp = std::make_unique<QApplication>(argc, argv);
    QGuiApplication::setQuitOnLastWindowClosed(true);
    FillDisplayInfo(GetDisplayInfo());

    int status = 0;
    {
        EngineWindow window;
        window.setTitle("Lorimo Video");
        window.resize(settings.width, settings.height);
        if (QScreen* screen = window.screen()) {
            const QRect area = screen->availableGeometry();
            window.setPosition(area.center() - QPoint(settings.width / 2, settings.height / 2));
        }
        window_ = &window;
        window.AttachRunLoop(runLoop_.get());
        window.show();
        window.requestActivate();

        bool started = false;
        const QMetaObject::Connection stop = QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&] {
            if (started) delegate_->Stop();
            started = false;
            window.hide();
        });
        started = delegate_->Start();
        if (!started) {
            status = 1;
        } else {
            status = QCoreApplication::exec();
            if (started) delegate_->Stop();
        }
        QObject::disconnect(stop);
        window_ = nullptr;
    }
    runLoop_->CancelAllRequests();
    return status;
}

void QtApplication::Quit() { QCoreApplication::quit(); }

}  // namespace lorimo::platform
