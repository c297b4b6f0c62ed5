#include "app/ui/CustomizableLeftClickContextMenuButton.h"

#include <QMenu>

#include <cmath>

namespace lorimo::ui {

CustomizableLeftClickContextMenuButton::CustomizableLeftClickContextMenuButton(QWidget* parent)
    : CustomButton(parent) {}

void CustomizableLeftClickContextMenuButton::sendAction() { showMenu(); }

void CustomizableLeftClickContextMenuButton::showMenu() {
    if (menu_) popUp(menu_);
}

QPoint CustomizableLeftClickContextMenuButton::menuPosition(QMenu* menu) const {
    const QRect frame = geometry();
    qreal x = menuAlignment_ == LeftClickContextMenuButton::MenuAlignment::right
                  ? frame.x() + frame.width() - menu->sizeHint().width()
                  : frame.x();
    x += menuOffset_.x();
    // The button's lower edge; an upward offset moves the menu up.
    const qreal y = frame.y() + frame.height() - menuOffset_.y();
    return QPoint(int(std::lround(x)), int(std::lround(y)));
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
