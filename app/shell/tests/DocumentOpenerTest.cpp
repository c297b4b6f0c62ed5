#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cstring>

#include "app/shell/DocumentOpener.h"
#include "app/shell/RecentFileService.h"
#include "app/shell/platform/UserDefaults.h"
#include "app/shell/tests/ShellTestSupport.h"
#include "foundation/Config.h"
#include "foundation/testing/TempDir.h"

namespace lorimo::shell {
namespace {

struct PanelRecorder final : DocumentOpenerInteractorDelegate {
    std::vector<QStringList> shown;
    void showOpenPanel(const QStringList& extensions) override {
        QStringList sorted = extensions;
        sorted.sort();
        shown.push_back(sorted);
    }
};

struct MainRouterStandIn final : DocumentOpenerRouterDelegate {
    int cancelled = 0;
    QStringList chosen;
    void documentOpenerDidCancel() override { ++cancelled; }
    void documentOpenerDidChoose(const QString& path) override { chosen << path; }
};

Json::Value parse(const char* text) {
    Json::Value value;
    EXPECT_TRUE(ParseJsonText(text, text + std::strlen(text), value)) << text;
    return value;
}

TEST(DocumentOpenerTest, TheDeclaredExtensionsAreCollectedAndOddInformationGivesNone) {
    struct Case {
        Json::Value info;
        QStringList expected;
    };
    const Case cases[] = {
        {applicationInfo(), {"lv", "lvl"}},
        {parse("{}"), {}},
        {parse(R"({"CFBundleDocumentTypes": "lv"})"), {}},
        {parse(R"({"CFBundleDocumentTypes": [{"CFBundleTypeExtensions": "lv"}, {"CFBundleTypeExtensions": ["mp4", 3]},
                  7, {"CFBundleTypeExtensions": ["lv", "LV"]}, {"CFBundleTypeExtensions": ["lv"]}]})"),
         {"LV", "lv"}},
        {parse("[1, 2]"), {}},
    };
    for (const Case& c : cases) {
        auto recorder = std::make_shared<PanelRecorder>();
        DocumentOpenerInteractor interactor(std::make_shared<DocumentOpenerContext>(), nullptr);
        interactor.info = c.info;
        interactor.delegate = recorder;
        interactor.loadSupportedFileExtensions();
        ASSERT_EQ(recorder->shown.size(), 1u);
        EXPECT_EQ(recorder->shown[0], c.expected) << c.info.toStyledString();
    }
}

TEST(DocumentOpenerTest, ThePanelFilterTakesTheExtensionsInAnyCase) {
    const QString filter = DocumentOpenerPresenter::nameFilter({"lv", "lvl"});
    const QString patterns = filter.mid(filter.indexOf('(') + 1).chopped(1);
    auto accepts = [&](const QString& name) {
        for (const QString& pattern : patterns.split(' '))
            if (QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern)).match(name).hasMatch()) return true;
        return false;
    };
    for (const char* name : {"talk.lv", "Talk.LV", "talk.Lvl", "a.b.lV"}) EXPECT_TRUE(accepts(name)) << name;
    for (const char* name : {"talk.lvx", "talk.mp4", "lv", "talk.l"}) EXPECT_FALSE(accepts(name)) << name;
}

struct OpenerModule {
    test::TempDir dir;
    QString root = QString::fromStdString(dir.path());
    std::shared_ptr<DocumentController> controller = std::make_shared<DocumentController>();
    std::shared_ptr<RecentFileService> recents = std::make_shared<RecentFileService>(
        UserDefaults::standard(dir.path() + "/config"), controller, root + "/Trash");
    std::shared_ptr<DocumentOpenerRouter> router;
    std::shared_ptr<MainRouterStandIn> mainRouter = std::make_shared<MainRouterStandIn>();

    OpenerModule() {
        router = std::make_shared<DocumentOpenerRouter>(
            std::make_shared<DocumentOpenerPresenter>(),
            std::make_shared<DocumentOpenerInteractor>(std::make_shared<DocumentOpenerContext>(), recents));
        router->linkModule();
        router->setDelegate(mainRouter);
    }
    QFileDialog* start() {
        testing::app();
        router->start();
        return router->presenter()->openPanel();
    }
};

TEST(DocumentOpenerTest, AChosenFileIsRecordedAndGoesToTheMainRouter) {
    OpenerModule m;
    const QString path = m.root + "/Talk.lv";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    QFileDialog* panel = m.start();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->fileMode(), QFileDialog::ExistingFile);
    EXPECT_TRUE(panel->nameFilters().join(' ').contains("*.[lL][vV]"));
    panel->setDirectory(m.root);
    panel->selectFile(path);
    static_cast<QDialog*>(panel)->accept();
    testing::drainEvents();

    EXPECT_EQ(m.mainRouter->chosen, QStringList{path});
    EXPECT_EQ(m.mainRouter->cancelled, 0);
    EXPECT_EQ(m.recents->recentFiles(), QStringList{path});
    EXPECT_EQ(m.controller->recentDocumentURLs(), QStringList{path});
    EXPECT_FALSE(m.router->presenter()->openPanel());
}

TEST(DocumentOpenerTest, ACancelledPanelTellsTheMainRouterAndRecordsNothing) {
    OpenerModule m;
    QFileDialog* panel = m.start();
    ASSERT_TRUE(panel);
    panel->reject();
    testing::drainEvents();
    EXPECT_EQ(m.mainRouter->cancelled, 1);
    EXPECT_TRUE(m.mainRouter->chosen.isEmpty());
    EXPECT_TRUE(m.recents->recentFiles().isEmpty());

    // A panel that finishes after its module is gone does nothing.
    QPointer<QFileDialog> late = m.start();
    ASSERT_TRUE(late);
    m.router.reset();
    late->reject();
    testing::drainEvents();
    EXPECT_EQ(m.mainRouter->cancelled, 1);
}

}  // namespace
}  // namespace lorimo::shell
