// The window-class registry, window objects, the main window and the
// "Video" class.
#include "app/QMCWindowClass.h"

#include "app/QMCMainFrame.h"
#include "app/QMCScriptEngineService.h"
#include "core/QMCErrorReport.h"
#include "platform/gdi.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "platform/wm.h"

namespace {

// RegisterTitleWindowClasses sets this when any RegisterClassA fails, and it stays set until
// reset. A later call in that state registers nothing, unregisters every class and answers 0.
QMCFlag g_RegistrationFailed = 0;

// CreateRegisteredWindow calls these factories and passes the new object to CreateWindowExA as its
// create parameter.
QMCWindowObject* MakeMainWindowObject() { return new QMCMainWindowObject(); }
QMCWindowObject* MakeWindowObject() { return new QMCWindowObject(); }

QMCWindowClass MainClassDescriptor() {
    QMCWindowClass c;
    c.m_Name = "QMZuvav";
    c.m_Factory = MakeMainWindowObject;
    c.m_Proc = MainWindowProc;
    c.m_Background = static_cast<plat::HBRUSH>(plat::GetStockObject(plat::WHITE_BRUSH));
    c.m_IconId = 1900;
    c.m_NoClose = 0;
    c.m_Cursor = plat::LoadCursorA(nullptr, plat::IDC_ARROW);
    c.m_DoubleClicks = 1;
    return c;
}

// The null brush leaves the background unpainted. Together with WM_ERASEBKGND answering 1, nothing
// is drawn over the video.
QMCWindowClass VideoClassDescriptor() {
    QMCWindowClass c;
    c.m_Name = "Video";
    c.m_Factory = MakeWindowObject;
    c.m_Proc = VideoWindowProc;
    c.m_Background = static_cast<plat::HBRUSH>(plat::GetStockObject(plat::NULL_BRUSH));
    c.m_IconId = 1900;
    c.m_NoClose = 0;
    c.m_Cursor = plat::LoadCursorA(nullptr, plat::IDC_ARROW);
    c.m_DoubleClicks = 1;
    return c;
}

// The two classes, registered by static initialisers before WinMain
// ("Video" after "QMZuvav", so iteration meets it first).
QMCWindowClassRegistration g_MainClass(MainClassDescriptor(), 0);
QMCWindowClassRegistration g_VideoClass(VideoClassDescriptor(), 0);

// The executable's own instance is used both to register the classes and to create the windows.
plat::HINSTANCE ModuleInstance() { return plat::GetModuleHandleA(nullptr); }

}  // namespace

// ---- the registry ----

QMCWindowClassRegistry& QMCWindowClassRegistry::Get() {
    // The registry is allocated once and never deleted, so it is still there when static
    // registration objects call Remove from their destructors at shut-down.
    static QMCWindowClassRegistry* registry = new QMCWindowClassRegistry();
    return *registry;
}

QMCWindowClassRegistry::~QMCWindowClassRegistry() {
    // Frees the nodes from head to tail; each entry goes with its node.
    while (m_Head != nullptr) {
        Node* next = m_Head->next;
        delete m_Head;
        m_Head = next;
    }
}

QMCWindowClassEntry* QMCWindowClassRegistry::Find(const char* name) {
    const QMCBaseString key(name);
    for (Node* n = m_Head; n != nullptr; n = n->next) {
        if (n->entry.m_Name.IsEqual(key)) return &n->entry;
    }
    return nullptr;
}

// A null or empty name is refused with 0. With a same-named entry at level 0, adding at level 1
// replaces it, while adding at level 0 again is refused and the old entry is kept.
QMCFlag QMCWindowClassRegistry::Add(const char* name, const QMCWindowClass& descriptor, std::int32_t level) {
    if (name == nullptr || name[0] == 0) return 0;
    if (QMCWindowClassEntry* old = Find(name)) {
        // Only a strictly higher level replaces the entry already there.
        if (level <= old->m_Level) return 0;
        Remove(name);
    }
    // New nodes go in at the head, so index 0 of GetAt is always the entry added last.
    Node* n = new Node();
    n->entry.m_Name = name;
    n->entry.m_Class = descriptor;
    n->entry.m_Level = level;
    n->next = m_Head;
    if (m_Head != nullptr) m_Head->prev = n;
    m_Head = n;
    // The tail is set only when the list was empty, because later nodes are added at the head.
    if (m_Tail == nullptr) m_Tail = n;
    ++m_Count;
    return 1;
}

// Unlinks the first node with an equal name, moving the head or tail when that node was at an end.
// An unknown name changes nothing.
void QMCWindowClassRegistry::Remove(const char* name) {
    const QMCBaseString key(name);
    for (Node* n = m_Head; n != nullptr; n = n->next) {
        if (!n->entry.m_Name.IsEqual(key)) continue;
        if (n->prev != nullptr) n->prev->next = n->next;
        else m_Head = n->next;
        if (n->next != nullptr) n->next->prev = n->prev;
        else m_Tail = n->prev;
        delete n;
        --m_Count;
        return;
    }
}

std::int32_t QMCWindowClassRegistry::GetCount() const { return m_Count; }

// Counts from the head, so a negative index or one past the end gives null.
QMCWindowClassEntry* QMCWindowClassRegistry::GetAt(std::int32_t index) {
    std::int32_t i = 0;
    for (Node* n = m_Head; n != nullptr; n = n->next, ++i) {
        if (i == index) return &n->entry;
    }
    return nullptr;
}

// The name is kept as its own copy so that the destructor can remove the entry by name.
QMCWindowClassRegistration::QMCWindowClassRegistration(const QMCWindowClass& descriptor, std::int32_t level)
    : m_Name(descriptor.m_Name.CStr()) {
    QMCWindowClassRegistry::Get().Add(descriptor.m_Name.CStr(), descriptor, level);
}

QMCWindowClassRegistration::~QMCWindowClassRegistration() { QMCWindowClassRegistry::Get().Remove(m_Name.CStr()); }

// ---- window objects ----

QMCWindowObject::~QMCWindowObject() {
    // This runs only when WM_DESTROY has not already handled the object and the window still
    // exists.
    if (m_AlreadyDestroyed == 0 && m_Window != nullptr && plat::IsWindow(m_Window)) {
        // Deleted by its owner first: the window goes too. The object stays
        // in window word 0 (marked) until WM_DESTROY detaches it, so that the
        // window's procedure knows it had an object and nothing is deleted
        // or announced twice.
        const plat::HWND window = m_Window;
        // The flag is set before DestroyWindow, which sends WM_DESTROY straight away.
        // DeleteOnDestroy then sees the flag and only clears the window word, so this object is
        // not deleted a second time.
        m_AlreadyDestroyed = 1;
        m_Window = nullptr;
        plat::DestroyWindow(window);
        // If the window survives DestroyWindow and still names this object, window word 0 is
        // cleared so that later messages find no freed object.
        if (plat::IsWindow(window) && FromWindow(window) == this) plat::SetWindowLongA(window, 0, 0);
    }
}

void QMCWindowObject::OnCreate() {}

plat::LRESULT QMCWindowObject::DefaultActivation(std::int32_t code, QMCFlag flag, std::int32_t value) {
    const auto other = static_cast<plat::WPARAM>(static_cast<std::intptr_t>(value));
    // Code 0 maps to WM_ACTIVATEAPP, 1 to WM_NCACTIVATE, 2 to WM_ACTIVATE with the flag made 1 or
    // 0, and 3 to set or kill focus with value as the other window. Any other code answers 0
    // without calling the default procedure.
    switch (code) {
        case 0: return plat::DefWindowProcA(m_Window, plat::WM_ACTIVATEAPP, static_cast<plat::WPARAM>(flag), value);
        case 1: return plat::DefWindowProcA(m_Window, plat::WM_NCACTIVATE, static_cast<plat::WPARAM>(flag), 0);
        case 2: return plat::DefWindowProcA(m_Window, plat::WM_ACTIVATE, flag != 0 ? 1 : 0, value);
        case 3: return plat::DefWindowProcA(m_Window, flag != 0 ? plat::WM_SETFOCUS : plat::WM_KILLFOCUS, other, 0);
        default: return 0;
    }
}

QMCFlag QMCWindowObject::OnActivation(std::int32_t code, QMCFlag flag, std::int32_t value) {
    const plat::LRESULT r = DefaultActivation(code, flag, value);
    // The non-client activation answers what the default procedure answered.
    if (code == 1) return static_cast<QMCFlag>(r);
    // Every code other than 1 answers 1, whatever the default procedure returned.
    return 1;
}

QMCWindowObject* QMCWindowObject::FromWindow(plat::HWND window) {
    if (window == nullptr) return nullptr;
    // Window word 0 holds the object set by AttachOnCreate; a detached window holds 0 and so gives
    // null.
    return reinterpret_cast<QMCWindowObject*>(plat::GetWindowLongA(window, 0));
}

void QMCWindowObject::AttachOnCreate(plat::HWND window, plat::LPARAM createStruct) {
    const auto* cs = reinterpret_cast<const plat::CREATESTRUCTA*>(createStruct);
    // A window created without a create parameter gets no object, and FromWindow then answers null
    // for it.
    if (cs == nullptr || cs->lpCreateParams == nullptr) return;
    auto* object = static_cast<QMCWindowObject*>(cs->lpCreateParams);
    // The pointer is stored and the window set before OnCreate, so OnCreate and any messages it
    // causes can already find the object.
    plat::SetWindowLongA(window, 0, reinterpret_cast<plat::LONG_PTR>(object));
    object->SetWindow(window);
    object->OnCreate();
}

void QMCWindowObject::DeleteOnDestroy(plat::HWND window) {
    QMCWindowObject* object = FromWindow(window);
    if (object == nullptr) return;
    // The word is cleared before the delete, so messages sent while the object is being destroyed
    // find no object.
    plat::SetWindowLongA(window, 0, 0);
    // An object whose own deletion destroys the window is only detached.
    if (object->IsAlreadyDestroyed() != 0) return;
    // The flag is set first so that ~QMCWindowObject skips its DestroyWindow branch for a window
    // that is already going.
    object->SetAlreadyDestroyed(1);
    delete object;
}

QMCMainWindowObject::~QMCMainWindowObject() {
    // The derived destructor runs before the base one, so in both ways of deleting the object the
    // window handle is still set here.
    if (GetWindow() != nullptr) OnWindowClosing(GetWindow());
}

QMCFlag QMCMainWindowObject::OnActivation(std::int32_t code, QMCFlag flag, std::int32_t value) {
    return HandleMainWindowActivation(GetWindow(), code, flag, value, 1);
}

// ---- registration and creation ----

QMCFlag WindowClassRegistrationFailed() { return g_RegistrationFailed; }
void ResetWindowClassRegistrationFailed() { g_RegistrationFailed = 0; }

QMCFlag RegisterTitleWindowClasses(QMCStartupInfo& startup) {
    // When there is a previous instance, the classes are taken as already registered and 1 is
    // answered without registering anything.
    if (startup.m_PrevInstance != nullptr) return 1;
    QMCWindowClassRegistry& registry = QMCWindowClassRegistry::Get();
    const plat::HINSTANCE instance = ModuleInstance();
    for (std::int32_t i = 0; i < registry.GetCount(); ++i) {
        if (g_RegistrationFailed != 0) break;
        const QMCWindowClass& c = registry.GetAt(i)->m_Class;
        plat::WNDCLASSA wc;
        wc.style = (c.m_NoClose != 0 ? plat::CS_NOCLOSE : 0u) | (c.m_DoubleClicks != 0 ? plat::CS_DBLCLKS : 0u);
        wc.lpfnWndProc = c.m_Proc;
        wc.cbClsExtra = 0;
        // Four extra bytes per window hold window word 0, the object pointer read by FromWindow.
        wc.cbWndExtra = 4;
        wc.hInstance = instance;
        wc.hIcon = plat::LoadIconA(instance, plat::MAKEINTRESOURCEA(c.m_IconId));
        // A descriptor without a cursor falls back to the arrow.
        wc.hCursor = c.m_Cursor != nullptr ? c.m_Cursor : plat::LoadCursorA(nullptr, plat::IDC_ARROW);
        wc.hbrBackground = c.m_Background;
        wc.lpszMenuName = c.m_MenuName;
        wc.lpszClassName = c.m_Name.CStr();
        // A failure sets the flag, and the check at the top of the next pass ends the loop.
        if (plat::RegisterClassA(&wc) == 0) g_RegistrationFailed = 1;
    }
    if (g_RegistrationFailed != 0) {
        for (std::int32_t i = 0; i < registry.GetCount(); ++i) {
            // Every class in the registry is unregistered, including any that never got
            // registered; UnregisterClassA simply fails for those.
            plat::UnregisterClassA(registry.GetAt(i)->m_Class.m_Name.CStr(), instance);
        }
        return 0;
    }
    return 1;
}

plat::HWND CreateRegisteredWindow(const char* className, const QMCWindowParams& params) {
    QMCWindowClassEntry* entry = QMCWindowClassRegistry::Get().Find(className);
    if (entry == nullptr || entry->m_Class.m_Factory == nullptr) return nullptr;
    // The object is made before the window. It reaches WM_CREATE as lpCreateParams, where
    // AttachOnCreate stores it.
    QMCWindowObject* object = entry->m_Class.m_Factory();
    if (object == nullptr) return nullptr;
    // The handle CreateWindowExA returns is not kept. The window is read from the object instead,
    // so a class whose procedure never calls AttachOnCreate gives null here.
    plat::CreateWindowExA(0, entry->m_Class.m_Name.CStr(), params.m_Title.CStr(), params.m_Style, params.m_X, params.m_Y,
                          params.m_Width, params.m_Height, params.m_Parent, nullptr, ModuleInstance(), object);
    const plat::HWND window = object->GetWindow();
    if (window == nullptr) {
        // Fault mended: WM_CREATE never attached the window object, so no
        // window holds it, and it was left behind (a leak) when the window
        // was not made. It is deleted here.
        delete object;
        return nullptr;
    }
    return window;
}

plat::HWND CreateMainWindow(const char* title, std::int32_t width, std::int32_t height) {
    QMCWindowParams params;
    // A null title becomes empty.
    params.m_Title = title != nullptr ? title : "";
    params.m_X = 0;
    params.m_Y = 0;
    params.m_Width = width;
    params.m_Height = height;
    // A caption, system menu and minimise box, with no maximise box or sizing border.
    // WS_CLIPCHILDREN keeps the frame's own painting out of child windows.
    params.m_Style = plat::WS_CAPTION | plat::WS_SYSMENU | plat::WS_MINIMIZEBOX | plat::WS_CLIPCHILDREN;
    params.m_Parent = nullptr;
    // The class is looked up by name, so a higher-level registration of "QMZuvav" would supply a
    // different descriptor and factory.
    const plat::HWND window = CreateRegisteredWindow("QMZuvav", params);
    if (window == nullptr) {
        // On failure the current frame's busy state is cleared before the error box, and null is
        // returned.
        QMCMainFrame::ClearBusyOfCurrent();
        ErrorBoxOk(1019);
        return nullptr;
    }
    return FocusMainWindowAndRealizePalette(window, QMCMainFrame::GetPalette);
}

plat::HWND FocusMainWindowAndRealizePalette(plat::HWND window, plat::HPALETTE (*getPalette)()) {
    plat::SetFocus(window);
    const plat::HDC dc = plat::GetDC(window);
    // Without a DC the window is still returned, but its palette is not realised.
    if (dc == nullptr) return window;
    const plat::HPALETTE palette = getPalette();
    if (palette != nullptr) {
        // The static colours stay the display's; the title's own colours may
        // not be collapsed onto them.
        plat::PALETTEENTRY entries[256];
        // Only a full 256-entry palette is rewritten; any other size is realised as it is.
        const plat::UINT count = plat::GetPaletteEntries(palette, 0, 256, entries);
        if (count == 256) {
            // On an 8-bit display, entries 0-9 and 246-255 are copied from the system palette. At
            // any depth, entries 10-245 are marked PC_NOCOLLAPSE.
            if (plat::GetDeviceCaps(dc, plat::BITSPIXEL) == 8) {
                plat::GetSystemPaletteEntries(dc, 0, 10, entries);
                plat::GetSystemPaletteEntries(dc, 246, 10, entries + 246);
            }
            for (int i = 10; i < 246; ++i) entries[i].peFlags = plat::PC_NOCOLLAPSE;
            plat::SetPaletteEntries(palette, 0, 256, entries);
        }
        // The palette is selected as foreground and realised. The old palette is then put back as
        // background, so the DC is released with what it had.
        const plat::HPALETTE old = plat::SelectPalette(dc, palette, plat::FALSE);
        plat::RealizePalette(dc);
        plat::SelectPalette(dc, old, plat::TRUE);
    }
    plat::ReleaseDC(window, dc);
    return window;
}

plat::LRESULT VideoWindowProc(plat::HWND window, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    switch (message) {
        case plat::WM_CREATE:
            QMCWindowObject::AttachOnCreate(window, lParam);
            return 0;
        case plat::WM_DESTROY:
            QMCWindowObject::DeleteOnDestroy(window);
            return 0;
        case plat::WM_ERASEBKGND: return 1;
        // A click stops all media with 0. Only MCI notification codes 1 and 4 stop media, with 1;
        // other codes are just answered 1.
        case plat::WM_LBUTTONUP: ScriptEngine().StopAllMedia(0); return 1;
        case plat::MM_MCINOTIFY:
            if (wParam == 1 || wParam == 4) ScriptEngine().StopAllMedia(1);
            return 1;
        default: return plat::DefWindowProcA(window, message, wParam, lParam);
    }
}
