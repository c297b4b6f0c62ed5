#pragma once

// The window toolbar of the smaller windows and dialogs: one title label centred in the bar,
// optionally between two flexible spaces. It is its own toolbar delegate and rebuilds its items
// whenever the title or the font changes.

#include <QFont>
#include <QPointer>
#include <QStringList>
#include <QToolBar>

#include <optional>

#include "app/ui/Appearance.h"

class QLabel;

namespace lorimo::ui {

inline const QString kToolbarFlexibleSpaceItemIdentifier = QStringLiteral("NSToolbarFlexibleSpaceItem");

// Answers what a toolbar shows: its default and allowed item identifiers and the item for each.
class ToolbarDelegate {
public:
    virtual ~ToolbarDelegate() = default;
    virtual QStringList toolbarDefaultItemIdentifiers(QToolBar& toolbar) = 0;
    virtual QStringList toolbarAllowedItemIdentifiers(QToolBar& toolbar) { return toolbarDefaultItemIdentifiers(toolbar); }
    virtual QWidget* toolbarItemForIdentifier(QToolBar& toolbar, const QString& identifier) = 0;
};

// Removes every item of the toolbar and inserts a fresh item for each of the delegate's default
// identifiers, in its order; nothing without a delegate.
void reloadItems(QToolBar& toolbar, ToolbarDelegate* delegate);

class TitleToolbar : public QToolBar, public ToolbarDelegate {
    Q_OBJECT

public:
    explicit TitleToolbar(const QString& identifier, QWidget* parent = nullptr);

    std::optional<QString> title() const { return title_; }
    // Rebuilds the items when the title differs from the old one.
    void setTitle(std::optional<QString> title);
    std::optional<QFont> font() const { return font_; }
    // Rebuilds the items unless old and new are equal fonts or both none.
    void setFont(std::optional<QFont> font);
    bool hasLeftFlexibleSpace = true;
    bool hasRightFlexibleSpace = true;
    bool showsBaselineSeparator() const { return showsBaselineSeparator_; }
    void setShowsBaselineSeparator(bool shows);

    ToolbarDelegate* delegate() const { return delegate_; }
    void setDelegate(ToolbarDelegate* delegate) { delegate_ = delegate; }
    void reloadItems() { lorimo::ui::reloadItems(*this, delegate_); }

    // The identifiers of the items now shown, in order.
    QStringList itemIdentifiers() const;
    QLabel* titleLabel() const;

    QStringList toolbarDefaultItemIdentifiers(QToolBar& toolbar) override;
    QWidget* toolbarItemForIdentifier(QToolBar& toolbar, const QString& identifier) override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void colorTitle(QLabel* label);

    std::optional<QString> title_;
    std::optional<QFont> font_;
    bool showsBaselineSeparator_ = false;
    ToolbarDelegate* delegate_ = nullptr;
    AppearanceTracker appearance_;
};

}  // namespace lorimo::ui
