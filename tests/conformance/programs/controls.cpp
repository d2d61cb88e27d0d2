// The built-in controls as a program drives them by messages: the list box, the single-line
// edit and its notifications, buttons, the scroll bar control and a window's own bar.
#include "report.h"

#define NOTIFICATIONS_MAX 120

static WCHAR Notifications[NOTIFICATIONS_MAX]; // what the parent heard, written by ParentProc

static void Note(LPCWSTR name) {
    // The 2 stands for the comma and the terminator, so a name goes in whole or is dropped. With
    // 110 characters held, "selchange" gives 110 + 9 + 2 = 121 and is left out, while "update"
    // gives 118 and fits.
    if (wcslen(Notifications) + wcslen(name) + 2 < NOTIFICATIONS_MAX) {
        if (Notifications[0] != 0) {
            wcscat(Notifications, TEXT(","));
        }
        wcscat(Notifications, name);
    }
}

static LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        // The high word is the notification code; the control's id in the low word is not looked
        // at. Controls send these messages within the call that causes them, so the string can be
        // read once that call returns.
        switch (HIWORD(wParam)) {
            case EN_UPDATE:
                Note(TEXT("update"));
                break;
            case EN_CHANGE:
                Note(TEXT("change"));
                break;
            case BN_CLICKED:
                Note(TEXT("clicked"));
                break;
            case LBN_SELCHANGE:
                Note(TEXT("selchange"));
                break;
            default:
                break;
        }
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// For a child window the menu argument carries the control's id. The children overlap at one
// place, which does not matter as they are driven by messages, and they end with their parent.
static HWND MakeChild(HWND parent, LPCWSTR className, DWORD style, int id) {
    return CreateWindowExW(0, className, TEXT(""), WS_CHILD | WS_VISIBLE | style, 0, 0, 200, 120,
                           parent, (HMENU)(UINT_PTR)id, GetModuleHandleW(NULL), NULL);
}

static void ReportItem(LPCWSTR key, HWND list, int index) {
    WCHAR text[64];
    // Stays the reported value when nothing is read: the length test below lets LB_ERR, which is
    // -1, through. It holds back texts of 64 characters or more, since the terminator needs a
    // place too.
    text[0] = 0;
    if (SendMessageW(list, LB_GETTEXTLEN, index, 0) < 64) {
        SendMessageW(list, LB_GETTEXT, index, (LPARAM)text);
    }
    ReportText(key, text);
}

static void ReportListBox(HWND parent) {
    HWND list = MakeChild(parent, TEXT("ListBox"), WS_VSCROLL | LBS_NOTIFY, 10);
    HWND sorted = MakeChild(parent, TEXT("ListBox"), WS_VSCROLL | LBS_SORT, 11);
    ReportNumber(TEXT("listbox.add_first"),
                 (LONG)SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)TEXT("one")));
    ReportNumber(TEXT("listbox.add_second"),
                 (LONG)SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)TEXT("two")));
    SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)TEXT("three"));
    ReportNumber(TEXT("listbox.insert_at_1"),
                 (LONG)SendMessageW(list, LB_INSERTSTRING, 1, (LPARAM)TEXT("inserted")));
    ReportNumber(TEXT("listbox.insert_at_end"),
                 (LONG)SendMessageW(list, LB_INSERTSTRING, (WPARAM)-1, (LPARAM)TEXT("last")));
    ReportNumber(TEXT("listbox.insert_past_end"),
                 (LONG)SendMessageW(list, LB_INSERTSTRING, 40, (LPARAM)TEXT("far")));
    ReportItem(TEXT("listbox.item_1"), list, 1);
    ReportItem(TEXT("listbox.item_4"), list, 4);
    ReportNumber(TEXT("listbox.count"), (LONG)SendMessageW(list, LB_GETCOUNT, 0, 0));
    ReportNumber(TEXT("listbox.delete_0"), (LONG)SendMessageW(list, LB_DELETESTRING, 0, 0));
    ReportNumber(TEXT("listbox.delete_past_end"), (LONG)SendMessageW(list, LB_DELETESTRING, 40, 0));
    ReportItem(TEXT("listbox.item_0_after_delete"), list, 0);
    ReportNumber(TEXT("listbox.find_prefix"),
                 (LONG)SendMessageW(list, LB_FINDSTRING, (WPARAM)-1, (LPARAM)TEXT("TW")));
    ReportNumber(TEXT("listbox.find_prefix_wraps"),
                 (LONG)SendMessageW(list, LB_FINDSTRING, 2, (LPARAM)TEXT("in")));
    ReportNumber(TEXT("listbox.find_missing"),
                 (LONG)SendMessageW(list, LB_FINDSTRING, (WPARAM)-1, (LPARAM)TEXT("zz")));
    ReportNumber(TEXT("listbox.find_exact"),
                 (LONG)SendMessageW(list, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)TEXT("THREE")));
    ReportNumber(TEXT("listbox.find_exact_prefix_only"),
                 (LONG)SendMessageW(list, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)TEXT("thr")));
    ReportNumber(TEXT("listbox.selection_none"), (LONG)SendMessageW(list, LB_GETCURSEL, 0, 0));
    ReportNumber(TEXT("listbox.select_2"), (LONG)SendMessageW(list, LB_SETCURSEL, 2, 0));
    ReportNumber(TEXT("listbox.selection"), (LONG)SendMessageW(list, LB_GETCURSEL, 0, 0));
    ReportNumber(TEXT("listbox.select_past_end"), (LONG)SendMessageW(list, LB_SETCURSEL, 40, 0));
    ReportNumber(TEXT("listbox.selection_after_bad"), (LONG)SendMessageW(list, LB_GETCURSEL, 0, 0));
    ReportNumber(TEXT("listbox.top_index"), (LONG)SendMessageW(list, LB_GETTOPINDEX, 0, 0));
    ReportNumber(TEXT("listbox.set_top_past_end"), (LONG)SendMessageW(list, LB_SETTOPINDEX, 40, 0));
    ReportNumber(TEXT("listbox.text_length_bad"), (LONG)SendMessageW(list, LB_GETTEXTLEN, 40, 0));
    ReportNumber(TEXT("listbox.find_empty_prefix"),
                 (LONG)SendMessageW(list, LB_FINDSTRING, (WPARAM)-1, (LPARAM)TEXT("")));
    ReportNumber(TEXT("listbox.data_initial"), (LONG)SendMessageW(list, LB_GETITEMDATA, 1, 0));
    ReportNumber(TEXT("listbox.data_set"), (LONG)SendMessageW(list, LB_SETITEMDATA, 1, 0x5A5A));
    ReportNumber(TEXT("listbox.data_set_past_end"),
                 (LONG)SendMessageW(list, LB_SETITEMDATA, 40, 7));
    ReportNumber(TEXT("listbox.data_get"), (LONG)SendMessageW(list, LB_GETITEMDATA, 1, 0));
    ReportNumber(TEXT("listbox.data_get_past_end"),
                 (LONG)SendMessageW(list, LB_GETITEMDATA, 40, 0));
    SendMessageW(list, LB_INSERTSTRING, 0, (LPARAM)TEXT("front"));
    ReportNumber(TEXT("listbox.data_follows_item"), (LONG)SendMessageW(list, LB_GETITEMDATA, 2, 0));
    ReportNumber(TEXT("listbox.data_of_new_item"), (LONG)SendMessageW(list, LB_GETITEMDATA, 0, 0));
    ReportNumber(TEXT("listbox.select_string"),
                 (LONG)SendMessageW(list, LB_SELECTSTRING, (WPARAM)-1, (LPARAM)TEXT("LA")));
    ReportNumber(TEXT("listbox.select_string_selection"),
                 (LONG)SendMessageW(list, LB_GETCURSEL, 0, 0));
    ReportNumber(TEXT("listbox.select_string_missing"),
                 (LONG)SendMessageW(list, LB_SELECTSTRING, (WPARAM)-1, (LPARAM)TEXT("zz")));
    ReportNumber(TEXT("listbox.select_string_missing_selection"),
                 (LONG)SendMessageW(list, LB_GETCURSEL, 0, 0));
    ReportNumber(TEXT("listbox.select_string_empty"),
                 (LONG)SendMessageW(list, LB_SELECTSTRING, (WPARAM)-1, (LPARAM)TEXT("")));
    ReportText(TEXT("listbox.notifications"), Notifications[0] != 0 ? Notifications : TEXT("none"));
    Notifications[0] = 0;

    SendMessageW(sorted, LB_ADDSTRING, 0, (LPARAM)TEXT("banana"));
    SendMessageW(sorted, LB_ADDSTRING, 0, (LPARAM)TEXT("Cherry"));
    ReportNumber(TEXT("listbox.sorted_add_apple"),
                 (LONG)SendMessageW(sorted, LB_ADDSTRING, 0, (LPARAM)TEXT("apple")));
    ReportNumber(TEXT("listbox.sorted_add_Banana"),
                 (LONG)SendMessageW(sorted, LB_ADDSTRING, 0, (LPARAM)TEXT("Banana")));
    ReportItem(TEXT("listbox.sorted_item_1"), sorted, 1);
    ReportItem(TEXT("listbox.sorted_item_3"), sorted, 3);
    ReportNumber(TEXT("listbox.reset"), (LONG)SendMessageW(sorted, LB_RESETCONTENT, 0, 0));
    ReportNumber(TEXT("listbox.count_after_reset"), (LONG)SendMessageW(sorted, LB_GETCOUNT, 0, 0));
}

static void ReportEdit(HWND parent) {
    HWND edit = MakeChild(parent, TEXT("Edit"), ES_AUTOHSCROLL, 20);
    DWORD start = 0;
    DWORD end = 0;
    WCHAR text[32];
    Notifications[0] = 0;
    SetWindowTextW(edit, TEXT("hello"));
    ReportText(TEXT("edit.set_text_notifications"),
               Notifications[0] != 0 ? Notifications : TEXT("none"));
    Notifications[0] = 0;
    SendMessageW(edit, WM_SETTEXT, 0, (LPARAM)TEXT("hello"));
    ReportText(TEXT("edit.same_text_notifications"),
               Notifications[0] != 0 ? Notifications : TEXT("none"));
    Notifications[0] = 0;
    ReportNumber(TEXT("edit.text_length"), GetWindowTextLengthW(edit));
    SendMessageW(edit, EM_LIMITTEXT, 3, 0);
    ReportNumber(TEXT("edit.limit"), (LONG)SendMessageW(edit, EM_GETLIMITTEXT, 0, 0));
    SetWindowTextW(edit, TEXT("longer than the limit"));
    ReportNumber(TEXT("edit.set_text_past_limit"), GetWindowTextLengthW(edit));
    ReportText(TEXT("edit.limit_notifications"),
               Notifications[0] != 0 ? Notifications : TEXT("none"));
    SendMessageW(edit, EM_SETSEL, 2, 5);
    SendMessageW(edit, EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
    ReportNumber(TEXT("edit.selection_start"), (LONG)start);
    ReportNumber(TEXT("edit.selection_end"), (LONG)end);
    ReportNumber(TEXT("edit.get_text_short"), GetWindowTextW(edit, text, 4));
    ReportText(TEXT("edit.get_text_short_text"), text);
    SetWindowTextW(edit, TEXT("new"));
    SendMessageW(edit, EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
    ReportNumber(TEXT("edit.set_text_caret_start"), (LONG)start);
    ReportNumber(TEXT("edit.set_text_caret_end"), (LONG)end);
    Notifications[0] = 0;
}

static void ReportButtons(HWND parent) {
    // An auto check box changes its own state when clicked. The plain one only tells its parent,
    // so its state stays 0 after the click until BM_SETCHECK sets it.
    HWND check = MakeChild(parent, TEXT("Button"), BS_AUTOCHECKBOX, 30);
    HWND plain = MakeChild(parent, TEXT("Button"), BS_CHECKBOX, 31);
    ReportNumber(TEXT("button.initial"), (LONG)SendMessageW(check, BM_GETCHECK, 0, 0));
    Notifications[0] = 0;
    SendMessageW(check, BM_CLICK, 0, 0);
    ReportNumber(TEXT("button.auto_after_click"), (LONG)SendMessageW(check, BM_GETCHECK, 0, 0));
    ReportText(TEXT("button.click_notifications"),
               Notifications[0] != 0 ? Notifications : TEXT("none"));
    SendMessageW(plain, BM_CLICK, 0, 0);
    ReportNumber(TEXT("button.plain_after_click"), (LONG)SendMessageW(plain, BM_GETCHECK, 0, 0));
    SendMessageW(plain, BM_SETCHECK, BST_CHECKED, 0);
    ReportNumber(TEXT("button.plain_set"), (LONG)SendMessageW(plain, BM_GETCHECK, 0, 0));
    Notifications[0] = 0;
}

// Reports under key and three keys made from it. The name buffer must also hold the longest
// suffix, ".range", and the terminator, so key may have at most 57 characters. A call that fills
// nothing is reported as zeros.
static void ReportScrollInfo(LPCWSTR key, HWND window, int bar) {
    SCROLLINFO info = {};
    WCHAR name[64];
    BOOL found;
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    SetLastError(0);
    found = GetScrollInfo(window, bar, &info);
    wcscpy(name, key);
    ReportCall(name, found);
    wcscat(name, TEXT(".range"));
    ReportNumber(name, info.nMax - info.nMin);
    wcscpy(name, key);
    wcscat(name, TEXT(".page"));
    ReportNumber(name, (LONG)info.nPage);
    wcscpy(name, key);
    wcscat(name, TEXT(".pos"));
    ReportNumber(name, info.nPos);
}

// Returns the position the bar ends up with, not the one asked for: with a page set, the highest
// position is maximum - page + 1.
static int SetBar(HWND window, int bar, int minimum, int maximum, UINT page, int position) {
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    info.nMin = minimum;
    info.nMax = maximum;
    info.nPage = page;
    info.nPos = position;
    return SetScrollInfo(window, bar, &info, TRUE);
}

// SBM_SETSCROLLINFO and SBM_GETSCROLLINFO with each cbSize: the whole struct, the struct without
// nTrackPos, and sizes that are neither.
static void ReportScrollInfoSizes(HWND control) {
    static const struct {
        LPCWSTR set_key;
        LPCWSTR get_key;
        UINT size;
    } sizes[] = {
        {TEXT("scrollbar.size_whole_set"), TEXT("scrollbar.size_whole_get"), sizeof(SCROLLINFO)},
        {TEXT("scrollbar.size_no_track_set"), TEXT("scrollbar.size_no_track_get"),
         sizeof(SCROLLINFO) - sizeof(int)},
        {TEXT("scrollbar.size_zero_set"), TEXT("scrollbar.size_zero_get"), 0},
        {TEXT("scrollbar.size_larger_set"), TEXT("scrollbar.size_larger_get"),
         sizeof(SCROLLINFO) + 4},
    };
    for (const auto& each : sizes) {
        SCROLLINFO info = {};
        info.cbSize = each.size;
        info.fMask = SIF_POS;
        info.nPos = 20;
        ReportNumber(each.set_key,
                     (LONG)SendMessageW(control, SBM_SETSCROLLINFO, TRUE, (LPARAM)&info));
        info.nPos = -1;
        ReportNumber(each.get_key,
                     (LONG)SendMessageW(control, SBM_GETSCROLLINFO, 0, (LPARAM)&info));
        SendMessageW(control, SBM_SETPOS, 0, TRUE);
    }
}

static void ReportScrollBars(HWND parent) {
    HWND control = MakeChild(parent, TEXT("ScrollBar"), SBS_VERT, 40);
    HWND scrolled = MakeChild(parent, TEXT("Static"), WS_VSCROLL, 41);
    HWND bare = MakeChild(parent, TEXT("Static"), 0, 42);
    SCROLLINFO info = {};
    ReportNumber(TEXT("scrollbar.set_clamps"), SetBar(control, SB_CTL, 0, 100, 10, 95));
    ReportScrollInfo(TEXT("scrollbar.info"), control, SB_CTL);
    info.cbSize = sizeof info;
    info.fMask = SIF_POS;
    info.nPos = 30;
    ReportNumber(TEXT("scrollbar.message_set"),
                 (LONG)SendMessageW(control, SBM_SETSCROLLINFO, TRUE, (LPARAM)&info));
    info.fMask = SIF_ALL;
    info.nPos = -1;
    ReportNumber(TEXT("scrollbar.message_get"),
                 (LONG)SendMessageW(control, SBM_GETSCROLLINFO, 0, (LPARAM)&info));
    ReportNumber(TEXT("scrollbar.message_get_pos"), info.nPos);
    ReportNumber(TEXT("scrollbar.message_get_page"), (LONG)info.nPage);
    ReportScrollInfoSizes(control);

    ReportNumber(TEXT("windowbar.set_clamps"), SetBar(scrolled, SB_VERT, 0, 50, 20, 45));
    ReportScrollInfo(TEXT("windowbar.info"), scrolled, SB_VERT);
    ReportNumber(TEXT("windowbar.page_past_range"), SetBar(scrolled, SB_VERT, 0, 9, 30, 5));
    ReportScrollInfo(TEXT("windowbar.page_past_range_info"), scrolled, SB_VERT);
    ReportNumber(TEXT("windowbar.min_above_max"), SetBar(scrolled, SB_VERT, 10, 5, 1, 7));
    ReportScrollInfo(TEXT("windowbar.min_above_max_info"), scrolled, SB_VERT);
    ReportScrollInfo(TEXT("windowbar.none"), bare, SB_VERT);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
    WNDCLASSW windowClass = {};
    HWND parent;
    if (!OpenReport(commandLine)) {
        return 1;
    }
    windowClass.lpfnWndProc = ParentProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = TEXT("ConformanceParent");
    RegisterClassW(&windowClass);
    parent = CreateWindowExW(0, TEXT("ConformanceParent"), TEXT("Controls"), WS_POPUP | WS_VISIBLE,
                             0, 0, 240, 300, NULL, NULL, instance, NULL);
    // The list box goes first because it relies on an empty Notifications; the edit and button
    // tests clear the string themselves.
    ReportListBox(parent);
    ReportEdit(parent);
    ReportButtons(parent);
    ReportScrollBars(parent);
    DestroyWindow(parent);
    CloseReport();
    return 0;
}
