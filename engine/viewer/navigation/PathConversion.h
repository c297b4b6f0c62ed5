#pragma once
// Converts the document's presentation path into the viewer's ZPath once, after the scene is
// built: steps and actions point at the scene's objects, narratives become text and sounds become
// media asset references. Every document step gives one path step, so step indices match the
// document; unknown actions are dropped, so action indices may not.

#include "engine/viewer/scene/Navigation.h"

namespace lorimo::viewer {

class Scene;

void ConvertPath(ZPath& path, const std::vector<std::unique_ptr<tinyldom2::PathStep>>& documentPath,
                 const tinyldom2::Sound* backgroundSound, Scene& scene);

// The text of a plain-text narrative; any other kind logs an ERROR line and gives "".
std::string GetNarrativeText(const tinyldom2::Narrative& narrative);

}  // namespace lorimo::viewer
