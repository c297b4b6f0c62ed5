// lorimo-engine-shell: the engine alone in a window of its own. It clears the window to a
// colour, shows the frame time as debug text and the debug interface (F1 toggles the debug
// menu's key bindings), and paces frames at 60 Hz.
//
//   lorimo-engine-shell [--frames N] [--check-pixel]
//     --frames N     quit after N frames (for runs without a user)
//     --check-pixel  after the last frame, read one pixel of the window back from the display
//                    and exit with 0 when it shows the clear colour, 2 otherwise

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/platform/linux/LinuxHost.h"
#include "engine/platform/linux/gl/GLDevice.h"
#include "engine/platform/linux/qt/QtApplication.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/RenderBackendGL.h"
#include "engine/runtime/DebugUI.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/EngineView.h"
#include "foundation/FormatString.h"
#include "foundation/Log.h"

namespace {

using namespace lorimo;

constexpr Color kClearColor(0.16f, 0.36f, 0.52f, 1.0f);

class Shell final : public platform::ApplicationDelegate, public EngineViewDelegate {
public:
    Shell(int frameLimit, bool checkPixel) : frameLimit_(frameLimit), checkPixel_(checkPixel) {}

    int status = 0;

    bool Start() override {
        platform::InstallLinuxHost();
        platform::SetGPUManager(&platform::GetGLDevice());
        render::InstallGLRenderBackend();
        SetRenderSystemProvider([]() -> IRenderSystem* { return &render::GetRenderSystem(); });
        InstallDebugUIManager();
        platform::QtApplication& app = platform::GetQtApplication();
        if (!GetEngine().Init(EngineInitParams{}, app.GetRunLoop())) return false;
        if (!GetEngineView().Init(this, app.GetWindow(), RenderContextSettings{}, nullptr, true)) {
            GetEngine().Shutdown();
            return false;
        }
        started_ = true;
        return true;
    }

    void Stop() override {
        if (!started_) return;
        started_ = false;
        GetEngineView().Shutdown();
        GetEngine().Shutdown();
    }

    bool HandleInputEvent(const InputEvent&) override { return false; }
    void Update(double) override {
        if (UIManager* ui = GetDebugUIManager())
            if (UIContext* context = ui->GetDefaultContext())
                context->AddDebugText(12, 10, Color(1, 1, 1, 1),
                                      FormatString("Lorimo Video engine  %.1f ms  F1: debug menu",
                                                   GetEngineView().GetLastTickDuration()),
                                      16);
    }
    void PreRender() override {}
    void Render(platform::Window&, IRenderContext* context) override {
        if (auto* target = dynamic_cast<render::IRenderContext*>(context)) {
            const TSize<int> size = target->GetSize();
            const float scale = target->GetScale() > 0 ? target->GetScale() : 1.0f;
            target->FillRect(kClearColor, 0, 0, float(size.width) / scale, float(size.height) / scale);
        }
        ++rendered_;
    }
    void PostRender() override {
        if (frameLimit_ <= 0 || rendered_ < frameLimit_ || quitting_) return;
        quitting_ = true;
        if (checkPixel_) status = CheckPixel() ? 0 : 2;
        QCoreApplication::exit(status);
    }
    void OnResize(platform::Window&) override {}
    void OnGraphicsRestored() override {}
    void OnScreenChanged() override {}

private:
    bool CheckPixel() {
        platform::EngineWindow* window = platform::GetQtApplication().GetEngineWindow();
        QScreen* screen = window ? window->screen() : nullptr;
        if (!screen) return false;
        const QImage image = screen->grabWindow(window->winId()).toImage();
        if (image.isNull()) {
            std::fprintf(stderr, "lorimo-engine-shell: the window could not be read back\n");
            return false;
        }
        // Below the debug text, in the middle of the window.
        const QColor pixel = image.pixelColor(image.width() / 2, image.height() * 3 / 4);
        const QColor want = QColor::fromRgbF(kClearColor.r, kClearColor.g, kClearColor.b);
        const bool match = std::abs(pixel.red() - want.red()) <= 2 && std::abs(pixel.green() - want.green()) <= 2 &&
                           std::abs(pixel.blue() - want.blue()) <= 2;
        std::printf("lorimo-engine-shell: pixel (%d, %d, %d), clear colour (%d, %d, %d): %s\n", pixel.red(),
                    pixel.green(), pixel.blue(), want.red(), want.green(), want.blue(), match ? "match" : "MISMATCH");
        return match;
    }

    int frameLimit_;
    bool checkPixel_;
    int rendered_ = 0;
    bool quitting_ = false;
    bool started_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    int frames = 0;
    bool checkPixel = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            frames = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--check-pixel") == 0) {
            checkPixel = true;
            if (frames <= 0) frames = 10;
        } else {
            std::fprintf(stderr, "usage: %s [--frames N] [--check-pixel]\n", argv[0]);
            return 64;
        }
    }
    Shell shell(frames, checkPixel);
    lorimo::platform::QtApplication& app = lorimo::platform::GetQtApplication();
    app.SetDelegate(&shell);
    const int status = app.Run(lorimo::platform::ApplicationSettings{800, 500});
    app.SetDelegate(nullptr);
    return status != 0 ? status : shell.status;
}
