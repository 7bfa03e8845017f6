// Shared set-up of the display-object tests: a palette whose index i is
// the colour (i, 7i, 13i), the DC pool, the script type ids and factories,
// a test action class under CHANGEPAGE that logs its runs, the deferred
// queue with a main window that runs it on WM_USER, a page data string
// block, a data folder for pictures, no caret, and a panel on a stand-in
// page window whose canvas is a 64 x 48 off-screen "screen" and whose
// redraw requests are recorded.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/QMCEventScriptService.h"
#include "app/QMCKeyMessage.h"
#include "app/QMCPageWindowService.h"
#include "script/QMCScriptEngine.h"
#include "stage/QMCFramePages.h"
#include "app/QMCCaretService.h"
#include "app/QMCDeferredQueue.h"
#include "app/QMCPageData.h"
#include "graphics/QMCCanvas.h"
#include "graphics/QMCTextStyle.h"
#include "platform/gdi.h"
#include "script/QMCAction.h"
#include "script/QMCFactories.h"
#include "stage/QMCDisplayObject.h"
#include "stage/QMCPage.h"
#include "stage/QMCPageWindow.h"
#include "stage/QMCPanel.h"
#include "tests/support/HeadlessFixture.h"

// The look the tests' text styles share: a 14-point sans-serif face that
// no bitmap font has (so drawn in its GDI font), black, selected text white
// on navy. Made on first use; lives until the program ends.
QMCTextStyle& PlainTextStyle();

namespace pwtest {

using Bytes = std::vector<std::uint8_t>;

// The pixels of an off-screen canvas, rows top first.
Bytes CanvasPixels(QMCOffscreenCanvas& canvas);

// Everything the test actions did, in order.
std::vector<std::string>& Log();

// The actions waiting in the deferred queue, in the order they will run.
std::vector<QMCActionBase*> QueuedActions(QMCDeferredQueue& queue);

// Width of the text in the plain style on the screen.
std::int32_t PlainWidth(const char* text);

// A style sheet of text styles in the plain look (drawn in its GDI font)
// under the given ids: the current sheet while it lives.
class PlainStyleSheet {
public:
    explicit PlainStyleSheet(std::initializer_list<std::int32_t> ids);
    ~PlainStyleSheet();
    PlainStyleSheet(const PlainStyleSheet&) = delete;
    PlainStyleSheet& operator=(const PlainStyleSheet&) = delete;
    QMCStyleSheet& Get() { return sheet_; }

private:
    QMCStyleSheet sheet_;
};
// The key-down message of a virtual key; the character message of a byte.
QMCKeyMessage KeyDownMessage(std::uint16_t vk);
QMCKeyMessage CharMessage(char c);

// CHANGEPAGE in these tests: reads a 32-bit number and logs "run:<n>".
class LogAction : public QMCAction {
public:
    LogAction();
    QMCFlag ReadParameters(QMCArchive& archive, QMCEventTarget* owner) override;
    QMCFlag Execute() override;
    void CopyFrom(const LogAction& source);
    std::int32_t m_Number = 0;
};

// The hotspot keywords make a title class above the stage; these tests
// register a stand-in that reads the same record: the generic hotspot's,
// then a 16-bit disabled word.
void RegisterHotspotStandIn();
// So is the navigation action (navcontrol), which the sample's pages use
// for their Back buttons: a stand-in that reads its six 32-bit parameters
// and does nothing.
void RegisterNavControlStandIn();

// Hand-written big-endian records.
class Rec {
public:
    Rec& I16(std::int32_t v);
    Rec& I32(std::int64_t v);
    Rec& Raw(std::initializer_list<std::uint8_t> bytes);
    Rec& Append(const Rec& other);
    const Bytes& Get() const { return m_Bytes; }

private:
    Bytes m_Bytes;
};

// A handler list: the count, then per handler its event id and a list of
// CHANGEPAGE actions (test LogActions) with the numbers.
Rec Handlers(const std::vector<std::pair<std::int16_t, std::vector<std::int32_t>>>& handlers);

// The common record of a display object (no mask, no scope).
struct Common {
    std::int32_t id = 1;
    std::int32_t key = 0;
    std::uint32_t style = 0;
    QMCRect rect;
    std::uint32_t cursor = 0;
    std::int16_t visible = 1;
    std::int32_t zOrder = 0;
    Rec mask;  // written when style has PolyRegion
    std::int16_t transparent = 0;
    Rec handlers = Handlers({});
};
Rec CommonRecord(const Common& c);

// A page window standing in for a real one, without a window: its canvas,
// top inset and rectangle are the fields below; closing its child pages is
// logged ("close:<flag>") and closes the last open page while there are
// more than one. The page it shows stays the test's.
class FakePageWindow : public QMCPageWindow {
public:
    ~FakePageWindow() override { m_Page = nullptr; }
    QMCFlag Create() override { return 1; }
    QMCCanvas* GetCanvas() override { return canvas; }
    QMCFlag ReleaseCanvas(QMCCanvas*) override { return 1; }
    std::int32_t GetTopInset() override { return topInset; }
    QMCRect GetRectInParent() override { return rect; }
    void CloseChildPages(QMCFlag all) override;
    void ShowPage(QMCPage* page) { m_Page = page; }

    QMCCanvas* canvas = nullptr;
    std::int32_t topInset = 0;
    QMCRect rect;
    std::vector<std::string>* calls = nullptr;
};

// The frame's open page windows become the given ones, in order (the list
// does not own them while a StageTest runs).
void SetOpenPages(const std::vector<QMCPageWindow*>& pages);

// A panel that records what it is asked to redraw instead of drawing.
class TestPanel : public QMCPanel {
public:
    QMCFlag Draw(QMCCanvas* canvas, const QMCRect* rect, QMCFlag useSlate) override;
    std::vector<QMCRect> redraws;
};

// The fixture's data folder and cursor names ("Arrow", "Hand", "Grab",
// "IBeam"); selecting a cursor records its name.
class StageEnvironment : public QMCObjectEnvironment {
public:
    void GetDataDirectory(QMCString& directory) override;
    void SetCursorByName(const char* name) override;
    QMCFlag FindCursorName(const char* name, QMCString& spelling) override;
};

class StageTest : public pwtest::HeadlessTest {
    friend class StageEnvironment;

protected:
    // The event road's view of the scripts, as the program registers it.
    QMCServiceScope<QMCEventScriptService> eventScripts_{GetScriptEvents()};
    QMCServiceScope<QMCPageWindowService> pageWindows_{GetStagePageWindows()};
    void SetUp() override;
    void TearDown() override;

    // The string block of the page data (entry n is index n + 1).
    void SetStrings(const std::vector<std::string>& strings);
    // Writes an 8-bit DIB file of the picture (rows top first) into the data
    // folder as name.dib.
    void WritePicture(const std::string& name, int width, int height, const std::vector<std::uint8_t>& pixels);
    // Reads an object of the class from the record's bytes into the panel
    // (the object is added by Z order); null when the read failed.
    QMCDisplayObject* ReadInto(QMCDisplayObject* object, const Rec& record, QMCObjectTypeId type);
    // The screen's pixels, rows top first.
    Bytes Screen();
    void ClearScreen(std::uint8_t index);
    // Handles the WM_USER messages waiting (runs the deferred queue).
    void PumpQueue();
    // Whether a WM_USER message waits for the main window.
    bool QueuePosted();

    plat::HPALETTE palette = nullptr;
    QMCDeferredQueue* queue = nullptr;
    std::unique_ptr<QMCPageData> pageData;
    std::unique_ptr<QMCServiceScope<QMCCaretService>> caret;
    std::unique_ptr<FakePageWindow> window;  // the panel's, its canvas the screen
    std::unique_ptr<TestPanel> panel;
    std::unique_ptr<QMCOffscreenCanvas> screen;
    std::filesystem::path dataDir;
    std::vector<std::string> cursors;  // the cursor names selected
    std::unique_ptr<QMCFactoryRegistrationsSaver> saver;
    StageEnvironment testEnvironment;
    std::unique_ptr<QMCObjectEnvironmentScope> environment;
};

// A stage test with the program's caret and the fixture's window active,
// for typing into edit boxes.
class TypingTest : public StageTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<QMCServiceScope<QMCCaretService>> caretScope_;
    // The edit boxes' text style (id 5).
    std::optional<PlainStyleSheet> styles_;
};

}  // namespace pwtest
