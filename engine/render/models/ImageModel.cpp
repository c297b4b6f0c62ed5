#include "engine/render/models/ImageModel.h"

#include "engine/render/images/ImageResource.h"
#include "engine/render/images/MipImage.h"
#include "engine/render/images/VIGImage.h"
#include "foundation/Log.h"

namespace lorimo::render {

namespace {

MipImage* AsMip(ImageResource* r) {
    return r && r->GetKind() == ImageResourceKind::Mip ? static_cast<MipImage*>(r) : nullptr;
}
VIGImage* AsVIG(ImageResource* r) {
    return r && r->GetKind() == ImageResourceKind::VIG ? static_cast<VIGImage*>(r) : nullptr;
}

}  // namespace

ImageModel::ImageModel(ImageModelImpl* impl) : RenderModel(impl), impl_(impl) {}

ImageResource* ImageModel::GetImageResource() const { return impl_->GetImageResource(); }
void ImageModel::SetSourceRect(float x, float y, float width, float height) {
    impl_->SetSourceRect(Box2f(x, y, x + width, y + height));
}
void ImageModel::ResetSourceRect() { impl_->SetSourceRect(Box2f()); }
void ImageModel::AddImageEffects(const ImageEffect* effects, int32_t count) { impl_->AddImageEffects(effects, count); }
bool ImageModel::IsContentReady() const { return impl_->IsContentReady(); }
bool ImageModel::HasContentFailed() const { return impl_->HasContentFailed(); }
ObjectId ImageModel::WhenContentReady(std::function<void(bool)> callback) {
    return impl_->WhenContentReady(std::move(callback));
}
void ImageModel::RemoveContentReadyCallback(ObjectId id) { impl_->RemoveContentReadyCallback(id); }

ImageModelImpl::ImageModelImpl(ImageResource* resource, TSize<int> size)
    : RenderModelImpl(ModelType::Image), resource_(resource), size_(size) {
    if (MipImage* mip = AsMip(resource_)) {
        const ObjectId id = mip->WhenContentReady([this](bool ok) {
            mipRegistration_ = ObjectId();
            OnContentReady(ok);
        });
        mipRegistration_ = id;
    }
    if (VIGImage* vig = AsVIG(resource_)) {
        const ObjectId id = vig->WhenLevelFilesKnown([this](bool ok) {
            vigRegistration_ = ObjectId();
            OnContentReady(ok);
        });
        vigRegistration_ = id;
    }
    if (resource_) {
        const ObjectId id = resource_->WhenLoaded([this](bool ok) {
            loadRegistration_ = ObjectId();
            OnLoaded(ok);
        });
        loadRegistration_ = id;
    }
    UpdateBounds();
}

ImageModelImpl::~ImageModelImpl() {
    if (!resource_) return;
    if (loadRegistration_.IsValid()) resource_->RemoveLoadCallback(loadRegistration_);
    if (mipRegistration_.IsValid())
        if (MipImage* mip = AsMip(resource_)) mip->RemoveContentReadyCallback(mipRegistration_);
    if (vigRegistration_.IsValid())
        if (VIGImage* vig = AsVIG(resource_)) vig->RemoveLevelFilesCallback(vigRegistration_);
}

bool ImageModelImpl::IsReady() const { return resource_ && resource_->IsReady(); }
bool ImageModelImpl::HasFailed() const { return resource_ && resource_->HasFailed(); }

void ImageModelImpl::OnContentReady(bool success) {
    contentCallbacks_.Notify(success);
    contentCallbacks_.Clear();
}

void ImageModelImpl::OnLoaded(bool success) {
    if (success) {
        size_ = resource_->GetSize();
        UpdateBounds();
    }
    NotifyReady(resource_->IsReady());
}

void ImageModelImpl::SetSourceRect(const Box2f& rect) {
    sourceRect_ = rect;
    UpdateBounds();
}

void ImageModelImpl::UpdateBounds() {
    bounds_ = Box2f(0, 0, float(size_.width), float(size_.height));
    if (!sourceRect_.IsEmpty()) bounds_.Intersect(sourceRect_);
    NotifyBoundsChanged(bounds_);
}

void ImageModelImpl::AddImageEffects(const ImageEffect* effects, int32_t count) {
    if (!AsMip(resource_)) {
        static LogOnce once(LOG_WARN, kLogChannel, "ImageModelImpl::AddImageEffects: image effects only work on MipImages");
    }
    if (count > kMaxImageEffectCount) {
        static bool logged = false;
        if (!std::exchange(logged, true))
            LogFormat(LOG_WARN,
                      "ImageModelImpl::AddImageEffects: attempted to add more than %s (kMaxImageEffectCount) image "
                      "effects",
                      kMaxImageEffectCount);
        count = kMaxImageEffectCount;
    }
    effects_.clear();
    if (!effects) return;
    for (int32_t i = 0; i < count; ++i) effects_.push_back(effects[i]);
}

bool ImageModelImpl::IsContentReady() const {
    if (MipImage* mip = AsMip(resource_)) return mip->IsContentReady();
    if (VIGImage* vig = AsVIG(resource_)) return vig->HasAllLevelFiles();
    return true;
}

bool ImageModelImpl::HasContentFailed() const {
    if (MipImage* mip = AsMip(resource_)) return mip->HasContentFailed();
    if (VIGImage* vig = AsVIG(resource_)) return vig->HasFailedLevel();
    return false;
}

ObjectId ImageModelImpl::WhenContentReady(std::function<void(bool)> callback) {
    if (IsContentReady()) {
        if (callback) callback(true);
        return ObjectId();
    }
    if (HasContentFailed()) {
        if (callback) callback(false);
        return ObjectId();
    }
    return contentCallbacks_.Add(std::move(callback));
}

}  // namespace lorimo::render
