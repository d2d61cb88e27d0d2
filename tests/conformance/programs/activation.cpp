// Activation and focus: the messages top-level windows and their children get, in order and
// with their parameters, as windows are created, shown, hidden, destroyed and brought to the
// front, and as a modal dialog opens and ends; GetActiveWindow, GetForegroundWindow and GetFocus
// after each step; and WM_MOUSEACTIVATE's default answer for a child, for each answer of its
// parent.
#include "report.h"

#include "activation_resource.h"

#define ORDER_MAX 400
#define NAMED_MAX 8

static WCHAR Order[ORDER_MAX]; // the messages of the step under way, in order
static HWND Named[NAMED_MAX];  // the windows the report names, by letter
static int Naming = -1;        // the letter the window being created takes, from WM_NCCREATE
static LRESULT ParentAnswer;   // what A answers WM_MOUSEACTIVATE with; 0: its default's
static HINSTANCE Instance;

static void NameWindow(HWND window, int index) {
    Named[index] = window;
}

// A window's letter: A to H for the named ones, 0 for none, ? for any other.
static WCHAR LetterOf(HWND window) {
    int index;
    if (window == NULL) {
        return L'0';
    }
    for (index = 0; index < NAMED_MAX; ++index) {
        if (Named[index] == window) {
            return (WCHAR)(L'A' + index);
        }
    }
    return L'?';
}

// One entry of the order: "A:name(number,B)", the number a single digit.
static void Note(HWND window, LPCWSTR name, LONG number, HWND other) {
    WCHAR entry[48] = {LetterOf(window), L':', 0};
    WCHAR tail[] = {L'(', (WCHAR)(L'0' + number % 10), L',', LetterOf(other), L')', 0};
    wcscat(entry, name);
    wcscat(entry, tail);
    if (wcslen(Order) + wcslen(entry) + 2 < ORDER_MAX) {
        if (Order[0] != 0) {
            wcscat(Order, TEXT(" "));
        }
        wcscat(Order, entry);
    }
}

// Notes the messages of activation and focus; everything else is the default procedure's.
static BOOL NoteActivation(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCACTIVATE:
            Note(window, TEXT("ncactivate"), wParam != 0, (HWND)lParam);
            return TRUE;
        case WM_ACTIVATE:
            Note(window, TEXT("activate"), LOWORD(wParam), (HWND)lParam);
            return TRUE;
        case WM_SETFOCUS:
            Note(window, TEXT("setfocus"), 0, (HWND)wParam);
            return TRUE;
        case WM_KILLFOCUS:
            Note(window, TEXT("killfocus"), 0, (HWND)wParam);
            return TRUE;
        case WM_DESTROY:
            Note(window, TEXT("destroy"), 0, NULL);
            return TRUE;
        case WM_MOUSEACTIVATE:
            Note(window, TEXT("mouseactivate"), HIWORD(lParam) == WM_LBUTTONDOWN, (HWND)wParam);
            return TRUE;
        default:
            return FALSE;
    }
}

static LRESULT CALLBACK ProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (Naming >= 0 && LetterOf(window) == L'?') {
        NameWindow(window, Naming);
    }
    NoteActivation(window, message, wParam, lParam);
    if (message == WM_MOUSEACTIVATE && window == Named[0] && ParentAnswer != 0) {
        return ParentAnswer;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The step's messages as KEY.order, and who is active, in front and focused after it.
static void ReportLetter(LPCWSTR key, LPCWSTR field, HWND window) {
    WCHAR name[64];
    WCHAR letter[2] = {LetterOf(window), 0};
    wcscpy(name, key);
    wcscat(name, field);
    ReportText(name, letter);
}

static void ReportStep(LPCWSTR key) {
    WCHAR name[64];
    wcscpy(name, key);
    wcscat(name, TEXT(".order"));
    ReportText(name, Order);
    Order[0] = 0;
    ReportLetter(key, TEXT(".active"), GetActiveWindow());
    ReportLetter(key, TEXT(".foreground"), GetForegroundWindow());
    ReportLetter(key, TEXT(".focus"), GetFocus());
}

// A window named by the letter of `index` from its first message on.
static HWND MakeWindow(int index, DWORD style, HWND parent) {
    HWND window;
    Naming = index;
    window = CreateWindowExW(0, TEXT("ActivationProbe"), TEXT("probe"), style, 0, 30, 200, 200,
                             parent, (HMENU)(INT_PTR)(parent != NULL ? index : 0), Instance, NULL);
    Naming = -1;
    NameWindow(window, index);
    return window;
}

static HWND MakeChild(HWND parent, int index) {
    return MakeWindow(index, WS_CHILD | WS_VISIBLE | WS_TABSTOP, parent);
}

static INT_PTR CALLBACK ProbeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            NameWindow(dialog, 5);
            NameWindow(GetDlgItem(dialog, IDC_ACTIVATION_EDIT), 6);
            Note(dialog, TEXT("initdialog"), IsWindowVisible(dialog), GetFocus());
            PostMessageW(dialog, WM_APP, 0, 0);
            return TRUE;
        case WM_APP:
            // The first message the dialog takes from its queue.
            Note(dialog, TEXT("posted"), IsWindowVisible(dialog), GetFocus());
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                Note(dialog, TEXT("command"), IsWindowVisible(dialog), GetFocus());
                EndDialog(dialog, IDOK);
            }
            return TRUE;
        default:
            NoteActivation(dialog, message, wParam, lParam);
            return FALSE;
    }
}

// WM_MOUSEACTIVATE's default for a child: its parent's answer, or MA_ACTIVATE when the parent
// gives none of its own.
static void ReportMouseActivate(HWND parent, HWND child) {
    static const LRESULT answers[] = {0, MA_NOACTIVATE, MA_ACTIVATEANDEAT, MA_NOACTIVATEANDEAT};
    static LPCWSTR const keys[] = {TEXT("mouseactivate.default"), TEXT("mouseactivate.noactivate"),
                                   TEXT("mouseactivate.activateandeat"),
                                   TEXT("mouseactivate.noactivateandeat")};
    int index;
    for (index = 0; index < 4; ++index) {
        ParentAnswer = answers[index];
        ReportNumber(keys[index], (LONG)SendMessageW(child, WM_MOUSEACTIVATE, (WPARAM)parent,
                                                     MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)));
    }
    ParentAnswer = 0;
    ReportText(TEXT("mouseactivate.order"), Order);
    Order[0] = 0;
}

static void ReportDialog(HWND owner) {
    HRSRC found = FindResourceW(Instance, MAKEINTRESOURCE(IDD_ACTIVATION_PROBE), RT_DIALOG);
    LPCDLGTEMPLATE dialogTemplate =
        found != NULL ? (LPCDLGTEMPLATE)LockResource(LoadResource(Instance, found)) : NULL;
    if (dialogTemplate == NULL) {
        ReportNumber(TEXT("dialog.template_found"), 0);
        return;
    }
    ReportNumber(TEXT("dialog.result"), (LONG)DialogBoxIndirectParamW(Instance, dialogTemplate,
                                                                      owner, ProbeDialogProc, 0));
    ReportStep(TEXT("dialog"));
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
    WNDCLASSW windowClass = {};
    HWND first;
    HWND second;
    HWND third;
    if (!OpenReport(commandLine)) {
        return 1;
    }
    Instance = instance;
    windowClass.lpfnWndProc = ProbeProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = TEXT("ActivationProbe");
    RegisterClassW(&windowClass);

    // A: created visible. Its child B takes the focus.
    first = MakeWindow(0, WS_POPUP | WS_VISIBLE, NULL);
    ReportStep(TEXT("create_visible"));
    MakeChild(first, 1);
    SetFocus(Named[1]);
    ReportStep(TEXT("child_focus"));
    ReportMouseActivate(first, Named[1]);

    // C: a second window, created visible while A is active.
    second = MakeWindow(2, WS_POPUP | WS_VISIBLE, NULL);
    ReportStep(TEXT("show_second"));

    // D: created hidden, then shown.
    third = MakeWindow(3, WS_POPUP, NULL);
    ReportStep(TEXT("create_hidden"));
    ShowWindow(third, SW_SHOW);
    ReportStep(TEXT("show_hidden"));
    MakeChild(third, 4);
    SetFocus(Named[4]);
    Order[0] = 0;

    // Hidden while active: the next window in the z-order becomes active.
    ShowWindow(third, SW_HIDE);
    ReportStep(TEXT("hide"));

    // Destroyed while its child has the focus.
    ShowWindow(third, SW_SHOW);
    SetFocus(Named[4]);
    Order[0] = 0;
    DestroyWindow(third);
    ReportStep(TEXT("destroy"));

    // A brought to the front: it gets the focus itself, not its child's.
    SetForegroundWindow(first);
    ReportStep(TEXT("set_foreground"));

    // SetActiveWindow answers the window that was active.
    ReportLetter(TEXT("set_active"), TEXT(".previous"), SetActiveWindow(second));
    ReportStep(TEXT("set_active"));
    SetActiveWindow(first);
    SetFocus(Named[1]);
    Order[0] = 0;

    // A modal dialog owned by A, from its opening to its end.
    ReportDialog(first);

    // The last window destroyed while its child has the focus: no window is active after it.
    SetFocus(Named[1]);
    DestroyWindow(second);
    Order[0] = 0;
    DestroyWindow(first);
    ReportStep(TEXT("destroy_last"));
    CloseReport();
    return 0;
}
