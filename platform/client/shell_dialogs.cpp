// The shell library's part in dialogs: full-screen sizing and the "ok" button (SHInitDialog),
// the soft-key menu bar built from the module's resources, the Back key handed to the focused
// control, and the per-window state kept across activation and setting changes.
#include "connection.h"
#include "modules.h"
#include "procedure_calls.h"

#include "../common/menu_resources.h"

#include <aygshell.h>

using device::client::Connection;
using device::client::handle_value;
using device::client::window_of;
namespace protocol = device::protocol;

namespace {

// SHCMBF_HMENU: the menu itself is the bar; each top-level item is a soft key.
device::MenuBarResources bar_of_menu(std::vector<protocol::MenuItemTemplate> menu) {
    device::MenuBarResources bar;
    for (std::size_t index = 0; index < menu.size(); ++index) {
        protocol::SoftKeyTemplate key;
        key.label = menu[index].text;
        key.command = menu[index].id;
        if (!menu[index].items.empty()) {
            key.popup_index = static_cast<std::uint16_t>(index);
        }
        bar.soft_keys.push_back(std::move(key));
    }
    bar.menu = std::move(menu);
    return bar;
}

device::Result<device::MenuBarResources> bar_resources(const SHMENUBARINFO& info) {
    if (info.dwFlags & SHCMBF_EMPTYBAR) {
        return device::MenuBarResources{};
    }
    auto* module = device::client::module_of(info.hInstRes);
    if (module == nullptr || module->resources_begin == nullptr || info.nToolBarId > 0xFFFF) {
        return device::Failure{ERROR_RESOURCE_DATA_NOT_FOUND, "the module has no resources"};
    }
    auto entries = device::parse_resource_file({module->resources_begin, module->resources_end});
    if (!entries) {
        return device::Failure{ERROR_BAD_FORMAT, "the module's resources are malformed"};
    }
    auto number = static_cast<std::uint16_t>(info.nToolBarId);
    if (info.dwFlags & SHCMBF_HMENU) {
        const auto* menu = device::find_resource(*entries, device::ResourceName{std::uint16_t{4}},
                                                 device::ResourceName{number});
        auto items = menu != nullptr ? device::parse_menu(menu->data) : std::nullopt;
        if (!items) {
            return device::Failure{ERROR_RESOURCE_NAME_NOT_FOUND, "no such menu"};
        }
        return bar_of_menu(std::move(*items));
    }
    return device::load_menu_bar(*entries, number);
}

} // namespace

BOOL WINAPI SHInitDialog(PSHINITDLGINFO info) {
    if (info == nullptr || (info->dwMask & SHIDIM_FLAGS) == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto reply = Connection::current().transact(
        protocol::InitDialogRequest{handle_value(info->hDlg), info->dwFlags});
    if (reply.error != 0) {
        SetLastError(reply.error);
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI SHCreateMenuBar(SHMENUBARINFO* info) {
    if (info == nullptr || info->cbSize < sizeof(SHMENUBARINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    info->hwndMB = nullptr;
    auto resources = bar_resources(*info);
    if (!resources) {
        SetLastError(resources.failure().code);
        return FALSE;
    }
    protocol::CreateMenuBarRequest request;
    request.owner = handle_value(info->hwndParent);
    request.flags = info->dwFlags;
    request.menu = std::move(resources->menu);
    request.soft_keys = std::move(resources->soft_keys);
    auto reply = Connection::current().transact(request);
    if (reply.error != 0) {
        SetLastError(reply.error);
        return FALSE;
    }
    info->hwndMB = window_of(reply.bar);
    return TRUE;
}

HWND WINAPI SHFindMenuBar(HWND window) {
    protocol::RelatedWindowRequest request{handle_value(window), protocol::WindowRelation::MenuBar,
                                           0};
    return window_of(Connection::current().transact(request).window);
}

BOOL WINAPI SHSendBackToFocusWindow(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND focus = GetFocus();
    if (focus == nullptr) {
        return FALSE;
    }
    SendMessageW(focus, message, wParam, lParam);
    return TRUE;
}

// The device keeps the input panel's state here; this device has no input panel, so what is
// kept is whether the window is active and which window had the focus when it last was.
BOOL WINAPI SHHandleWMActivate(HWND, WPARAM wParam, LPARAM, SHACTIVATEINFO* info, DWORD) {
    if (info == nullptr) {
        return FALSE;
    }
    if (LOWORD(wParam) == WA_INACTIVE) {
        info->fActive = 0;
        info->hwndLastFocus = GetFocus();
    } else {
        info->fActive = 1;
    }
    return TRUE;
}

BOOL WINAPI SHHandleWMSettingChange(HWND, WPARAM, LPARAM, SHACTIVATEINFO* info) {
    return info != nullptr ? TRUE : FALSE;
}
