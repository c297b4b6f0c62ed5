#pragma once
// What the view tests share: a render scene with its model manager and hit tester, a load
// observer that records notifications, and a render context that records what is drawn.

#include <string>
#include <vector>

#include "engine/render/RenderContext.h"
#include "engine/render/geometry/GeometryHitTest.h"
#include "engine/render/images/RenderImage.h"
#include "engine/render/models/ModelManager.h"
#include "engine/render/scene/Scene.h"
#include "engine/viewer/scene/views/View.h"

namespace lorimo::viewer::testing {

struct RenderFixture {
    render::ModelManager models;
    render::Scene scene;
    render::hittest::GeometryHitTest hitTest;
    ~RenderFixture() { models.ReleaseAll(); }
};

class RecordingObserver final : public IViewObserver {
public:
    void OnViewLoadStarted(View& view) override { events.push_back(Event{&view, true, view.IsLoaded()}); }
    void OnViewLoaded(View& view) override { events.push_back(Event{&view, false, view.IsLoaded()}); }
    struct Event {
        View* view;
        bool started;
        bool loadedFlag;  // the view's flag while it was told
    };
    std::vector<Event> events;
};

class FakeImage final : public render::IRenderImage {
public:
    FakeImage(int width, int height) : size_(width, height) {}
    render::GPUTexture* GetTexture() override { return nullptr; }
    TSize<int> GetSize() override { return size_; }

private:
    TSize<int> size_;
};

// Records fills and image draws; every other operation does nothing.
class RecordingContext final : public render::IRenderContext {
public:
    struct Draw {
        std::string kind;  // "fill", "image", "rounded"
        Box2f source;
        float x, y, w, h, radius;
        Cxform cxform;
        Color color;
        int32_t option;
        render::IRenderImage* image;
    };
    std::vector<Draw> draws;

    void FillRect(const Color& color, float x, float y, float w, float h) override {
        draws.push_back(Draw{"fill", Box2f(), x, y, w, h, 0, Cxform(), color, 0, nullptr});
    }
    void DrawImage(render::IRenderImage& image, const Cxform& cxform, const Box2f& source, int32_t orientation,
                   float x, float y, float w, float h) override {
        draws.push_back(Draw{"image", source, x, y, w, h, 0, cxform, Color(), orientation, &image});
    }
    void DrawImageRounded(render::IRenderImage& image, const Cxform& cxform, const Box2f& source,
                          int32_t orientation, float x, float y, float w, float h, float radius) override {
        draws.push_back(Draw{"rounded", source, x, y, w, h, radius, cxform, Color(), orientation, &image});
    }

    void GetSize(int32_t& width, int32_t& height) override { width = height = 0; }
    void Resize(int32_t, int32_t) override {}
    void DrawUIModel(const UIModel&) override {}
    void Submit() override {}
    void Present() override {}
    render::GPUTexture* GetFramebufferTexture() override { return nullptr; }
    TSize<int> GetSize() override { return TSize<int>(0, 0); }
    const RenderContextSettings& GetSettings() const override { return settings_; }
    void Resize(TSize<int>) override {}
    void SetAntialiasingMode(int32_t) override {}
    void* GetNativeTexture() override { return nullptr; }
    void ReadPixels(int32_t, int32_t, int32_t, int32_t, void*) override {}
    float GetScale() override { return 1; }
    void SetScale(float) override {}
    void Clear() override {}
    void CopyFrom(render::IRenderContext&) override {}
    void DrawImageRotated(render::IRenderImage&, const Cxform&, const Box2f&, float, float, float, float,
                          float) override {}
    void DrawImageDownscaled(render::IRenderImage&, const Box2f&, int32_t, float, float, float, float) override {}
    void DrawImageNearest(render::IRenderImage&, float, float, float, float) override {}
    void DrawSegmentedForeground(render::IRenderImage&, render::IRenderImage&, float, float, float, float, float,
                                 float) override {}
    void DrawChromaKeyImage(render::IRenderImage&, const render::ChromaKeyParameters&, float, float, float,
                            float) override {}
    void DrawLine(float, float, float, float, const Color&) override {}
    void Finish() override {}
    render::RenderResult RenderScene(render::Scene&, const render::Projection&, int32_t) override { return {}; }

private:
    RenderContextSettings settings_;
};

}  // namespace lorimo::viewer::testing
