#pragma once
// Shared helpers of the document file tests: envelopes as text, small bodies and templates.

#include <gtest/gtest.h>
#include <json/value.h>

#include <string>

#include "engine/storage/files/DocumentFiles.h"
#include "engine/storage/model/tests/StorageTestSupport.h"
#include "foundation/Log.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::nimbo::internal::testing {

using storage::testing::CompactJson;
using storage::testing::ParseJson;

// A version-9 editor document without slides that names a catalogue template.
inline Json::Value MinimalBody(int version = 9) {
    Json::Value body = ParseJson(R"({"doctype": "JDocument", "version": 9, "root": "ref_0", "objects": [
        {"id": "ref_0", "type": "JDocument", "fields": {"content": {"slides": []}, "brandKit": null,
         "creationId": "c-1", "template": {"type": "LegacyTemplate", "value": {"name": "intro"}},
         "templateAssets": []}}]})");
    body["version"] = version;
    return body;
}

inline Json::Value Section(const AssetMapping& mapping) {
    Json::Value out;
    EXPECT_TRUE(mapping.ToJSON(out));
    return out;
}

inline std::string EnvelopeText(const Json::Value& version, const Json::Value& body, const Json::Value& assets) {
    Json::Value envelope(Json::objectValue);
    envelope["version"] = version;
    envelope["body"] = body;
    envelope["assets"] = assets;
    return CompactJson(envelope);
}

// A whole template with a sideways layout, a pop path animation and distinct old-style values.
inline storage::Template PopSidewaysTemplate() {
    using namespace storage;
    Template t;
    t.name = "Pop";
    SidewaysLayout layout;
    layout.outerMargin = {48, 40};
    layout.textMaxSize = 72;
    layout.textHeroSize = 96;
    layout.contentAreaWidth = 640;
    t.props.layoutProps.layout = layout;
    t.props.layoutProps.mediaCornerRadius = 12;
    PopObjectAnimation pop;
    pop.duration = 1.5f;
    pop.scaleCenters = CustomPopScaleCenters{{0.25f, 0.5f}, {0.75f, 0.5f}};
    t.props.animationProps.pathAnimation = pop;
    SpaceLayer layer;
    layer.props.animation = StaticSpaceLayerAnimation{};
    t.space.layers.push_back(layer);
    return t;
}

// Messages logged while the object lives.
using test::LogCapture;

}  // namespace lorimo::nimbo::internal::testing
