#include "app/ui/CustomizableLeftClickContextMenuButton.h"

#include <QMenu>


namespace lorimo::ui {

CustomizableLeftClickContextMenuButton::CustomizableLeftClickContextMenuButton(QWidget* parent)
    : CustomButton(parent) {}

void CustomizableLeftClickContextMenuButton::sendAction() { showMenu(); }

void CustomizableLeftClickContextMenuButton::showMenu() {
    if (menu_) popUp(menu_);
}

QPoint CustomizableLeftClickContextMenuButton::menuPosition(QMenu* menu) const {
    return LeftClickContextMenuButton::menuPosition(geometry(), menu->sizeHint().width(), menuAlignment_,
                                                    menuOffset_);
}

void CustomizableLeftClickContextMenuButton::popUp(QMenu* menu) {
    if (!menu) return;
    connect(menu, &QMenu::aboutToShow, this, &CustomizableLeftClickContextMenuButton::menuWillOpen,
            Qt::UniqueConnection);
    connect(menu, &QMenu::aboutToHide, this, &CustomizableLeftClickContextMenuButton::menuDidClose,
            Qt::UniqueConnection);
    const QPoint local = menuPosition(menu);
    const QPoint global = parentWidget() ? parentWidget()->mapToGlobal(local) : local;
    menu->popup(global);
}

}  // namespace lorimo::ui
