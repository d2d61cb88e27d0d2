// Menus: LoadMenuW reads a menu from a module's resources and hands it to the device, which keeps
// every menu; the item calls ask the device about a menu handle. MENUITEMINFOW travels as
// protocol::MenuItemInfo: its text by value, the fields its mask names.
#include "connection.h"
#include "procedure_calls.h"

#include "../common/menu_resources.h"

#include <windows.h>

#include <algorithm>
#include <span>

using device::client::Connection;
using device::client::handle_value;
namespace protocol = device::protocol;

namespace {

constexpr UINT known_fields =
    MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_CHECKMARKS | MIIM_TYPE | MIIM_DATA;

HMENU menu_of(std::uint64_t value) {
    return reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(value));
}

protocol::MenuRequest::Reply ask(HMENU menu, protocol::MenuOperation operation, UINT item,
                                 bool by_position, UINT flags = 0,
                                 protocol::MenuItemInfo info = {}) {
    protocol::MenuRequest request{handle_value(menu), operation, item,
                                  by_position,        flags,     std::move(info)};
    auto reply = Connection::current().transact(request);
    if (reply.error != 0) {
        SetLastError(reply.error);
    }
    return reply;
}

bool well_formed(const MENUITEMINFOW* info) {
    return info != nullptr && info->cbSize == sizeof(MENUITEMINFOW) &&
           (info->fMask & ~known_fields) == 0;
}

// Copies the text into a buffer of `size` characters, cut to fit with its terminator; gives the
// number of characters copied.
UINT copy_text(const std::u16string& text, LPWSTR buffer, UINT size) {
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    auto count = static_cast<UINT>(std::min<std::size_t>(text.size(), size - 1));
    std::copy_n(text.data(), count, buffer);
    buffer[count] = 0;
    return count;
}

} // namespace

HMENU WINAPI LoadMenuW(HINSTANCE instance, LPCWSTR name) {
    HRSRC resource = FindResourceW(instance, name, RT_MENU);
    if (resource == nullptr) {
        return nullptr; // FindResourceW has said why: 1814 for a menu the module does not have
    }
    const auto* bytes =
        static_cast<const std::byte*>(LockResource(LoadResource(instance, resource)));
    auto items = device::parse_menu(std::span(bytes, SizeofResource(instance, resource)));
    if (!items) {
        SetLastError(ERROR_BAD_FORMAT);
        return nullptr;
    }
    auto reply = Connection::current().transact(protocol::LoadMenuRequest{std::move(*items)});
    if (reply.error != 0) {
        SetLastError(reply.error);
        return nullptr;
    }
    return menu_of(reply.menu);
}

HMENU WINAPI GetSubMenu(HMENU menu, int position) {
    if (position < 0) {
        return nullptr;
    }
    return menu_of(static_cast<std::uint64_t>(
        ask(menu, protocol::MenuOperation::SubMenu, static_cast<UINT>(position), true).result));
}

BOOL WINAPI DestroyMenu(HMENU menu) {
    return ask(menu, protocol::MenuOperation::Destroy, 0, false).result != 0 ? TRUE : FALSE;
}

// The fields the mask asks for. A string item's text goes into dwTypeData, cch characters with
// the terminator, and cch then gives the text's length; without a buffer only cch is set.
BOOL WINAPI GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOW info) {
    if (!well_formed(info)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto reply = ask(menu, protocol::MenuOperation::GetItem, item, byPosition != FALSE);
    if (reply.result == 0) {
        return FALSE;
    }
    const auto& found = reply.info;
    if (info->fMask & MIIM_STATE) {
        info->fState = found.state;
    }
    if (info->fMask & MIIM_ID) {
        info->wID = found.id;
    }
    if (info->fMask & MIIM_SUBMENU) {
        info->hSubMenu = menu_of(found.submenu);
    }
    if (info->fMask & MIIM_CHECKMARKS) {
        info->hbmpChecked = nullptr;
        info->hbmpUnchecked = nullptr;
    }
    if (info->fMask & MIIM_DATA) {
        info->dwItemData = static_cast<UINT_PTR>(found.data);
    }
    if (info->fMask & MIIM_TYPE) {
        info->fType = found.type;
        if (found.type & MFT_SEPARATOR) {
            info->cch = 0;
        } else {
            if (info->dwTypeData != nullptr) {
                copy_text(found.text, info->dwTypeData, info->cch);
            }
            info->cch = static_cast<UINT>(found.text.size());
        }
    }
    return TRUE;
}

BOOL WINAPI SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info) {
    if (!well_formed(info)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    protocol::MenuItemInfo given;
    given.mask = info->fMask;
    given.type = info->fType;
    given.state = info->fState;
    given.id = info->wID;
    given.submenu = handle_value(info->hSubMenu);
    given.data = info->dwItemData;
    if ((info->fMask & MIIM_TYPE) && (info->fType & MFT_SEPARATOR) == 0 &&
        info->dwTypeData != nullptr) {
        given.text = info->dwTypeData;
    }
    auto reply =
        ask(menu, protocol::MenuOperation::SetItem, item, byPosition != FALSE, 0, std::move(given));
    return reply.result != 0 ? TRUE : FALSE;
}

// The number of characters copied, the terminator not counted; with no buffer, the length.
int WINAPI GetMenuStringW(HMENU menu, UINT item, LPWSTR text, int maxCount, UINT flags) {
    auto reply = ask(menu, protocol::MenuOperation::GetItem, item, (flags & MF_BYPOSITION) != 0);
    if (reply.result == 0) {
        return 0; // no such item: the caller's buffer stays as it was
    }
    if (reply.info.type & MFT_SEPARATOR) {
        copy_text(u"", text, maxCount > 0 ? static_cast<UINT>(maxCount) : 0);
        return 0;
    }
    if (text == nullptr) {
        return static_cast<int>(reply.info.text.size());
    }
    return static_cast<int>(
        copy_text(reply.info.text, text, maxCount > 0 ? static_cast<UINT>(maxCount) : 0));
}

// The item's check state before (MF_CHECKED or MF_UNCHECKED), or -1 when there is no such item.
DWORD WINAPI CheckMenuItem(HMENU menu, UINT item, UINT check) {
    return static_cast<DWORD>(ask(menu, protocol::MenuOperation::CheckItem, item,
                                  (check & MF_BYPOSITION) != 0, check & MF_CHECKED)
                                  .result);
}

// The item's MF_GRAYED and MF_DISABLED before, or -1 when there is no such item.
BOOL WINAPI EnableMenuItem(HMENU menu, UINT item, UINT enable) {
    return static_cast<BOOL>(ask(menu, protocol::MenuOperation::EnableItem, item,
                                 (enable & MF_BYPOSITION) != 0, enable & (MF_GRAYED | MF_DISABLED))
                                 .result);
}
