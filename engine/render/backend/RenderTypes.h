#pragma once
// The plain values that cross the render backend interface: enumerations (the numbers are what
// callers store), descriptors and state records, which are copied and compared bytewise.

#include <cstdint>
#include <cstring>

#include "foundation/Size.h"

namespace lorimo::render {

// Any other number behaves as OneChannel8.
enum TextureFormat : int32_t {
    kTextureFormatR8 = 0,
    kTextureFormatRG8 = 1,
    kTextureFormatRGBA8Alt = 2,
    kTextureFormatRGBA8 = 3,
    kTextureFormatBGRA8 = 4,
};
// Bytes per pixel of a texture format (1 for unknown numbers, as they behave as format 0).
int32_t TextureFormatBytesPerPixel(int32_t format);
// Unknown numbers become kTextureFormatR8.
int32_t NormalizeTextureFormat(int32_t format);

enum class PrimitiveType : uint8_t { Points = 0, Lines = 1, LineStrip = 2, Triangles = 3, TriangleStrip = 4 };
inline constexpr int kPrimitiveTypeCount = 5;

// An index takes 2 << value bytes.
enum class IndexType : uint8_t { UInt16 = 0, UInt32 = 1 };

enum class VertexAttributeFormat : int32_t { Float = 0, Float2 = 1, Float3 = 2, UByte4Norm = 3 };
// Bytes of one attribute; 0 for a number outside 0 to 3.
int32_t VertexAttributeSize(int32_t format);

enum class BlendFactor : uint8_t { Zero = 0, One = 1, SourceAlpha = 2, OneMinusSourceAlpha = 3, BlendColor = 4 };
enum class DepthCompare : uint8_t { Less = 0, LessEqual = 1, Greater = 2, GreaterEqual = 3 };
enum class CompareFunction : uint8_t {
    Never = 0,
    Less = 1,
    LessEqual = 2,
    Greater = 3,
    GreaterEqual = 4,
    Equal = 5,
    NotEqual = 6,
    Always = 7
};
enum class StencilOperation : uint8_t {
    Keep = 0,
    Zero = 1,
    Replace = 2,
    IncrementClamp = 3,
    IncrementWrap = 4,
    DecrementClamp = 5,
    DecrementWrap = 6,
    Invert = 7
};

enum ClearFlags : uint8_t { kClearColor = 1, kClearDepth = 2, kClearStencil = 4 };

// Vertex shader entry points by number.
enum class VertexProgram : int32_t {
    Mesh2DTexture = 0,
    Mesh2DTextureColor = 1,
    Gradient2DLinear = 2,
    Gradient2D = 3,
    ImageTiled = 4,
    BitmapFillTiled = 5,
    BitmapFill = 6,
    Mesh2D = 7,
    FullscreenTex = 8,
    NonScalingStroke = 9,
    Mesh2DColor = 10,
    VIGFrame = 11,
    SpriteAA = 12,
    SpriteAAInterp = 13,
    Mesh2DOffset = 14,
};
inline constexpr int kVertexProgramCount = 15;

// Fragment shader entry points by number.
enum class FragmentProgram : int32_t {
    Texture = 0,
    TextureCxform = 1,
    TextureCxformEffects = 2,
    TextureCxformAlpha = 3,
    TextureColor = 4,
    TextureBoxFilter = 5,
    GradientSimpleLinear = 6,
    GradientSimpleRadial = 7,
    GradientComplex = 8,
    AlphaCutout = 9,
    AlphaMask = 10,
    ConstantColor = 11,
    DashedLine = 12,
    VertexColor = 13,
    VIGFrame = 14,
    TextureBlur = 15,
    RoundRectImage = 16,
    PalettedImage = 17,
    SpriteAA = 18,
    SpriteAAInterp = 19,
    SegmentedForeground = 20,
    ChromaKeyImage = 21,
    HorizontalMaskedRGBABlur8 = 22,
    VerticalMaskedRGBABlur8 = 23,
    GaussianBlur6 = 24,
    DoubleStrokeRoundRect = 25,
};
inline constexpr int kFragmentProgramCount = 26;

// "mesh2d_texture_vert_main" ...; "" for a number outside the table.
const char* GetVertexProgramName(int32_t program);
const char* GetFragmentProgramName(int32_t program);

struct SamplerDescriptor {
    uint8_t clamp = 1;         // non-zero: clamp to edge; zero: repeat
    uint8_t linearMin = 1;
    uint8_t linearMag = 1;
    uint8_t linearMip = 0;     // zero: nearest mip level
    bool operator==(const SamplerDescriptor&) const = default;
};
static_assert(sizeof(SamplerDescriptor) == 4);

inline constexpr int kMaxVertexAttributes = 8;

struct VertexAttributeDescriptor {
    int32_t format = 0;  // VertexAttributeFormat
    int32_t reserved = 0;
    const char* name = nullptr;  // not read by the backends
};

struct RenderPipelineDescriptor {
    const char* name = "";  // outlives the pipeline; label and messages
    int32_t vertexProgram = 0;
    int32_t fragmentProgram = 0;
    VertexAttributeDescriptor attributes[kMaxVertexAttributes] = {};
    int32_t attributeCount = 0;
};

struct StencilState {
    uint8_t enabled = 0;
    uint8_t readMask = 0xFF;
    uint8_t writeMask = 0xFF;
    uint8_t reference = 0;
    CompareFunction compare = CompareFunction::Always;
    StencilOperation stencilFail = StencilOperation::Keep;
    StencilOperation depthFail = StencilOperation::Keep;
    StencilOperation pass = StencilOperation::Keep;
};
static_assert(sizeof(StencilState) == 8);

struct DepthState {
    uint8_t testEnabled = 0;
    uint8_t writeEnabled = 0;
    DepthCompare compare = DepthCompare::Less;  // a disabled test compares Always
};
static_assert(sizeof(DepthState) == 3);

enum ColorWriteMask : uint8_t { kWriteRed = 1, kWriteGreen = 2, kWriteBlue = 4, kWriteAlpha = 8, kWriteAll = 15 };

struct PipelineSettings {
    uint8_t blendingEnabled = 1;
    BlendFactor sourceFactor = BlendFactor::One;
    BlendFactor destinationFactor = BlendFactor::OneMinusSourceAlpha;
    uint8_t reserved = 0;
    float blendColor[4] = {0, 0, 0, 0};
    StencilState stencil;
    DepthState depth;
    uint8_t colorWriteMask = kWriteAll;
};
static_assert(sizeof(PipelineSettings) == 32);

// Equal as a GPU backend sees them: disabled stencil states match whatever their other bytes,
// and with blending off the factors and blend colour do not matter.
bool StencilStatesEqual(const StencilState& a, const StencilState& b);
bool DepthStatesEqual(const DepthState& a, const DepthState& b);
bool PipelineSettingsEqual(const PipelineSettings& a, const PipelineSettings& b);

struct FramebufferDescriptor {
    uint8_t depthBuffer = 0;
    uint8_t stencilBuffer = 0;
    uint8_t reserved[2] = {0, 0};
    int32_t sampleCount = 1;  // 1 or less: no multisampling
};
static_assert(sizeof(FramebufferDescriptor) == 8);

struct ClearParams {
    float color[4] = {0, 0, 0, 0};
    uint8_t flags = 0;    // ClearFlags
    uint8_t stencil = 0;  // the depth clear value is always 1.0
};
static_assert(sizeof(ClearParams) == 20);

struct BackendCapabilities {
    int32_t maxTextureSize = 4096;
    uint8_t multisampling = 1;
};

struct BackendFrameStats {
    int32_t drawCalls = 0;
    int32_t elements[kPrimitiveTypeCount] = {};  // vertices of plain draws, indices of indexed ones
    int32_t unused1 = 0;
    int32_t pipelineSetups = 0;
    int32_t unused2 = 0;
    int32_t bufferUpdates = 0;
    int32_t bufferBytes = 0;
    int32_t textureUpdates = 0;
    int32_t textureBytes = 0;
};
static_assert(sizeof(BackendFrameStats) == 13 * 4);

}  // namespace lorimo::render
