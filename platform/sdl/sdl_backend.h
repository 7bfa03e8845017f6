// The SDL2 backend: a real window showing the screen, real time, mouse and
// keyboard input and real message boxes. It is its own library
// (pw_platform_sdl) so that only the program links SDL; tests and tools stay
// on the headless backend.
#pragma once

namespace plat {

// Makes StartBackend open an SDL window when it is not asked to stay
// headless. Called once at the program's start, before StartBackend.
void RegisterSdlBackend();

// Wave output through the sound card (the SDL backend turns it on while its
// window is open); off, wave devices use the headless sink.
void UseSdlWaveOutput(bool on);

// Test hook: queues a focus change of the window, as the window system sends
// one when another window takes or gives back the focus.
void PushSdlFocusChange(bool gained);

// Test hook: queues input as the window system sends it: a left click at
// (x, y) (press and release; `clicks` is its place in a quick run of
// clicks, as the window system counts them), the A key (down and up), or
// the close box.
enum class SdlTestInput { Click, Key, Close };
void PushSdlInput(SdlTestInput what, int x = 0, int y = 0, int clicks = 1);

}  // namespace plat
