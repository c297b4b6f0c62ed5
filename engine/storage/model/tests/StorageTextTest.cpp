// Floats and colours of a stored document keep their values through JSON text, whatever the
// process locale's decimal separator is.

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/storage/model/JDocument.h"
#include "engine/storage/model/tests/StorageTestSupport.h"

namespace lorimo::nimbo::internal::storage {
namespace {

using serial::ErrorCode;

// Switches the C locale for the scope, as the application's toolkit does at start; ok() is false
// when the locale is not installed.
class LocaleScope {
public:
    explicit LocaleScope(const char* name) : saved_(std::setlocale(LC_ALL, nullptr)) {
        ok_ = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~LocaleScope() { std::setlocale(LC_ALL, saved_.c_str()); }
    bool ok() const { return ok_; }

private:
    std::string saved_;
    bool ok_ = false;
};

struct FloatCase {
    float value;
    const char* text;  // what the JSON text holds for it
};

void ExpectTextRoundTrip(const char* locale) {
    const FloatCase floats[] = {
        {0.5f, "0.5"},
        {-1.5f, "-1.5"},
        {1920.0f, "1920"},
        {0.1f, "0.10000000149011612"},
        {1e-7f, "1.0000000116860974e-07"},
        {std::numeric_limits<float>::max(), "3.4028234663852886e+38"},
        {std::numeric_limits<float>::denorm_min(), "1.4012984643248171e-45"},
        {std::numeric_limits<float>::quiet_NaN(), "\"nan\""},
        {std::numeric_limits<float>::infinity(), "\"inf\""},
        {-std::numeric_limits<float>::infinity(), "\"-inf\""},
    };
    struct ColourCase {
        RGBColor rgb;
        RGBAColor rgba;
        const char* rgbText;
        const char* rgbaText;
    };
    const ColourCase colours[] = {
        {{0, 0, 0}, {0, 0, 0, 0}, "#000000", "#00000000"},
        {{10, 11, 12}, {255, 0, 0, 128}, "#0a0b0c", "#ff000080"},
        {{255, 170, 0}, {1, 35, 69, 103}, "#ffaa00", "#01234567"},
    };

    JDocumentHolder doc;
    doc.version = kJDocumentVersion;
    Template t;
    t.props.layoutProps.layout = LowerThirdLayout{};
    t.props.animationProps.pathAnimation = FadeObjectAnimation{};
    for (const FloatCase& f : floats) {
        SpaceLayer layer;
        layer.transform.rotation = f.value;
        layer.props.animation = StaticSpaceLayerAnimation{};
        t.space.layers.push_back(layer);
    }
    for (const ColourCase& c : colours) {
        SpaceLayer layer;
        layer.props.animation = StaticSpaceLayerAnimation{};
        layer.props.name = c.rgbText;
        t.space.layers.push_back(layer);
    }
    t.defaultPalette.primary = colours[1].rgb;
    t.defaultPalette.secondary = colours[2].rgb;
    t.props.colorProps.textColor = colours[1].rgba;
    t.props.colorProps.textBgColor = colours[2].rgba;
    doc.CreateRoot()->templ = t;

    Json::Value body;
    ASSERT_EQ(testing::WriteBody(doc, body).code, ErrorCode::NoError);
    const std::string text = testing::CompactJson(body);
    for (const FloatCase& f : floats)
        EXPECT_NE(text.find(std::string("\"rotation\":") + f.text), std::string::npos) << locale << ": " << f.text;
    for (const char* colour : {"\"primary\":\"#0a0b0c\"", "\"secondary\":\"#ffaa00\"", "\"textColor\":\"#ff000080\"",
                               "\"textBgColor\":\"#01234567\""})
        EXPECT_NE(text.find(colour), std::string::npos) << locale << ": " << colour;

    JDocumentHolder read;
    ASSERT_EQ(testing::ReadBody(read, testing::ParseJson(text)).code, ErrorCode::NoError) << locale;
    const Template& back = *read.GetRoot()->templ.Get<Template>();
    for (size_t i = 0; i < std::size(floats); ++i) {
        const float got = back.space.layers[i].transform.rotation;
        if (std::isnan(floats[i].value))
            EXPECT_TRUE(std::isnan(got)) << locale;
        else
            EXPECT_EQ(got, floats[i].value) << locale << ": " << floats[i].text;
    }
    EXPECT_EQ(back.defaultPalette, t.defaultPalette) << locale;
    EXPECT_EQ(back.props.colorProps, t.props.colorProps) << locale;
    for (const ColourCase& c : colours) {
        RGBColor rgb;
        RGBAColor rgba;
        ASSERT_TRUE(ParseRGBColor(rgb, c.rgbText));
        ASSERT_TRUE(ParseRGBAColor(rgba, c.rgbaText));
        EXPECT_EQ(rgb, c.rgb);
        EXPECT_EQ(rgba, c.rgba);
        std::string formatted;
        FormatRGBAColor(c.rgba, formatted);
        EXPECT_EQ(formatted, c.rgbaText) << locale;
    }
}

TEST(StorageText, FloatsAndColoursSurviveJsonTextInTheCLocale) {
    ExpectTextRoundTrip("C");
}

TEST(StorageText, FloatsAndColoursSurviveJsonTextInACommaDecimalLocale) {
    LocaleScope scope("de_DE.UTF-8");
    if (!scope.ok())
        GTEST_SKIP() << "de_DE.UTF-8 not installed";
    ExpectTextRoundTrip("de_DE.UTF-8");
}

}  // namespace
}  // namespace lorimo::nimbo::internal::storage
