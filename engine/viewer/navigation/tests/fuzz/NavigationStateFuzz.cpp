// Saved navigation state and viewer configuration texts: whatever JSON they hold, the camera, path
// position, view-mode and edition navigation state readers and the configuration reader never
// throw and keep their targets whole on refusal.

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/viewer/navigation/NavCommand.h"
#include "engine/viewer/navigation/vemba/NavigationController.h"
#include "foundation/Config.h"
#include "foundation/fuzz/FuzzQuiet.h"

using namespace lorimo;
using namespace lorimo::viewer;

namespace {

void ReadAll(const Json::Value& value) {
    Camera camera;
    CameraFromJson(value, camera);
    PathPosition position;
    PathPositionFromJson(value, position);
    ViewMode mode = ViewMode::ContentOnly;
    ViewModeFromJson(value, mode);
    ViewerConfig config;
    ReadViewerConfig(config, value);
    vemba::NavigationState state;
    vemba::NavigationStateFromJson(value, state);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    const char* text = reinterpret_cast<const char*>(data);
    Json::Value state;
    if (!ParseJsonText(text, text + size, state)) return 0;
    ReadAll(state);
    if (state.isObject()) {
        for (const std::string& key : state.getMemberNames()) ReadAll(state[key]);
    }
    return 0;
}
