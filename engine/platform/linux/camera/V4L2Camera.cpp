#include "engine/platform/linux/camera/V4L2Camera.h"

#include <dirent.h>
#include <fcntl.h>
#include <libv4l2.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

namespace lorimo::platform {
namespace {

int Ioctl(int fd, unsigned long request, void* arg) {
    int r;
    do {
        r = v4l2_ioctl(fd, request, arg);
    } while (r < 0 && errno == EINTR);
    return r;
}

bool IsFullRange(const v4l2_pix_format& f) {
    return f.quantization == V4L2_QUANTIZATION_FULL_RANGE ||
           (f.quantization == V4L2_QUANTIZATION_DEFAULT && f.colorspace == V4L2_COLORSPACE_JPEG);
}

YCbCrMatrix MatrixOf(const v4l2_pix_format& f) {
    switch (f.ycbcr_enc) {
        case V4L2_YCBCR_ENC_601:
        case V4L2_YCBCR_ENC_XV601:
            return YCbCrMatrix::ITU_R_601_4;
        case V4L2_YCBCR_ENC_709:
        case V4L2_YCBCR_ENC_XV709:
            return YCbCrMatrix::ITU_R_709_2;
        case V4L2_YCBCR_ENC_DEFAULT:
            // The encoding a colorspace implies when the driver names none.
            if (f.colorspace == V4L2_COLORSPACE_REC709) return YCbCrMatrix::ITU_R_709_2;
            if (f.colorspace == V4L2_COLORSPACE_BT2020 || f.colorspace == V4L2_COLORSPACE_SMPTE240M)
                return YCbCrMatrix::Unspecified;
            return YCbCrMatrix::ITU_R_601_4;
        default:
            return YCbCrMatrix::Unspecified;
    }
}

// Our layout for a V4L2 fourcc as listed (range still unknown: video range assumed).
uint32_t ListedFormat(uint32_t fourcc) {
    v4l2_pix_format f{};
    f.pixelformat = fourcc;
    return PixelFormatForV4L2(f);
}

// Copies `rows` rows of `rowBytes` each from a source with `srcStride` into a plane.
bool CopyPlane(PixelBuffer* p, int32_t plane, const uint8_t* src, size_t srcStride, size_t rowBytes, size_t rows) {
    const PixelBuffer::Plane* dst = p->GetPlane(plane);
    uint8_t* out = p->GetPlaneBytes(plane);
    for (size_t y = 0; y < rows; ++y) std::memcpy(out + y * size_t(dst->stride), src + y * srcStride, rowBytes);
    return true;
}

class V4L2Session final : public CameraSession {
public:
    V4L2Session(int fd, std::map<uint32_t, uint32_t> fourccs) : fd_(fd), fourccs_(std::move(fourccs)) {}
    ~V4L2Session() override {
        Stop();
        v4l2_close(fd_);
    }

    bool SetFormat(uint32_t pixelFormat, int32_t width, int32_t height, double frameRate) override {
        auto it = fourccs_.find(pixelFormat);
        if (it == fourccs_.end() || width <= 0 || height <= 0) return false;
        v4l2_format f{};
        f.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        f.fmt.pix.pixelformat = it->second;
        f.fmt.pix.width = uint32_t(width);
        f.fmt.pix.height = uint32_t(height);
        f.fmt.pix.field = V4L2_FIELD_NONE;
        if (Ioctl(fd_, VIDIOC_S_FMT, &f) < 0) return false;
        format_ = f.fmt.pix;
        // The driver may keep the interval of an earlier format; ask for the chosen rate.
        if (frameRate > 0) {
            v4l2_streamparm parm{};
            parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            parm.parm.capture.timeperframe.numerator = 1000;
            parm.parm.capture.timeperframe.denominator = uint32_t(frameRate * 1000.0 + 0.5);
            Ioctl(fd_, VIDIOC_S_PARM, &parm);
        }
        return true;
    }

    FrameSize GetActiveSize() override {
        v4l2_format f{};
        f.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (Ioctl(fd_, VIDIOC_G_FMT, &f) < 0) return {};
        format_ = f.fmt.pix;
        return {int32_t(f.fmt.pix.width), int32_t(f.fmt.pix.height)};
    }

    bool Start() override {
        Stop();
        v4l2_requestbuffers req{};
        req.count = 4;
        req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        req.memory = V4L2_MEMORY_MMAP;
        if (Ioctl(fd_, VIDIOC_REQBUFS, &req) < 0 || req.count == 0) return false;
        for (uint32_t i = 0; i < req.count; ++i) {
            v4l2_buffer buf{};
            buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buf.memory = V4L2_MEMORY_MMAP;
            buf.index = i;
            if (Ioctl(fd_, VIDIOC_QUERYBUF, &buf) < 0) return Fail();
            void* map = v4l2_mmap(nullptr, buf.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, buf.m.offset);
            if (map == MAP_FAILED) return Fail();
            buffers_.push_back({map, buf.length});
            if (Ioctl(fd_, VIDIOC_QBUF, &buf) < 0) return Fail();
        }
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (Ioctl(fd_, VIDIOC_STREAMON, &type) < 0) return Fail();
        streaming_ = true;
        return true;
    }

    void Stop() override {
        if (streaming_) {
            int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            Ioctl(fd_, VIDIOC_STREAMOFF, &type);
            streaming_ = false;
        }
        for (const Mapping& m : buffers_) v4l2_munmap(m.address, m.length);
        if (!buffers_.empty()) {
            v4l2_requestbuffers req{};
            req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            req.memory = V4L2_MEMORY_MMAP;
            Ioctl(fd_, VIDIOC_REQBUFS, &req);
        }
        buffers_.clear();
    }

    CameraPicture NextPicture(int timeoutMs) override {
        CameraPicture result;
        pollfd pfd{fd_, POLLIN, 0};
        int ready = poll(&pfd, 1, timeoutMs);
        if (ready <= 0) return result;
        if (pfd.revents & (POLLERR | POLLHUP | POLLNVAL)) {
            result.deviceGone = (pfd.revents & (POLLHUP | POLLNVAL)) != 0;
            if (!result.deviceGone) result.deviceGone = Dequeue(result) == ENODEV;
            return result;
        }
        int err = Dequeue(result);
        result.deviceGone = err == ENODEV || err == EIO;
        return result;
    }

private:
    struct Mapping {
        void* address;
        size_t length;
    };

    bool Fail() {
        Stop();
        return false;
    }

    // 0, or the errno of a failed dequeue.
    int Dequeue(CameraPicture& result) {
        v4l2_buffer buf{};
        buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buf.memory = V4L2_MEMORY_MMAP;
        if (Ioctl(fd_, VIDIOC_DQBUF, &buf) < 0) return errno == EAGAIN ? 0 : errno;
        if (buf.index < buffers_.size() && !(buf.flags & V4L2_BUF_FLAG_ERROR)) {
            size_t used = std::min<size_t>(buf.bytesused ? buf.bytesused : buf.length, buffers_[buf.index].length);
            result.picture = CopyV4L2Picture(static_cast<const uint8_t*>(buffers_[buf.index].address), used, format_);
        }
        Ioctl(fd_, VIDIOC_QBUF, &buf);
        return 0;
    }

    int fd_;
    std::map<uint32_t, uint32_t> fourccs_;  // our layout -> the V4L2 format that gives it
    v4l2_pix_format format_{};
    std::vector<Mapping> buffers_;
    bool streaming_ = false;
};

class V4L2Camera final : public CameraDevice {
public:
    V4L2Camera(std::string path, std::string uid, std::string name)
        : path_(std::move(path)), uid_(std::move(uid)), name_(std::move(name)) {}

    std::string GetUid() const override { return uid_; }
    std::string GetDisplayName() const override { return name_; }
    bool IsConnected() override { return access(path_.c_str(), F_OK) == 0; }

    std::vector<CameraFormat> GetFormats() override {
        std::vector<CameraFormat> formats;
        int fd = v4l2_open(path_.c_str(), O_RDWR | O_NONBLOCK);
        if (fd < 0) return formats;
        for (const auto& [ours, fourcc] : Enumerate(fd)) {
            (void)ours;
            AddSizes(fd, fourcc, formats);
        }
        v4l2_close(fd);
        return formats;
    }

    std::unique_ptr<CameraSession> Open(std::string& error) override {
        int fd = v4l2_open(path_.c_str(), O_RDWR | O_NONBLOCK);
        if (fd < 0) {
            error = std::string(path_) + ": " + std::strerror(errno);
            return nullptr;
        }
        return std::make_unique<V4L2Session>(fd, Enumerate(fd));
    }

private:
    static std::map<uint32_t, uint32_t> Enumerate(int fd) {
        std::map<uint32_t, uint32_t> fourccs;
        v4l2_fmtdesc desc{};
        desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        for (desc.index = 0; Ioctl(fd, VIDIOC_ENUM_FMT, &desc) == 0; ++desc.index) {
            uint32_t ours = ListedFormat(desc.pixelformat);
            if (ours == 0) continue;
            fourccs.emplace(ours, desc.pixelformat);
            // Full-range variants are only known after the format is set; the same V4L2 format gives them.
            if (ours == kPixelFormat420BiplanarVideo) fourccs.emplace(kPixelFormat420BiplanarFull, desc.pixelformat);
            if (ours == kPixelFormat422PackedYUYV) fourccs.emplace(kPixelFormat422PackedYUYVFull, desc.pixelformat);
            if (ours == kPixelFormat420PlanarVideo) fourccs.emplace(kPixelFormat420PlanarFull, desc.pixelformat);
        }
        return fourccs;
    }

    static double MaxRate(int fd, uint32_t fourcc, uint32_t width, uint32_t height) {
        double best = 0;
        v4l2_frmivalenum ival{};
        ival.pixel_format = fourcc;
        ival.width = width;
        ival.height = height;
        for (ival.index = 0; Ioctl(fd, VIDIOC_ENUM_FRAMEINTERVALS, &ival) == 0; ++ival.index) {
            const v4l2_fract& f = ival.type == V4L2_FRMIVAL_TYPE_DISCRETE ? ival.discrete : ival.stepwise.min;
            if (f.numerator) best = std::max(best, double(f.denominator) / double(f.numerator));
            if (ival.type != V4L2_FRMIVAL_TYPE_DISCRETE) break;
        }
        return best;
    }

    static void AddSizes(int fd, uint32_t fourcc, std::vector<CameraFormat>& formats) {
        uint32_t ours = ListedFormat(fourcc);
        v4l2_frmsizeenum size{};
        size.pixel_format = fourcc;
        for (size.index = 0; Ioctl(fd, VIDIOC_ENUM_FRAMESIZES, &size) == 0; ++size.index) {
            if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                uint32_t w = size.discrete.width, h = size.discrete.height;
                formats.push_back({ours, int32_t(w), int32_t(h), MaxRate(fd, fourcc, w, h)});
            } else {
                // A range of sizes: its smallest and largest stand for it.
                for (auto [w, h] : {std::pair{size.stepwise.min_width, size.stepwise.min_height},
                                    std::pair{size.stepwise.max_width, size.stepwise.max_height}})
                    formats.push_back({ours, int32_t(w), int32_t(h), MaxRate(fd, fourcc, w, h)});
                break;
            }
        }
    }

    std::string path_, uid_, name_;
};

}  // namespace

uint32_t PixelFormatForV4L2(const v4l2_pix_format& f) {
    const bool full = IsFullRange(f);
    switch (f.pixelformat) {
        case V4L2_PIX_FMT_NV12:
            return full ? kPixelFormat420BiplanarFull : kPixelFormat420BiplanarVideo;
        case V4L2_PIX_FMT_YUYV:
            return full ? kPixelFormat422PackedYUYVFull : kPixelFormat422PackedYUYV;
        case V4L2_PIX_FMT_UYVY:
            return kPixelFormat422PackedUYVY;
        case V4L2_PIX_FMT_YUV420:
            return full ? kPixelFormat420PlanarFull : kPixelFormat420PlanarVideo;
        case V4L2_PIX_FMT_BGR32:
        case V4L2_PIX_FMT_XBGR32:
        case V4L2_PIX_FMT_ABGR32:
            return kPixelFormatBGRA;
        default:
            return 0;
    }
}

PixelBuffer* CopyV4L2Picture(const uint8_t* data, size_t length, const v4l2_pix_format& f) {
    const uint32_t format = PixelFormatForV4L2(f);
    if (format == 0 || !data) return nullptr;
    const size_t w = f.width, h = f.height;
    size_t rowBytes = w;
    switch (format) {
        case kPixelFormatBGRA:
            rowBytes = w * 4;
            break;
        case kPixelFormat422PackedUYVY:
        case kPixelFormat422PackedYUYV:
        case kPixelFormat422PackedYUYVFull:
            rowBytes = w * 2;
            break;
        default:
            break;
    }
    const size_t stride = std::max<size_t>(f.bytesperline, rowBytes);
    const bool planar = format == kPixelFormat420PlanarVideo || format == kPixelFormat420PlanarFull;
    const bool biplanar = format == kPixelFormat420BiplanarVideo || format == kPixelFormat420BiplanarFull;
    size_t needed = stride * h;
    if (biplanar) needed += stride * (h / 2);
    if (planar) needed += 2 * (stride / 2) * (h / 2);
    if (length < needed) return nullptr;

    PixelBuffer* p = PixelBuffer::Create(format, int32_t(w), int32_t(h));
    if (!p) return nullptr;
    CopyPlane(p, 0, data, stride, rowBytes, h);
    if (biplanar) CopyPlane(p, 1, data + stride * h, stride, w, h / 2);
    if (planar) {
        const size_t chromaStride = stride / 2;
        CopyPlane(p, 1, data + stride * h, chromaStride, w / 2, h / 2);
        CopyPlane(p, 2, data + stride * h + chromaStride * (h / 2), chromaStride, w / 2, h / 2);
    }
    if (format != kPixelFormatBGRA) p->SetMatrix(MatrixOf(f));
    return p;
}

namespace {

// A fixed-size text field of the capability record, which need not end in a zero byte.
std::string_view Field(const uint8_t* field, size_t size) {
    const char* text = reinterpret_cast<const char*>(field);
    return std::string_view(text, strnlen(text, size));
}

}  // namespace

bool IsOwnVirtualCameraNode(const v4l2_capability& capability) {
    const std::string_view driver = Field(capability.driver, sizeof capability.driver);
    // The loopback module names itself "v4l2 loopback"; the spelling without the space is taken too.
    if (driver != "v4l2 loopback" && driver != "v4l2loopback") return false;
    return Field(capability.card, sizeof capability.card) == kVirtualCameraCardLabel;
}

bool IsListedCamera(const v4l2_capability& capability) {
    const uint32_t caps =
        (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps : capability.capabilities;
    if (!(caps & V4L2_CAP_VIDEO_CAPTURE) || !(caps & V4L2_CAP_STREAMING)) return false;
    return !IsOwnVirtualCameraNode(capability);
}

CameraDeviceList ListV4L2Cameras() {
    CameraDeviceList cameras;
    std::vector<std::string> paths;
    if (DIR* dir = opendir("/dev")) {
        while (dirent* entry = readdir(dir))
            if (std::strncmp(entry->d_name, "video", 5) == 0) paths.push_back(std::string("/dev/") + entry->d_name);
        closedir(dir);
    }
    // /dev/video2 before /dev/video10.
    std::sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    for (const std::string& path : paths) {
        int fd = open(path.c_str(), O_RDWR | O_NONBLOCK);
        if (fd < 0) continue;
        v4l2_capability cap{};
        bool usable = Ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0;
        close(fd);
        if (!usable || !IsListedCamera(cap)) continue;
        std::string bus(reinterpret_cast<const char*>(cap.bus_info));
        std::string card(reinterpret_cast<const char*>(cap.card));
        // The bus position names the camera itself, whichever /dev node it gets this time.
        std::string uid = bus.empty() ? path : bus;
        bool duplicate = std::any_of(cameras.begin(), cameras.end(), [&](const auto& c) { return c->GetUid() == uid; });
        if (duplicate) uid += ":" + path;
        cameras.push_back(std::make_shared<V4L2Camera>(path, uid, card.empty() ? path : card));
    }
    return cameras;
}

}  // namespace lorimo::platform
