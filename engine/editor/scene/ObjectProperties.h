#pragma once
// The visual properties that several kinds of scene object share, set and read by object type.
// A type that does not carry a property ignores it silently (getters give the default); only a
// type value outside the known ones is logged, and for a few setters a group too.

#include "engine/editor/scene/SceneObjects.h"

namespace lorimo::nimbo::internal {

void SetObjectCornerRadius(JObject* object, float radius);
void SetObjectShadow(JObject* object, const ObjectShadow& shadow);
void SetObjectBackgroundShadow(JObject* object, const ObjectShadow& shadow);
void SetObjectCropBox(JObject* object, const OptionalBox& box);
void SetPPTBackgroundVisibility(JObject* object, bool visible);

float GetObjectCornerRadius(JObject* object);
ObjectShadow GetObjectShadow(JObject* object);
ObjectShadow GetObjectBackgroundShadow(JObject* object);
OptionalBox GetObjectCropBox(JObject* object);

}  // namespace lorimo::nimbo::internal
