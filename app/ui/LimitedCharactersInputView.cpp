#include "app/ui/LimitedCharactersInputView.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "app/ui/Fonts.h"
#include "app/ui/MousePassThrough.h"

namespace lorimo::ui {

// --- PlaceholderTextView ----------------------------------------------------------------------

PlaceholderTextView::PlaceholderTextView(QWidget* parent) : QTextEdit(parent), caret_(viewport()) {
    setAcceptRichText(false);
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
    // The caret is drawn by paintEvent (its own height and colour); Qt's own is zero wide.
    setCursorWidth(0);
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] {
        if (hasFocus()) caret_.restart();
    });
}

void PlaceholderTextView::setPlaceholderAttributedString(std::optional<AttributedString> placeholder) {
    placeholder_ = std::move(placeholder);
    viewport()->update();
}

void PlaceholderTextView::setEditable(bool editable) {
    setReadOnly(!editable);
    applyInteraction();
}

void PlaceholderTextView::setSelectable(bool selectable) {
    selectable_ = selectable;
    applyInteraction();
}

void PlaceholderTextView::applyInteraction() {
    if (!isReadOnly()) {
        setTextInteractionFlags(Qt::TextEditorInteraction);
    } else if (selectable_) {
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    } else {
        setTextInteractionFlags(Qt::NoTextInteraction);
    }
}

QColor PlaceholderTextView::insertionPointColor() const { return palette().color(QPalette::Text); }

QRectF PlaceholderTextView::insertionPointRect(const QRectF& rect) const {
    // The caret spans the font's size plus its descent, from the given origin.
    const QFont& f = font();
    const qreal size = fontSize(f);
    if (size <= 0) return rect;
    return QRectF(rect.x(), rect.y(), rect.width(), size + QFontMetricsF(f).descent());
}

void PlaceholderTextView::focusInEvent(QFocusEvent* event) {
    QTextEdit::focusInEvent(event);
    caret_.start();
    // Coming back from a menu or from another window is not a new editing session.
    if (isFirstResponder_) return;
    isFirstResponder_ = true;
    if (onBecomeFirstResponder) onBecomeFirstResponder();
}

void PlaceholderTextView::focusOutEvent(QFocusEvent* event) {
    QTextEdit::focusOutEvent(event);
    caret_.stop();
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        isFirstResponder_ = false;
}

void PlaceholderTextView::mousePressEvent(QMouseEvent* event) {
    // A view that cannot be selected leaves the click to what contains it (a list row, say).
    if (!selectable_) {
        event->ignore();
        return;
    }
    QTextEdit::mousePressEvent(event);
}

void PlaceholderTextView::mouseReleaseEvent(QMouseEvent* event) {
    if (!selectable_) {
        event->ignore();
        return;
    }
    QTextEdit::mouseReleaseEvent(event);
}

void PlaceholderTextView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!selectable_) {
        event->ignore();
        return;
    }
    QTextEdit::mouseDoubleClickEvent(event);
}

void PlaceholderTextView::wheelEvent(QWheelEvent* event) {
    // Without scrollers of its own the view sits in a scroll view, which decides about scrolling.
    if (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
        horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) {
        passWheelEventToAncestors(this, event);
        return;
    }
    QTextEdit::wheelEvent(event);
}

// Nothing can be dropped into the view.
void PlaceholderTextView::dragEnterEvent(QDragEnterEvent* event) { event->ignore(); }
void PlaceholderTextView::dragMoveEvent(QDragMoveEvent* event) { event->ignore(); }
void PlaceholderTextView::dropEvent(QDropEvent* event) { event->ignore(); }

void PlaceholderTextView::paintEvent(QPaintEvent* event) {
    QTextEdit::paintEvent(event);
    QPainter painter(viewport());
    if (placeholder_ && document()->isEmpty()) {
        const qreal margin = document()->documentMargin();
        drawAttributedString(painter, *placeholder_, QPointF(margin, margin),
                             viewport()->width() - 2 * margin, font(), palette().color(QPalette::PlaceholderText));
    }
    if (hasFocus() && caret_.isOn() && !isReadOnly()) {
        const QRect at = cursorRect();
        painter.fillRect(insertionPointRect(QRectF(at.x(), at.y(), 1, at.height())), insertionPointColor());
    }
}

// --- DisablableScrollView ---------------------------------------------------------------------

DisablableScrollView::DisablableScrollView(QWidget* parent) : QScrollArea(parent) {}

void DisablableScrollView::wheelEvent(QWheelEvent* event) {
    if (isScrollingEnabled_) {
        QScrollArea::wheelEvent(event);
        return;
    }
    passWheelEventToAncestors(this, event);
}

// --- LimitedCharactersInputView ---------------------------------------------------------------

// The content the view loads: background, scroll view with the text view, remaining-count label.
struct LimitedCharactersInputViewContent {
    static QWidget* build(QWidget* owner, const QString& keyPath) {
        auto* view = qobject_cast<LimitedCharactersInputView*>(owner);
        if (!view || keyPath != QLatin1String("contentView")) return nullptr;
        auto* content = new QWidget;
        view->backgroundView_ = new BackgroundColorView(content);
        view->backgroundView_->setObjectName(QStringLiteral("backgroundView"));
        view->scrollView_ = new DisablableScrollView(content);
        view->scrollView_->setObjectName(QStringLiteral("scrollView"));
        view->scrollView_->setFrameShape(QFrame::NoFrame);
        view->scrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->scrollView_->setWidgetResizable(false);
        view->scrollView_->viewport()->setAutoFillBackground(false);
        view->textView_ = new PlaceholderTextView;
        view->textView_->setObjectName(QStringLiteral("textView"));
        view->textView_->setFrameShape(QFrame::NoFrame);
        view->textView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->textView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->textView_->viewport()->setAutoFillBackground(false);
        view->textView_->document()->setDocumentMargin(0);
        view->scrollView_->setWidget(view->textView_);
        view->remainingCharactersLabel_ = new QLabel(content);
        view->remainingCharactersLabel_->setObjectName(QStringLiteral("remainingCharactersLabel"));
        view->remainingCharactersLabel_->setAlignment(Qt::AlignRight | Qt::AlignTop);
        view->remainingCharactersLabel_->hide();
        view->borderView_ = new QWidget(content);
        view->borderView_->setAttribute(Qt::WA_TransparentForMouseEvents);
        view->borderView_->installEventFilter(view);
        return content;
    }
};

LimitedCharactersInputView::LimitedCharactersInputView(QWidget* parent) : QWidget(parent), appearance_(this) {
    static const bool registered = [] {
        registerContentDescription(QStringLiteral("LimitedCharactersInputView"),
                                   &LimitedCharactersInputViewContent::build);
        return true;
    }();
    (void)registered;
    loadContentFromNib(this, QStringLiteral("contentView"));
    contentView_ = this;  // the content now lives in the view itself
    setUp();
}

void LimitedCharactersInputView::setUp() {
    textView_->installEventFilter(this);
    connect(textView_->document(), &QTextDocument::contentsChange, this,
            [this](int position, int /*removed*/, int added) { enforceCharacterLimit(position, added); });
    connect(textView_, &QTextEdit::textChanged, this, &LimitedCharactersInputView::textDidChange);
    connect(textView_->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { layoutContent(); });
    connect(textView_, &QTextEdit::cursorPositionChanged, this, [this] {
        const QRect caret = textView_->cursorRect();
        scrollView_->ensureVisible(caret.center().x(), caret.center().y(), 0, caret.height() / 2 + 1);
    });
    textView_->onBecomeFirstResponder = [self = QPointer<LimitedCharactersInputView>(this)] {
        if (self) self->textViewDidBecomeFirstResponder();
    };
    setFocusProxy(textView_);
    setScrolling(false);
    applyAppearance();
    updateFonts();
}

void LimitedCharactersInputView::setMaxAllowedCharacters(int value) {
    maxAllowedCharacters_ = value;
    updateRemainingCharactersLabel();
}

void LimitedCharactersInputView::setBackgroundColor(std::optional<Color> color) {
    backgroundColor_ = color;
    if (color) backgroundView_->setColor(*color);
}

void LimitedCharactersInputView::setBorderWith(qreal width) {
    borderWith_ = width;
    borderView_->update();
}

void LimitedCharactersInputView::setFontSize(qreal size) {
    fontSize_ = size;
    updateFonts();
}

void LimitedCharactersInputView::setTextColor(std::optional<Color> color) {
    textColor_ = color;
    QPalette palette = textView_->palette();
    AppearanceScope scope(this);
    palette.setColor(QPalette::Text, color ? color->resolved() : QApplication::palette().color(QPalette::Text));
    textView_->setPalette(palette);
}

void LimitedCharactersInputView::setEditable(bool editable) {
    isEditable_ = editable;
    textView_->setEditable(editable);
}

void LimitedCharactersInputView::setSelectable(bool selectable) {
    isSelectable_ = selectable;
    textView_->setSelectable(selectable);
}

void LimitedCharactersInputView::setCharacterLimitationStyle(CharacterLimitationStyle style) {
    limitationStyle_ = style;
    updateContentInsets();
}

bool LimitedCharactersInputView::becomeFirstResponder() {
    if (!isVisible()) return false;
    textView_->setFocus(Qt::OtherFocusReason);
    return window()->focusWidget() == textView_;
}

void LimitedCharactersInputView::updateFonts() {
    const QFont font = systemFont(fontSize_);
    textView_->setFont(font);
    textView_->document()->setDefaultFont(font);
    remainingCharactersLabel_->setFont(font);
    // Wide enough for any count the input shows, so the text beside it does not move as it changes.
    remainingCharactersLabel_->setFixedWidth(
        int(std::ceil(QFontMetricsF(font).horizontalAdvance(QStringLiteral("-0000")))));
    updateContentInsets();
}

void LimitedCharactersInputView::updateContentInsets() {
    if (limitationStyle_ == CharacterLimitationStyle::showLimit) {
        contentInsets_ = QMargins(0, 0, remainingCharactersLabel_->width(), 0);
    } else {
        contentInsets_ = QMargins();
    }
    layoutContent();
    updateRemainingCharactersLabel();
}

void LimitedCharactersInputView::updateRemainingCharactersLabel() {
    if (limitationStyle_ == CharacterLimitationStyle::hideLimit) {
        remainingCharactersLabel_->setText(QString());
        return;
    }
    const qsizetype remaining = qsizetype(maxAllowedCharacters_) - graphemeCount(text());
    remainingCharactersLabel_->setText(QString::number(remaining));
    updateRemainingCharactersColor(int(remaining));
}

void LimitedCharactersInputView::updateRemainingCharactersColor(int remaining) {
    if (!limitRangeColors) return;
    AppearanceScope scope(this);
    for (const auto& [range, color] : *limitRangeColors) {
        if (remaining < range.first || remaining > range.second) continue;
        QPalette palette = remainingCharactersLabel_->palette();
        palette.setColor(QPalette::WindowText, color.resolved());
        remainingCharactersLabel_->setPalette(palette);
    }
}

void LimitedCharactersInputView::setScrolling(bool enabled) {
    scrollView_->setScrollingEnabled(enabled);
    scrollView_->setVerticalScrollBarPolicy(enabled ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void LimitedCharactersInputView::enforceCharacterLimit(int position, int charsAdded) {
    if (enforcing_ || charsAdded <= 0) return;
    const QString string = text();
    const qsizetype count = graphemeCount(string);
    if (count <= maxAllowedCharacters_) return;
    // Only what this edit inserted may go, whole clusters from its end: text typed before stays, even
    // when a lowered limit leaves the input over it.
    const qsizetype start = std::clamp<qsizetype>(position, 0, string.size());
    const qsizetype end = std::clamp<qsizetype>(qsizetype(position) + charsAdded, start, string.size());
    QList<qsizetype> cuts;  // cluster boundaries inside the edit, from its end backwards
    for (qsizetype b : graphemeBoundaries(string))
        if (b > start && b < end) cuts.prepend(b);
    cuts.append(start);
    qsizetype excess = count - maxAllowedCharacters_;
    qsizetype index = std::min<qsizetype>(excess, cuts.size()) - 1;
    qsizetype cut = cuts[std::max<qsizetype>(index, 0)];
    // Removing text can join clusters at the seam; take one more cluster until the count fits.
    while (cut > start) {
        QString rest = string;
        rest.remove(cut, end - cut);
        if (graphemeCount(rest) <= maxAllowedCharacters_) break;
        cut = cuts[++index];
    }
    if (cut >= end) return;
    enforcing_ = true;
    QTextCursor cursor(textView_->document());
    cursor.joinPreviousEditBlock();
    cursor.setPosition(int(cut));
    cursor.setPosition(int(end), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.endEditBlock();
    enforcing_ = false;
}

void LimitedCharactersInputView::textDidChange() {
    if (textView_->hasFocus() && !editing_) {
        editing_ = true;
        if (delegate) delegate->limitedCharactersInputViewDidBeginEditing(*this, text());
    }
    updateRemainingCharactersLabel();
    if (textView_->hasFocus() && delegate) delegate->limitedCharactersInputViewDidChangeText(*this, text());
}

void LimitedCharactersInputView::textViewDidBecomeFirstResponder() {
    editing_ = false;
    if (delegate) delegate->limitedCharactersInputViewDidBecomeFirstResponder(*this);
    if (limitationStyle_ == CharacterLimitationStyle::showLimit) remainingCharactersLabel_->show();
    setScrolling(true);
}

void LimitedCharactersInputView::textDidEndEditing() {
    editing_ = false;
    setScrolling(false);
    if (delegate) delegate->limitedCharactersInputViewDidEndEditing(*this, text());
    remainingCharactersLabel_->hide();
}

void LimitedCharactersInputView::applyAppearance() {
    AppearanceScope scope(this);
    borderColor_ = catalogColor(QStringLiteral("Colors/quarternaryLabelInverted"), currentAppearance())
                       .value_or(QColor(Qt::transparent));
    borderView_->update();
}

void LimitedCharactersInputView::layoutContent() {
    if (!scrollView_) return;
    backgroundView_->setGeometry(rect());
    borderView_->setGeometry(rect());
    borderView_->raise();
    const QRect area = QRectF(textViewLeadingLayoutConstraint, textViewTopLayoutConstraint,
                              width() - textViewLeadingLayoutConstraint - textViewTrailingLayoutConstraint,
                              height() - textViewTopLayoutConstraint - textViewBottomLayoutConstraint)
                           .toRect();
    scrollView_->setGeometry(area);
    scrollView_->setContentInsets(contentInsets_);
    // The text view is as wide as the visible area and as tall as its text (at least the area).
    const int textWidth = std::max(0, scrollView_->viewport()->width());
    textView_->document()->setTextWidth(textWidth);
    const int textHeight = int(std::ceil(textView_->document()->size().height()));
    textView_->resize(textWidth, std::max(textHeight, scrollView_->viewport()->height()));
    remainingCharactersLabel_->resize(remainingCharactersLabel_->width(), remainingCharactersLabel_->sizeHint().height());
    remainingCharactersLabel_->move(area.right() + 1 - remainingCharactersLabel_->width(), area.top());
    remainingCharactersLabel_->raise();
}

QSize LimitedCharactersInputView::sizeHint() const {
    if (!adjustSizeToContent) return QWidget::sizeHint();
    const QSizeF used(textView_->document()->idealWidth(), textView_->document()->size().height());
    const qreal w = used.width() + textViewLeadingLayoutConstraint + textViewTrailingLayoutConstraint +
                    contentInsets_.left() + contentInsets_.right();
    const qreal h = used.height() + textViewTopLayoutConstraint + textViewBottomLayoutConstraint +
                    contentInsets_.top() + contentInsets_.bottom();
    return QSizeF(w, h).toSize();
}

bool LimitedCharactersInputView::event(QEvent* event) {
    if (appearance_.changed(this, event)) applyAppearance();
    return QWidget::event(event);
}

bool LimitedCharactersInputView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == borderView_ && event->type() == QEvent::Paint) {
        if (borderWith_ > 0) {
            QPainter painter(borderView_);
            const qreal half = borderWith_ / 2;
            painter.setPen(QPen(borderColor_, borderWith_));
            painter.drawRect(QRectF(borderView_->rect()).adjusted(half, half, -half, -half));
        }
        return true;
    }
    if (watched == textView_) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
            textView_->hasFocus()) {
            // Escape ends editing: the window takes the focus.
            textView_->clearFocus();
            window()->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // A menu opening or the window going to the background does not end editing.
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) textDidEndEditing();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void LimitedCharactersInputView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutContent();
}

}  // namespace lorimo::ui
