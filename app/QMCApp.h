// The application object and the message loop.
//
// The program has one global application object: the first QMCApp made,
// unless a later one has a strictly higher level. The loop runs one pass at
// a time (RunPass); each pass gives the application idle time while no
// message waits, then reads one message and translates and dispatches it.
#pragma once

#include <cstdint>

#include "app/QMCStartupInfo.h"
#include "core/QMCObject.h"
#include "platform/win_types.h"

class QMCApp : public QMCObject {
public:
    explicit QMCApp(std::int32_t level);
    // Leaves the global application object as it is.
    ~QMCApp() override;

    // Starts the program; non-zero when it may run. The default registers
    // the window classes and answers their result.
    virtual QMCFlag Init(QMCStartupInfo& startup);
    // Ends the program; also runs when Init failed. Does nothing by default.
    virtual void Exit();
    // One pass of the message loop; 0 when the loop is to end.
    virtual QMCFlag RunPass();
    // Idle time while no message waits; non-zero while more is wanted.
    virtual QMCFlag OnIdle(std::uint32_t idleCount);
    virtual void TranslateMessage(plat::MSG* message);
    virtual void DispatchMessage(plat::MSG* message);

    std::int32_t GetLevel() const { return m_Level; }

    // The global application object (null before the first is made).
    static QMCApp* GetApp();
    // Puts `app` in place as the global application object (tests).
    static void SetApp(QMCApp* app);

private:
    std::int32_t m_Level;
};

// One pass of the message loop (the body of QMCApp::RunPass).
QMCFlag RunMessagePass();

// The one message record every pass reads into; its wParam after the loop
// is the exit code.
plat::MSG& GetAppMessageRecord();
// The idle count: the number of idle calls since a message last arrived
// (a wave-out-done message does not reset it).
std::uint32_t GetIdleCount();
void SetIdleCount(std::uint32_t count);
// The started flag: 0 until WinMain starts.
QMCFlag GetAppStartedFlag();
void SetAppStartedFlag(QMCFlag started);
