#pragma once
// The preferred-camera file: the unique id of the physical camera the user prefers, as UTF-8 text
// without a line end, which whatever stands in for the virtual camera shows while we are not
// casting. Under $XDG_CONFIG_HOME/lorimo-video/ (or ~/.config/lorimo-video/).

#include <string>

namespace lorimo::nimbo::internal {

// $XDG_CONFIG_HOME/lorimo-video/com.lorimo.LorimoVideo.vcam/preferredCamera.
std::string PreferredCameraFilePath();

// Replaces the file's content with the id (written beside it and renamed over it, folders made
// when missing); false when it could not be written, the old file then left as it was.
bool WritePreferredCamera(const std::string& path, const std::string& uid);

}  // namespace lorimo::nimbo::internal
