// The settings dialog's content scrolls with the dialog's own vertical scroll bar: the range
// follows the dialog's height, and every control stands the bar's position above its place in
// the template. The bar keeps its position within 0 .. max(0, nMax - nPage + 1) by itself, so
// these cases only hand it positions and read back where it put them.
#include "settings.h"

// A page step, and a line step, which is three pages.
#define SCROLL_PAGE 30
#define SCROLL_LINE 90

static void ReadScrollBar(UINT Mask, SCROLLINFO* Info) {
    Info->cbSize = sizeof(SCROLLINFO);
    Info->fMask = Mask;
    GetScrollInfo(SettingsWindow, SB_VERT, Info);
}

// Moves every control by Distance pixels, down when it is positive.
static void ScrollContent(int Distance) {
    ScrollWindowEx(SettingsWindow, 0, Distance, NULL, NULL, NULL, NULL,
                   SW_SCROLLCHILDREN | SW_INVALIDATE);
}

// The range is the part of the content that the new height leaves out. When everything fits
// the content goes back to its template place first. A smaller range can also clamp the position
// while some content is still left out; the content then follows the clamped position, so that
// every control stays exactly the position above its template place.
void SizeSettingsContent(int ClientHeight) {
    SCROLLINFO Info;
    int Max = ContentHeight - ClientHeight;
    ReadScrollBar(SIF_ALL, &Info);
    int Scrolled = Info.nPos;
    if (Max < 1) {
        ScrollContent(Scrolled);
        Scrolled = 0;
    }

    Info.cbSize = sizeof(SCROLLINFO);
    Info.fMask = SIF_RANGE | SIF_PAGE;
    Info.nMin = 0;
    Info.nMax = Max;
    Info.nPage = SCROLL_PAGE;
    SetScrollInfo(SettingsWindow, SB_VERT, &Info, TRUE);

    ReadScrollBar(SIF_POS, &Info);
    if (Info.nPos != Scrolled) {
        ScrollContent(Scrolled - Info.nPos);
    }
}

// Asks the bar for the position the scroll code wants and moves the content by what the bar
// allowed. Releasing the thumb and the end of a scroll action move nothing: the drag already
// moved the content as it went.
void ScrollSettingsContent(int Code) {
    SCROLLINFO Info;
    ReadScrollBar(SIF_ALL, &Info);
    int Old = Info.nPos;
    int Requested = Old;
    switch (Code) {
        case SB_LINEUP:
            Requested = Old - SCROLL_LINE;
            break;
        case SB_LINEDOWN:
            Requested = Old + SCROLL_LINE;
            break;
        case SB_PAGEUP:
            Requested = Old - (int)Info.nPage;
            break;
        case SB_PAGEDOWN:
            Requested = Old + (int)Info.nPage;
            break;
        case SB_THUMBTRACK:
            Requested = Info.nTrackPos;
            break;
        case SB_TOP:
            Requested = Info.nMin;
            break;
        case SB_BOTTOM:
            Requested = Info.nMax;
            break;
    }

    Info.cbSize = sizeof(SCROLLINFO);
    Info.fMask = SIF_POS;
    Info.nPos = Requested;
    SetScrollInfo(SettingsWindow, SB_VERT, &Info, TRUE);
    ReadScrollBar(SIF_POS, &Info);
    if (Info.nPos != Old) {
        ScrollContent(Old - Info.nPos);
    }
}
