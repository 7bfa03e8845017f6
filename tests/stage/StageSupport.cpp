/*
 * Builds the headless fixture for stage tests and the helpers tests use to feed it and inspect it.
 * StageTest::SetUp creates a palette, a DC pool, a hidden main window, a deferred queue, a
 * temporary data folder, a string table, a 64x48 offscreen canvas, a FakePageWindow and a
 * TestPanel bound to that window, and TearDown releases them roughly in reverse order. Rec and its
 * builders produce big-endian byte records in the order that object definitions read them, and
 * ReadInto parses such a record into an object on the panel. LogAction is registered under the
 * CHANGEPAGE keyword and appends "run:N" to the shared Log, so tests can see which actions ran.
 * TypingTest adds the stage caret, a one-style default sheet and the main window as the active and
 * current page.
 */
#include "tests/stage/StageSupport.h"

#include <fstream>

#include "app/QMCMainFrame.h"
#include "core/QMCArchive.h"
#include "core/QMCByteOrder.h"
#include "core/QMCErrorReport.h"
#include "graphics/QMCGraphicsEnv.h"
#include "graphics/QMCTextBlock.h"
#include "graphics/QMCTextServices.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/win_messages.h"
#include "platform/windows.h"
#include "stage/QMCBasicHotspot.h"
#include "stage/QMCButton.h"
#include "stage/QMCCaret.h"
#include "stage/QMCFramePages.h"
#include "tests/support/DibRows.h"

// Built on first call and never freed, so the returned reference stays valid for the whole run;
// PlainStyleSheet and PlainWidth both use it.
QMCTextStyle& PlainTextStyle() {
    static QMCTextStyle* style = [] {
        auto* s = new QMCTextStyle();
        s->m_FaceName = "Sans Serif";
        s->m_Size = 280;
        s->m_TextColour = QMCColour(0, 0, 0);
        s->m_HighlightTextColour = QMCColour(255, 255, 255);
        s->m_HighlightBackColour = QMCColour(0, 0, 128);
        s->m_TransparentBack = 1;
        s->m_GdiFallback = 1;
        return s;
    }();
    return *style;
}

namespace pwtest {

namespace {

// These globals let the window procedure and StageEnvironment reach the running fixture; SetUp
// sets them and TearDown clears them.
StageTest* g_Test = nullptr;
plat::HWND g_Main = nullptr;
QMCDeferredQueue* g_Queue = nullptr;

plat::LRESULT MainProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) {
    if (msg == plat::WM_USER) {
        // The queue runs only when lParam carries the current queue pointer, but every WM_USER
        // message returns 1 whether or not it ran.
        if (g_Queue != nullptr && reinterpret_cast<QMCObject*>(lParam) == g_Queue) g_Queue->Run();
        return 1;
    }
    return plat::DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

// Shared across tests; StageTest::SetUp clears it so each test sees only its own entries.
std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

// Levels are walked head to tail, and so are the actions within each level; the pointers stay
// owned by the queue.
std::vector<QMCActionBase*> QueuedActions(QMCDeferredQueue& queue) {
    std::vector<QMCActionBase*> actions;
    QMCDeferredLevelList& levels = queue.GetLevels();
    for (QMCDeferredLevel* level = levels.GetHead(); level != nullptr; level = levels.GetNext(level)) {
        for (QMCActionBase* a = level->GetHead(); a != nullptr; a = level->GetNext(a)) actions.push_back(a);
    }
    return actions;
}

std::int32_t PlainWidth(const char* text) {
    plat::HDC dc = plat::GetDC(nullptr);
    std::int32_t w = 0;
    {
        // The block sits in its own scope so that it is destroyed before the DC is released.
        QMCTextBlock block(dc, &PlainTextStyle(), QMCPoint(), nullptr);
        w = block.MeasureText(text, -1, 0);
    }
    plat::ReleaseDC(nullptr, dc);
    return w;
}

// Each id gets its own copy of the plain style, so the sheet can hold several styles that differ
// only in id.
PlainStyleSheet::PlainStyleSheet(std::initializer_list<std::int32_t> ids) {
    for (std::int32_t id : ids) {
        auto* style = new QMCTextStyle(PlainTextStyle());
        style->m_Id = id;
        sheet_.GetTextStyles().AddTail(style);
    }
    SetDefaultStyleSheet(&sheet_);
}

// Clears the default so that nothing keeps pointing at sheet_ once this object is gone.
PlainStyleSheet::~PlainStyleSheet() { SetDefaultStyleSheet(nullptr); }

QMCKeyMessage KeyDownMessage(std::uint16_t vk) { return QMCKeyMessage(plat::WM_KEYDOWN, vk, 0); }

QMCKeyMessage CharMessage(char c) {
    // Going through unsigned char keeps high characters positive, so '\xE9' becomes 233 instead of
    // a sign-extended value.
    return QMCKeyMessage(plat::WM_CHAR, static_cast<plat::WPARAM>(static_cast<unsigned char>(c)), 0);
}

// Takes CHANGEPAGE's type id, because SetUp registers this class under that keyword.
LogAction::LogAction() { m_TypeId = g_Act_CHANGEPAGE; }

QMCFlag LogAction::ReadParameters(QMCArchive& archive, QMCEventTarget*) {
    // Reads one 32-bit number; if the read fails, the result is 0 and parsing of the definition
    // stops.
    return archive.ReadInt32(m_Number).Fail() != 0 ? 0 : 1;
}

QMCFlag LogAction::Execute() {
    Log().push_back("run:" + std::to_string(m_Number));
    return 1;
}

namespace {

class HotspotStandIn : public QMCBasicHotspot {
public:
    QMCFlag ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) override {
        // Reads the base definition first, then one extra 16-bit field; a nonzero value marks the
        // hotspot disabled.
        if (QMCBasicHotspot::ReadDefinition(archive, panel, typeId) == 0) return 0;
        std::int16_t disabled = 0;
        if (archive.ReadInt16(disabled).Fail() != 0) return 0;
        if (disabled != 0) SetStateFlags(kStateDisabled);
        return 1;
    }
};

class NavControlStandIn : public QMCAction {
public:
    QMCFlag ReadParameters(QMCArchive& archive, QMCEventTarget* owner) override {
        SetOwner(owner);
        std::int32_t value = 0;
        // The six values are read only to move past them; a single fail check after the loop
        // decides the result.
        for (int i = 0; i < 6; ++i) archive.ReadInt32(value);
        return archive.Fail() != 0 ? 0 : 1;
    }
    QMCFlag Execute() override { return 1; }
};

}  // namespace

void RegisterNavControlStandIn() { RegisterActionClass(KwAct::navcontrol, MakeActionClass<NavControlStandIn>()); }

void RegisterHotspotStandIn() {
    const QMCDisplayObjectMaker maker = []() -> QMCDisplayObject* { return new HotspotStandIn(); };
    // All three hotspot keywords share one maker, so each of them builds a HotspotStandIn.
    for (std::int32_t keyword : {KwObj::Hotspot, KwObj::NoCloseHotspot, KwObj::NavBarHotspot}) {
        RegisterDisplayObjectClass(keyword, maker);
    }
}

void LogAction::CopyFrom(const LogAction& source) {
    QMCAction::CopyFrom(source);
    m_Number = source.m_Number;
}

Rec& Rec::I16(std::int32_t v) {
    // Only the low 16 bits are kept, so -1 becomes FF FF.
    QMCByteOrder::AppendBE16(m_Bytes, static_cast<std::uint16_t>(v));
    return *this;
}

Rec& Rec::I32(std::int64_t v) {
    // Writes the low 32 bits, high byte first: 0x01020304 becomes 01 02 03 04. The int64 parameter
    // lets values above INT32_MAX pass without casts.
    for (int shift = 24; shift >= 0; shift -= 8) m_Bytes.push_back(static_cast<std::uint8_t>(v >> shift));
    return *this;
}

Rec& Rec::Raw(std::initializer_list<std::uint8_t> bytes) {
    m_Bytes.insert(m_Bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

Rec& Rec::Append(const Rec& other) {
    m_Bytes.insert(m_Bytes.end(), other.m_Bytes.begin(), other.m_Bytes.end());
    return *this;
}

// Layout: a 32-bit handler count, then for each handler a 16-bit event and a 32-bit action count,
// then each action as the CHANGEPAGE keyword and a 32-bit number. {{3,{7}}} gives 00000001 0003
// 00000001 kw 00000007.
Rec Handlers(const std::vector<std::pair<std::int16_t, std::vector<std::int32_t>>>& handlers) {
    Rec r;
    r.I32(static_cast<std::int64_t>(handlers.size()));
    for (const auto& [event, numbers] : handlers) {
        r.I16(event).I32(static_cast<std::int64_t>(numbers.size()));
        for (std::int32_t n : numbers) r.I16(KwAct::CHANGEPAGE).I32(n);
    }
    return r;
}

Rec CommonRecord(const Common& c) {
    Rec r;
    r.I32(c.id).I32(c.key).I32(c.style);
    // The rectangle is written only when kStyleNoRectScrunge is clear, and the mask only when
    // kStylePolyRegion is set, so the flags in style decide the record length.
    if ((c.style & kStyleNoRectScrunge) == 0) r.I16(c.rect.left).I16(c.rect.top).I16(c.rect.right).I16(c.rect.bottom);
    r.I32(c.cursor).I16(c.visible).I32(c.zOrder);
    if ((c.style & kStylePolyRegion) != 0) r.Append(c.mask);
    // A 16-bit zero follows the handlers and ends the record.
    r.I16(c.transparent).Append(c.handlers).I16(0);
    return r;
}

void FakePageWindow::CloseChildPages(QMCFlag all) {
    if (calls != nullptr) calls->push_back("close:" + std::to_string(all));
    // Logs the flag as "close:0" or "close:1", then removes only the last page, and only while
    // more than one page is open, so the first page always stays.
    if (QMCFramePages::GetPageCount() > 1) QMCFramePages::RemovePage(QMCFramePages::GetLastPage());
}

void SetOpenPages(const std::vector<QMCPageWindow*>& pages) {
    QMCPageList& open = QMCFramePages::GetPageList();
    open.RemoveAll();
    // SetUp turns off list ownership, so RemoveAll here drops the old pages without deleting them.
    for (QMCPageWindow* page : pages) open.AddTail(page);
}

QMCFlag TestPanel::Draw(QMCCanvas*, const QMCRect* rect, QMCFlag) {
    // A null rect is logged as a default QMCRect, so tests can tell a full redraw from a partial
    // one.
    redraws.push_back(rect != nullptr ? *rect : QMCRect());
    return 1;
}

void StageTest::SetUp() {
    HeadlessTest::SetUp();
    g_Test = this;
    Log().clear();
    SetStartedFlag(1);

    std::vector<std::uint8_t> block(sizeof(plat::LOGPALETTE) + 256 * sizeof(plat::PALETTEENTRY));
    auto* lp = reinterpret_cast<plat::LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 256;
    for (int i = 0; i < 256; ++i) {
        // Entry i is (i, i*7, i*13) mod 256; WritePicture writes the same formula into its
        // bitmaps, so picture indices match this palette.
        lp->palPalEntry[i].peRed = static_cast<std::uint8_t>(i);
        lp->palPalEntry[i].peGreen = static_cast<std::uint8_t>(i * 7);
        lp->palPalEntry[i].peBlue = static_cast<std::uint8_t>(i * 13);
    }
    palette = plat::CreatePalette(lp);
    gfx::SetDefaultAppPalette(palette);
    GetDCPool().Create(4);

    saver = std::make_unique<QMCFactoryRegistrationsSaver>();
    InstallScriptActions();
    AssignScriptTypeIds();
    RegisterActionClass(KwAct::CHANGEPAGE, MakeActionClass<LogAction>());
    RegisterStageDisplayObjects();
    RegisterHotspotStandIn();

    plat::WNDCLASSA wc{};
    wc.lpfnWndProc = MainProc;
    wc.lpszClassName = "StageTestMain";
    plat::RegisterClassA(&wc);
    g_Main = plat::CreateWindowA("StageTestMain", "main", plat::WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                 nullptr, nullptr);
    QMCMainFrame::SetMainWindow(g_Main);
    queue = new QMCDeferredQueue();
    g_Queue = queue;

    // The data folder.
    std::string tmpl = (std::filesystem::temp_directory_path() / "pwstageXXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated buffer.
    // If it fails, dataDir stays empty and TearDown skips the removal.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (char* p = mkdtemp(buf.data())) dataDir = p;
    environment = std::make_unique<QMCObjectEnvironmentScope>(testEnvironment);

    pageData = std::make_unique<QMCPageData>();
    // Replaces the pageData just created with one that has loaded an empty string table and is
    // current.
    SetStrings({});

    screen = std::make_unique<QMCOffscreenCanvas>(64, 48, 0, 0, 1);
    caret = std::make_unique<QMCServiceScope<QMCCaretService>>(GetNoCaret());
    // Ownership is off so the list never deletes the fixture-owned window or the pages tests pass
    // to SetOpenPages.
    QMCFramePages::GetPageList().SetOwnsObjects(0);
    window = std::make_unique<FakePageWindow>();
    window->canvas = screen.get();
    panel = std::make_unique<TestPanel>();
    panel->SetRect(QMCRect(0, 0, 64, 48));
    panel->BindPage(window.get());
}

void StageEnvironment::GetDataDirectory(QMCString& directory) {
    // Relies on g_Test, so it is only usable between SetUp and TearDown.
    directory = plat::ToWindowsPath(g_Test->dataDir.string()).c_str();
}

void StageEnvironment::SetCursorByName(const char* name) { g_Test->cursors.push_back(name != nullptr ? name : ""); }

QMCFlag StageEnvironment::FindCursorName(const char* name, QMCString& spelling) {
    // A name that matches one of the four known names returns that name's own spelling; anything
    // else returns 0.
    for (const char* known : {"Arrow", "Hand", "Grab", "IBeam"}) {
        if (QMCBaseString(known).IsEqual(QMCBaseString(name))) {
            spelling = known;
            return 1;
        }
    }
    return 0;
}

void StageTest::TearDown() {
    // The panel goes first because it is bound to the window. The page list is emptied and gets
    // ownership back before Reset, and pageData stops being current before it is destroyed.
    panel.reset();
    QMCFramePages::GetPageList().RemoveAll();
    QMCFramePages::GetPageList().SetOwnsObjects(1);
    QMCFramePages::Reset();
    window.reset();
    caret.reset();
    screen.reset();
    environment.reset();
    QMCPageData::SetCurrent(nullptr);
    pageData.reset();
    delete queue;
    queue = nullptr;
    g_Queue = nullptr;
    QMCMainFrame::SetMainWindow(nullptr);
    FreeScriptTypeTables();
    saver.reset();
    gfx::SetDefaultAppPalette(nullptr);
    plat::DeleteObject(palette);
    std::error_code ec;
    if (!dataDir.empty()) std::filesystem::remove_all(dataDir, ec);
    SetStartedFlag(0);
    g_Test = nullptr;
    HeadlessTest::TearDown();
}

void StageTest::SetStrings(const std::vector<std::string>& strings) {
    // Layout: a 4-byte count with only the low byte set, so there can be at most 255 strings, then
    // each string as a 16-bit big-endian length plus its bytes. {"ab"} gives 00 00 00 01 00 02 61
    // 62.
    Bytes block = {0, 0, 0, static_cast<std::uint8_t>(strings.size())};
    for (const std::string& s : strings) {
        QMCByteOrder::AppendBE16(block, static_cast<std::uint16_t>(s.size()));
        block.insert(block.end(), s.begin(), s.end());
    }
    // Clears the current pointer before the old data is destroyed, so it never points at freed
    // data.
    QMCPageData::SetCurrent(nullptr);
    pageData = std::make_unique<QMCPageData>();
    ASSERT_EQ(pageData->LoadStringBlock(block.data(), static_cast<std::uint32_t>(block.size())), 1);
    QMCPageData::SetCurrent(pageData.get());
}

void StageTest::WritePicture(const std::string& name, int width, int height, const std::vector<std::uint8_t>& pixels) {
    // Rows are padded to a multiple of 4 bytes; width 5 gives a stride of 8.
    const int stride = (width + 3) & ~3;
    // The pixel data follows a 14-byte file header, a 40-byte info header and a 256-entry palette
    // of 1024 bytes.
    Bytes file(14 + 40 + 1024 + static_cast<std::size_t>(stride) * height, 0);
    file[0] = 'B';
    file[1] = 'M';
    QMCByteOrder::WriteLE32(file, 2, static_cast<std::uint32_t>(file.size()));
    QMCByteOrder::WriteLE32(file, 10, 14 + 40 + 1024);
    QMCByteOrder::WriteLE32(file, 14, 40);
    QMCByteOrder::WriteLE32(file, 18, static_cast<std::uint32_t>(width));
    QMCByteOrder::WriteLE32(file, 22, static_cast<std::uint32_t>(height));
    QMCByteOrder::WriteLE16(file, 26, 1);
    QMCByteOrder::WriteLE16(file, 28, 8);
    for (int i = 0; i < 256; ++i) {
        // Palette entries are stored blue, green, red, with the same formula as the SetUp palette.
        file[54 + 4 * i] = static_cast<std::uint8_t>(i * 13);
        file[54 + 4 * i + 1] = static_cast<std::uint8_t>(i * 7);
        file[54 + 4 * i + 2] = static_cast<std::uint8_t>(i);
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            file[14 + 40 + 1024 + static_cast<std::size_t>(height - 1 - y) * stride + x] = pixels[y * width + x];
    std::ofstream out(dataDir / (name + ".dib"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
}

QMCDisplayObject* StageTest::ReadInto(QMCDisplayObject* object, const Rec& record, QMCObjectTypeId type) {
    const Bytes& bytes = record.Get();
    QMCArchive archive(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    // On a failed read the object is deleted and null is returned; on success it is added to the
    // panel.
    if (object->ReadDefinition(archive, panel.get(), type) == 0) {
        delete object;
        return nullptr;
    }
    panel->AddObject(object);
    return object;
}

Bytes CanvasPixels(QMCOffscreenCanvas& canvas) { return pwtest::DibRows(canvas.GetBitmap()); }

Bytes StageTest::Screen() { return CanvasPixels(*screen); }

void StageTest::ClearScreen(std::uint8_t index) {
    plat::BITMAPINFOHEADER h{};
    plat::BYTE* bits = GetDibBits(screen->GetBitmap(), &h);
    // A negative height marks a top-down bitmap, so its absolute value gives the row count; the
    // fill assumes one byte per pixel and rows padded to 4.
    const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    std::fill(bits, bits + static_cast<std::size_t>((h.biWidth + 3) & ~3) * height, index);
}

bool StageTest::QueuePosted() {
    plat::MSG msg{};
    // Looks without removing the message, so a later PumpQueue still sees it.
    return plat::PeekMessageA(&msg, g_Main, plat::WM_USER, plat::WM_USER, plat::PM_NOREMOVE) != 0;
}

void StageTest::PumpQueue() {
    plat::MSG msg{};
    // Keeps dispatching until no WM_USER is left, so the loop also runs queue posts made while the
    // queue itself was running.
    while (plat::PeekMessageA(&msg, g_Main, plat::WM_USER, plat::WM_USER, plat::PM_REMOVE) != 0)
        plat::DispatchMessageA(&msg);
}

void TypingTest::SetUp() {
    StageTest::SetUp();
    GetStageCaret().Reset();
    // The caret is reset before the stage caret is installed as the service, so each test starts
    // from a clean caret.
    caretScope_ = std::make_unique<QMCServiceScope<QMCCaretService>>(GetStageCaret());
    styles_.emplace(std::initializer_list<std::int32_t>{5});
    window->SetHwnd(QMCMainFrame::GetMainWindow());
    QMCFramePages::SetActivePage(window.get());
    QMCFramePages::SetCurrentPage(window.get());
}

void TypingTest::TearDown() {
    QMCFramePages::SetCurrentPage(nullptr);
    GetStageCaret().Reset();
    caretScope_.reset();
    // The default sheet is cleared only after the base teardown has finished.
    StageTest::TearDown();
    styles_.reset();
}

}  // namespace pwtest
