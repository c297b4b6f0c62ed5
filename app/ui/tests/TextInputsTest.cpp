#include <gtest/gtest.h>

#include <QClipboard>
#include <QHBoxLayout>
#include <QTest>

#include "app/ui/TagFormatter.h"
#include "app/ui/TextFields.h"
#include "app/ui/tests/UiTestSupport.h"

namespace lorimo::ui {
namespace {

using namespace lorimo::ui::testing;

TEST(TagFormatter, PartialStringsTable) {
    TagFormatter formatter;
    struct Case {
        QString text;
        bool valid;
    };
    const Case cases[] = {
        {QString(140, 'a'), true},
        {QString(141, 'a'), false},
        {"", true},
        {"Tag", true},
        {QString::fromUtf8("\xC3\x9C" "ber") + QString::fromUtf8("e\xCC\x81"), true},  // letters and marks
        {"two words", false},
        {" tag", false},  // white space at the ends does not count as length, but is not a letter
        {"tag\n", false},
        {"tag1", false},
        {"tag-name", false},
        {QString::fromUtf8("tag\xF0\x9F\x98\x80"), false},
    };
    for (const Case& c : cases) EXPECT_EQ(formatter.isPartialStringValid(c.text), c.valid) << c.text.toStdString();
    // The length counts what is left after trimming: spaces around 140 letters only fail as characters.
    TagFormatter spacesAllowed;
    spacesAllowed.invalidCharacterSet = CharacterSet([](char32_t c) { return c == U'-'; });
    EXPECT_TRUE(spacesAllowed.isPartialStringValid("  " + QString(140, 'a') + " "));
    EXPECT_FALSE(spacesAllowed.isPartialStringValid("  " + QString(141, 'a')));

    EXPECT_EQ(formatter.stringForObjectValue(QString("TaG")), QString("tag"));
    EXPECT_EQ(formatter.stringForObjectValue(QVariant(5)), std::nullopt);
    EXPECT_EQ(formatter.stringForObjectValue(QVariant()), std::nullopt);
    EXPECT_EQ(formatter.objectValueForString("Tag").toString(), "Tag");
}

TEST(TagFormatter, FieldRefusesKeysThatWouldMakeAnInvalidTag) {
    app();
    QLineEdit field;
    TagFormatter formatter;
    formatter.maxTagLength = 5;
    field.setValidator(&formatter);
    QTest::keyClicks(&field, "ab1 c-defgh");
    EXPECT_EQ(field.text(), "abcde");
}

// A field with a focused partner, in an active window, so shortcuts can be routed by focus.
struct ShortcutFixture {
    AppearanceReset reset;
    QWidget window;
    CustomTextField* field = new CustomTextField;
    QLineEdit* other = new QLineEdit;
    ShortcutFixture() {
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        field->setFocus();
    }
};

TEST(CustomTextField, EditingShortcutsTable) {
    ShortcutFixture f;
    QApplication::clipboard()->setText("clip");
    f.field->setText("hello");
    struct Step {
        Qt::KeyboardModifiers modifiers;
        Qt::Key key;
        QString text;
        QString clipboard;
    };
    const Step steps[] = {
        {Qt::ControlModifier, Qt::Key_A, "hello", "clip"},
        {Qt::ControlModifier, Qt::Key_C, "hello", "hello"},
        {Qt::ControlModifier, Qt::Key_X, "", "hello"},
        {Qt::ControlModifier, Qt::Key_V, "hello", "hello"},
        {Qt::ControlModifier, Qt::Key_V, "hellohello", "hello"},
        {Qt::ControlModifier, Qt::Key_Z, "hello", "hello"},  // undo: the line edit's own handling
        {Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z, "hellohello", "hello"},
    };
    for (const Step& step : steps) {
        QTest::keyClick(f.field, step.key, step.modifiers);
        EXPECT_EQ(f.field->text(), step.text) << int(step.key);
        EXPECT_EQ(QApplication::clipboard()->text(), step.clipboard) << int(step.key);
    }
    EXPECT_EQ(f.field->selectedText(), "");
}

TEST(CustomTextField, KeyEquivalentsGoToTheFocusWidget) {
    ShortcutFixture f;
    f.other->setText("other");
    f.other->setFocus();
    struct Case {
        QEvent::Type type;
        Qt::KeyboardModifiers modifiers;
        Qt::Key key;
        bool handled;
    };
    const Case cases[] = {
        {QEvent::KeyPress, Qt::AltModifier | Qt::ControlModifier, Qt::Key_A, false},
        {QEvent::KeyPress, Qt::ShiftModifier | Qt::ControlModifier, Qt::Key_A, false},
        {QEvent::KeyPress, Qt::ControlModifier, Qt::Key_Z, false},
        {QEvent::KeyPress, Qt::ControlModifier, Qt::Key_B, false},
        {QEvent::KeyRelease, Qt::ControlModifier, Qt::Key_A, false},
        {QEvent::KeyPress, Qt::ControlModifier, Qt::Key_A, true},
    };
    for (const Case& c : cases) {
        QKeyEvent event(c.type, c.key, c.modifiers);
        EXPECT_EQ(f.field->performKeyEquivalent(&event), c.handled) << int(c.key) << " " << int(c.modifiers);
    }
    EXPECT_EQ(f.other->selectedText(), "other");  // select-all reached the focused field
    EXPECT_EQ(f.field->selectedText(), "");

    // Nobody able to act: the key is left to the field's own handling.
    QWidget plain;
    plain.show();
    plain.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&plain));
    plain.setFocus();
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(f.field->performKeyEquivalent(&copy), QApplication::focusWidget() == nullptr);
}

TEST(CustomTextField, CursorColourChangesOnlyWhenTheFieldTakesTheFocusAgain) {
    ShortcutFixture f;
    f.field->setFont(QFont("DejaVu Sans", 20));
    f.field->setText("ab");
    EXPECT_EQ(f.field->insertionPointColor(), Color::fromRGBA(0x000000D8).resolved());
    f.field->setCursorColor(Color(QColor(255, 0, 0)));
    EXPECT_EQ(f.field->insertionPointColor(), Color::fromRGBA(0x000000D8).resolved());
    f.other->setFocus();
    f.field->setFocus();
    EXPECT_EQ(f.field->insertionPointColor(), QColor(255, 0, 0));
    ASSERT_TRUE(f.field->isCaretOn());
    const QImage image = render(*f.field);
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == QColor(255, 0, 0)) ++red;
    EXPECT_GE(red, 10);  // a one-pixel column as tall as the line
}

TEST(CustomTextFieldCell, InsetsAndFocusRing) {
    app();
    CustomTextFieldCell cell;
    const QRectF bounds(0, 0, 200, 30);
    EXPECT_EQ(cell.titleRectForBounds(bounds), bounds);
    cell.setTopInset(4);
    cell.setLeftInset(6);
    cell.setRightInset(10);
    EXPECT_EQ(cell.titleRectForBounds(bounds), QRectF(6, 4, 184, 26));  // far edge stays
    EXPECT_EQ(cell.textMargins(), QMargins(6, 4, 10, 0));

    // Radius 5 without a corner radius of the field's own, else that radius.
    const QRectF frame(0, 0, 100, 30);
    const QPointF nearCorner(3, 2);
    EXPECT_EQ(cell.focusRingMask(frame).boundingRect(), QRectF(1, 0, 98, 30));
    EXPECT_TRUE(cell.focusRingMask(frame).contains(nearCorner));
    cell.setCornerRadius(8);
    EXPECT_FALSE(cell.focusRingMask(frame).contains(nearCorner));

    CustomSecureTextFieldCell secure;
    EXPECT_EQ(secure.echoMode(), QLineEdit::Password);
}

TEST(PointingHandCursorTextField, PointingHandOnlyWhileOverTheFieldInTheActiveWindow) {
    app();
    QWidget window;
    auto* field = new PointingHandCursorTextField(&window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    enter(*field);
    EXPECT_EQ(field->cursor().shape(), Qt::PointingHandCursor);
    leave(*field);
    EXPECT_EQ(field->cursor().shape(), Qt::ArrowCursor);

    QWidget inactive;
    auto* other = new PointingHandCursorTextField(&inactive);
    inactive.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    enter(*other);
    EXPECT_NE(other->cursor().shape(), Qt::PointingHandCursor);
}

TEST(PlaceholderColor, ColoursThePlaceholderOnlyWhenAColourIsGiven) {
    app();
    QLineEdit field;
    field.resize(200, 30);
    field.setFont(QFont("DejaVu Sans", 16));
    field.setPlaceholderText("Title");
    const QColor before = field.palette().color(QPalette::PlaceholderText);
    setPlaceholderColor(&field, std::nullopt);
    EXPECT_EQ(field.palette().color(QPalette::PlaceholderText), before);
    setPlaceholderColor(&field, Color(QColor(0, 200, 0)));
    EXPECT_EQ(field.placeholderText(), "Title");
    EXPECT_EQ(field.font().pointSize(), 16);
    const QImage image = render(field);
    int green = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.green() > 150 && c.red() < 80 && c.blue() < 80) ++green;
        }
    EXPECT_GT(green, 10);
}

}  // namespace
}  // namespace lorimo::ui
