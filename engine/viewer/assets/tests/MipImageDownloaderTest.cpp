// Mip images filled from mipmap packages (zipped here with the archive writer) or from their
// original image, over real HTTP on 127.0.0.1.

#include <gtest/gtest.h>

#include <json/writer.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/RenderSystem.h"
#include "engine/render/images/ImageResourceManager.h"
#include "engine/render/images/MipImage.h"
#include "engine/viewer/assets/AssetManager.h"
#include "engine/viewer/assets/MachineEvents.h"
#include "engine/viewer/assets/MipImageDownloader.h"
#include "engine/viewer/assets/MipImageProvider.h"
#include "engine/viewer/assets/tests/AssetTestSupport.h"
#include "foundation/Zip.h"
#include "foundation/testing/TempDir.h"

namespace lorimo::viewer {
namespace {

std::string Write(const Json::Value& value) {
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, value);
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class MipImageDownloaderTest : public test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_TRUE(render::GetRenderSystem().InitHeadless(nullptr));
        assets.Init(nullptr, true,
                    std::make_unique<AssetPathGenerator>(Path(PathLocation::NONE, dir / "a"), Path(PathLocation::NONE, dir / "s")),
                    AssetUrlRewriteOptions(), false, 0);
        SetMachineEventHook([this](const std::string& name, const std::string&, const MachineEventFields& fields) {
            std::string text = name;
            for (const auto& [key, value] : fields)
                if (key == "error_type") text += ":" + std::get<std::string>(value);
            events.push_back(text);
        });
    }
    void TearDown() override {
        // Images release their providers, which reach the downloader: they go first.
        images.ReleaseAll();
        downloader.reset();
        assets.Clear();
        SetMachineEventHook(nullptr);
        render::GetRenderSystem().Shutdown();
        EngineFixture::TearDown();
    }
    void MakeDownloader(bool withClient) {
        downloader = std::make_unique<MipImageDownloader>(assets, withClient ? &client : nullptr);
    }
    render::MipImage* MakeImage() {
        auto owned = std::make_unique<MipImageProvider>(*downloader, media);
        provider = owned.get();
        return images.CreateMipImage("img", Path(PathLocation::NONE, dir / "cache"), std::move(owned));
    }
    // The service knows the original: 1000 x 600 in 4 tiles (package 0), 500 x 300 in one
    // (package 1, or package 0 too when there is one package).
    void AnswerCached(bool onePackage = false) {
        Json::Value desc;
        desc["tile_params"]["border"] = 2;
        desc["tile_params"]["size"] = 512;
        desc["mipmap_format"] = "PNG";
        for (int level : {0, 1}) {
            Json::Value l;
            l["level"] = level;
            l["layout"]["width"] = level == 0 ? 1000 : 500;
            l["layout"]["height"] = level == 0 ? 600 : 300;
            desc["levels"].append(l);
            if (onePackage && level == 1) {
                desc["packages"][0]["levels"].append(1);
                continue;
            }
            Json::Value p;
            p["pkg"] = "p" + std::to_string(level);
            p["levels"].append(level);
            desc["packages"].append(p);
        }
        Json::Value item;
        item["key_data"]["url"] = files.Url("orig.png");
        item["key_data"]["make_pot"] = false;
        item["key_data"]["mipmap_version"] = 1;
        item["data"]["mipmap_desc"] = Write(desc);
        for (int p : {0, 1}) {
            Json::Value mapping;
            mapping["name"] = "p" + std::to_string(p);
            mapping["url"] = files.Url("p" + std::to_string(p) + ".zip");
            item["data"]["url_mapping"].append(mapping);
        }
        Json::Value root(Json::arrayValue);
        root.append(item);
        files.Answer(Write(root));
    }
    void ServePackage(const std::string& name, const std::vector<std::string>& tiles) {
        ZipWriter zip;
        for (const std::string& tile : tiles) zip.AddText("tile " + tile, Path(PathLocation::NONE, tile));
        const std::string path = dir / (name + ".build");
        ASSERT_TRUE(zip.Write(Path(PathLocation::NONE, path), 1));
        files.Body(name, ReadBytes(path));
    }
    bool Frames(const std::function<bool()>& done) {
        double now = 0;
        return PumpUntil([&] {
            downloader->SendMipmapCacheRequests();
            assets.PerformNetworkTasks(now += 0.01);
            return done();
        });
    }
    std::string CacheFile(render::MipImage* image, const std::string& name) {
        return image->GetCacheDirectory().GetString() + "/" + name;
    }

    lorimo::test::TempDir dir;
    AssetManager assets;
    MipmapServiceClient client{files.Base()};
    std::unique_ptr<MipImageDownloader> downloader;
    render::ImageResourceManager images;
    MediaAsset media{"", "orig", "", files.Url("orig.png")};
    MipImageProvider* provider = nullptr;
    std::vector<std::string> events;
};

TEST_F(MipImageDownloaderTest, PackagesAreDownloadedAndUnzippedIntoTheCacheDirectory) {
    MakeDownloader(true);
    AnswerCached(true);
    ServePackage("p0.zip", {"0_0.png", "0_1.png", "0_2.png", "0_3.png", "1_0.png"});
    render::MipImage* image = MakeImage();
    ASSERT_TRUE(downloader->HasImage(image));
    EXPECT_TRUE(files.Posts().empty()) << "the batch goes out with the frame";
    ASSERT_TRUE(Frames([&] { return std::filesystem::exists(CacheFile(image, "0_3.png")) &&
                                    std::filesystem::exists(CacheFile(image, "1_0.png")); }));
    ASSERT_TRUE(Frames([&] { return !std::filesystem::exists(CacheFile(image, "0.zip")); })) << "the zip goes once unzipped";
    EXPECT_EQ(ReadBytes(CacheFile(image, "0_2.png")), "tile 0_2.png");
    EXPECT_EQ(files.Posts().size(), 1u);
    EXPECT_EQ(files.Count("orig.png"), 0u);
    EXPECT_EQ(events.at(0), "mipmap_service_stats");
    EXPECT_EQ(files.Count("p0.zip"), 1u);
    EXPECT_EQ(MipImageDownloader::PackageKey(media, 3), GetMediaAssetName(media) + "_pkg_3");
}

TEST_F(MipImageDownloaderTest, AllTilesCachedMeansNoDownload) {
    MakeDownloader(true);
    AnswerCached();
    render::MipImage* image = MakeImage();
    std::filesystem::create_directories(image->GetCacheDirectory().GetString());
    for (const char* tile : {"0_0.png", "0_1.png", "0_2.png", "0_3.png", "1_0.png"})
        std::ofstream(CacheFile(image, tile)) << "tile";
    ASSERT_TRUE(Frames([&] { return !events.empty(); }));
    PumpFor(std::chrono::milliseconds(30));
    EXPECT_EQ(files.Count("p0.zip"), 0u);
    EXPECT_EQ(files.Count("p1.zip"), 0u);
    EXPECT_EQ(files.Count("orig.png"), 0u);
    EXPECT_EQ(assets.GetAssetCount(), 0);
}

TEST_F(MipImageDownloaderTest, AFailedPackageOrUnzipFallsBackToTheOriginalImage) {
    struct Case {
        const char* name;
        bool missing;  // the package answers 404; otherwise it is not a zip
        const char* event;
    };
    for (const Case& c : {Case{"download", true, "mipmap_package_failure:download"},
                          Case{"unzip", false, "mipmap_package_failure:unzip"}}) {
        events.clear();
        MakeDownloader(true);
        AnswerCached();
        ServePackage("p1.zip", {"1_0.png"});
        if (c.missing) files.Script("p0.zip", {404});
        else files.Body("p0.zip", "not a zip");
        files.Hold("p1.zip");
        const size_t originals = files.Count("orig.png");
        const size_t packages = files.Count("p0.zip");
        render::MipImage* image = MakeImage();
        ASSERT_TRUE(Frames([&] { return files.Count("orig.png") > originals; })) << c.name;
        files.ReleaseAll();
        PumpFor(std::chrono::milliseconds(50));
        EXPECT_EQ(std::count(events.begin(), events.end(), std::string(c.event)), 1) << c.name;
        EXPECT_EQ(files.Count("p0.zip"), packages + 1) << c.name << ": packages are not retried";
        EXPECT_FALSE(std::filesystem::exists(CacheFile(image, "1_0.png"))) << c.name << ": the other package was dropped";
        images.ReleaseImageResource(image);
        downloader.reset();
        assets.Clear();
        assets.Init(nullptr, true,
                    std::make_unique<AssetPathGenerator>(Path(PathLocation::NONE, dir / "a"), Path(PathLocation::NONE, dir / "s")),
                    AssetUrlRewriteOptions(), false, 0);
        std::filesystem::remove_all(dir / "a");
        files.Body("p0.zip", "");
        files.Script("p0.zip", {200});
    }
}

TEST_F(MipImageDownloaderTest, WithoutAClientTheOriginalIsDownloadedAtOnce) {
    MakeDownloader(false);
    render::MipImage* image = MakeImage();
    ASSERT_TRUE(Frames([&] { return provider->HasGenerator() || image->HasContentFailed(); }));
    EXPECT_TRUE(files.Posts().empty());
    EXPECT_EQ(files.Count("orig.png"), 1u);
    // An image added twice is one entry.
    downloader->AddImage(image, provider, media);
    EXPECT_EQ(assets.GetAssetCount(), 1);
}

}  // namespace
}  // namespace lorimo::viewer
