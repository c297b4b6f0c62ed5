// The asset model: ids, defaults, the files an asset visits, VIG lists, and the counted references
// whose 0-to-1 and 1-to-0 crossings reach the file's observer.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"

namespace lorimo::nimbo::internal {
namespace {

// Writes "used <name>" and "unused <name>" in the order the file reports them.
class RecordingObserver final : public AssetFileObserver {
public:
    void OnAssetFileUsed(AssetFile& file) override { events.push_back("used " + file.GetURL()); }
    void OnAssetFileUnused(AssetFile& file) override { events.push_back("unused " + file.GetURL()); }
    std::vector<std::string> events;
};

TEST(AssetModelTest, IdsCountUpAcrossKindsAndNewAssetsStartEmpty) {
    SWFAsset swf;
    ImageAsset image;
    GIFAsset gif;
    EXPECT_EQ(image.GetId(), swf.GetId() + 1);
    EXPECT_EQ(gif.GetId(), swf.GetId() + 2);

    EXPECT_EQ(swf.GetType(), Asset::Type::SWF);
    EXPECT_EQ(swf.GetBounds().minX, std::numeric_limits<float>::max());
    EXPECT_EQ(swf.GetBounds().maxY, -std::numeric_limits<float>::max());
    EXPECT_EQ(swf.GetSWFSource(), SWFAssetSource::Unknown);
    EXPECT_FALSE(swf.GetAssetSource().has_value());
    EXPECT_EQ(image.GetWidth(), 0);
    EXPECT_EQ(image.GetOrientation(), ImageOrientation::None);
    EXPECT_FALSE(image.GetIsIcon());
    EXPECT_EQ(swf.GetAssetFile().GetOwner(), &swf);
    EXPECT_EQ(swf.GetAssetFile().GetLocalPath(), Path(PathLocation::DEFAULT));
    EXPECT_FALSE(swf.GetAssetFile().IsLocal());
    EXPECT_EQ(swf.GetAssetFile().GetRefCount(), 0);
}

TEST(AssetModelTest, SourcesSwitchBetweenLibraryAndUser) {
    ImageAsset image;
    image.SetAssetSource(AssetSourceVariant(LibraryAssetSource{"photos/a.jpg"}));
    ASSERT_NE(image.GetLibraryAssetPath(), nullptr);
    EXPECT_EQ(*image.GetLibraryAssetPath(), "photos/a.jpg");
    EXPECT_EQ(image.GetAssetSource()->index(), 0u);
    EXPECT_FALSE(image.IsUserAsset());

    image.SetAssetSource(AssetSourceVariant(UserAssetSource{}));
    EXPECT_EQ(image.GetAssetSource()->index(), 1u);
    EXPECT_EQ(image.GetLibraryAssetPath(), nullptr);
    EXPECT_TRUE(image.IsUserAsset());
}

TEST(AssetModelTest, AGIFVisitsItsOwnFileFirstThenItsVIGFiles) {
    GIFAsset gif;
    gif.SetURL("gif");
    std::vector<std::string> visited;
    auto visit = [&](AssetFile& f) { visited.push_back(f.GetURL()); };
    gif.ForEachAssetFile(visit);
    EXPECT_EQ(visited, std::vector<std::string>{"gif"});
    EXPECT_FALSE(gif.GetVIGFiles().has_value());

    std::vector<GIFAsset::VIGFileDescription> levels(3);
    for (int i = 0; i < 3; ++i) {
        levels[i].url = "vig" + std::to_string(i);
        levels[i].width = 10 * (i + 1);
        levels[i].localPath = Path(PathLocation::NONE, "/d/" + std::to_string(i) + ".vig");
        levels[i].assetSource = AssetSourceVariant(LibraryAssetSource{"g/" + std::to_string(i) + ".vig"});
    }
    gif.SetVIGFiles(levels);
    visited.clear();
    gif.ForEachAssetFile(visit);
    EXPECT_EQ(visited, (std::vector<std::string>{"gif", "vig0", "vig1", "vig2"}));
    const GIFAsset::VIGAssetFile& second = *(*gif.GetVIGFiles())[1];
    EXPECT_EQ(second.width, 20);
    EXPECT_EQ(second.GetOwner(), &gif);
    EXPECT_EQ(second.GetLocalPath(), Path(PathLocation::NONE, "/d/1.vig"));
    EXPECT_FALSE(second.IsLocal());

    // An empty list replaces the old files and still counts as present.
    gif.SetVIGFiles({});
    ASSERT_TRUE(gif.GetVIGFiles().has_value());
    EXPECT_TRUE(gif.GetVIGFiles()->empty());
}

TEST(AssetModelTest, OnlyTheCrossingsOfZeroReachTheObserver) {
    ImageAsset image;
    AssetFile& file = image.GetAssetFile();
    file.SetURL("A");
    file.AddRef();  // no observer yet: counted silently
    file.Release();
    RecordingObserver observer;
    file.SetObserver(&observer);
    file.AddRef();
    file.AddRef();
    EXPECT_EQ(file.GetRefCount(), 2);
    file.Release();
    file.Release();
    EXPECT_EQ(observer.events, (std::vector<std::string>{"used A", "unused A"}));
    EXPECT_FALSE(file.HasLivingReferences());
}

// Each operation starts from references it builds itself and records what the observer heard,
// including the order of "unused" and "used" when one reference moves between files.
struct RefCase {
    const char* name;
    std::function<void(AssetFile& a, AssetFile& b)> run;
    std::vector<std::string> expected;
    int countA;
    int countB;
};

TEST(AssetModelTest, ReferenceOperationsKeepOneCountPerHolderAndReportInOrder) {
    const std::vector<RefCase> cases = {
        {"copy construction", [](AssetFile& a, AssetFile&) {
             AssetFileRef r(a);
             AssetFileRef copy(r);
             EXPECT_EQ(a.GetRefCount(), 2);
         }, {"used A", "unused A"}, 0, 0},
        {"move construction of the only reference", [](AssetFile& a, AssetFile&) {
             AssetFileRef r(a);
             AssetFileRef moved(std::move(r));
             EXPECT_TRUE(r.IsNull());
             EXPECT_EQ(a.GetRefCount(), 1);
         }, {"used A", "unused A"}, 0, 0},
        {"copy assignment to itself and to the same file", [](AssetFile& a, AssetFile&) {
             AssetFileRef r(a);
             AssetFileRef other(a);
             AssetFileRef& self = r;
             r = self;
             r = other;
             EXPECT_EQ(a.GetRefCount(), 2);
         }, {"used A", "unused A"}, 0, 0},
        {"copy assignment between files", [](AssetFile& a, AssetFile& b) {
             AssetFileRef r(a);
             AssetFileRef other(b);
             r = other;
             EXPECT_EQ(b.GetRefCount(), 2);
         }, {"used A", "used B", "unused A", "unused B"}, 0, 0},
        {"move assignment between files", [](AssetFile& a, AssetFile& b) {
             AssetFileRef r(a);
             AssetFileRef other(b);
             r = std::move(other);
             EXPECT_TRUE(other.IsNull());
             EXPECT_EQ(b.GetRefCount(), 1);
         }, {"used A", "used B", "unused A", "unused B"}, 0, 0},
        {"move assignment between two references to one file drops one count", [](AssetFile& a, AssetFile&) {
             AssetFileRef r(a);
             AssetFileRef other(a);
             r = std::move(other);
             EXPECT_EQ(a.GetRefCount(), 1);
         }, {"used A", "unused A"}, 0, 0},
        {"move assignment to itself", [](AssetFile& a, AssetFile&) {
             AssetFileRef r(a);
             AssetFileRef& self = r;
             r = std::move(self);
             EXPECT_EQ(a.GetRefCount(), 1);
             EXPECT_FALSE(r.IsNull());
         }, {"used A", "unused A"}, 0, 0},
        {"pointer assignment: A unused before B used", [](AssetFile& a, AssetFile& b) {
             AssetFileRef r(a);
             r = &b;
             r = &b;  // the same pointer again changes nothing
             EXPECT_EQ(b.GetRefCount(), 1);
         }, {"used A", "unused A", "used B", "unused B"}, 0, 0},
        {"pointer assignment of null and Reset empty the reference", [](AssetFile& a, AssetFile&) {
             AssetFileRef r(a);
             r = static_cast<AssetFile*>(nullptr);
             EXPECT_TRUE(r.IsNull());
             AssetFileRef s(a);
             s.Reset();
             s.Reset();
             EXPECT_FALSE(static_cast<bool>(s));
         }, {"used A", "unused A", "used A", "unused A"}, 0, 0},
        {"empty references do nothing", [](AssetFile&, AssetFile&) {
             AssetFileRef empty;
             AssetFileRef copy(empty);
             AssetFileRef moved(std::move(copy));
             empty = moved;
             EXPECT_FALSE(empty != moved);
         }, {}, 0, 0},
    };
    for (const RefCase& c : cases) {
        SCOPED_TRACE(c.name);
        ImageAsset first;
        ImageAsset second;
        AssetFile& a = first.GetAssetFile();
        AssetFile& b = second.GetAssetFile();
        a.SetURL("A");
        b.SetURL("B");
        RecordingObserver observer;
        a.SetObserver(&observer);
        b.SetObserver(&observer);
        c.run(a, b);
        EXPECT_EQ(observer.events, c.expected);
        EXPECT_EQ(a.GetRefCount(), c.countA);
        EXPECT_EQ(b.GetRefCount(), c.countB);
        a.SetObserver(nullptr);
        b.SetObserver(nullptr);
    }
}

}  // namespace
}  // namespace lorimo::nimbo::internal
