#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "app/ui/ViewHelpers.h"
#include "app/ui/tests/UiTestSupport.h"

namespace lorimo::ui {
namespace {

using namespace lorimo::ui::testing;

struct PressCounter : QWidget {
    using QWidget::QWidget;
    int presses = 0;
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

TEST(AddSubviewWithConstraints, SubviewFillsItsParentThroughResizesAndKeepsItsOrder) {
    app();
    QWidget parent;
    parent.resize(120, 80);
    parent.show();
    auto* back = new QWidget;
    auto* front = new QWidget;
    addSubviewWithConstraints(&parent, back);
    addSubviewWithConstraints(&parent, front);
    EXPECT_EQ(front->geometry(), QRect(0, 0, 120, 80));
    parent.resize(300, 40);
    EXPECT_EQ(back->geometry(), QRect(0, 0, 300, 40));
    EXPECT_EQ(parent.children().indexOf(front), parent.children().size() - 1);

    auto* under = new QWidget;
    addSubviewWithConstraints(&parent, under, WindowOrderingMode::below, front);
    const auto order = parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    EXPECT_LT(order.indexOf(under), order.indexOf(front));
    EXPECT_GT(order.indexOf(under), order.indexOf(back));
    EXPECT_FALSE(under->isHidden());
}

TEST(LoadContentFromNib, MovesTheContentViewsChildrenAndLayoutIntoTheReceiver) {
    app();
    registerContentDescription("QWidget", [](QWidget* owner, const QString& keyPath) -> QWidget* {
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        auto* label = new QLabel("Title", content);
        layout->addWidget(label);
        owner->setProperty("titleLabel", QVariant::fromValue<QObject*>(label));
        return keyPath == "contentView" ? content : (delete content, nullptr);
    });
    QWidget receiver;
    ASSERT_TRUE(loadContentFromNib(&receiver));
    auto* label = qobject_cast<QLabel*>(receiver.property("titleLabel").value<QObject*>());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->parentWidget(), &receiver);
    ASSERT_NE(receiver.layout(), nullptr);
    EXPECT_EQ(receiver.layout()->indexOf(label), 0);

    // A key path that yields no view still runs the description (outlets connected), moves nothing.
    QWidget other;
    ASSERT_TRUE(loadContentFromNib(&other, "missing"));
    EXPECT_NE(other.property("titleLabel").value<QObject*>(), nullptr);
    EXPECT_EQ(other.layout(), nullptr);

    // No description for the class.
    QLabel unknown;
    EXPECT_FALSE(loadContentFromNib(&unknown));
}

TEST(BackgroundColorView, AppliesOnlyADifferentColourAndFollowsTheAppearance) {
    AppearanceReset reset;
    BackgroundColorView view;
    view.resize(20, 20);
    EXPECT_EQ(view.layerColor(), QColor(Qt::white));
    const int applied = view.colorApplications();
    view.setColor(Color::white());
    EXPECT_EQ(view.colorApplications(), applied);
    view.setColor(*Color::named("Colors/windowBackground"));
    EXPECT_EQ(view.colorApplications(), applied + 1);
    EXPECT_EQ(render(view).pixelColor(10, 10), *catalogColor("Colors/windowBackground", Appearance::light));
    setApplicationAppearance(Appearance::dark);
    EXPECT_EQ(render(view).pixelColor(10, 10), *catalogColor("Colors/windowBackground", Appearance::dark));
}

TEST(BackgroundColorView, IgnoringMouseEventsPassesBareClicksBehindButNotClicksOnChildren) {
    app();
    QWidget window;
    window.resize(100, 100);
    auto* behind = new PressCounter(&window);
    behind->setGeometry(0, 0, 100, 100);
    auto* overlay = new BackgroundColorView(&window);
    overlay->setGeometry(0, 0, 100, 100);
    auto* child = new PressCounter(overlay);
    child->setGeometry(60, 60, 20, 20);
    overlay->setIgnoreMouseEvents(true);

    click(*overlay, {10, 10});
    EXPECT_EQ(behind->presses, 1);
    click(*child, {5, 5});
    EXPECT_EQ(child->presses, 1);
    EXPECT_EQ(behind->presses, 1);

    overlay->setIgnoreMouseEvents(false);
    click(*overlay, {10, 10});
    EXPECT_EQ(behind->presses, 1);
}

TEST(ApperanceUpdatableView, RunsItsCallbackUnderTheNewAppearanceOnlyOnChanges) {
    AppearanceReset reset;
    ApperanceUpdatableView view;
    std::vector<Appearance> seen;
    view.appearanceDependentUpdate = [&] { seen.push_back(currentAppearance()); };
    EXPECT_TRUE(seen.empty());
    setApplicationAppearance(Appearance::dark);
    setApplicationAppearance(Appearance::light);
    EXPECT_EQ(seen, (std::vector{Appearance::dark, Appearance::light}));
    EXPECT_EQ(currentAppearance(), Appearance::light);
}

TEST(GoogleToken, ExpiredFromExpiryMinusThreshold) {
    const GoogleToken token{"t", 10'000, 1'000};
    EXPECT_FALSE(token.isExpired(8'999));
    EXPECT_TRUE(token.isExpired(9'000));
    EXPECT_TRUE(token.isExpired(9'001));
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    EXPECT_FALSE((GoogleToken{"t", now + 60'000, 30'000}.isExpired()));
    EXPECT_TRUE((GoogleToken{"t", now + 60'000, 60'000}.isExpired()));
}

TEST(UTTypeHelper, ExtensionsAndTypeIdentifiers) {
    EXPECT_EQ(UTTypeHelper::fileExtension("image/png"), "png");
    EXPECT_EQ(UTTypeHelper::fileExtension("application/x-no-such-type"), std::nullopt);
    EXPECT_EQ(UTTypeHelper::powerPointTypeIdentifiers(),
              (QStringList{"com.microsoft.powerpoint.ppt", "org.openxmlformats.presentationml.presentation"}));

    QTemporaryDir dir;
    const QString pptx = dir.filePath("deck.pptx");
    const QString text = dir.filePath("notes.txt");
    for (const QString& path : {pptx, text}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    EXPECT_EQ(UTTypeHelper::typeIdentifier(pptx), "org.openxmlformats.presentationml.presentation");
    EXPECT_EQ(UTTypeHelper::typeIdentifier(text), "text/plain");
    EXPECT_EQ(UTTypeHelper::typeIdentifier(dir.filePath("missing.pptx")), std::nullopt);
}

}  // namespace
}  // namespace lorimo::ui
