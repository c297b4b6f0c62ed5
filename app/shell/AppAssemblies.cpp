#include "app/shell/AppAssemblies.h"

#include "app/shell/DocumentOpener.h"
#include "app/shell/MainAssembly.h"
#include "app/shell/ServicesAssembly.h"

namespace lorimo::shell {
namespace {

template <typename T>
std::unique_ptr<Assembly> make() {
    return std::make_unique<T>();
}

}  // namespace

const std::vector<AssemblyRow>& appAssemblyRows() {
    // Each feature area adds its assembly in its own row; the order is the order of registration.
    static const std::vector<AssemblyRow> rows = {
        {1, "NimboEditorAssembly", nullptr},
        {2, "AnalyticsAssembly", nullptr},
        {3, "AuthenticationAssembly", nullptr},
        {4, "AutolaunchDialogAssembly", nullptr},
        {5, "BackToVideoControlsRibbonAssembly", nullptr},
        {6, "BottomMenuAssembly", nullptr},
        {7, "BottomMenuSideBarAssembly", nullptr},
        {8, "CameraHandlerAssembly", nullptr},
        {9, "CanvasAssembly", nullptr},
        {10, "CanvasOverlayAssembly", nullptr},
        {11, "ConnectionStatusAssembly", nullptr},
        {12, "ControllerSidebarAssembly", nullptr},
        {13, "ControllerSidebarHeaderAssembly", nullptr},
        {14, "CountdownAssembly", nullptr},
        {15, "DeepLinkDownloaderAssembly", nullptr},
        {16, "DocumentOpenerAssembly", &make<DocumentOpenerAssembly>},
        {17, "DragAndDropAssembly", nullptr},
        {18, "EditorSidebarContainerAssembly", nullptr},
        {19, "EditorToolbarAssembly", nullptr},
        {20, "ExportDetailsAssembly", nullptr},
        {21, "ExportFileAssembly", nullptr},
        {22, "ExportFlowAssembly", nullptr},
        {23, "ExportUploadProgressAssembly", nullptr},
        {24, "ExternalAssetImporterAssembly", nullptr},
        {25, "ExternalDropboxFilePickerAssembly", nullptr},
        {26, "ExternalGDriveFilePickerAssembly", nullptr},
        {27, "FloatingControlBarContainerAssembly", nullptr},
        {28, "FloatingControlBarPresenterAssembly", nullptr},
        {29, "GDriveFilePickerAssembly", nullptr},
        {30, "GlobalsAssembly", nullptr},
        {31, "HybridAddVisualsAssembly", nullptr},
        {32, "HybridBaseAssembly", nullptr},
        {33, "HybridConnectionHelperAssembly", nullptr},
        {34, "HybridNameTagEditorAssembly", nullptr},
        {35, "HybridEngagementToolsAssembly", nullptr},
        {36, "HybridTemplateChooserAssembly", nullptr},
        {37, "HybridTimerWidgetAssembly", nullptr},
        {38, "HybridVirtualBackgroundAssembly", nullptr},
        {39, "HybridWhatsNewModalAssembly", nullptr},
        {40, "ImageSearchAssembly", nullptr},
        {41, "LiteEditingAssembly", nullptr},
        {42, "LogDispatcherAssembly", nullptr},
        {43, "LoginAssembly", nullptr},
        {44, "MainAssembly", &make<MainAssembly>},
        {45, "MSTeamsIntegrationAssembly", nullptr},
        {46, "NativeAddVisualsAssembly", nullptr},
        {47, "NetworkingAssembly", nullptr},
        {48, "NextFramePreviewAssembly", nullptr},
        {49, "NotificationsAssembly", nullptr},
        {50, "PPTFilePickerAssembly", nullptr},
        {51, "PresentationContainerAssembly", nullptr},
        {52, "ExternalSlidesImportAssembly", nullptr},
        {53, "PreferencesAssembly", nullptr},
        {54, "PresentationModeAssembly", nullptr},
        {55, "PresenterNotesAssembly", nullptr},
        {56, "LorimoNimboViewerAssembly", nullptr},
        {57, "LorimoImporterAssembly", nullptr},
        {58, "RemoteControlAssembly", nullptr},
        {59, "RemoteControllerAssembly", nullptr},
        {60, "ScreenShareListAssembly", nullptr},
        {61, "ScreenSharePermissionAssembly", nullptr},
        {62, "ServicesAssembly", &make<ServicesAssembly>},
        {63, "SidebarFloatingControlsAssembly", nullptr},
        {64, "StorageAssembly", nullptr},
        {65, "TimerWidgetRibbonAssembly", nullptr},
        {66, "UpdaterAssembly", nullptr},
        {67, "VideoPlaybackAssembly", nullptr},
        {68, "VideoRecorderAssembly", nullptr},
        {69, "VideoTrimmerAssembly", nullptr},
        {70, "WidgetsContainerAssembly", nullptr},
        {71, "WidgetsListAssembly", nullptr},
        // Applied after the list when the virtual camera device has its setup module.
        {72, "LorimoCameraSetupAssembly", nullptr},
    };
    return rows;
}

std::vector<std::unique_ptr<Assembly>> appAssemblyList() {
    std::vector<std::unique_ptr<Assembly>> list;
    // First, so that a landed assembly's own registration replaces the stand-in.
    list.push_back(makeInterimServicesAssembly());
    for (const AssemblyRow& row : appAssemblyRows())
        if (row.make) list.push_back(row.make());
    return list;
}

}  // namespace lorimo::shell
