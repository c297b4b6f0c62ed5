#pragma once
// The image resource of large pictures. Its pixels form a pyramid of levels (level 0 the full
// picture, each further level about half as wide and high). The large levels are cut into tiles
// that live as files in the image's cache directory and stream into textures only while the
// renderer asks for them; the render image cache drops them again when unused. The few smallest
// levels, the persistent mips, are held in memory whole, so the image can always be drawn at low
// resolution: it is Ready as soon as they are resident.
//
// Where the levels and their files come from is up to the image's provider: a generator that
// builds the cache from a local file, or a provider that downloads level packages. Main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/image/ImageData.h"
#include "engine/image/TileGrid.h"
#include "engine/render/CallbackList.h"
#include "engine/render/images/ImageResource.h"
#include "engine/render/scene/FrameRequestList.h"
#include "engine/runtime/Job.h"
#include "foundation/Bounds.h"
#include "foundation/ObjectId.h"
#include "foundation/Path.h"

namespace lorimo::render {

class Image;
class MipImage;
class MipImageImpl;
class MipmapLoaderJobResult;

// Tells a mip image its level layout and hands it the level files. The image owns its provider
// and deletes it right after OnFinished (content complete or failed) or Cancel (image destroyed).
// SetLevelFiles, Fail and the persistent-mips hand-over may finish the content and so delete the
// provider inside the call: a provider touches none of its members after making them.
class IMipImageProvider {
public:
    virtual ~IMipImageProvider() = default;
    // Called once, as the last step of the image's construction. The provider then calls
    // SetLevels once and SetLevelFiles for each dynamic level and for the first persistent level
    // (its one file), or Fail.
    virtual void Start(MipImage* image) = 0;
    virtual void OnFinished() = 0;
    // Pending work must stop.
    virtual void Cancel() = 0;
    // The image is drawn while not Ready, or tiles of it were requested: move pending work ahead.
    virtual void Prioritize() = 0;
    virtual void PrioritizeLevel(int32_t level) = 0;
};

struct MipLevel {
    image::TileGrid grid;
    float scaleX = 1.0f;  // level width ÷ full width
    float scaleY = 1.0f;
    bool loaded = false;  // dynamic: its tile images exist; persistent: its pixels are resident
    bool persistent = false;
    int32_t firstTile = 0;  // slot of tile 0 in the tile table
    int32_t tileCount = 0;
};

enum class MipContentState : int32_t { Failed = 0, Pending = 1, Ready = 2 };

class MipImage final : public ImageResource {
public:
    explicit MipImage(MipImageImpl* impl);

    bool IsReady() override;
    virtual const std::string& GetName();
    virtual const Path& GetCacheDirectory();
    // Provider only: full size and level layout, then the tile files of one level.
    virtual void SetLevels(int32_t width, int32_t height, const std::vector<image::TileGrid>& grids);
    virtual void SetLevelFiles(int32_t level, const std::vector<Path>& paths);
    virtual void ResetLevels();
    virtual void Fail();
    // After success or failure the callback runs at once and no id is answered.
    virtual ObjectId WhenContentReady(std::function<void(bool)> callback);
    virtual void RemoveContentReadyCallback(ObjectId id);
    virtual bool IsContentReady();
    virtual bool HasContentFailed();
    void Prioritize();

    MipImageImpl* GetMipImpl() const { return impl_; }

private:
    MipImageImpl* impl_;
};

class MipImageImpl final : public ImageResourceImpl, public ITileLoader {
public:
    static constexpr int32_t kMaxLevels = 32;  // halving a 2^31-pixel side ends within 32 levels
    static constexpr int32_t kMaxTiles = 1 << 20;

    // Built by a MipImageGenerator over `source`; option bit 0..7 == 1: power-of-two levels.
    MipImageImpl(const std::string& name, const Path& source, const Path& base, uint32_t options);
    // Built by the given provider.
    MipImageImpl(const std::string& name, const Path& base, std::unique_ptr<IMipImageProvider> provider);
    ~MipImageImpl() override;

    void Suspend() override;
    void Resume() override;
    ImageResource* GetImageResource() override { return &handle_; }
    TSize<int> GetSize() override { return {fullWidth_, fullHeight_}; }
    void RequestForDrawing() override { Prioritize(); }

    MipImage* GetHandle() { return &handle_; }
    const std::string& GetName() const { return name_; }
    // Empty (location DEFAULT) when the name could lead out of the base directory.
    const Path& GetCacheDirectory() const { return cacheDirectory_; }
    const Path& GetSource() const { return source_; }
    bool UsesPowerOfTwoLevels() const { return powerOfTwo_; }

    void SetLevels(int32_t width, int32_t height, const std::vector<image::TileGrid>& grids);
    void SetLevelFiles(int32_t level, const std::vector<Path>& paths);
    void ResetLevels();
    void Fail() { FinishContent(false); }
    ObjectId WhenContentReady(std::function<void(bool)> callback);
    void RemoveContentReadyCallback(ObjectId id) { contentCallbacks_.Remove(id); }
    MipContentState GetContentState() const { return contentState_; }
    bool IsContentReady() const { return contentState_ == MipContentState::Ready; }
    bool HasContentFailed() const { return contentState_ == MipContentState::Failed; }

    // The persistent levels from their images, in order from the first persistent level; true
    // when every level is then loaded (the content is complete).
    bool OnPersistentMipsLoaded(const std::vector<const image::ImageData*>& images);
    void SetPersistentMipsFile(const Path& file) { persistentMipsFile_ = file; }
    const Path& GetPersistentMipsFile() const { return persistentMipsFile_; }
    // Removes the cache directory on a job; nothing when the image has no safe cache directory.
    void DeleteCache();

    // Drawing.
    int32_t GetFullWidth() const { return fullWidth_; }
    int32_t GetFullHeight() const { return fullHeight_; }
    int32_t GetLevelCount() const { return static_cast<int32_t>(levels_.size()); }
    // A level at or beyond the count means the last one; an empty record while there are none.
    const MipLevel& GetLevel(int32_t level) const;
    int32_t GetFirstPersistentLevel() const { return firstPersistentLevel_; }
    Image* GetTileImage(int32_t slot) const;
    int32_t GetTileCount() const { return static_cast<int32_t>(tiles_.size()); }
    // Tiles of the level covering the rectangle (full-image pixels), without wrapping. A level at
    // or beyond the count means the last one.
    image::TileRange GetTileRange(int32_t level, const Box2f& rect) const;
    // Every covering tile exists and has a valid texture; with wrap, tiles repeat across the level.
    bool IsAreaResident(int32_t level, const Box2f& rect, bool wrap);
    // Asks for the covering tiles' textures (or, while the level is not loaded, for the level).
    void RequestArea(int32_t level, const Box2f& rect, bool wrap);
    // A drawing pass missed these tiles.
    void LoadTiles(int32_t level, const Box2f& region, bool wrap) override { RequestArea(level, region, wrap); }
    // Moves pending work of a not yet Ready image ahead.
    void Prioritize();

    bool HasPendingJob() const { return !job_.IsEmpty(); }
    bool HasProvider() const { return provider_ != nullptr; }

private:
    MipImageImpl(const std::string& name, const Path& base);
    void StartProvider();
    int32_t ClampLevel(int32_t level) const;
    image::TileRange CoveringTiles(const MipLevel& level, const Box2f& rect, bool wrap) const;
    template <class F>
    void ForEachCoveringSlot(const MipLevel& level, const Box2f& rect, bool wrap, F&& f) const;
    void CreatePersistentMips();
    void OnPersistentMipsJobDone(MipmapLoaderJobResult result);
    bool AllLevelsLoaded() const;
    void CompleteContent();
    void FinishContent(bool ok);
    void NotifyContent(MipContentState state);
    void ReleaseProvider(bool cancel);
    void DestroyTiles();

    MipImage handle_;
    MipContentState contentState_ = MipContentState::Pending;
    CallbackList<bool> contentCallbacks_;
    std::string name_;
    Path cacheDirectory_;
    Path source_{PathLocation::DEFAULT};
    int32_t fullWidth_ = 1;
    int32_t fullHeight_ = 1;
    std::vector<MipLevel> levels_;
    std::vector<Image*> tiles_;
    int32_t firstPersistentLevel_ = 0;
    bool powerOfTwo_ = false;
    JobHandle job_;
    Path persistentMipsFile_{PathLocation::DEFAULT};
    std::unique_ptr<IMipImageProvider> provider_;
    // Set while the provider's Start runs: a provider finished inside it is deleted after it.
    bool starting_ = false;
    std::unique_ptr<IMipImageProvider> finishedDuringStart_;
};

}  // namespace lorimo::render
