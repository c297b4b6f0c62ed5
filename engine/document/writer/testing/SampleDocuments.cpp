#include "engine/document/writer/testing/SampleDocuments.h"

#include <memory>
#include <string>
#include <utility>

#include "engine/document/writer/testing/ModelFiller.h"

namespace lorimo::tinyldom2::testing {

namespace {

constexpr int kObjects = 5000;


TextSpan span(std::string text, double size, bool bold, Color color)
{
    TextSpan s;
    s.text = std::move(text);
    s.font = "Open Sans";
    s.hasFont = true;
    s.size = size;
    s.hasSize = true;
    s.weight = bold ? 1 : 0;
    s.hasWeight = true;
    s.color = color;
    s.hasColor = true;
    return s;
}

}  // namespace

Lorimo makeSyntheticDocument()
{
    ModelFiller::Options options;
    options.unknownChance = 0.02;
    options.extraChance = 0.05;
    ModelFiller filler(7, options);
    Lorimo document;
    filler.fill(document);
    auto& objects = document.mutableZObjects();
    objects.clear();
    for (int i = 0; i < kObjects; ++i)
        objects.push_back(filler.makeSum<ZObject>());
    return document;
}

// Per slide: numbers from dragging and scaling (thirds, long fractions, rotations in radians).
Lorimo makeRealisticDocument()
{
    static const char* const kBullets[] = {
        "Revenue grew 12% year over year, driven by the new subscription tiers",
        "Customer churn fell to 3.4% after the onboarding redesign shipped in March",
        "Two new regions opened: the Nordics & Benelux (see appendix for details)",
        "Next quarter: hire 14 engineers, launch the mobile editor, cut load time by half",
        "Q&A: \"What changes for existing customers?\" Nothing; pricing stays as it is",
    };
    Lorimo root;
    root.setAspectRatio(AspectRatio("16:9"));
    Array<UniquePtr<PathStep>> path;
    for (int i = 0; i < 40; ++i) {
        const std::string n = std::to_string(i + 1);
        const double x = (i % 8) * 2400.0 + 117.33333333333333 * (i % 3);
        const double y = (i / 8) * 1500.0 - 41.5;

        auto title = std::make_unique<ZText>();
        title->setId("title-" + n);
        title->setLocalToWorld(Transform{x - 620.25, y - 410.0, 1.0, 0.0});
        Text titleText;
        titleText.width = 1460.0;
        TextParagraph heading;
        heading.spans.push_back(span("Quarterly review, part " + n + ": where we stand", 64, true, Color{33, 33, 33}));
        titleText.paragraphs.push_back(heading);
        title->setText(titleText);
        title->setStyleClasses({Token("title")});

        auto body = std::make_unique<ZText>();
        body->setId("body-" + n);
        body->setLocalToWorld(Transform{x - 600.0, y - 120.66666666666667, 0.8500000000000001, 0.0});
        Text bodyText;
        bodyText.width = 980.5;
        for (int b = 0; b < 4; ++b) {
            TextParagraph p;
            p.listType = 1;
            p.indent = b == 2 ? 1 : 0;
            p.spans.push_back(span(kBullets[(i + b) % 5], 28, false, Color{66, 66, 66}));
            if (b == 1)
                p.spans.push_back(span(" (up from last year)", 28, true, Color{200, 40, 40}));
            bodyText.paragraphs.push_back(p);
        }
        body->setText(bodyText);
        body->setStyleClasses({Token("body")});

        auto image = std::make_unique<ZImage>();
        image->setId("photo-" + n);
        image->setLocalToWorld(Transform{x + 520.0, y + 60.25, 0.6666666666666666, i % 4 == 0 ? 0.05235987755982988 : 0.0});
        image->setWidth(1280);
        image->setHeight(853.3333333333334);
        image->setOnlineAssetId(String("b7e2c1f0-" + n + "-4a3d-9c1e-5f2d8a6b3c9" + std::to_string(i % 10)));
        image->setAssetSourceFilename(String("IMG_20" + std::to_string(4310 + i) + ".jpg"));
        image->setImageScaleX(0.75);
        image->setImageScaleY(0.75);

        auto frame = std::make_unique<ZRectangleFrame>();
        frame->setId("frame-" + n);
        frame->setLocalToWorld(Transform{x, y, 1.0, 0.0});
        frame->setWidth(1920);
        frame->setHeight(1080);
        frame->setChildren({Ref("title-" + n), Ref("body-" + n), Ref("photo-" + n)});

        root.mutableZObjects().push_back(std::move(frame));
        root.mutableZObjects().push_back(std::move(title));
        root.mutableZObjects().push_back(std::move(body));
        root.mutableZObjects().push_back(std::move(image));
        for (int k = 0; k < 2; ++k) {
            auto shape = std::make_unique<ZShape>();
            shape->setId("shape-" + n + "-" + std::to_string(k));
            shape->setShapeType(ShapeType(k == 0 ? "rectangle" : "oval"));
            shape->setLocalToWorld(Transform{x + 300.5 * k - 700.0, y + 380.0, 1.0, k * 0.2617993877991494});
            shape->setWidth(320.5);
            shape->setHeight(180.0 + 0.1 * i);
            root.mutableZObjects().push_back(std::move(shape));
        }
        auto arrow = std::make_unique<ZArrow>();
        arrow->setId("arrow-" + n);
        arrow->setLocalToWorld(Transform{x + 100.0, y + 400.0, 1.0, 1.5707963267948966});
        arrow->setArcHeight(-35.7);
        arrow->setStartEndDistance(412.30000000000001);
        ConnectorEnd head;
        head.setTarget(Ref("photo-" + n));
        arrow->setConnectorHead(Maybe<ConnectorEnd>(std::move(head)));
        root.mutableZObjects().push_back(std::move(arrow));

        auto step = std::make_unique<FlyToObject>();
        step->setTarget(Ref("frame-" + n));
        auto fade = std::make_unique<FadeInObject>();
        fade->setTarget(Ref("body-" + n));
        Array<UniquePtr<PathAction>> actions;
        actions.push_back(std::move(fade));
        step->setActions(std::move(actions));
        path.push_back(std::move(step));
    }
    root.setPath(std::move(path));
    return root;
}

}  // namespace lorimo::tinyldom2::testing
