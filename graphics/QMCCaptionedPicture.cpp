/*
 * Builds a new bitmap holding a picture with caption lines beneath it. Each line is first measured
 * on the shared scratch canvas in the chosen font, and the result is widened to fit the widest
 * line. An offscreen canvas of the final size is then filled, the picture is blitted at its
 * top-left, and each line is drawn centred in its own band. MakeCaptionedCopy takes its one line
 * from a string resource, while MakeCaptionedPrint takes up to two lines from the caller and may
 * use the icon-title font.
 */
#include "graphics/QMCCaptionedPicture.h"

#include <algorithm>
#include <cstring>

#include "core/QMCGeometry.h"
#include "core/QMCLanguage.h"
#include "graphics/QMCDibImages.h"
#include "graphics/QMCCanvas.h"
#include "graphics/QMCFont.h"
#include "graphics/QMCGraphicsEnv.h"
#include "platform/gdi_font.h"
#include "platform/resources.h"

using namespace plat;

namespace {

constexpr UINT kCaptionStringId = 6000;
constexpr int kBandHeight = 40;

// The caption font: Times New Roman of the height, or the icon-title font.
QMCFontDesc CaptionFont(int height, bool iconTitle) {
    // Zeroed so that a failed SystemParametersInfoA leaves an empty face name, which falls through
    // to the fixed Times font.
    LOGFONTA lf{};
    if (iconTitle && SystemParametersInfoA(SPI_GETICONTITLELOGFONT, sizeof lf, &lf, 0) && lf.lfFaceName[0]) {
        // A negative lfHeight is taken by its absolute value, so -16 and 16 both give height 16;
        // the weight and italic flag carry over.
        return QMCFontDesc(lf.lfFaceName, static_cast<std::int16_t>(lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight),
                           static_cast<std::int16_t>(lf.lfWeight), lf.lfItalic ? 1 : 0);
    }
    return QMCFontDesc(QMCFontDesc::kFaceTimes, static_cast<std::int16_t>(height), 400, 0);
}

std::int32_t TextWidth(const QMCFontDesc& font, const char* text) {
    if (!text || !*text) return 0;
    QMCOffscreenCanvas* scratch = GetScratchCanvas();
    if (!scratch) return 0;
    // Measuring leaves this font set on the scratch canvas's port. Without a scratch canvas, every
    // line counts as 0 wide and the picture's width wins.
    scratch->GetPort().SetFontDesc(font);
    return scratch->GetTextWidth(text, -1);
}

// The picture at the top, one white band of 40 pixels per line below it,
// each line centred in its band.
QMCDibSection Compose(const QMCDibSection& bitmap, const QMCFontDesc& font, const char* const* lines, int count) {
    if (bitmap.IsNull()) return QMCDibSection();
    const int pictureWidth = BitmapWidth(bitmap);
    const int pictureHeight = BitmapHeight(bitmap);
    int width = pictureWidth;
    for (int i = 0; i < count; ++i) width = std::max<int>(width, TextWidth(font, lines[i]));
    // A picture 100 pixels high with two lines gives a result 180 high.
    const int height = pictureHeight + kBandHeight * count;
    QMCOffscreenCanvas canvas(width, height);
    if (!canvas.HasBitmap() || !canvas.GetDC()) return QMCDibSection();
    canvas.FillRectangle(QMCRect(0, 0, width, height), QMCColour(7));
    BlitDibAt(&canvas, bitmap, QMCPoint(0, 0), gfx::AppPalette(), 0);
    canvas.GetPort().SetFontDesc(font);
    // The text is drawn without its own background, so the fill shows behind it.
    canvas.GetPort().SetTransparentBack(1);
    for (int i = 0; i < count; ++i) {
        // An empty line still keeps its band, so the bands below it stay where they are.
        if (!lines[i] || !*lines[i]) continue;
        const QMCRect band(0, pictureHeight + kBandHeight * i, width, pictureHeight + kBandHeight * (i + 1));
        canvas.DrawTextInRect(band, lines[i], -1, 1, 1);
    }
    // Keep the canvas's bitmap: attaching it again clears the ownership.
    QMCDibSection result = canvas.GetBitmap();
    canvas.SetBitmap(result);
    return result;
}

}  // namespace

int IsFarEastLanguage() {
    const std::uint16_t language = GetLanguageId();
    return (language == 1041 || language == 1042 || language == 1028) ? 1 : 0;
}

QMCDibSection MakeCaptionedCopy(const QMCDibSection& bitmap) {
    char caption[256] = {};
    // LoadStringA stops at the buffer's size. If the string is missing, the zeroed buffer stays
    // empty and Compose leaves the band blank.
    LoadStringA(GetModuleHandleA(nullptr), kCaptionStringId, caption, sizeof caption);
    const char* lines[1] = {caption};
    return Compose(bitmap, CaptionFont(18, false), lines, 1);
}

QMCDibSection MakeCaptionedPrint(QMCDibSection bitmap, const char* firstLine, const char* secondLine,
                                 int deleteSource) {
    const char* lines[2] = {firstLine ? firstLine : "", secondLine ? secondLine : ""};
    // The first line always gets a band, even when it is empty; the second gets one only when it
    // has text.
    const int count = (secondLine && *secondLine) ? 2 : 1;
    QMCDibSection result = Compose(bitmap, CaptionFont(16, IsFarEastLanguage() != 0), lines, count);
    // The source is deleted only after Compose has drawn it onto the new canvas, so this must
    // follow the Compose call.
    if (deleteSource) bitmap.Delete();
    return result;
}
