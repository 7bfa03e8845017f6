// Window classes and window objects.
//
// Every window of the program is created through one registry of window
// classes (CreateRegisteredWindow) and carries its window object in window
// word 0. Two classes are registered at start-up: "QMZuvav" (the main
// window, page windows and the splash window; MainWindowProc) and "Video"
// (a child class with VideoWindowProc). Each has a static registration
// object that adds its descriptor to the registry before WinMain runs.
#pragma once

#include <cstdint>

#include "app/QMCStartupInfo.h"
#include "core/QMCObList.h"
#include "core/QMCObject.h"
#include "core/QMCString.h"
#include "platform/win_types.h"

class QMCWindowObject;

// The descriptor of one class (a plain record kept by value).
struct QMCWindowClass {
    QMCOwnedString m_Name;
    QMCWindowObject* (*m_Factory)() = nullptr;
    plat::WNDPROC m_Proc = nullptr;
    plat::HBRUSH m_Background = nullptr;
    const char* m_MenuName = nullptr;
    std::uint16_t m_IconId = 0;
    QMCFlag m_NoClose = 0;
    plat::HCURSOR m_Cursor = nullptr;
    QMCFlag m_DoubleClicks = 0;
};

// Creation parameters.
struct QMCWindowParams {
    QMCOwnedString m_Title;
    std::int32_t m_X = 0;
    std::int32_t m_Y = 0;
    std::int32_t m_Width = 0;
    std::int32_t m_Height = 0;
    std::uint32_t m_Style = 0;
    plat::HWND m_Parent = nullptr;
};

// One registry entry: the class name, a copy of the descriptor, the level.
struct QMCWindowClassEntry {
    QMCOwnedString m_Name;
    QMCWindowClass m_Class;
    std::int32_t m_Level = 0;
};

// The registry of classes: newest first. Adding a name already present
// replaces the old entry only when the new level is strictly higher.
class QMCWindowClassRegistry {
public:
    QMCWindowClassRegistry() = default;
    ~QMCWindowClassRegistry();
    QMCWindowClassRegistry(const QMCWindowClassRegistry&) = delete;
    QMCWindowClassRegistry& operator=(const QMCWindowClassRegistry&) = delete;

    // 1 when the entry was added (or replaced an older one), 0 when dropped.
    QMCFlag Add(const char* name, const QMCWindowClass& descriptor, std::int32_t level);
    void Remove(const char* name);
    // The entry of that name (case-insensitive), or null.
    QMCWindowClassEntry* Find(const char* name);
    // Iteration, newest first: index 0 .. GetCount() - 1.
    std::int32_t GetCount() const;
    QMCWindowClassEntry* GetAt(std::int32_t index);

    static QMCWindowClassRegistry& Get();

private:
    struct Node {
        QMCWindowClassEntry entry;
        Node* prev = nullptr;
        Node* next = nullptr;
    };
    Node* m_Head = nullptr;
    Node* m_Tail = nullptr;
    std::int32_t m_Count = 0;
};

// A static registration object: adds its class at construction and removes
// the entry of that name at destruction.
class QMCWindowClassRegistration {
public:
    QMCWindowClassRegistration(const QMCWindowClass& descriptor, std::int32_t level);
    ~QMCWindowClassRegistration();

private:
    QMCOwnedString m_Name;
};

// The object attached to a window (window word 0).
class QMCWindowObject : public QMCObject {
public:
    QMCWindowObject() = default;
    // Unless the window is already being destroyed: destroys the window
    // (whose WM_DESTROY then detaches the object without deleting it).
    ~QMCWindowObject() override;
    // Called once after the object is attached; does nothing.
    virtual void OnCreate();
    // code 0 application activation, 1 non-client activation, 2 window
    // activation, 3 focus; the base hands each to the default procedure.
    virtual QMCFlag OnActivation(std::int32_t code, QMCFlag flag, std::int32_t value);

    plat::HWND GetWindow() const { return m_Window; }
    void SetWindow(plat::HWND window) { m_Window = window; }
    QMCFlag IsAlreadyDestroyed() const { return m_AlreadyDestroyed; }
    void SetAlreadyDestroyed(QMCFlag flag) { m_AlreadyDestroyed = flag; }

    // The object in window word 0 of a window (null for none).
    static QMCWindowObject* FromWindow(plat::HWND window);
    // WM_CREATE: attaches the object given as the creation parameter (window
    // word 0 := object; object's window := handle) and calls OnCreate.
    static void AttachOnCreate(plat::HWND window, plat::LPARAM createStruct);
    // WM_DESTROY: sets the object's already-destroyed flag and deletes it.
    static void DeleteOnDestroy(plat::HWND window);

protected:
    // What the base OnActivation hands to the default procedure.
    plat::LRESULT DefaultActivation(std::int32_t code, QMCFlag flag, std::int32_t value);

private:
    plat::HWND m_Window = nullptr;
    QMCFlag m_AlreadyDestroyed = 0;
};

// The objects of class "QMZuvav".
class QMCMainWindowObject : public QMCWindowObject {
public:
    QMCMainWindowObject() = default;
    // Sends the closing notice (OnWindowClosing) first.
    ~QMCMainWindowObject() override;
    // HandleMainWindowActivation with the stop-media flag 1.
    QMCFlag OnActivation(std::int32_t code, QMCFlag flag, std::int32_t value) override;
};

// Registers every class of the registry with the platform; 1 on success
// (and when there is a previous instance, without registering anything).
// A failure unregisters all the classes and answers 0.
QMCFlag RegisterTitleWindowClasses(QMCStartupInfo& startup);
// A window of a registered class; 0 when the class is unknown or creation failed.
plat::HWND CreateRegisteredWindow(const char* className, const QMCWindowParams& params);
// The main window: class "QMZuvav" at (0, 0), caption, system menu and
// minimise box; the application palette prepared and realised. On failure
// ends the busy state, shows message 1019 and answers 0.
plat::HWND CreateMainWindow(const char* title, std::int32_t width, std::int32_t height);
// Gives a new main window the focus and realises the title's palette in it
// (`getPalette` is asked only once the window has a DC): the twenty static
// colours follow the display on an 8-bit screen and the title's own 236 may
// not be collapsed onto them. Answers the window.
plat::HWND FocusMainWindowAndRealizePalette(plat::HWND window, plat::HPALETTE (*getPalette)());
// The procedure of class "Video".
plat::LRESULT VideoWindowProc(plat::HWND window, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
// Whether the registration of a class with the platform failed (start-up).
QMCFlag WindowClassRegistrationFailed();
void ResetWindowClassRegistrationFailed();

// Defined with the main window procedure (app/QMCMainWindowProc.cpp); a
// plain fallback stands in for each until that file exists.
plat::LRESULT MainWindowProc(plat::HWND window, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
QMCFlag HandleMainWindowActivation(plat::HWND window, std::int32_t code, QMCFlag flag, std::int32_t value,
                                   QMCFlag stopMedia);
void OnWindowClosing(plat::HWND window);
