#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <functional>
#include <QWidget>

#include "app/shell/ModuleProtocols.h"
#include "app/shell/tests/ShellTestSupport.h"
#include "app/ui/PresentationAnimator.h"

namespace lorimo::shell {
namespace {

struct ApplicationFirst {
    ApplicationFirst() { testing::app(); }
};

struct Module : ApplicationFirst, ModuleProtocol {
    ui::ViewController controller{new QWidget};
    ui::ViewController* viewController() override { return &controller; }
};

// A child that hears about being nested.
struct ListeningModule final : Module, ModuleContainmentProtocol {
    std::vector<std::string> calls;
    void willMoveToParentViewController(ui::ViewController* parent) override {
        calls.push_back(parent ? "will:parent" : "will:none");
    }
    void didMoveToParentViewController(ui::ViewController* parent) override {
        calls.push_back(parent ? "did:parent" : "did:none");
    }
};

struct Owner : Module {
    QWidget window;
    Owner() {
        window.resize(400, 300);
        controller.view()->setParent(&window);
        controller.view()->setGeometry(0, 0, 400, 300);
        window.show();
    }
};

// Runs the main loop until the condition holds (an animation has finished); a generous bound
// only keeps a broken build from hanging.
bool waitUntil(const std::function<bool()>& condition) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 20000) return false;
        testing::drainEvents();
    }
    return true;
}

TEST(ModuleContainmentTest, AChildWithoutTransitionFillsTheRootViewOrTheContainerOnce) {
    Owner owner;
    ListeningModule child;
    owner.addChildModule(child);
    EXPECT_EQ(child.controller.view()->parentWidget(), owner.controller.view());
    EXPECT_EQ(child.controller.view()->geometry(), QRect(0, 0, 400, 300));
    EXPECT_EQ(owner.controller.childViewControllers(), QList<ui::ViewController*>{&child.controller});
    EXPECT_EQ(child.controller.parentViewController(), &owner.controller);
    EXPECT_EQ(child.calls, (std::vector<std::string>{"will:parent", "did:parent"}));

    // A second add sends nothing and changes nothing.
    owner.addChildModule(child);
    EXPECT_EQ(child.calls.size(), 2u);
    EXPECT_EQ(owner.controller.childViewControllers().size(), 1);

    // It follows the root view's size.
    owner.controller.view()->resize(500, 320);
    testing::drainEvents();
    EXPECT_EQ(child.controller.view()->geometry(), QRect(0, 0, 500, 320));

    owner.removeChildModule(child);
    EXPECT_EQ(child.controller.view()->parentWidget(), nullptr);
    EXPECT_TRUE(owner.controller.childViewControllers().isEmpty());
    EXPECT_EQ(child.controller.parentViewController(), nullptr);
    EXPECT_EQ(child.calls.back(), "did:none");
    // Removing it again does nothing.
    owner.removeChildModule(child);
    EXPECT_EQ(child.calls.size(), 3u);

    // Into a container view of the owner; a child without the listening interface just nests.
    auto* container = new QWidget(owner.controller.view());
    container->setGeometry(10, 20, 100, 50);
    Module plain;
    owner.addChildModule(plain, container);
    EXPECT_EQ(plain.controller.view()->parentWidget(), container);
    EXPECT_EQ(plain.controller.view()->geometry(), QRect(0, 0, 100, 50));
    owner.removeChildModule(plain);
    EXPECT_TRUE(owner.controller.childViewControllers().isEmpty());
}

TEST(ModuleContainmentTest, AChildWithATransitionIsPresentedAndItsRemovalDismissesIt) {
    Owner owner;
    ListeningModule child;
    owner.addChildModule(child, nullptr, ui::ViewControllerTransition::slideLeft);
    EXPECT_EQ(owner.controller.presentedViewControllers(), QList<ui::ViewController*>{&child.controller});
    EXPECT_EQ(owner.controller.childViewControllers(), QList<ui::ViewController*>{&child.controller});
    EXPECT_EQ(child.calls, (std::vector<std::string>{"will:parent", "did:parent"}));
    QWidget* view = child.controller.view();
    EXPECT_EQ(view->parentWidget(), owner.controller.view());
    // Slides in from the right edge to fill the owner's view.
    EXPECT_EQ(view->geometry().x(), 400);
    EXPECT_TRUE(waitUntil([&] { return view->geometry() == QRect(0, 0, 400, 300); }));

    owner.addChildModule(child, nullptr, ui::ViewControllerTransition::slideLeft);
    EXPECT_EQ(owner.controller.presentedViewControllers().size(), 1);

    owner.removeChildModule(child);
    EXPECT_TRUE(owner.controller.presentedViewControllers().isEmpty());
    EXPECT_TRUE(owner.controller.childViewControllers().isEmpty());
    EXPECT_EQ(child.calls.back(), "did:none");
    // The dismissal slides the view out before it leaves the owner's view.
    EXPECT_EQ(view->parentWidget(), owner.controller.view());
    EXPECT_TRUE(waitUntil([&] { return view->parentWidget() == nullptr; }));
}

}  // namespace
}  // namespace lorimo::shell
