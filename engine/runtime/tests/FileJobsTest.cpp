#include "engine/runtime/FileJobs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/runtime/JobSystem.h"
#include "foundation/testing/LogCapture.h"
#include "foundation/testing/TempDir.h"
#include "foundation/Zip.h"

namespace lorimo {
namespace {

Path P(const std::string& s) {
    return Path(PathLocation::NONE, s);
}

TEST(FileCopyJob, ReplacesDestinationsTriesEveryPairAndKeepsTheOldFileOnFailure) {
    test::TempDir dir;
    test::TempDir::Write(dir / "a.txt", "new a");
    test::TempDir::Write(dir / "out/a.txt", "old a");
    EXPECT_TRUE(FileCopyJob::Execute(FileCopyJob(P(dir / "a.txt"), P(dir / "out/a.txt"))));
    EXPECT_EQ(test::TempDir::Read(dir / "out/a.txt"), "new a");

    test::LogCapture log;
    test::TempDir::Write(dir / "keep.txt", "old keep");
    FileCopyJob two({{P(dir / "missing"), P(dir / "keep.txt")}, {P(dir / "a.txt"), P(dir / "deep/er/b.txt")}});
    EXPECT_FALSE(FileCopyJob::Execute(std::move(two)));
    EXPECT_EQ(log.Count("Copy failed"), 1u);
    EXPECT_TRUE(log.Contains("'$NONE" + dir / "missing" + "' -> '$NONE" + dir / "keep.txt'"));
    EXPECT_EQ(test::TempDir::Read(dir / "keep.txt"), "old keep");  // a failed copy leaves the old file
    EXPECT_EQ(test::TempDir::Read(dir / "deep/er/b.txt"), "new a");

    // Folders: an existing destination folder is replaced whole.
    test::TempDir::Write(dir / "src/x", "x");
    test::TempDir::Write(dir / "dst/stale", "s");
    EXPECT_TRUE(FileCopyJob::Execute(FileCopyJob(P(dir / "src"), P(dir / "dst"))));
    EXPECT_EQ(test::TempDir::Read(dir / "dst/x"), "x");
    EXPECT_FALSE(test::TempDir::Exists(dir / "dst/stale"));

    EXPECT_TRUE(FileCopyJob::Execute(FileCopyJob()));
    // No temporary files are left behind.
    EXPECT_EQ(dir.EntryCount(dir.path()), 6u);  // a.txt out keep.txt deep src dst
}

TEST(FileWriteJob, WritesWholeBuffersAndFailsWithoutTouchingTheOldFile) {
    test::TempDir dir;
    std::string big(70000, 'z');
    FileWriteJob w;
    w.data = big.data();
    w.size = big.size();
    w.path = P(dir / "new/folder/f.bin");
    EXPECT_TRUE(FileWriteJob::Execute(std::move(w)));
    EXPECT_EQ(test::TempDir::Read(dir / "new/folder/f.bin"), big);

    FileWriteJob empty;
    empty.data = big.data();
    empty.size = 0;
    empty.path = P(dir / "empty");
    EXPECT_TRUE(FileWriteJob::Execute(std::move(empty)));
    EXPECT_TRUE(test::TempDir::Exists(dir / "empty"));
    EXPECT_EQ(test::TempDir::Read(dir / "empty"), "");

    FileWriteJob owned;
    owned.owned.reset(new uint8_t[3]{'o', 'w', 'n'});
    owned.size = 3;
    owned.path = P(dir / "owned");
    EXPECT_TRUE(FileWriteJob::Execute(std::move(owned)));
    EXPECT_EQ(test::TempDir::Read(dir / "owned"), "own");

    test::TempDir::Write(dir / "old", "precious");
    FileWriteJob none;
    none.size = 4;
    none.path = P(dir / "old");
    EXPECT_FALSE(FileWriteJob::Execute(std::move(none)));
    EXPECT_EQ(test::TempDir::Read(dir / "old"), "precious");
}

TEST(FileDeleteJob, DeletesFilesAndFoldersAndAcceptsMissingPaths) {
    test::TempDir dir;
    EXPECT_TRUE(FileDeleteJob::Execute(FileDeleteJob{P(dir / "nothing")}));
    test::TempDir::Write(dir / "f/g/h", "x");
    EXPECT_TRUE(FileDeleteJob::Execute(FileDeleteJob{P(dir / "f")}));
    EXPECT_FALSE(test::TempDir::Exists(dir / "f"));

    struct Ui final : IJobDebugUI {
        void TextColored(float, float, float, float, const char*) override {}
        void ReadOnlyTextField(const char* label, const std::string& text) override { line = std::string(label) + "=" + text; }
        std::string line;
    } ui;
    auto job = MakeJob(FileDeleteJob{P(dir / "x")}, nullptr);
    job->DrawDebugUI(ui);
    EXPECT_EQ(ui.line, "filepath=" + dir / "x");
    EXPECT_STREQ(job->GetName(), "FileDeleteJob");
}

TEST(UnzipJob, MissingArchiveLeavesEverythingAlone) {
    test::TempDir dir;
    test::LogCapture log;
    EXPECT_FALSE(UnzipJob::Execute(UnzipJob{P(dir / "none.zip"), P(dir / "dest"), true, false}));
    EXPECT_TRUE(log.Contains("UnzipJob::Execute: zip file: '" + dir / "none.zip" + "' not existing, cannot unzip"));
    EXPECT_FALSE(test::TempDir::Exists(dir / "dest"));
}

TEST(UnzipJob, ExtractsEverythingAndDeletesTheArchiveWhenAsked) {
    test::TempDir dir;
    ZipWriter writer;
    writer.AddText("one", Path(PathLocation::NONE, "a.txt"));
    writer.AddText("two", Path(PathLocation::NONE, "sub/b.txt"));
    ASSERT_TRUE(writer.Write(P(dir / "pack.zip"), 6));
    for (bool throughFileSystem : {false, true}) {
        const std::string dest = dir / (throughFileSystem ? "fs" : "direct");
        EXPECT_TRUE(UnzipJob::Execute(UnzipJob{P(dir / "pack.zip"), P(dest), throughFileSystem, throughFileSystem}));
        EXPECT_EQ(test::TempDir::Read(dest + "/a.txt"), "one");
        EXPECT_EQ(test::TempDir::Read(dest + "/sub/b.txt"), "two");
    }
    EXPECT_FALSE(test::TempDir::Exists(dir / "pack.zip"));
}

TEST(DeleteFileAsync, DeletesWithoutAnyoneKeepingTheHandle) {
    test::TempDir dir;
    test::TempDir::Write(dir / "doomed", "x");
    EngineScheduler scheduler;
    IJobSystem* system = GetJobSystem();
    JobSystemSettings settings;
    settings.numberOfWorkers = 1;
    ASSERT_TRUE(system->Start(&scheduler, settings));
    DeleteFileAsync(P(dir / "doomed"));
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!system->IsIdle() && std::chrono::steady_clock::now() < giveUp) {
        system->Update();
        scheduler.RunPendingOperations();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(system->IsIdle());
    EXPECT_FALSE(test::TempDir::Exists(dir / "doomed"));
    system->Stop();
}

}  // namespace
}  // namespace lorimo
