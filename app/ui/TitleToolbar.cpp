#include "app/ui/TitleToolbar.h"

#include <QAction>
#include <QLabel>
#include <QPainter>

#include "app/ui/Color.h"

namespace lorimo::ui {
namespace {

const char* const kIdentifierProperty = "lorimoToolbarItemIdentifier";
const QString kTitleIdentifier = QStringLiteral("title");

}  // namespace

void reloadItems(QToolBar& toolbar, ToolbarDelegate* delegate) {
    if (!delegate) return;
    const QStringList identifiers = delegate->toolbarDefaultItemIdentifiers(toolbar);
    const QList<QAction*> actions = toolbar.actions();
    for (QAction* action : actions) {
        toolbar.removeAction(action);
        delete action;  // a widget action deletes the widget it made the toolbar show
    }
    for (const QString& identifier : identifiers) {
        QWidget* item = delegate->toolbarItemForIdentifier(toolbar, identifier);
        if (!item) continue;
        item->setProperty(kIdentifierProperty, identifier);
        toolbar.addWidget(item);
    }
}

TitleToolbar::TitleToolbar(const QString& identifier, QWidget* parent) : QToolBar(parent), appearance_(this) {
    setObjectName(identifier);
    setMovable(false);
    setFloatable(false);
    delegate_ = this;
}

void TitleToolbar::setTitle(std::optional<QString> title) {
    const bool changed = title != title_;
    title_ = std::move(title);
    if (changed) reloadItems();
}

void TitleToolbar::setFont(std::optional<QFont> font) {
    const bool changed = font != font_;
    font_ = std::move(font);
    if (changed) reloadItems();
}

void TitleToolbar::setShowsBaselineSeparator(bool shows) {
    showsBaselineSeparator_ = shows;
    update();
}

QStringList TitleToolbar::toolbarDefaultItemIdentifiers(QToolBar&) {
    QStringList identifiers;
    if (hasLeftFlexibleSpace) identifiers << kToolbarFlexibleSpaceItemIdentifier;
    identifiers << kTitleIdentifier;
    if (hasRightFlexibleSpace) identifiers << kToolbarFlexibleSpaceItemIdentifier;
    return identifiers;
}

QWidget* TitleToolbar::toolbarItemForIdentifier(QToolBar&, const QString& identifier) {
    if (identifier != kTitleIdentifier) {
        // The title is centred in the whole bar, so the flexible spaces take no width of their own.
        auto* item = new QWidget;
        item->setFixedWidth(0);
        return item;
    }
    auto* label = new QLabel(title_.value_or(QString()));
    label->setObjectName(QStringLiteral("titleToolbar.textField.title"));
    label->setAlignment(Qt::AlignCenter);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    if (font_) label->setFont(*font_);
    colorTitle(label);
    return label;
}

QStringList TitleToolbar::itemIdentifiers() const {
    QStringList identifiers;
    for (QAction* action : actions())
        if (QWidget* item = widgetForAction(action)) identifiers << item->property(kIdentifierProperty).toString();
    return identifiers;
}

QLabel* TitleToolbar::titleLabel() const {
    return findChild<QLabel*>(QStringLiteral("titleToolbar.textField.title"));
}

void TitleToolbar::colorTitle(QLabel* label) {
    if (!label) return;
    AppearanceScope scope(this);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Color::named(QStringLiteral("Colors/titleLabel"))->resolved());
    label->setPalette(palette);
}

bool TitleToolbar::event(QEvent* event) {
    if (appearance_.changed(this, event)) colorTitle(titleLabel());
    return QToolBar::event(event);
}

void TitleToolbar::paintEvent(QPaintEvent* event) {
    QToolBar::paintEvent(event);
    if (!showsBaselineSeparator_) return;
    QPainter painter(this);
    AppearanceScope scope(this);
    painter.fillRect(QRect(0, height() - 1, width(), 1), paletteColor(PaletteColor::viewSeparator).resolved());
}

}  // namespace lorimo::ui
