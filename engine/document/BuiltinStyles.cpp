#include "engine/document/BuiltinStyles.h"

namespace lorimo::tinyldom2 {

StyleBlock& StyleDeclarationList::add(const SimpleSelector& selector)
{
    declarations_.push_back({selector, std::make_unique<StyleBlock>()});
    return *declarations_.back().block;
}

namespace {

FillType fill(const char* text)
{
    return FillType(text);
}

// The text background of the three text classes: a light grey box.
void addTextBackground(StyleDeclarationList& list, const char* className)
{
    StyleBlock& b = list.add(SimpleSelector::forTypeAndClass("zText", className));
    b.setBackgroundColor(Color{204, 204, 204});
    b.setDisplayBackground(true);
}

}  // namespace

void appendBuiltinStyleDeclarations(StyleDeclarationList& list)
{
    StyleBlock& all = list.add(SimpleSelector());
    all.setAlpha(0.3);
    all.setAttachPadding(0.0);
    all.setBackgroundAlpha(0.5);
    all.setBackgroundColor(Color{0, 0, 0});
    all.setBackgroundCornerRadius(0.0);
    all.setBackgroundPadding(5.0);
    all.setBorderAlpha(0.4);
    all.setBorderColor(Color{67, 96, 255});
    all.setBorderThickness(-1.0);
    all.setColor(Color{51, 51, 51});
    all.setColorFilter(ColorFilter::createForKind(0));
    all.setCornerRadius(0.0);
    all.setDeprecatedBackgroundPaddingHorizontal(5.0);
    all.setDeprecatedBackgroundPaddingVertical(5.0);
    all.setDisplayBackground(false);
    all.setDropShadowAlpha(0.0);
    all.setDropShadowColor(Color{0, 0, 0});
    all.setDropShadowOffsetX(0.0);
    all.setDropShadowOffsetY(0.0);
    all.setDropShadowRadius(0.0);
    all.setDropShadowSpread(1.0);
    all.setFillType(fill("solid"));
    all.setFontClass(std::string("body"));
    all.setGradEndAlpha(1.0);
    all.setGradEndColor(Color{0, 0, 0});
    all.setGradStartAlpha(1.0);
    all.setGradStartColor(Color{255, 255, 255});
    all.setImageCornerRadius(0.0);
    all.setOpacity(1.0);
    all.setPadding(0.0);
    all.setRadius(30.0);
    all.setThickness(15.0);

    StyleBlock& background = list.add(SimpleSelector::forType("background"));
    background.setFillType(fill("linear"));
    background.setGradEndColor(Color{255, 255, 255});

    StyleBlock& arrow = list.add(SimpleSelector::forType("zArrow"));
    arrow.setAlpha(1.0);
    arrow.setAttachPadding(0.0);
    arrow.setBorderAlpha(0.6);
    arrow.setColor(Color{0, 0, 0});
    arrow.setFillType(fill("linear"));
    arrow.setGradEndAlpha(0.7);
    arrow.setThickness(8.0);

    StyleBlock& bracketFrame = list.add(SimpleSelector::forType("zBracketFrame"));
    bracketFrame.setGradEndAlpha(0.7);
    bracketFrame.setGradStartAlpha(0.5);

    StyleBlock& circleFrame = list.add(SimpleSelector::forType("zCircleFrame"));
    circleFrame.setGradEndAlpha(0.7);
    circleFrame.setGradStartAlpha(0.5);

    StyleBlock& invisibleFrame = list.add(SimpleSelector::forType("zInvisibleFrame"));
    invisibleFrame.setBorderAlpha(0.6);
    invisibleFrame.setBorderColor(Color{64, 171, 230});
    invisibleFrame.setGradEndAlpha(0.7);
    invisibleFrame.setGradStartAlpha(0.4);

    StyleBlock& line = list.add(SimpleSelector::forType("zLine"));
    line.setAlpha(1.0);
    line.setAttachPadding(0.0);
    line.setColor(Color{0, 0, 0});
    line.setThickness(8.0);

    StyleBlock& marker = list.add(SimpleSelector::forType("zMarker"));
    marker.setAlpha(0.7);
    marker.setColor(Color{0, 0, 0});

    StyleBlock& pencil = list.add(SimpleSelector::forType("zPencil"));
    pencil.setAlpha(1.0);
    pencil.setColor(Color{0, 0, 0});
    pencil.setThickness(3.0);

    StyleBlock& rectangleFrame = list.add(SimpleSelector::forType("zRectangleFrame"));
    rectangleFrame.setBorderAlpha(0.2);
    rectangleFrame.setGradEndAlpha(0.7);
    rectangleFrame.setGradStartAlpha(0.4);

    addTextBackground(list, "body-background");
    addTextBackground(list, "subtitle-background");
    addTextBackground(list, "title-background");
}

const StyleDeclarationList& builtinStyleDeclarations()
{
    static const StyleDeclarationList list = makeBuiltinStyleDeclarations();
    return list;
}

StyleDeclarationList makeBuiltinStyleDeclarations()
{
    StyleDeclarationList list;
    appendBuiltinStyleDeclarations(list);
    return list;
}

}  // namespace lorimo::tinyldom2
