#include "engine/editor/scene/ObjectProperties.h"

#include "foundation/Log.h"

namespace lorimo::nimbo::internal {

namespace {

bool Unexpected(JObject* object, const char* format) {
    if (object->GetType() >= 0 && object->GetType() <= kObjectRoot)
        return false;
    LogFormat(LOG_WARN, format, GetObjectTypeName(object->GetType()));
    return true;
}

void LogUnexpected(JObject* object, const char* format) {
    LogFormat(LOG_WARN, format, GetObjectTypeName(object->GetType()));
}

}  // namespace

void SetObjectCornerRadius(JObject* object, float radius) {
    switch (object->GetType()) {
    case kObjectSWF: static_cast<JSwf*>(object)->SetCornerRadius(radius); break;
    case kObjectPPTSlide: static_cast<JPPTSlide*>(object)->SetCornerRadius(radius); break;
    case kObjectImage: static_cast<JImage*>(object)->SetCornerRadius(radius); break;
    case kObjectAnimImage: static_cast<JGif*>(object)->SetCornerRadius(radius); break;
    case kObjectVideo: static_cast<JVideo*>(object)->SetCornerRadius(radius); break;
    case kObjectVideoStream: static_cast<JVideoStream*>(object)->SetCornerRadius(radius); break;
    default: Unexpected(object, "SetObjectCornerRadius: unexpected object type %s"); break;
    }
}

void SetObjectShadow(JObject* object, const ObjectShadow& shadow) {
    switch (object->GetType()) {
    case kObjectSWF: static_cast<JSwf*>(object)->SetShadow(shadow); break;
    case kObjectPPTSlide: static_cast<JPPTSlide*>(object)->SetShadow(shadow); break;
    case kObjectImage: static_cast<JImage*>(object)->SetShadow(shadow); break;
    case kObjectText: static_cast<JText*>(object)->SetShadow(shadow); break;
    case kObjectVideo: static_cast<JVideo*>(object)->SetShadow(shadow); break;
    case kObjectVideoStream: static_cast<JVideoStream*>(object)->SetShadow(shadow); break;
    default: Unexpected(object, "SetObjectShadow: unexpected object type %s"); break;
    }
}

void SetObjectBackgroundShadow(JObject* object, const ObjectShadow& shadow) {
    if (object->GetType() == kObjectText)
        static_cast<JText*>(object)->SetBackgroundShadow(shadow);
    else
        Unexpected(object, "SetObjectBackgroundShadow: unexpected object type %s");
}

void SetObjectCropBox(JObject* object, const OptionalBox& box) {
    switch (object->GetType()) {
    case kObjectImage: static_cast<JImage*>(object)->SetCropBox(box); break;
    case kObjectVideoStream: static_cast<JVideoStream*>(object)->SetCropBox(box); break;
    case kObjectGroup: LogUnexpected(object, "SetObjectCropBox: unexpected object type %s"); break;
    default: Unexpected(object, "SetObjectCropBox: unexpected object type %s"); break;
    }
}

void SetPPTBackgroundVisibility(JObject* object, bool visible) {
    switch (object->GetType()) {
    case kObjectPPTSlide: static_cast<JPPTSlide*>(object)->SetBackgroundAlpha(visible ? 1.0f : 0.0f); break;
    case kObjectGroup: LogUnexpected(object, "SetPPTBackgroundVisibility: unexpected object type %s"); break;
    default: Unexpected(object, "SetPPTBackgroundVisibility: unexpected object type %s"); break;
    }
}

float GetObjectCornerRadius(JObject* object) {
    switch (object->GetType()) {
    case kObjectSWF: return static_cast<JSwf*>(object)->GetCornerRadius();
    case kObjectPPTSlide: return static_cast<JPPTSlide*>(object)->GetCornerRadius();
    case kObjectImage: return static_cast<JImage*>(object)->GetCornerRadius();
    case kObjectAnimImage: return static_cast<JGif*>(object)->GetCornerRadius();
    case kObjectVideo: return static_cast<JVideo*>(object)->GetCornerRadius();
    case kObjectVideoStream: return static_cast<JVideoStream*>(object)->GetCornerRadius();
    default: Unexpected(object, "GetObjectCornerRadius: unexpected object type %s"); return 0.0f;
    }
}

ObjectShadow GetObjectShadow(JObject* object) {
    switch (object->GetType()) {
    case kObjectSWF: return static_cast<JSwf*>(object)->GetShadow();
    case kObjectPPTSlide: return static_cast<JPPTSlide*>(object)->GetShadow();
    case kObjectImage: return static_cast<JImage*>(object)->GetShadow();
    case kObjectText: return static_cast<JText*>(object)->GetShadow();
    case kObjectVideo: return static_cast<JVideo*>(object)->GetShadow();
    case kObjectVideoStream: return static_cast<JVideoStream*>(object)->GetShadow();
    default: Unexpected(object, "GetObjectShadow: unexpected object type %s"); return ObjectShadow{};
    }
}

ObjectShadow GetObjectBackgroundShadow(JObject* object) {
    if (object->GetType() == kObjectText)
        return static_cast<JText*>(object)->GetBackgroundShadow();
    return ObjectShadow{};
}

OptionalBox GetObjectCropBox(JObject* object) {
    switch (object->GetType()) {
    case kObjectImage: return static_cast<JImage*>(object)->GetCropBox();
    case kObjectVideoStream: return static_cast<JVideoStream*>(object)->GetCropBox();
    default: return std::nullopt;
    }
}

}  // namespace lorimo::nimbo::internal
