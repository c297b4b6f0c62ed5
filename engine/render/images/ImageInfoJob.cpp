#include "engine/render/images/ImageInfoJob.h"

#include "engine/image/ImageLoader.h"
#include "foundation/Log.h"

namespace lorimo::render {

GetImageInfoJobResult GetImageInfoJob::Execute(GetImageInfoJob input) {
    GetImageInfoJobResult result;
    if (image::GetImageFileInfo(input.path, result.info)) {
        result.error = 0;
        return result;
    }
    LogFormat(LOG_ERROR, "GetImageInfoJob::Execute: failed to get image info of %s", input.path);
    return GetImageInfoJobResult{};
}

}  // namespace lorimo::render
