#pragma once
// Cameras through Video4Linux2 (with libv4l2, which also offers compressed-only cameras in a
// plain layout): listing, formats, and mmap streaming into pixel buffers.

#include <linux/videodev2.h>

#include <cstddef>
#include <cstdint>

#include "engine/platform/linux/camera/CameraDevice.h"

namespace lorimo::platform {

// The card label of the application's own virtual camera, a v4l2loopback node: on Linux the one
// name that stands for the virtual camera device's unique id. A card label holds at most 31
// characters, so the id itself cannot be the label.
inline constexpr const char* kVirtualCameraCardLabel = "Lorimo Video Camera";

// True for a node that the loopback driver serves under our label: the application's own
// virtual camera, which must never be offered as a camera (it can capture while we write to it).
bool IsOwnVirtualCameraNode(const v4l2_capability& capability);

// Whether a node that answered VIDIOC_QUERYCAP this way is listed as a camera: it can capture and
// stream, and it is not our own virtual camera.
bool IsListedCamera(const v4l2_capability& capability);

// The video capture devices under /dev that can stream, one entry per camera.
CameraDeviceList ListV4L2Cameras();

// The pixel buffer layout of a V4L2 pixel format (0 when we do not take it); YCbCr layouts are
// video or full range by the picture's quantization.
uint32_t PixelFormatForV4L2(const v4l2_pix_format& format);

// One copy of a captured picture into a new pixel buffer, rows re-strided to the buffer's own
// stride, matrix taken from the picture's YCbCr encoding. Null when the layout is not one we
// take, the size does not suit it, or `length` is too short for what the format says.
PixelBuffer* CopyV4L2Picture(const uint8_t* data, size_t length, const v4l2_pix_format& format);

}  // namespace lorimo::platform
