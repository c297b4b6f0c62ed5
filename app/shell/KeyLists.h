#pragma once

// The raw-value enumerations of the shell and the ones whose equality other parts of the
// application rely on: each compares and hashes by its raw value (app/shell/platform/RawValue.h).

#include <array>
#include <string_view>
#include <utility>

#include "app/shell/platform/RawValue.h"

namespace lorimo::shell {

// The kind of document whose window is open: the application's own editor ("lite") or a web
// presentation in the document viewer ("navo").
enum class DocumentType { lite, navo };

// Who asked for a link: the virtual-camera assistant.
enum class DeepLinkSource { assistant };

// The companion application that sent a remote-live link.
enum class RemoteControllerApp { zoom, webex };

// The file extensions the application knows; matching is exact and case-sensitive.
enum class FileExtension { lv, lvl, mp4, m4v, mov, png, jpg, jpeg, pdf, swf, ppt, pptx, gif };

// Text sizes of the controls, in points.
enum class FontSize { extraSmall, small, medium, large, extraLarge };

// Preview sizes in points; the content sidebar's and the remote's preview are the same size and
// therefore the same value.
enum class PreviewSize { contentSidebarPreview, nextFramePreview, remotePreview };

template <>
struct RawValues<DocumentType> {
    static constexpr std::array<std::pair<DocumentType, std::string_view>, 2> cases{{
        {DocumentType::lite, "lite"},
        {DocumentType::navo, "navo"},
    }};
};

template <>
struct RawValues<DeepLinkSource> {
    static constexpr std::array<std::pair<DeepLinkSource, std::string_view>, 1> cases{{
        {DeepLinkSource::assistant, "assistant"},
    }};
};

template <>
struct RawValues<RemoteControllerApp> {
    static constexpr std::array<std::pair<RemoteControllerApp, std::string_view>, 2> cases{{
        {RemoteControllerApp::zoom, "zoomapp"},
        {RemoteControllerApp::webex, "webex"},
    }};
};

template <>
struct RawValues<FileExtension> {
    static constexpr std::array<std::pair<FileExtension, std::string_view>, 13> cases{{
        {FileExtension::lv, "lv"},
        {FileExtension::lvl, "lvl"},
        {FileExtension::mp4, "mp4"},
        {FileExtension::m4v, "m4v"},
        {FileExtension::mov, "mov"},
        {FileExtension::png, "png"},
        {FileExtension::jpg, "jpg"},
        {FileExtension::jpeg, "jpeg"},
        {FileExtension::pdf, "pdf"},
        {FileExtension::swf, "swf"},
        {FileExtension::ppt, "ppt"},
        {FileExtension::pptx, "pptx"},
        {FileExtension::gif, "gif"},
    }};
};

template <>
struct RawValues<FontSize> {
    static constexpr std::array<std::pair<FontSize, double>, 5> cases{{
        {FontSize::extraSmall, 13},
        {FontSize::small, 16},
        {FontSize::medium, 21},
        {FontSize::large, 29},
        {FontSize::extraLarge, 42},
    }};
};

template <>
struct RawValues<PreviewSize> {
    static constexpr std::array<std::pair<PreviewSize, RawSize>, 3> cases{{
        {PreviewSize::contentSidebarPreview, {300, 168}},
        {PreviewSize::nextFramePreview, {240, 135}},
        {PreviewSize::remotePreview, {300, 168}},
    }};
};

LORIMO_RAW_VALUE_IDENTITY(DocumentType)
LORIMO_RAW_VALUE_IDENTITY(DeepLinkSource)
LORIMO_RAW_VALUE_IDENTITY(RemoteControllerApp)
LORIMO_RAW_VALUE_IDENTITY(FileExtension)
LORIMO_RAW_VALUE_IDENTITY(FontSize)
LORIMO_RAW_VALUE_IDENTITY(PreviewSize)

// The extensions that `LOFileExtensions` hands to code that reaches them by class name.
struct LOFileExtensions {
    static constexpr std::string_view png() { return rawValueOf(FileExtension::png); }
    static constexpr std::string_view jpg() { return rawValueOf(FileExtension::jpg); }
    static constexpr std::string_view jpeg() { return rawValueOf(FileExtension::jpeg); }
    static constexpr std::string_view swf() { return rawValueOf(FileExtension::swf); }
    static constexpr std::string_view mp4() { return rawValueOf(FileExtension::mp4); }
    static constexpr std::string_view mov() { return rawValueOf(FileExtension::mov); }
    static constexpr std::string_view gif() { return rawValueOf(FileExtension::gif); }
};

}  // namespace lorimo::shell
