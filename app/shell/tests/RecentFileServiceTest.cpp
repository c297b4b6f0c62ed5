#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "app/shell/RecentFileService.h"
#include "app/shell/platform/UserDefaults.h"
#include "foundation/testing/TempDir.h"

namespace lorimo::shell {
namespace {

// Real documents in a temporary folder, the user defaults in a file there, and a trash folder.
struct Recents {
    test::TempDir dir;
    QString root = QString::fromStdString(dir.path());
    std::shared_ptr<UserDefaults> defaults = UserDefaults::standard(dir.path() + "/config");
    std::shared_ptr<DocumentController> controller = std::make_shared<DocumentController>();
    std::shared_ptr<RecentFileService> service =
        std::make_shared<RecentFileService>(defaults, controller, root + "/share/Trash");

    Recents() {
        QDir().mkpath(root + "/docs");
        QDir().mkpath(root + "/share/Trash/files");
        controller->delegate = service;
    }
    QString file(const QString& name) {
        const QString path = root + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        return path;
    }
    QStringList stored() {
        QStringList list;
        if (auto array = defaults->array(RecentFileService::kRecentBookmarksKey))
            for (const Json::Value& v : *array) list << QString::fromStdString(v.asString());
        return list;
    }
};

TEST(RecentFileServiceTest, TheNineNewestAreKeptNewestFirstAndARepeatMovesToTheFront) {
    Recents r;
    QStringList paths;
    for (int i = 0; i < 10; ++i) paths << r.file(QString("docs/talk%1.lv").arg(i));
    for (const QString& path : paths) r.service->addRecentFile(path);
    QStringList expected;
    for (int i = 9; i >= 1; --i) expected << paths[i];
    EXPECT_EQ(r.service->recentFiles(), expected);
    EXPECT_EQ(r.stored(), expected);

    r.service->addRecentFile(paths[4]);
    expected.removeAll(paths[4]);
    expected.prepend(paths[4]);
    EXPECT_EQ(r.service->recentFiles(), expected);
    EXPECT_EQ(r.stored().count(paths[4]), 1);

    // A new service over the same defaults hands the list to Open Recent with the newest on top.
    auto controller = std::make_shared<DocumentController>();
    RecentFileService again(r.defaults, controller, r.root + "/share/Trash");
    again.syncWithDocumentController();
    EXPECT_EQ(controller->recentDocumentURLs(), expected);
}

TEST(RecentFileServiceTest, DeletedAndTrashedFilesAreSkippedOnReadAndPrunedOnTheNextRecording) {
    Recents r;
    const QString deleted = r.file("docs/deleted.lv");
    const QString trashed = r.file("docs/trashed.lvl");
    const QString kept = r.file("docs/kept.mp4");
    for (const QString& p : {deleted, trashed, kept}) r.service->addRecentFile(p);
    ASSERT_EQ(r.service->recentFiles(), (QStringList{kept, trashed, deleted}));

    ASSERT_TRUE(QFile::remove(deleted));
    ASSERT_TRUE(QFile::rename(trashed, r.root + "/share/Trash/files/trashed.lvl"));
    EXPECT_EQ(r.service->recentFiles(), QStringList{kept});
    EXPECT_EQ(r.stored().size(), 3);  // reading never rewrites the list

    const QString next = r.file("docs/next.lv");
    r.service->addRecentFile(next);
    EXPECT_EQ(r.stored(), (QStringList{next, kept}));

    // A document that is not there, a relative path, or one in the trash is not recorded.
    for (const QString& p : {r.root + "/docs/missing.lv", QString("docs/next.lv"), r.root + "/share/Trash/files/trashed.lvl",
                             r.root + "/docs"})
        r.service->addRecentFile(p);
    EXPECT_EQ(r.stored(), (QStringList{next, kept}));
}

TEST(RecentFileServiceTest, ExtensionsAreMatchedExactlyWhenListing) {
    Recents r;
    const QString upper = r.file("docs/Talk.LV");
    const QString unknown = r.file("docs/notes.txt");
    const QString none = r.file("docs/README");
    const QString image = r.file("docs/pic.jpeg");
    for (const QString& p : {upper, unknown, none, image}) r.service->addRecentFile(p);
    EXPECT_EQ(r.service->recentFiles(), QStringList{image});
    EXPECT_EQ(r.stored().size(), 4);  // kept, only hidden
    EXPECT_TRUE(hasKnownFileExtension("/a/b.pptx"));
    EXPECT_FALSE(hasKnownFileExtension("/a/.lv"));
    EXPECT_FALSE(hasKnownFileExtension("/a.lv/b"));
}

TEST(RecentFileServiceTest, AWrongTypedListReadsAsEmptyAndIsReplacedByTheNextRecording) {
    Recents r;
    const QString doc = r.file("docs/a.lv");
    Json::Value mixed(Json::arrayValue);
    mixed.append(doc.toStdString());
    mixed.append(7);
    for (const Json::Value& stored : {Json::Value("not a list"), Json::Value(Json::objectValue), mixed}) {
        r.defaults->set(RecentFileService::kRecentBookmarksKey, stored);
        EXPECT_TRUE(r.service->recentFiles().isEmpty());
    }
    r.service->addRecentFile(doc);
    EXPECT_EQ(r.stored(), QStringList{doc});
}

TEST(RecentFileServiceTest, ClearingOpenRecentRemovesTheKey) {
    Recents r;
    const QString doc = r.file("docs/a.lv");
    r.service->addRecentFile(doc);
    r.controller->noteNewRecentDocument(doc);
    r.controller->clearRecentDocuments();
    EXPECT_TRUE(r.controller->recentDocumentURLs().isEmpty());
    EXPECT_FALSE(r.defaults->object(RecentFileService::kRecentBookmarksKey));
    EXPECT_TRUE(r.service->recentFiles().isEmpty());
}

}  // namespace
}  // namespace lorimo::shell
