/*
 * Opens and closes pop-up page windows with a sound and an optional zoom chosen by a style index.
 * Both entry points hold the main frame busy through a PopupBusy guard for the whole call. Each
 * looks its style up through GetPopupTransition, plays that style's sound, and zooms only when the
 * style's value is kZoomStyle; none of this happens while effects are suppressed. Opening zooms
 * before the window is created. Closing hides and destroys the window and lets the other open
 * pages repaint before it zooms. One helper builds the sound names for both directions, which
 * differ only in their prefixes.
 */
#include "stage/QMCPopupWindow.h"

#include <string>

#include "app/QMCMainFrame.h"
#include "app/QMCWindowClass.h"
#include "core/QMCFileHelpers.h"
#include "graphics/QMCZoomBox.h"
#include "platform/debug.h"
#include "platform/windows.h"
#include "script/QMCTemplateStore.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCPageWindow.h"
#include "stage/QMCTransition.h"

namespace {

// Any other style value opens or closes without a zoom.
constexpr std::int32_t kZoomStyle = 1;

// Holds the frame busy for one opening or closing, unless it already was.
class PopupBusy {
public:
    PopupBusy() : m_Frame(QMCMainFrame::Get()) {
        // A frame that is already busy is left alone, so a nested opening does not clear the busy
        // state its caller set.
        if (m_Frame != nullptr && m_Frame->IsBusy() == 0) {
            m_Frame->SetBusy();
            m_Set = true;
        }
    }
    ~PopupBusy() {
        if (m_Set) m_Frame->ClearBusy();
    }
    PopupBusy(const PopupBusy&) = delete;
    PopupBusy& operator=(const PopupBusy&) = delete;

private:
    QMCMainFrame* m_Frame;
    bool m_Set = false;
};

bool EffectsAllowed() { return QMCFramePages::AreEffectsSuppressed() == 0; }

// The sound of the style: "@..." names as they are (with `atPrefix`), else
// the nav folder's file with `navPrefix` when it exists.
QMCString StyleSound(const QMCBaseString& style, const QMCBaseString& dataDirectory, const char* atPrefix,
                     const char* navPrefix) {
    const std::string name(style.GetData(), static_cast<std::size_t>(style.GetLength()));
    // An empty style name means no sound.
    if (name.empty()) return QMCString();
    // No file check is made here: name "@chime" with atPrefix "@r" gives "@rchime".
    if (name[0] == '@') return QMCString((std::string(atPrefix) + name.substr(1)).c_str());
    const std::string sound = std::string(navPrefix) + name;
    const std::string dir(dataDirectory.GetData(), static_cast<std::size_t>(dataDirectory.GetLength()));
    // The wave file must exist: with navPrefix "nav\" and name "door" the file checked is
    // dir\nav\door.wav, and the answer is "nav\door" without the extension.
    if (FileExists((dir + "\\" + sound + ".wav").c_str()) == 0) return QMCString();
    return QMCString(sound.c_str());
}

QMCString DataDirectory() {
    QMCString dir;
    if (QMCTemplateStore* store = PageTemplateStore()) store->GetDataDirectory(dir);
    return dir;
}

// Plays the sound through the media layer's navigation-sound hook (nothing
// without one or while narration is off).
void PlayPopupSound(const QMCString& sound) {
    if (sound.IsEmpty()) return;
    QMCMainFrame* frame = QMCMainFrame::Get();
    // A missing frame does not stop the sound; only narration being off does.
    if (frame != nullptr && frame->IsNarrationOff() != 0) return;
    if (QMCTransitionSoundHook hook = GetTransitionSoundHook()) hook(sound.CStr(), nullptr);
}

// Plays the style's opening or closing sound; answers the style's value.
std::int32_t StartStyle(std::int32_t styleIndex, QMCString (*sound)(const QMCBaseString&, const QMCBaseString&)) {
    std::int32_t value = 0;
    QMCString name;
    // This fills the style's value and sound name from its index, and the sound plays before the
    // caller decides whether to zoom.
    GetPopupTransition(styleIndex, value, name);
    PlayPopupSound(sound(name, DataDirectory()));
    return value;
}

}  // namespace

QMCString PopupOpeningSound(const QMCBaseString& style, const QMCBaseString& dataDirectory) {
    return StyleSound(style, dataDirectory, "@", "nav\\");
}

QMCString PopupClosingSound(const QMCBaseString& style, const QMCBaseString& dataDirectory) {
    return StyleSound(style, dataDirectory, "@r", "nav\\r");
}

plat::HWND OpenPopupWindow(const char* title, std::int32_t x, std::int32_t y, std::int32_t width,
                           std::int32_t height, plat::HWND parent, std::int32_t styleIndex, QMCPoint* start,
                           plat::DWORD windowStyle) {
    const PopupBusy busy;
    // StartStyle runs only when effects are allowed, so suppressing effects also silences the
    // sound.
    if (EffectsAllowed() && StartStyle(styleIndex, PopupOpeningSound) == kZoomStyle) {
        QMCPoint from;
        if (start != nullptr) {
            from = *start;
        } else if (QMCMainFrame* frame = QMCMainFrame::Get()) {
            // With neither a start point nor a frame, `from` keeps its default-constructed value.
            from = frame->GetMouseDownPoint();
        }
        plat::POINT origin{0, 0};
        // This turns client coordinates of the parent into screen coordinates; with no parent the
        // offset stays 0,0.
        if (parent != nullptr) plat::ClientToScreen(parent, &origin);
        from = QMCPoint(from.x + origin.x, from.y + origin.y);
        if (start != nullptr) *start = from;
        // The zoom grows from a zero-size rectangle at the point: from (50,60,50,60) to
        // (100,100,400,300) for x 100, y 100, width 300 and height 200.
        ZoomBox(QMCRect(from.x, from.y, from.x, from.y), QMCRect(x, y, x + width, y + height), 1);
    }
    QMCWindowParams params;
    // A null title becomes an empty one.
    params.m_Title = title != nullptr ? title : "";
    params.m_X = x;
    params.m_Y = y;
    params.m_Width = width;
    params.m_Height = height;
    params.m_Style = windowStyle;
    params.m_Parent = parent;
    plat::HWND window = CreateRegisteredWindow("QMZuvav", params);
    if (window == nullptr) PW_DEBUG(Pages, "pop-up window %dx%d at %d,%d not created", width, height, x, y);
    return window;
}

QMCFlag ClosePopupWindow(plat::HWND window, std::int32_t styleIndex, const QMCPoint* end) {
    const PopupBusy busy;
    // A window that is already gone answers 0 with no sound and no zoom.
    if (window == nullptr || !plat::IsWindow(window)) {
        PW_DEBUG(Pages, "pop-up window to close is gone already");
        return 0;
    }
    plat::RECT r{};
    // The rectangle is read before the window is destroyed, because the closing zoom starts from
    // it.
    plat::GetWindowRect(window, &r);
    plat::ShowWindow(window, plat::SW_HIDE);
    // What lay behind is painted again before the zoom draws over it.
    QMCPageList& open = QMCFramePages::GetPageList();
    for (QMCPageWindow* p = open.GetHead(); p != nullptr; p = open.GetNext(p)) {
        // The closing window itself and stale handles are skipped.
        if (p->GetHwnd() != nullptr && p->GetHwnd() != window && plat::IsWindow(p->GetHwnd())) {
            plat::UpdateWindow(p->GetHwnd());
        }
    }
    plat::DestroyWindow(window);
    if (EffectsAllowed() && StartStyle(styleIndex, PopupClosingSound) == kZoomStyle) {
        // Without an end point the zoom shrinks toward the old bottom-right corner.
        const QMCPoint to = end != nullptr ? *end : QMCPoint(r.right, r.bottom);
        ZoomBox(QMCRect(r.left, r.top, r.right, r.bottom), QMCRect(to.x, to.y, to.x, to.y), 0);
    }
    return 1;
}
