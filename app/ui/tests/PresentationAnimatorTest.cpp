#include <gtest/gtest.h>

#include <QGraphicsOpacityEffect>
#include <QTest>

#include "app/ui/PresentationAnimator.h"
#include "app/ui/tests/UiTestSupport.h"

namespace lorimo::ui {
namespace {

using namespace lorimo::ui::testing;
namespace T = ViewControllerTransition;

std::vector<std::string>& finishLog() {
    static std::vector<std::string> log;
    return log;
}

struct Controller : ViewController, CustomViewControllerPresentationAnimatorDelegate {
    std::string name;
    Controller(std::string n, QWidget* view) : ViewController(view), name(std::move(n)) {}
    void presentationAnimatorDidFinish(CustomViewControllerPresentationAnimator&, TransitionType type) override {
        finishLog().push_back(name + (type == TransitionType::present ? ":present" : ":dismiss"));
    }
};

TEST(PresentationAnimator, FramesTable) {
    const QRectF c(0, 0, 800, 600);
    struct Case {
        unsigned transition;
        bool keep;
        QRectF presented;
        QRectF start, end;
    };
    const Case cases[] = {
        {T::crossfade, false, {0, 0, 300, 200}, c, c},
        {T::slideLeft, false, {0, 0, 300, 200}, {800, 0, 800, 600}, c},
        {T::slideLeft, true, {0, 0, 300, 200}, {800, 0, 300, 600}, {500, 0, 300, 600}},
        {T::slideForward, true, {0, 0, 300, 200}, {800, 0, 300, 600}, {500, 0, 300, 600}},
        {T::slideRight, true, {0, 0, 300, 200}, {-300, 0, 300, 600}, {0, 0, 300, 600}},
        {T::slideBackward, false, {0, 0, 300, 200}, {-800, 0, 800, 600}, c},
        // Vertical slides: widget y grows downward, so "up" enters from below the bottom edge.
        {T::slideUp, true, {0, 0, 300, 200}, {0, 600, 800, 200}, {0, 400, 800, 200}},
        {T::slideDown, true, {0, 0, 300, 200}, {0, -200, 800, 200}, {0, 0, 800, 200}},
        {T::slideUp, false, {0, 0, 300, 200}, {0, 600, 800, 600}, c},
        {T::slideLeft | T::slideUp, true, {0, 0, 300, 200}, {800, 0, 300, 600}, {500, 0, 300, 600}},
    };
    for (const Case& k : cases) {
        CustomViewControllerPresentationAnimator animator(k.transition);
        animator.keepOriginalSize = k.keep;
        EXPECT_EQ(animator.startFrame(c, k.presented), k.start) << k.transition << " " << k.keep;
        EXPECT_EQ(animator.endFrame(c, k.presented), k.end) << k.transition << " " << k.keep;
    }
}

struct Scene {
    AppearanceReset reset;
    QWidget window;
    QWidget* hostView = new QWidget(&window);
    Controller presenting{"presenting", hostView};
    Controller presented{"presented", new QWidget};
    Scene() {
        window.resize(800, 600);
        hostView->setGeometry(0, 0, 800, 600);
        presented.view()->resize(300, 200);
        window.show();
        finishLog().clear();
    }
    bool waitFor(std::size_t entries) {
        return QTest::qWaitFor([&] { return finishLog().size() >= entries; }, 5000);
    }
};

TEST(PresentationAnimator, SlideLeftStartsOffScreenAndEndsInPlace) {
    for (bool keep : {false, true}) {
        Scene scene;
        CustomViewControllerPresentationAnimator animator(T::slideLeft);
        animator.duration = 0.05;
        animator.keepOriginalSize = keep;
        animator.animatePresentation(scene.presented, scene.presenting);
        QWidget* view = scene.presented.view();
        EXPECT_EQ(view->parentWidget(), scene.hostView);
        EXPECT_EQ(view->geometry(), keep ? QRect(800, 0, 300, 600) : QRect(800, 0, 800, 600));
        ASSERT_TRUE(scene.waitFor(2));
        EXPECT_EQ(view->geometry(), keep ? QRect(500, 0, 300, 600) : QRect(0, 0, 800, 600));
        EXPECT_EQ(finishLog(), (std::vector<std::string>{"presenting:present", "presented:present"}));
        // It follows its parent's size.
        scene.hostView->resize(900, 650);
        EXPECT_EQ(view->size(), keep ? QSize(400, 650) : QSize(900, 650));

        // Dismissal slides it back out the way it came and takes it away.
        finishLog().clear();
        scene.hostView->resize(800, 600);
        animator.animateDismissal(scene.presented, scene.presenting);
        ASSERT_TRUE(scene.waitFor(2));
        EXPECT_EQ(view->parentWidget(), nullptr);
        EXPECT_EQ(view->x(), 800);
        EXPECT_EQ(finishLog(), (std::vector<std::string>{"presenting:dismiss", "presented:dismiss"}));
    }
}

TEST(PresentationAnimator, ContainerViewGivesItsSizeAndOriginMovesOnlyTheEnd) {
    Scene scene;
    auto* container = new QWidget(scene.hostView);
    container->setGeometry(100, 50, 400, 300);
    CustomViewControllerPresentationAnimator animator(T::slideLeft);
    animator.duration = 0.05;
    animator.keepOriginalSize = true;
    animator.containerView = container;
    animator.origin = QPointF(7, 9);
    animator.animatePresentation(scene.presented, scene.presenting);
    QWidget* view = scene.presented.view();
    EXPECT_EQ(view->parentWidget(), container);
    EXPECT_EQ(view->geometry(), QRect(400, 0, 400, 300));
    ASSERT_TRUE(scene.waitFor(2));
    EXPECT_EQ(view->geometry(), QRect(7, 9, 400, 300));
}

TEST(PresentationAnimator, CrossfadeWithRemoveFromViewParksAndRestoresThePresentingView) {
    Scene scene;
    CustomViewControllerPresentationAnimator animator(T::crossfade);
    animator.duration = 0.05;
    animator.removeFromView = true;
    animator.animatePresentation(scene.presented, scene.presenting);
    QWidget* view = scene.presented.view();
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->opacity(), 0.0);
    EXPECT_EQ(view->geometry(), QRect(0, 0, 800, 600));  // no slide: only the opacity changes
    QWidget* placeholder = scene.presenting.view();
    EXPECT_NE(placeholder, scene.hostView);
    EXPECT_EQ(placeholder->parentWidget(), &scene.window);
    EXPECT_EQ(animator.fromView(), scene.hostView);
    ASSERT_TRUE(scene.waitFor(2));
    EXPECT_EQ(effect->opacity(), 1.0);
    EXPECT_EQ(view->parentWidget(), placeholder);
    EXPECT_EQ(scene.hostView->parentWidget(), nullptr);  // parked while the child is shown

    animator.animateDismissal(scene.presented, scene.presenting);
    EXPECT_EQ(scene.hostView->parentWidget(), placeholder);
    ASSERT_TRUE(scene.waitFor(4));
    EXPECT_EQ(scene.presenting.view(), scene.hostView);
    EXPECT_EQ(scene.hostView->parentWidget(), &scene.window);
    EXPECT_EQ(scene.hostView->geometry(), QRect(0, 0, 800, 600));
    EXPECT_TRUE(scene.hostView->isVisible());
}

}  // namespace
}  // namespace lorimo::ui
