#include <gtest/gtest.h>

#include <QPainter>

#include "app/ui/SelectableTextField.h"
#include "app/ui/tests/UiTestSupport.h"

namespace lorimo::ui {
namespace {

using namespace lorimo::ui::testing;

// The highlight path drawn without smoothing, so each pixel is in or out by its centre.
QImage drawPath(const QPainterPath& path, QSize size) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillPath(path, Qt::black);
    return image;
}
bool filled(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)) > 0; }

TEST(SelectableTextField, SingleLineBoxIsTheLineWidthPlusInsetsRoundedAllRound) {
    app();
    SelectableTextField field;
    field.setFont(QFont("DejaVu Sans", 12));
    field.setStringValue("Title");
    field.resize(200, 60);
    const auto boxes = field.lineRects(field.textRect());
    ASSERT_EQ(boxes.size(), 1u);
    QTextLayout measure("Title", field.font());
    measure.beginLayout();
    QTextLine line = measure.createLine();
    measure.endLayout();
    const qreal w = std::ceil(line.naturalTextWidth()), h = std::ceil(line.height());
    EXPECT_EQ(boxes[0], QRectF((192 - w) / 2, 0, w + 8, h + 2));
    EXPECT_DOUBLE_EQ(boxes[0].center().x(), 100);  // centred in the bounds

    const QImage image = drawPath(SelectableTextField::highlightPath(boxes, 200, 4), {200, 60});
    const QRect box = boxes[0].toRect();
    EXPECT_FALSE(filled(image, box.left(), box.top()));                    // rounded corners
    EXPECT_FALSE(filled(image, box.right(), box.bottom()));
    EXPECT_TRUE(filled(image, box.left() + 4, box.top()));
    EXPECT_TRUE(filled(image, box.center().x(), box.center().y()));
    EXPECT_EQ(field.sizeHint(), QLabel(field.text()).sizeHint() + QSize(8, 8));
}

TEST(SelectableTextField, LinesOfNearlyEqualWidthShareAStraightEdge) {
    // Widths 100 and 94 (within 2 × 4): the lower box takes the wider width, square corners meet.
    const std::vector<QRectF> boxes{{10, 0, 100, 20}, {13, 20, 94, 20}};
    const QImage image = drawPath(SelectableTextField::highlightPath(boxes, 120, 4), {120, 40});
    EXPECT_TRUE(filled(image, 10, 19));   // upper box's lower-left corner is square
    EXPECT_TRUE(filled(image, 10, 20));   // lower box widened to x 10
    EXPECT_TRUE(filled(image, 109, 21));
    EXPECT_FALSE(filled(image, 10, 0));   // outer corners stay round
    EXPECT_FALSE(filled(image, 10, 39));
    EXPECT_FALSE(filled(image, 109, 39));
}

TEST(SelectableTextField, ClearlyNarrowerLineJoinsTheWiderOneWithFillets) {
    // Widths 100 over 60: the upper box's bottom corners are round, the lower one's top corners square
    // and flared into the upper box by concave fillets of radius 4.
    const std::vector<QRectF> boxes{{10, 0, 100, 20}, {30, 20, 60, 20}};
    const QImage image = drawPath(SelectableTextField::highlightPath(boxes, 120, 4), {120, 40});
    EXPECT_FALSE(filled(image, 10, 19));  // upper box: rounded bottom corners
    EXPECT_FALSE(filled(image, 109, 19));
    EXPECT_TRUE(filled(image, 30, 20));   // lower box: square top corners
    EXPECT_TRUE(filled(image, 89, 20));
    EXPECT_TRUE(filled(image, 29, 20));   // fillet next to the joint
    EXPECT_TRUE(filled(image, 90, 20));
    EXPECT_FALSE(filled(image, 26, 23));  // the quarter circle is cut out of the fillet square
    EXPECT_FALSE(filled(image, 93, 23));
    EXPECT_FALSE(filled(image, 25, 20));  // nothing beyond the fillet
    EXPECT_FALSE(filled(image, 30, 39));  // lower box: rounded bottom corners

    // Narrow over wide: the fillets hang below the narrow box onto the wide one.
    const std::vector<QRectF> flipped{{30, 0, 60, 20}, {10, 20, 100, 20}};
    const QImage up = drawPath(SelectableTextField::highlightPath(flipped, 120, 4), {120, 40});
    EXPECT_TRUE(filled(up, 29, 19));
    EXPECT_FALSE(filled(up, 26, 16));
    EXPECT_FALSE(filled(up, 10, 20));     // the wide box's top corners are round
    EXPECT_TRUE(filled(up, 30, 19));      // the narrow box's bottom corners are square
}

TEST(SelectableTextField, SelectionPaintsTheHighlightAndContrastingTextPerAppearance) {
    AppearanceReset reset;
    SelectableTextField field;
    field.setFont(QFont("DejaVu Sans", 14));
    field.setTextColor(Color(QColor(255, 0, 0)));
    field.setStringValue("Screen one");
    field.resize(200, 40);
    auto count = [](const QImage& image, QColor color) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == color) ++n;
        return n;
    };
    const QImage plain = render(field);
    EXPECT_GT(count(plain, QColor(255, 0, 0)), 10);
    EXPECT_EQ(count(plain, QColor(0, 117, 219)), 0);

    field.isSelected = true;
    const QImage light = render(field);
    EXPECT_GT(count(light, QColor(0, 117, 219)), 200);
    EXPECT_GT(count(light, QColor(255, 255, 255)), 10);
    EXPECT_EQ(count(light, QColor(255, 0, 0)), 0);
    EXPECT_EQ(field.attributedStringValue().formatAt(0).foreground().color(), QColor(255, 255, 255));

    setApplicationAppearance(Appearance::dark);
    const QImage dark = render(field);
    EXPECT_GT(count(dark, QColor(0, 98, 204)), 200);
    EXPECT_EQ(count(dark, QColor(0, 117, 219)), 0);
}

TEST(SelectableTextField, TruncatedLastLineEndsInAnEllipsisAndIsMeasuredShortened) {
    app();
    SelectableTextField field;
    field.setFont(QFont("DejaVu Sans", 12));
    // A short second line followed by a word too long for it: the cut line runs on into that word.
    field.setStringValue("Title" + QString(QChar::LineSeparator) + "ab " + QString(60, 'c'));
    field.resize(120, 8 + 2 * QFontMetrics(field.font()).height() + 4);
    const auto whole = field.lineRects(field.textRect());
    field.setTruncatesLastVisibleLine(true);
    const auto cut = field.lineRects(field.textRect());
    ASSERT_EQ(cut.size(), 2u);
    ASSERT_EQ(whole.size(), 2u);
    EXPECT_EQ(cut[0], whole[0]);
    EXPECT_LE(cut[1].width() - 8, field.textRect().width());
    EXPECT_DOUBLE_EQ(cut[1].center().x(), 60);
    EXPECT_GT(cut[1].width(), whole[1].width());  // measured on the line with "…"
}

}  // namespace
}  // namespace lorimo::ui
