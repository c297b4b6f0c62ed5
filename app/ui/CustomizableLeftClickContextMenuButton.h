#pragma once

// A button that opens its menu on an ordinary left click, lined up with its left or right edge and
// just below it. While the menu is open the button shows its pressed look.

#include <QPointF>
#include <QPointer>

#include "app/ui/CustomButton.h"
#include "app/ui/SmallButtons.h"

#include <QMenu>

namespace lorimo::ui {

class CustomizableLeftClickContextMenuButton : public CustomButton {
    Q_OBJECT

public:
    explicit CustomizableLeftClickContextMenuButton(QWidget* parent = nullptr);

    LeftClickContextMenuButton::MenuAlignment menuAlignment() const { return menuAlignment_; }
    void setMenuAlignment(LeftClickContextMenuButton::MenuAlignment alignment) { menuAlignment_ = alignment; }
    // Added to the computed position; y counts upward, as the position is below the button.
    QPointF menuOffset() const { return menuOffset_; }
    void setMenuOffset(QPointF offset) { menuOffset_ = offset; }

    QMenu* menu() const { return menu_; }
    void setMenu(QMenu* menu) { menu_ = menu; }

    // Opens the button's menu, when it has one.
    void showMenu();
    // Opens a menu at the button; other code calls it to show a menu of its own there.
    void popUp(QMenu* menu);
    // Where popUp places a menu's top-left corner, in the button's parent's coordinates.
    QPoint menuPosition(QMenu* menu) const;

protected:
    // A click always opens the menu; the button's action is fixed.
    void sendAction() override;

private:
    // The pressed look follows the menu's opening and closing.
    void menuWillOpen() { setDown(true); }
    void menuDidClose() { setDown(false); }

    LeftClickContextMenuButton::MenuAlignment menuAlignment_ = LeftClickContextMenuButton::MenuAlignment::left;
    QPointF menuOffset_;
    QPointer<QMenu> menu_;
};

}  // namespace lorimo::ui
