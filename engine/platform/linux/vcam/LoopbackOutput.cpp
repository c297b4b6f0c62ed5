#include "engine/platform/linux/vcam/LoopbackOutput.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

extern "C" {
#include <libswscale/swscale.h>
}

namespace lorimo::nimbo::internal {
namespace {

int Ioctl(int fd, unsigned long request, void* arg) {
    int r;
    do {
        r = ::ioctl(fd, request, arg);
    } while (r < 0 && errno == EINTR);
    return r;
}

std::string Errno(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

class V4L2LoopbackOutput final : public ILoopbackOutput {
public:
    ~V4L2LoopbackOutput() override { Close(); }

    bool Open(const std::string& node, const LoopbackFormat& format, std::string& error) override {
        Close();
        const size_t frameBytes = LoopbackFrameBytes(format);
        if (frameBytes == 0) {
            error = "unsupported frame layout";
            return false;
        }
        fd_ = ::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) {
            error = Errno("open");
            return false;
        }
        v4l2_capability capability{};
        if (Ioctl(fd_, VIDIOC_QUERYCAP, &capability) != 0) return Fail(Errno("VIDIOC_QUERYCAP"), error);
        v4l2_format f{};
        f.type = V4L2_BUF_TYPE_VIDEO_OUTPUT;
        f.fmt.pix.width = uint32_t(format.width);
        f.fmt.pix.height = uint32_t(format.height);
        f.fmt.pix.pixelformat = format.fourcc;
        f.fmt.pix.field = V4L2_FIELD_NONE;
        f.fmt.pix.bytesperline = uint32_t(frameBytes / size_t(format.height));
        f.fmt.pix.sizeimage = uint32_t(frameBytes);
        f.fmt.pix.colorspace = V4L2_COLORSPACE_SRGB;
        if (Ioctl(fd_, VIDIOC_S_FMT, &f) != 0) return Fail(Errno("VIDIOC_S_FMT"), error);
        if (f.fmt.pix.width != uint32_t(format.width) || f.fmt.pix.height != uint32_t(format.height) ||
            f.fmt.pix.pixelformat != format.fourcc)
            return Fail("the node refused the frame format", error);
        // The frame interval is what consumers see as the camera's rate.
        if (format.frameRate > 0) {
            v4l2_streamparm parm{};
            parm.type = V4L2_BUF_TYPE_VIDEO_OUTPUT;
            parm.parm.output.timeperframe.numerator = 1000;
            parm.parm.output.timeperframe.denominator = uint32_t(std::lround(format.frameRate * 1000.0));
            Ioctl(fd_, VIDIOC_S_PARM, &parm);
        }
        frameBytes_ = frameBytes;
        return true;
    }

    void Close() override {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    bool IsOpen() const override { return fd_ >= 0; }

    bool IsReadyForFrame() override {
        if (fd_ < 0) return false;
        pollfd p{fd_, POLLOUT, 0};
        return ::poll(&p, 1, 0) == 1 && (p.revents & POLLOUT) != 0;
    }

    bool Write(const uint8_t* bytes, size_t size, std::string& error) override {
        if (fd_ < 0 || size != frameBytes_) {
            error = "not open for frames of this size";
            return false;
        }
        ssize_t n;
        do {
            n = ::write(fd_, bytes, size);
        } while (n < 0 && errno == EINTR);
        if (n != ssize_t(size)) {
            error = n < 0 ? Errno("write") : "short write";
            return false;
        }
        return true;
    }

private:
    bool Fail(std::string why, std::string& error) {
        error = std::move(why);
        Close();
        return false;
    }

    int fd_ = -1;
    size_t frameBytes_ = 0;
};

}  // namespace

std::unique_ptr<ILoopbackOutput> CreateV4L2LoopbackOutput() { return std::make_unique<V4L2LoopbackOutput>(); }

size_t LoopbackFrameBytes(const LoopbackFormat& format) {
    if (format.width <= 0 || format.height <= 0 || format.width > 8192 || format.height > 8192) return 0;
    if (format.fourcc == V4L2_PIX_FMT_YUYV && format.width % 2 == 0) return size_t(format.width) * size_t(format.height) * 2;
    return 0;
}

LoopbackFrameConverter::~LoopbackFrameConverter() { sws_freeContext(sws_); }

bool LoopbackFrameConverter::Convert(const uint8_t* bgra, int32_t stride, const LoopbackFormat& format, uint8_t* out,
                                     size_t outSize) {
    const size_t needed = LoopbackFrameBytes(format);
    if (!bgra || !out || needed == 0 || outSize < needed || stride < format.width * 4) return false;
    sws_ = sws_getCachedContext(sws_, format.width, format.height, AV_PIX_FMT_BGRA, format.width, format.height,
                                AV_PIX_FMT_YUYV422, SWS_POINT, nullptr, nullptr, nullptr);
    if (!sws_) return false;
    const uint8_t* src[1] = {bgra};
    const int srcStride[1] = {stride};
    uint8_t* dst[1] = {out};
    const int dstStride[1] = {format.width * 2};
    return sws_scale(sws_, src, srcStride, 0, format.height, dst, dstStride) == format.height;
}

}  // namespace lorimo::nimbo::internal
