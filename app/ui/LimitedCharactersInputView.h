#pragma once

// The multi-line text input with a character limit: a text view inside a scroll view, a label with
// the number of characters left, a coloured background and a thin border. Characters are counted as
// the user sees them (grapheme clusters). The label and the scroller show only while the text is
// being edited; an idle input neither scrolls nor shows the count.
//
// Also here: PlaceholderTextView (a text view with a placeholder, a focus callback, no drops and its
// own caret) and DisablableScrollView (a scroll view whose wheel scrolling can be switched off).

#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QScrollArea>
#include <QTextEdit>

#include <functional>
#include <optional>
#include <utility>

#include "app/ui/Appearance.h"
#include "app/ui/CaretBlink.h"
#include "app/ui/Color.h"
#include "app/ui/TextHelpers.h"
#include "app/ui/ViewHelpers.h"

namespace lorimo::ui {

enum class CharacterLimitationStyle { showLimit, hideLimit };

class PlaceholderTextView : public QTextEdit {
    Q_OBJECT

public:
    explicit PlaceholderTextView(QWidget* parent = nullptr);

    // Shown in place of the text while the text is empty.
    std::optional<AttributedString> placeholderAttributedString() const { return placeholder_; }
    void setPlaceholderAttributedString(std::optional<AttributedString> placeholder);
    // Runs each time the view becomes the focus widget, not when it gets the focus back after a menu
    // or after its window was in the background.
    std::function<void()> onBecomeFirstResponder;

    QString string() const { return toPlainText(); }
    bool isEditable() const { return !isReadOnly(); }
    void setEditable(bool editable);
    bool isSelectable() const { return selectable_; }
    void setSelectable(bool selectable);

    // The insertion point: the caret's colour and the rectangle it fills for a caret at `rect`.
    QColor insertionPointColor() const;
    QRectF insertionPointRect(const QRectF& rect) const;
    bool isCaretOn() const { return caret_.isOn(); }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyInteraction();

    std::optional<AttributedString> placeholder_;
    bool selectable_ = true;
    bool isFirstResponder_ = false;  // keeps the focus across menus and window switches
    CaretBlink caret_;
};

class DisablableScrollView : public QScrollArea {
    Q_OBJECT

public:
    explicit DisablableScrollView(QWidget* parent = nullptr);

    bool isScrollingEnabled() const { return isScrollingEnabled_; }
    void setScrollingEnabled(bool enabled) { isScrollingEnabled_ = enabled; }
    // Space kept free around the visible content (the clip view's content insets).
    QMargins contentInsets() const { return viewportMargins(); }
    void setContentInsets(const QMargins& insets) { setViewportMargins(insets); }

protected:
    // Without scrolling the wheel event goes on to the enclosing view (a list or panel scrolls).
    void wheelEvent(QWheelEvent* event) override;

private:
    bool isScrollingEnabled_ = true;
};

class LimitedCharactersInputView;

class LimitedCharactersInputViewDelegate {
public:
    virtual ~LimitedCharactersInputViewDelegate() = default;
    virtual void limitedCharactersInputViewDidBeginEditing(LimitedCharactersInputView&, const QString&) {}
    virtual void limitedCharactersInputViewDidChangeText(LimitedCharactersInputView&, const QString&) {}
    virtual void limitedCharactersInputViewDidEndEditing(LimitedCharactersInputView&, const QString&) {}
    virtual void limitedCharactersInputViewDidBecomeFirstResponder(LimitedCharactersInputView&) {}
};

class LimitedCharactersInputView : public QWidget {
    Q_OBJECT

public:
    // Closed ranges of remaining counts, each with the colour the label takes inside it.
    using LimitRangeColors = QList<std::pair<std::pair<int, int>, Color>>;

    explicit LimitedCharactersInputView(QWidget* parent = nullptr);

    // Parts of the content.
    QWidget* contentView() const { return contentView_; }
    DisablableScrollView* scrollView() const { return scrollView_; }
    PlaceholderTextView* textView() const { return textView_; }
    QLabel* remainingCharactersLabel() const { return remainingCharactersLabel_; }
    BackgroundColorView* backgroundView() const { return backgroundView_; }
    // The text view's distances from the four edges (the content's constraints).
    qreal textViewTopLayoutConstraint = 4;
    qreal textViewBottomLayoutConstraint = 4;
    qreal textViewLeadingLayoutConstraint = 4;
    qreal textViewTrailingLayoutConstraint = 4;

    QString text() const { return textView_->toPlainText(); }
    void setText(const QString& text) { textView_->setPlainText(text); }

    int maxAllowedCharacters() const { return maxAllowedCharacters_; }
    // Updates the label at once; a text already longer than the new limit is not cut.
    void setMaxAllowedCharacters(int value);
    std::optional<Color> backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<Color> color);
    qreal borderWith() const { return borderWith_; }
    void setBorderWith(qreal width);
    qreal fontSize() const { return fontSize_; }
    void setFontSize(qreal size);
    std::optional<Color> textColor() const { return textColor_; }
    void setTextColor(std::optional<Color> color);
    bool isEditable() const { return isEditable_; }
    void setEditable(bool editable);
    bool isSelectable() const { return isSelectable_; }
    void setSelectable(bool selectable);
    CharacterLimitationStyle characterLimitationStyle() const { return limitationStyle_; }
    void setCharacterLimitationStyle(CharacterLimitationStyle style);

    LimitedCharactersInputViewDelegate* delegate = nullptr;
    std::optional<LimitRangeColors> limitRangeColors;
    bool adjustSizeToContent = false;

    // The border colour now painted.
    QColor borderColor() const { return borderColor_; }
    // The scroll view's content insets (the right one keeps text from running under the label).
    QMargins contentInsets() const { return contentInsets_; }

    // Gives the inner text view the focus; false when the view is not on screen.
    bool becomeFirstResponder();
    // Owners call it after the label's width may have changed.
    void updateContentInsets();

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend struct LimitedCharactersInputViewContent;
    void setUp();
    void layoutContent();
    void updateRemainingCharactersLabel();
    void updateRemainingCharactersColor(int remaining);
    void updateFonts();
    void setScrolling(bool enabled);
    void enforceCharacterLimit(int position, int charsAdded);
    void textViewDidBecomeFirstResponder();
    void textDidChange();
    void textDidEndEditing();
    void applyAppearance();

    QWidget* contentView_ = nullptr;
    DisablableScrollView* scrollView_ = nullptr;
    PlaceholderTextView* textView_ = nullptr;
    QLabel* remainingCharactersLabel_ = nullptr;
    BackgroundColorView* backgroundView_ = nullptr;
    QWidget* borderView_ = nullptr;

    int maxAllowedCharacters_ = 100;
    std::optional<Color> backgroundColor_;
    qreal borderWith_ = 1.0;
    qreal fontSize_ = 11.0;
    std::optional<Color> textColor_;
    bool isEditable_ = true;
    bool isSelectable_ = true;
    CharacterLimitationStyle limitationStyle_ = CharacterLimitationStyle::showLimit;

    bool editing_ = false;   // the user changed the text since the view took the focus
    bool enforcing_ = false; // the limit is removing text: that change is not checked again
    QMargins contentInsets_;
    QColor borderColor_;
    AppearanceTracker appearance_;
};

}  // namespace lorimo::ui
