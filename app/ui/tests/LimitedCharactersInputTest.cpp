#include <gtest/gtest.h>

#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QVBoxLayout>

#include "app/ui/Fonts.h"
#include "app/ui/LimitedCharactersInputView.h"
#include "app/ui/tests/UiTestSupport.h"

namespace lorimo::ui {
namespace {

using namespace lorimo::ui::testing;

struct Recorder : LimitedCharactersInputViewDelegate {
    QStringList calls;
    void limitedCharactersInputViewDidBeginEditing(LimitedCharactersInputView&, const QString& t) override {
        calls << "begin:" + t;
    }
    void limitedCharactersInputViewDidChangeText(LimitedCharactersInputView&, const QString& t) override {
        calls << "change:" + t;
    }
    void limitedCharactersInputViewDidEndEditing(LimitedCharactersInputView&, const QString& t) override {
        calls << "end:" + t;
    }
    void limitedCharactersInputViewDidBecomeFirstResponder(LimitedCharactersInputView&) override {
        calls << "first";
    }
};

// An input inside a shown, active window, with the text view focused.
struct Fixture {
    AppearanceReset reset;
    QWidget window;
    LimitedCharactersInputView* input;
    QLineEdit* other;
    Fixture() {
        auto* layout = new QVBoxLayout(&window);
        other = new QLineEdit;  // takes the focus when the window opens
        input = new LimitedCharactersInputView;
        layout->addWidget(other);
        layout->addWidget(input);
        window.resize(300, 200);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void focus() { EXPECT_TRUE(input->becomeFirstResponder()); }
    void moveCaret(int position) {
        QTextCursor cursor = input->textView()->textCursor();
        cursor.setPosition(position);
        input->textView()->setTextCursor(cursor);
    }
    void paste(const QString& text) {
        QApplication::clipboard()->setText(text);
        input->textView()->paste();
    }
    QString label() const { return input->remainingCharactersLabel()->text(); }
};

QString repeated(const QString& unit, int times) { return unit.repeated(times); }

TEST(LimitedCharactersInput, PasteBeyondTheLimitKeepsTheStartOfThePastedText) {
    Fixture f;
    f.input->setText(repeated("a", 90));
    f.focus();
    f.moveCaret(45);
    f.paste("0123456789" + repeated("x", 20));
    EXPECT_EQ(f.input->text(), repeated("a", 45) + "0123456789" + repeated("a", 45));
    EXPECT_EQ(f.label(), "0");
    // Undo takes the whole paste back, limit and all.
    f.input->textView()->undo();
    EXPECT_EQ(f.input->text(), repeated("a", 90));
    EXPECT_EQ(f.label(), "10");
}

TEST(LimitedCharactersInput, ClustersCountAsOneAndAreNeverSplit) {
    const QString family = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
    const QString flag = QString::fromUtf8("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA");
    const QString accented = QString::fromUtf8("e\xCC\x81\xCC\xA3");  // e + two combining marks
    const QString thumbs = QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD");
    for (const QString& unit : {family, flag, accented, thumbs}) {
        SCOPED_TRACE(unit.toStdString());
        Fixture f;
        f.input->setMaxAllowedCharacters(5);
        f.input->setText(repeated(unit, 3));
        EXPECT_EQ(f.label(), "2");
        f.focus();
        f.moveCaret(int(f.input->text().size()));
        f.paste(repeated(unit, 4));
        EXPECT_EQ(f.input->text(), repeated(unit, 5));
        EXPECT_EQ(f.label(), "0");
    }
    // A mixed paste stops after whole clusters, not inside a surrogate pair or joined emoji.
    Fixture f;
    f.input->setMaxAllowedCharacters(3);
    f.focus();
    f.paste("ab" + family + "cd");
    EXPECT_EQ(f.input->text(), "ab" + family);
    EXPECT_EQ(graphemeCount("x" + flag + accented + family + thumbs), 5);
}

TEST(LimitedCharactersInput, LoweredLimitKeepsEarlierTextAndRefusesOnlyNewInput) {
    Fixture f;
    f.input->setText(repeated("b", 30));
    f.focus();
    f.moveCaret(30);
    f.input->setMaxAllowedCharacters(20);
    EXPECT_EQ(f.input->text(), repeated("b", 30));
    EXPECT_EQ(f.label(), "-10");
    QTest::keyClicks(f.input->textView(), "xyz");
    EXPECT_EQ(f.input->text(), repeated("b", 30));  // nothing typed before goes
    EXPECT_EQ(f.label(), "-10");
    // Deleting is always allowed and the count follows.
    QTest::keyClick(f.input->textView(), Qt::Key_Backspace);
    EXPECT_EQ(f.label(), "-9");
    f.input->textView()->selectAll();
    QTest::keyClicks(f.input->textView(), "hello");
    EXPECT_EQ(f.input->text(), "hello");
    EXPECT_EQ(f.label(), "15");
}

TEST(LimitedCharactersInput, TypingAtTheLimitIsRefusedCharacterByCharacter) {
    Fixture f;
    f.input->setMaxAllowedCharacters(4);
    f.focus();
    QTest::keyClicks(f.input->textView(), "abcdef");
    EXPECT_EQ(f.input->text(), "abcd");
    EXPECT_EQ(f.label(), "0");
}

TEST(LimitedCharactersInput, LabelAndScrollerOnlyWhileEditing) {
    Fixture f;
    Recorder recorder;
    f.input->delegate = &recorder;
    auto* scroll = f.input->scrollView();
    EXPECT_TRUE(f.input->remainingCharactersLabel()->isHidden());
    EXPECT_FALSE(scroll->isScrollingEnabled());
    EXPECT_EQ(scroll->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    f.focus();
    EXPECT_TRUE(f.input->remainingCharactersLabel()->isVisible());
    EXPECT_TRUE(scroll->isScrollingEnabled());
    EXPECT_EQ(scroll->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QTest::keyClicks(f.input->textView(), "hi");
    f.other->setFocus();
    EXPECT_TRUE(f.input->remainingCharactersLabel()->isHidden());
    EXPECT_FALSE(scroll->isScrollingEnabled());
    EXPECT_EQ(recorder.calls, QStringList({"first", "begin:h", "change:h", "change:hi", "end:hi"}));

    // Escape ends editing the same way; outside editing it does nothing.
    recorder.calls.clear();
    f.focus();
    QTest::keyClick(f.input->textView(), Qt::Key_Escape);
    EXPECT_FALSE(f.input->textView()->hasFocus());
    EXPECT_TRUE(f.input->remainingCharactersLabel()->isHidden());
    EXPECT_EQ(recorder.calls, QStringList({"first", "end:hi"}));

    // hideLimit: the label stays empty and out of sight, and no inset is kept for it.
    f.input->setCharacterLimitationStyle(CharacterLimitationStyle::hideLimit);
    f.focus();
    EXPECT_TRUE(f.input->remainingCharactersLabel()->isHidden());
    EXPECT_EQ(f.label(), "");
    EXPECT_EQ(f.input->contentInsets(), QMargins());
    f.input->setCharacterLimitationStyle(CharacterLimitationStyle::showLimit);
    EXPECT_EQ(f.input->contentInsets().right(), f.input->remainingCharactersLabel()->width());
    EXPECT_GT(f.input->contentInsets().right(), 0);
}

TEST(LimitedCharactersInput, WheelOverAnIdleInputScrollsTheEnclosingView) {
    app();
    QScrollArea outer;
    auto* page = new QWidget;
    page->resize(300, 2000);
    auto* input = new LimitedCharactersInputView(page);
    input->setGeometry(0, 0, 200, 60);
    input->setText(repeated("line\n", 40));
    outer.setWidget(page);
    outer.resize(300, 300);
    outer.show();
    auto wheel = [&] {
        QWidget* target = input->textView()->viewport();
        QWheelEvent event(QPointF(10, 10), target->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    };
    wheel();
    EXPECT_GT(outer.verticalScrollBar()->value(), 0);
    EXPECT_EQ(input->scrollView()->verticalScrollBar()->value(), 0);

    outer.verticalScrollBar()->setValue(0);
    input->scrollView()->setScrollingEnabled(true);
    input->scrollView()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    wheel();
    EXPECT_GT(input->scrollView()->verticalScrollBar()->value(), 0);
    EXPECT_EQ(outer.verticalScrollBar()->value(), 0);
}

TEST(LimitedCharactersInput, DropsAreRefusedAndNonSelectableClicksPassOn) {
    Fixture f;
    QMimeData data;
    data.setText("dropped");
    data.setUrls({QUrl::fromLocalFile("/tmp/file.png")});
    QWidget* viewport = f.input->textView()->viewport();
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    EXPECT_EQ(f.input->text(), "");

    f.input->setEditable(false);
    f.input->setSelectable(false);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), viewport->mapToGlobal(QPointF(5, 5)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    press.setAccepted(true);
    QApplication::sendEvent(f.input->textView(), &press);
    EXPECT_FALSE(press.isAccepted());
}

TEST(LimitedCharactersInput, PropertiesReachTheParts) {
    Fixture f;
    f.input->setFontSize(15);
    EXPECT_EQ(fontSize(f.input->textView()->font()), 15);
    EXPECT_EQ(fontSize(f.input->remainingCharactersLabel()->font()), 15);
    f.input->setBackgroundColor(Color(QColor(10, 20, 30)));
    EXPECT_EQ(f.input->backgroundView()->layerColor(), QColor(10, 20, 30));
    f.input->setBackgroundColor(std::nullopt);
    EXPECT_EQ(f.input->backgroundView()->layerColor(), QColor(10, 20, 30));
    EXPECT_EQ(f.input->borderColor(), *catalogColor("Colors/quarternaryLabelInverted", Appearance::light));
    setApplicationAppearance(Appearance::dark);
    EXPECT_EQ(f.input->borderColor(), *catalogColor("Colors/quarternaryLabelInverted", Appearance::dark));

    // Range colours: the label takes the colour of the range holding the remaining count.
    f.input->limitRangeColors = LimitedCharactersInputView::LimitRangeColors{
        {{0, 9}, Color(QColor(Qt::red))}, {{10, 100}, Color(QColor(Qt::green))}};
    f.input->setMaxAllowedCharacters(12);
    EXPECT_EQ(f.input->remainingCharactersLabel()->palette().color(QPalette::WindowText), QColor(Qt::green));
    f.input->setText("abcdef");
    EXPECT_EQ(f.input->remainingCharactersLabel()->palette().color(QPalette::WindowText), QColor(Qt::red));
    f.input->setText(repeated("z", 12) );
    f.input->setMaxAllowedCharacters(5);  // -7: no range, the colour stays
    EXPECT_EQ(f.label(), "-7");
    EXPECT_EQ(f.input->remainingCharactersLabel()->palette().color(QPalette::WindowText), QColor(Qt::red));
}

TEST(LimitedCharactersInput, IntrinsicHeightFollowsTheTextOnlyWhenAsked) {
    Fixture f;
    f.input->setText("one");
    EXPECT_EQ(f.input->sizeHint(), QWidget().sizeHint());
    f.input->adjustSizeToContent = true;
    const int one = f.input->sizeHint().height();
    f.input->setText("one\ntwo");
    const int two = f.input->sizeHint().height();
    const int lineHeight = int(std::round(QFontMetricsF(f.input->textView()->font()).lineSpacing()));
    EXPECT_NEAR(two - one, lineHeight, 1);
}

TEST(PlaceholderTextView, PlaceholderShowsOnlyWhileEmptyAndCaretSpansTheFont) {
    app();
    PlaceholderTextView view;
    view.resize(200, 60);
    view.setFont(QFont("DejaVu Sans", 20));
    QTextCharFormat red;
    red.setForeground(QColor(255, 0, 0));
    view.setPlaceholderAttributedString(AttributedString("Type here", red));
    auto redPixels = [&] {
        const QImage image = render(view);
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 200 && c.green() < 80 && c.blue() < 80) ++count;
            }
        return count;
    };
    EXPECT_GT(redPixels(), 20);
    view.setPlainText("x");
    EXPECT_EQ(redPixels(), 0);

    const QFontMetricsF metrics(view.font());
    EXPECT_DOUBLE_EQ(view.insertionPointRect(QRectF(3, 4, 1, 50)).height(), 20 + metrics.descent());
    EXPECT_EQ(view.insertionPointRect(QRectF(3, 4, 1, 50)).topLeft(), QPointF(3, 4));
}

}  // namespace
}  // namespace lorimo::ui
