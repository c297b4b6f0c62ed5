#include "engine/render/images/MipImage.h"

#include <algorithm>

#include "engine/render/RenderServices.h"
#include "engine/render/images/ImageResourceManager.h"
#include "engine/render/images/MipImageGenerator.h"
#include "engine/render/images/MipmapJobs.h"
#include "engine/render/images/RenderImage.h"
#include "engine/runtime/FileJobs.h"
#include "foundation/Log.h"
#include "foundation/PathContainment.h"

namespace lorimo::render {

namespace {

// A level is held in memory whole when it is small, has one tile and is not one of the two
// largest levels.
bool IsPersistentLevel(size_t index, const image::TileGrid& grid) {
    return index >= 2 && std::max(grid.imageWidth, grid.imageHeight) <= 256 && grid.GetTileCount() == 1;
}

// The base with the name appended, or an empty path when the name is not a plain relative name
// strictly below the base: the cache directory is deleted recursively, so an outside name must
// never make it the base itself or anything outside it.
Path MakeCacheDirectory(const Path& base, const std::string& name) {
    if (IsSafeRelativeName(name) && LexicallyNormalPath(name) != ".") {
        Path directory = base;
        directory.Append(name);
        if (directory.Text() != base.Text() && (base.Text().empty() || IsPathWithin(base.Text(), directory.Text())))
            return directory;
    }
    LogFormat(LOG_ERROR, "MipImageImpl: the name '%s' cannot name a cache directory", name);
    return Path(PathLocation::DEFAULT);
}

// A grid as TileGrid::Init would make it: outside layouts with inconsistent tile counts are
// refused before they size the tile table.
bool IsConsistentGrid(const image::TileGrid& grid) {
    image::TileGrid check;
    return grid.imageWidth > 0 && grid.imageHeight > 0 &&
           check.Init(grid.imageWidth, grid.imageHeight, grid.tileSize, grid.border) &&
           check.tilesAcross == grid.tilesAcross && check.tilesDown == grid.tilesDown && check.GetTileCount() > 0;
}

}  // namespace

// ---- handle ----

MipImage::MipImage(MipImageImpl* impl) : ImageResource(impl), impl_(impl) {}

bool MipImage::IsReady() { return impl_->GetState() == ImageResourceState::Ready; }
const std::string& MipImage::GetName() { return impl_->GetName(); }
const Path& MipImage::GetCacheDirectory() { return impl_->GetCacheDirectory(); }
void MipImage::SetLevels(int32_t width, int32_t height, const std::vector<image::TileGrid>& grids) {
    impl_->SetLevels(width, height, grids);
}
void MipImage::SetLevelFiles(int32_t level, const std::vector<Path>& paths) { impl_->SetLevelFiles(level, paths); }
void MipImage::ResetLevels() { impl_->ResetLevels(); }
void MipImage::Fail() { impl_->Fail(); }
ObjectId MipImage::WhenContentReady(std::function<void(bool)> callback) {
    return impl_->WhenContentReady(std::move(callback));
}
void MipImage::RemoveContentReadyCallback(ObjectId id) { impl_->RemoveContentReadyCallback(id); }
bool MipImage::IsContentReady() { return impl_->IsContentReady(); }
bool MipImage::HasContentFailed() { return impl_->HasContentFailed(); }
void MipImage::Prioritize() { impl_->Prioritize(); }

// ---- creation ----

MipImageImpl::MipImageImpl(const std::string& name, const Path& base)
    : ImageResourceImpl(ImageResourceKind::Mip), handle_(this), name_(name), cacheDirectory_(MakeCacheDirectory(base, name)) {
    levels_.reserve(8);
    tiles_.reserve(32);
}

MipImageImpl::MipImageImpl(const std::string& name, const Path& source, const Path& base, uint32_t options)
    : MipImageImpl(name, base) {
    source_ = source;
    powerOfTwo_ = (options & 0xFFu) == 1;
    provider_ = std::make_unique<MipImageGenerator>(source, cacheDirectory_, powerOfTwo_);
    StartProvider();
}

MipImageImpl::MipImageImpl(const std::string& name, const Path& base, std::unique_ptr<IMipImageProvider> provider)
    : MipImageImpl(name, base) {
    provider_ = std::move(provider);
    StartProvider();
}

void MipImageImpl::StartProvider() {
    if (!provider_) {
        FinishContent(false);
        return;
    }
    // Without a safe cache directory nothing may be written or read for this image.
    if (cacheDirectory_.IsEmpty()) {
        FinishContent(false);
        return;
    }
    starting_ = true;
    provider_->Start(&handle_);
    starting_ = false;
    finishedDuringStart_.reset();
}

MipImageImpl::~MipImageImpl() {
    ReleaseProvider(true);
    job_.Reset();
    if (GetState() == ImageResourceState::Ready) SetState(ImageResourceState::Loading);
    DestroyTiles();
}

MipImage* ImageResourceManager::CreateMipImage(const std::string& name, const Path& source, uint32_t options) {
    return CreateMipImage(name, source, Path(PathLocation::CACHE), options);
}

MipImage* ImageResourceManager::CreateMipImage(const std::string& name, const Path& source, const Path& base,
                                               uint32_t options) {
    return static_cast<MipImage*>(Adopt(std::make_unique<MipImageImpl>(name, source, base, options)));
}

MipImage* ImageResourceManager::CreateMipImage(const std::string& name, std::unique_ptr<IMipImageProvider> provider) {
    return CreateMipImage(name, Path(PathLocation::CACHE), std::move(provider));
}

MipImage* ImageResourceManager::CreateMipImage(const std::string& name, const Path& base,
                                               std::unique_ptr<IMipImageProvider> provider) {
    return static_cast<MipImage*>(Adopt(std::make_unique<MipImageImpl>(name, base, std::move(provider))));
}

// ---- levels ----

void MipImageImpl::SetLevels(int32_t width, int32_t height, const std::vector<image::TileGrid>& grids) {
    int64_t tiles = static_cast<int64_t>(tiles_.size());
    bool valid = width > 0 && height > 0 && !grids.empty() &&
                 levels_.size() + grids.size() <= static_cast<size_t>(kMaxLevels);
    for (size_t i = 0; valid && i < grids.size(); ++i) {
        valid = IsConsistentGrid(grids[i]);
        tiles += grids[i].GetTileCount();
        valid = valid && tiles <= kMaxTiles;
    }
    if (!valid) {
        LogFormat(LOG_ERROR, "MipImageImpl: refused a level layout of %zu levels for image '%s'", grids.size(), name_);
        return;
    }
    fullWidth_ = width;
    fullHeight_ = height;
    SetState(ImageResourceState::Loading);
    int32_t firstTile = static_cast<int32_t>(tiles_.size());
    for (const image::TileGrid& grid : grids) {
        MipLevel level;
        level.grid = grid;
        level.scaleX = float(grid.imageWidth) / float(width);
        level.scaleY = float(grid.imageHeight) / float(height);
        level.persistent = IsPersistentLevel(levels_.size(), grid);
        level.firstTile = firstTile;
        level.tileCount = grid.GetTileCount();
        firstTile += level.tileCount;
        levels_.push_back(level);
    }
    levels_.back().persistent = true;
    for (size_t i = 0; i < levels_.size(); ++i)
        if (levels_[i].persistent) {
            firstPersistentLevel_ = static_cast<int32_t>(i);
            break;
        }
    tiles_.resize(size_t(firstTile), nullptr);
}

void MipImageImpl::SetLevelFiles(int32_t level, const std::vector<Path>& paths) {
    if (level < 0 || level >= GetLevelCount()) return;
    MipLevel& record = levels_[size_t(level)];
    if (level < firstPersistentLevel_) {
        // A file list longer than the level's tiles would fill the slots of other levels.
        if (paths.size() > size_t(record.tileCount)) {
            LogFormat(LOG_ERROR, "MipImageImpl: refused %zu files for the %d tiles of level %d of image '%s'",
                      paths.size(), record.tileCount, level, name_);
            Fail();
            return;
        }
        if (!record.loaded) {
            RenderImageCache* cache = GetRenderImageCache();
            for (size_t i = 0; i < paths.size(); ++i) {
                Image*& slot = tiles_[size_t(record.firstTile) + i];
                if (slot || !cache) continue;
                slot = cache->CreateStreamingImage(paths[i], true, false, image::ImageAllocPadding::PowerOfTwo, nullptr);
            }
        }
        record.loaded = true;
        if (AllLevelsLoaded()) CompleteContent();
    } else if (level == firstPersistentLevel_ && !paths.empty()) {
        persistentMipsFile_ = paths[0];
        CreatePersistentMips();
    }
}

void MipImageImpl::ResetLevels() {
    job_.Reset();
    if (GetState() == ImageResourceState::Ready) SetState(ImageResourceState::Loading);
    DestroyTiles();
    tiles_.clear();
    levels_.clear();
    firstPersistentLevel_ = 0;
}

void MipImageImpl::DestroyTiles() {
    RenderImageCache* cache = GetRenderImageCache();
    for (Image*& tile : tiles_) {
        if (tile && cache) cache->DestroyImage(tile);
        tile = nullptr;
    }
}

bool MipImageImpl::AllLevelsLoaded() const {
    return std::all_of(levels_.begin(), levels_.end(), [](const MipLevel& l) { return l.loaded; });
}

// ---- persistent mips ----

void MipImageImpl::CreatePersistentMips() {
    MipmapLoaderJob input{persistentMipsFile_, GetLevelCount() - firstPersistentLevel_};
    job_ = AddResourcePreparationJob(
        MakeJob(std::move(input), [this](int32_t, MipmapLoaderJobResult result) { OnPersistentMipsJobDone(std::move(result)); }));
}

void MipImageImpl::OnPersistentMipsJobDone(MipmapLoaderJobResult result) {
    if (result.IsFailed()) {
        SetState(ImageResourceState::Failed);
        FinishContent(false);
        return;
    }
    std::vector<const image::ImageData*> images;
    for (int32_t i = firstPersistentLevel_; i < GetLevelCount(); ++i)
        images.push_back(result.GetLevelImage(i - firstPersistentLevel_));
    OnPersistentMipsLoaded(images);
}

bool MipImageImpl::OnPersistentMipsLoaded(const std::vector<const image::ImageData*>& images) {
    RenderImageCache* cache = GetRenderImageCache();
    for (size_t i = 0; i < images.size(); ++i) {
        const int32_t level = firstPersistentLevel_ + static_cast<int32_t>(i);
        if (level >= GetLevelCount()) break;  // more images than levels: the rest is refused
        MipLevel& record = levels_[size_t(level)];
        Image*& slot = tiles_[size_t(record.firstTile)];
        if (slot && cache) cache->DestroyImage(slot);
        slot = nullptr;
        if (images[i] && cache)
            slot = cache->CreateImageFromData(name_ + "_" + std::to_string(level) + "_0", *images[i]);
        record.loaded = true;
    }
    SetState(ImageResourceState::Ready);
    if (!AllLevelsLoaded()) return false;
    CompleteContent();
    return true;
}

// ---- content ----

ObjectId MipImageImpl::WhenContentReady(std::function<void(bool)> callback) {
    if (contentState_ != MipContentState::Pending) {
        if (callback) callback(contentState_ == MipContentState::Ready);
        return {};
    }
    return contentCallbacks_.Add(std::move(callback));
}

void MipImageImpl::NotifyContent(MipContentState state) {
    if (contentState_ == state) return;
    contentState_ = state;
    contentCallbacks_.Notify(state == MipContentState::Ready);
    contentCallbacks_.Clear();
}

void MipImageImpl::CompleteContent() {
    NotifyContent(MipContentState::Ready);
    ReleaseProvider(false);
}

void MipImageImpl::FinishContent(bool ok) {
    NotifyContent(ok ? MipContentState::Ready : MipContentState::Failed);
    if (!ok) {
        if (GetState() == ImageResourceState::Ready) {
            LogFormat(LOG_ERROR, "MipImageImpl: some dynamic mipmap level failed for image '%s'", name_);
        } else {
            LogFormat(LOG_ERROR, "MipImageImpl: couldn't load %s", name_);
            SetState(ImageResourceState::Failed);
            job_.Reset();
        }
    }
    ReleaseProvider(false);
}

void MipImageImpl::ReleaseProvider(bool cancel) {
    if (!provider_) return;
    std::unique_ptr<IMipImageProvider> provider = std::move(provider_);
    if (cancel)
        provider->Cancel();
    else
        provider->OnFinished();
    // A provider that finished inside its own Start is deleted once Start has returned.
    if (starting_) finishedDuringStart_ = std::move(provider);
}

void MipImageImpl::DeleteCache() {
    if (cacheDirectory_.IsEmpty()) return;
    DeleteFileAsync(cacheDirectory_);
}

// ---- graphics suspension ----

void MipImageImpl::Suspend() {
    if (GetState() == ImageResourceState::Ready) SetState(ImageResourceState::Loading);
}

void MipImageImpl::Resume() {
    if (job_.IsEmpty() && !persistentMipsFile_.IsEmpty() && !levels_.empty()) CreatePersistentMips();
}

// ---- drawing ----

int32_t MipImageImpl::ClampLevel(int32_t level) const {
    return std::clamp(level, 0, std::max(0, GetLevelCount() - 1));
}

const MipLevel& MipImageImpl::GetLevel(int32_t level) const {
    static const MipLevel kNone;
    return levels_.empty() ? kNone : levels_[size_t(ClampLevel(level))];
}

Image* MipImageImpl::GetTileImage(int32_t slot) const {
    return slot >= 0 && slot < GetTileCount() ? tiles_[size_t(slot)] : nullptr;
}

image::TileRange MipImageImpl::CoveringTiles(const MipLevel& level, const Box2f& rect, bool wrap) const {
    const Box2f scaled(rect.minX * level.scaleX, rect.minY * level.scaleY, rect.maxX * level.scaleX,
                       rect.maxY * level.scaleY);
    return level.grid.GetVisibleTiles(scaled, wrap);
}

image::TileRange MipImageImpl::GetTileRange(int32_t level, const Box2f& rect) const {
    if (levels_.empty()) return {};
    return CoveringTiles(levels_[size_t(ClampLevel(level))], rect, false);
}

template <class F>
void MipImageImpl::ForEachCoveringSlot(const MipLevel& level, const Box2f& rect, bool wrap, F&& f) const {
    const image::TileRange range = CoveringTiles(level, rect, wrap);
    const int32_t across = level.grid.tilesAcross, down = level.grid.tilesDown;
    for (int32_t r = range.row; r < range.row + range.rows; ++r)
        for (int32_t c = range.column; c < range.column + range.columns; ++c) {
            const int32_t column = wrap ? ((c % across) + across) % across : c;
            const int32_t row = wrap ? ((r % down) + down) % down : r;
            if (column < 0 || column >= across || row < 0 || row >= down) continue;
            if (!f(level.firstTile + column + row * across)) return;
        }
}

bool MipImageImpl::IsAreaResident(int32_t level, const Box2f& rect, bool wrap) {
    if (levels_.empty()) return false;
    const MipLevel& record = levels_[size_t(ClampLevel(level))];
    if (!record.loaded) return false;
    bool resident = true;
    ForEachCoveringSlot(record, rect, wrap, [&](int32_t slot) {
        Image* tile = tiles_[size_t(slot)];
        resident = tile && tile->IsTextureValid();
        return resident;
    });
    return resident;
}

void MipImageImpl::RequestArea(int32_t level, const Box2f& rect, bool wrap) {
    if (provider_) provider_->Prioritize();
    if (levels_.empty()) return;
    const int32_t index = ClampLevel(level);
    const MipLevel& record = levels_[size_t(index)];
    if (!record.loaded) {
        if (provider_) provider_->PrioritizeLevel(index);
        return;
    }
    ForEachCoveringSlot(record, rect, wrap, [&](int32_t slot) {
        if (Image* tile = tiles_[size_t(slot)]) tile->RequestTexture();
        return true;
    });
}

void MipImageImpl::Prioritize() {
    const ImageResourceState state = GetState();
    if (state == ImageResourceState::Ready || state == ImageResourceState::Failed) return;
    if (provider_)
        for (int32_t level = firstPersistentLevel_; level < GetLevelCount(); ++level) provider_->PrioritizeLevel(level);
    job_.Prioritize();
    if (provider_) provider_->Prioritize();
}

}  // namespace lorimo::render
