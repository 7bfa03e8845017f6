// The PICS animation player: plays a .ani file in a window, its pictures
// kept in step with its sound by letting the sound drive them. Every time
// the wave device finishes one sound chunk (MM_WOM_DONE), StepPICS shows
// the next frame and reads the one after it, which queues its own chunk.
// A plain record with free functions; the animation media player owns one.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/QMCCanvas.h"
#include "graphics/QMCSavedArea.h"
#include "media/QMCAniFile.h"
#include "media/QMCWaveQueue.h"
#include "platform/gdi.h"

class QMCPanel;
class QMCPicsSource;

// States.
enum : std::int32_t {
    kPicsStopped = 1,
    kPicsPlaying = 2,
    kPicsPaused = 3,
    kPicsAtEnd = 4,
};

// Statuses beyond the file reader's (QMCAniStatus).
enum : int {
    kPicsNullPlayer = 1,
    kPicsNotAni = 2,
    kPicsFormatRefused = 13,
    kPicsWrongState = 14,
};

struct QMCPicsPlayer {
    std::uint32_t sizeEstimate = 0;
    std::uint32_t frameCount = 0;
    std::int32_t framesRead = 0;
    std::int32_t framesShown = 0;
    std::unique_ptr<QMCWaveQueue> soundQueue;
    // The current frame: kept as read (the first) or built, with its place.
    std::unique_ptr<QMCSavedArea> frameImage;
    // Whether the last frame read had a picture (else the previous one stays).
    bool frameHasImage = false;
    std::unique_ptr<QMCPicsSource> picsSource;
    std::unique_ptr<QMCAniSource> source;
    int displayDepth = 8;
    std::vector<std::uint8_t> soundSetup;
    plat::HWND window = nullptr;
    plat::HPALETTE palette = nullptr;
    bool preloaded = false;
    std::int32_t state = kPicsStopped;
    QMCPanel* backgroundPainter = nullptr;
    bool transparent = false;
    bool firstFramePending = true;
};

// Opens the animation (a "WINPICS" resource with `resource`, else an entry
// of the open resource library, else a file); null with the status.
QMCPicsPlayer* OpenPICS(const char* name, plat::HWND window, plat::HPALETTE palette, int* status, bool preload,
                        bool resource, std::int32_t originX, std::int32_t originY);
// The same over a source the caller makes (tests, memory).
QMCPicsPlayer* OpenPICSFrom(std::unique_ptr<QMCAniSource> source, plat::HWND window, plat::HPALETTE palette,
                            int* status, bool preload, std::int32_t originX, std::int32_t originY);
int PlayPICS(QMCPicsPlayer* player, QMCCanvas* canvas, QMCPanel* painter, std::int16_t playMode, bool transparent,
             bool noPainter, std::int32_t originX, std::int32_t originY);
// The Yes/No box when the sound device will not play the animation's
// sound: true to go on without sound; on No the player's state becomes 0.
bool AskContinueWithoutSound(QMCPicsPlayer* player);
// One finished sound chunk.
int StepPICS(QMCPicsPlayer* player, QMCCanvas* canvas, std::int32_t originX, std::int32_t originY);
int StopPICS(QMCPicsPlayer* player);
int ResumePICS(QMCPicsPlayer* player);
// To the frame at the byte offset; 1 when the seek and the frame read succeeded.
int SeekPICS(QMCPicsPlayer* player, QMCCanvas* canvas, std::int32_t frameNumber, std::uint32_t byteOffset);
int ClosePICS(QMCPicsPlayer* player);
std::int32_t GetPICSState(const QMCPicsPlayer* player);
std::int32_t GetPICSFramesShown(const QMCPicsPlayer* player);
int GetPICSFrameCount(const QMCPicsPlayer* player, std::uint32_t* count);
int ReadFrame(QMCPicsPlayer* player, QMCCanvas* canvas, bool first, std::int32_t originX, std::int32_t originY);
// Whether a finished buffer (the lParam of MM_WOM_DONE) is the player's.
bool IsPICSBuffer(const QMCPicsPlayer* player, const plat::WAVEHDR* header);
