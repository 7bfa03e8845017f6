/*
 * Builds the bytes of the animation files the tools write. Each file is a header holding the frame
 * count, the two pre-roll factors and a wave-format block, then one chunk per pre-roll sound and
 * one per frame; each chunk is a 28-byte header followed by its sound and its picture.
 * AniFileBytes lays the file out and AppendChunkHeader writes the sizes. StoredPicture chooses
 * between the even-padded rows from FrameRows and their EncodeAniRuns coding. The sample builders
 * make one bouncing-ball animation and derive coded, silent and damaged variants from it, and
 * ToneAnimation lets a caller draw each frame over a 255 background.
 */
#include "tools/lib/AniWriter.h"

#include <cmath>

#include "core/QMCArchive.h"
#include "core/QMCByteOrder.h"
#include "tools/lib/PageDataWriter.h"
#include "tools/lib/TitleBitmapWriter.h"

namespace pwtools {

namespace {

using Bytes = std::vector<std::uint8_t>;

// kToneChunk is 1102 samples after integer division, a tenth of a second at this rate.
constexpr std::uint32_t kToneRate = 11025;
constexpr std::uint32_t kToneChunk = kToneRate / 10;  // the sound of one frame

// The caller keeps phase and each sample advances it, so one chunk continues the previous chunk's
// sine without a jump. level is the swing around the 128 midpoint, so 20 gives samples from 108 to
// 148.
Bytes Tone(double hertz, std::uint32_t samples, double level, std::uint32_t& phase) {
    Bytes out(samples);
    for (auto& s : out) {
        s = static_cast<std::uint8_t>(128 + level * std::sin(2 * M_PI * hertz * phase / kToneRate));
        ++phase;
    }
    return out;
}

// The frame's rows as stored uncoded: each padded to an even width.
Bytes FrameRows(const AniFrame& frame) {
    Bytes out;
    const int w = frame.right - frame.left;
    const int h = frame.bottom - frame.top;
    for (int y = 0; y < h; ++y) {
        const auto row = frame.pixels.begin() + static_cast<std::ptrdiff_t>(y) * w;
        out.insert(out.end(), row, row + w);
        if (w % 2 != 0) out.push_back(0);
    }
    return out;
}

// What the frame stores: its rows, or their coding when asked and smaller.
Bytes StoredPicture(const AniFrame& frame) {
    // A frame without pixels stores nothing, and AppendChunkHeader then writes an image size of 0
    // for it.
    if (frame.pixels.empty()) return {};
    Bytes rows = FrameRows(frame);
    if (!frame.coded) return rows;
    Bytes coded = EncodeAniRuns(rows);
    // When coding does not shrink the rows it is dropped, so a coded frame can still be stored
    // raw; its stored size then equals the header's padded image size.
    return coded.size() < rows.size() ? coded : rows;
}

// The header is always 28 bytes: a 16-bit 1, the sound size, the left, top, right and bottom
// (zeros for a pre-roll chunk), the padded image size, the stored size and six zero bytes.
// SampleBrokenAnimationBytes counts on that length.
void AppendChunkHeader(Bytes& out, std::uint32_t soundBytes, const AniFrame* frame, std::uint32_t storedSize) {
    QMCByteOrder::AppendLE16(out, 1);
    QMCByteOrder::AppendLE32(out, soundBytes);
    std::uint32_t imageSize = 0;
    if (frame != nullptr && !frame->pixels.empty()) {
        // This rounds the width up to even, the same way FrameRows pads: a width of 5 gives 6
        // bytes.
        const std::uint32_t rowBytes = (static_cast<std::uint32_t>(frame->right - frame->left) + 1) & ~1u;
        imageSize = rowBytes * static_cast<std::uint32_t>(frame->bottom - frame->top);
    }
    for (std::int16_t v : {frame ? frame->left : std::int16_t{0}, frame ? frame->top : std::int16_t{0},
                           frame ? frame->right : std::int16_t{0}, frame ? frame->bottom : std::int16_t{0}})
        QMCByteOrder::AppendLE16(out, static_cast<std::uint16_t>(v));
    QMCByteOrder::AppendLE32(out, imageSize);
    QMCByteOrder::AppendLE32(out, storedSize);
    out.insert(out.end(), 6, 0);
}

// The tone of one chunk: a sine of the given pitch, 8-bit unsigned.
Bytes Tone(double hertz, std::uint32_t samples, std::uint32_t& phase) {
    Bytes out(samples);
    for (auto& s : out) {
        // The amplitude is fixed at 60 and the rate is kSampleAniRate; the sample animations use
        // this overload. phase behaves as in the other overload.
        s = static_cast<std::uint8_t>(128 + 60 * std::sin(2 * M_PI * hertz * phase / kSampleAniRate));
        ++phase;
    }
    return out;
}

}  // namespace

// This is the 18-byte PCM wave format: tag 1, channels, rate, bytes per second, block align, bits
// and a zero extra size. Mono 8-bit gives a block align of 1, so bytes per second equals the rate.
Bytes PcmWaveFormat(std::uint16_t channels, std::uint32_t samplesPerSecond, std::uint16_t bitsPerSample) {
    Bytes out;
    const auto blockAlign = static_cast<std::uint16_t>(channels * bitsPerSample / 8);
    QMCByteOrder::AppendLE16(out, 1);
    QMCByteOrder::AppendLE16(out, channels);
    QMCByteOrder::AppendLE32(out, samplesPerSecond);
    QMCByteOrder::AppendLE32(out, samplesPerSecond * blockAlign);
    QMCByteOrder::AppendLE16(out, blockAlign);
    QMCByteOrder::AppendLE16(out, bitsPerSample);
    QMCByteOrder::AppendLE16(out, 0);
    return out;
}

// A run of 2 to 127 equal bytes becomes a count byte followed by the value. Any other bytes become
// a literal block: 0x80 plus the count (at most 127), then the bytes themselves. For example, A A
// A B C D D becomes 03 A 82 B C 02 D. Longer runs are split at 127.
Bytes EncodeAniRuns(const Bytes& rows) {
    constexpr std::size_t kMax = 0x7F;
    Bytes out;
    std::size_t i = 0;
    const std::size_t n = rows.size();
    auto runAt = [&](std::size_t at) {
        std::size_t r = 1;
        while (at + r < n && r < kMax && rows[at + r] == rows[at]) ++r;
        return r;
    };
    while (i < n) {
        if (const std::size_t r = runAt(i); r >= 2) {
            out.push_back(static_cast<std::uint8_t>(r));
            out.push_back(rows[i]);
            i += r;
            continue;
        }
        // Literal bytes up to the next run of two or more.
        std::size_t start = i;
        std::size_t count = 0;
        while (i < n && count < kMax && runAt(i) < 2) ++i, ++count;
        out.push_back(static_cast<std::uint8_t>(0x80 + count));
        out.insert(out.end(), rows.begin() + static_cast<std::ptrdiff_t>(start),
                   rows.begin() + static_cast<std::ptrdiff_t>(start + count));
    }
    return out;
}

// The first 14 bytes are a 16-bit 1, the frame count, the two pre-roll factors and the wave-format
// size; the format bytes follow. All pre-roll chunks come before the frame chunks.
Bytes AniFileBytes(const AniFile& file) {
    Bytes out;
    QMCByteOrder::AppendLE16(out, 1);
    QMCByteOrder::AppendLE32(out, static_cast<std::uint32_t>(file.frames.size()));
    QMCByteOrder::AppendLE16(out, file.prerollFactor1);
    QMCByteOrder::AppendLE16(out, file.prerollFactor2);
    QMCByteOrder::AppendLE32(out, static_cast<std::uint32_t>(file.waveFormat.size()));
    out.insert(out.end(), file.waveFormat.begin(), file.waveFormat.end());
    for (const Bytes& sound : file.preroll) {
        AppendChunkHeader(out, static_cast<std::uint32_t>(sound.size()), nullptr, 0);
        out.insert(out.end(), sound.begin(), sound.end());
    }
    for (const AniFrame& frame : file.frames) {
        // The picture is built before its header is written because the header carries its stored
        // size.
        const Bytes picture = StoredPicture(frame);
        AppendChunkHeader(out, static_cast<std::uint32_t>(frame.sound.size()), &frame,
                          static_cast<std::uint32_t>(picture.size()));
        out.insert(out.end(), frame.sound.begin(), frame.sound.end());
        out.insert(out.end(), picture.begin(), picture.end());
    }
    return out;
}

bool WriteAniFile(const AniFile& file, const std::string& path) {
    return WriteFileBytes(path, AniFileBytes(file));
}

// Both pre-roll chunks and every frame share one phase, so the tone runs on without a break from
// the pre-roll into the frames.
AniFile SampleAnimation() {
    AniFile file;
    file.waveFormat = PcmWaveFormat(1, kSampleAniRate, 8);
    file.prerollFactor1 = 1;
    file.prerollFactor2 = 2;
    std::uint32_t phase = 0;
    for (int i = 0; i < 2; ++i) file.preroll.push_back(Tone(330, kSampleAniSoundPerFrame, phase));
    const std::uint8_t field = CubeIndex(0, 2, 4);
    const std::uint8_t ball = CubeIndex(5, 4, 0);
    for (int k = 0; k < kSampleAniFrames; ++k) {
        TitleBitmap picture(kSampleAniWidth, kSampleAniHeight, field);
        // Rounded corners: the page shows through them.
        for (int y = 0; y < kSampleAniHeight; ++y)
            for (int x = 0; x < kSampleAniWidth; ++x) {
                // dx and dy are both negative only inside a 10-pixel corner square. Pixels there
                // that lie farther than 10 from the square's inner corner take 255. At the very
                // corner dx and dy are both -10, and 200 is greater than 100.
                const int dx = std::min(x, kSampleAniWidth - 1 - x) - 10;
                const int dy = std::min(y, kSampleAniHeight - 1 - y) - 10;
                if (dx < 0 && dy < 0 && dx * dx + dy * dy > 100) picture.Set(x, y, 255);
            }
        // The ball crosses once and bounces on the floor three times.
        const int cx = 16 + k * (kSampleAniWidth - 32) / (kSampleAniFrames - 1);
        // t is zero at k = 0 and at one third, two thirds and the end of the frames; these are the
        // floor contacts. cy puts the ball's centre 16 above the bottom at those points and at
        // most 60 higher in between.
        const double t = std::fabs(std::sin(k * M_PI * 3 / (kSampleAniFrames - 1)));
        const int cy = kSampleAniHeight - 16 - static_cast<int>(t * 60);
        picture.FillCircle(cx, cy, 12, ball);
        // The frame's right and bottom are the picture's size, and its pixels are copied row by
        // row. Its tone runs from 330 Hz on the floor up to 660 Hz at the top of a bounce.
        AniFrame frame;
        frame.right = kSampleAniWidth;
        frame.bottom = kSampleAniHeight;
        frame.pixels.resize(static_cast<std::size_t>(kSampleAniWidth) * kSampleAniHeight);
        for (int y = 0; y < kSampleAniHeight; ++y)
            for (int x = 0; x < kSampleAniWidth; ++x)
                frame.pixels[static_cast<std::size_t>(y) * kSampleAniWidth + x] = picture.At(x, y);
        // The pitch rises as the ball leaves the floor.
        frame.sound = Tone(330 + 330 * t, kSampleAniSoundPerFrame, phase);
        file.frames.push_back(std::move(frame));
    }
    return file;
}

AniFile SampleCodedAnimation() {
    AniFile file = SampleAnimation();
    // Coding is only requested here; StoredPicture still keeps the raw rows of any frame whose
    // coding is not smaller.
    for (AniFrame& frame : file.frames) frame.coded = true;
    return file;
}

AniFile SampleSilentAnimation() {
    AniFile file = SampleAnimation();
    // With zero factors, no pre-roll and empty frame sounds, every chunk header records a sound
    // size of 0.
    file.prerollFactor1 = file.prerollFactor2 = 0;
    file.preroll.clear();
    for (AniFrame& frame : file.frames) frame.sound.clear();
    return file;
}

Bytes SampleBrokenAnimationBytes() {
    const AniFile file = SampleAnimation();
    Bytes bytes = AniFileBytes(file);
    // The first frame's chunk follows the header, the set-up block and the
    // pre-roll chunks.
    std::size_t at = 10 + 4 + file.waveFormat.size();
    // Each pre-roll chunk takes the 28-byte header plus its sound.
    for (const Bytes& sound : file.preroll) at += 28 + sound.size();
    // This replaces the low byte of the first frame chunk's leading 16-bit field, written as 1,
    // with 9. The bound check leaves the bytes unchanged when the file is too short.
    if (at + 2 <= bytes.size()) bytes[at] = 9;
    return bytes;
}

ActionRecord PicsActionRecord(std::int16_t keyword, const std::string& name, std::int16_t transparent,
                              std::int16_t playOption, std::int16_t x, std::int16_t y) {
    ActionRecord r;
    r.type = keyword;
    r.parameters = [=](QMCOutArchive& out) {
        // The name is written as a 16-bit length followed by its bytes. Five zero words then come
        // before the transparent, play-option and position values.
        out.WriteInt16(static_cast<std::int16_t>(name.size()));
        out.Write(name.data(), static_cast<std::int32_t>(name.size()));
        for (int i = 0; i < 5; ++i) out.WriteInt16(0);
        out.WriteInt16(transparent);
        out.WriteInt16(playOption);
        out.WriteInt16(x);
        out.WriteInt16(y);
    };
    return r;
}

// Each frame is drawn by draw(k, picture) over a 255 background, placed at left and top, and its
// pixels are copied row by row.
AniFile ToneAnimation(int frames, int left, int top, int width, int height, double hertz,
                      const std::function<void(int, TitleBitmap&)>& draw) {
    AniFile file;
    file.waveFormat = PcmWaveFormat(1, kToneRate, 8);
    file.prerollFactor1 = 1;
    file.prerollFactor2 = 2;
    std::uint32_t phase = 0;
    for (int i = 0; i < 2; ++i) file.preroll.push_back(Tone(hertz, kToneChunk, 20, phase));
    for (int k = 0; k < frames; ++k) {
        TitleBitmap picture(width, height, 255);
        draw(k, picture);
        AniFrame frame;
        frame.left = static_cast<std::int16_t>(left);
        frame.top = static_cast<std::int16_t>(top);
        frame.right = static_cast<std::int16_t>(left + width);
        frame.bottom = static_cast<std::int16_t>(top + height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) frame.pixels.push_back(picture.At(x, y));
        // The pitch steps through 0, 5, 10 and 15 percent above hertz and repeats every four
        // frames: 440 Hz gives 440, 462, 484 and 506.
        frame.sound = Tone(hertz * (1 + 0.05 * (k % 4)), kToneChunk, 20, phase);
        file.frames.push_back(std::move(frame));
    }
    return file;
}

}  // namespace pwtools
