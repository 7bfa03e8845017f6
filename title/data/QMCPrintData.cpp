#include "title/data/QMCPrintData.h"

#include <algorithm>

#include "core/QMCArchive.h"
#include "core/QMCArrayArchive.h"
#include "graphics/QMCDibImages.h"
#include "graphics/QMCGraphicsEnv.h"
#include "media/QMCWaveActions.h"
#include "platform/debug.h"
#include "script/QMCFactories.h"
#include "script/QMCScriptTypeIds.h"
#include "stage/QMCDisplayObject.h"
#include "stage/QMCPrinting.h"

namespace {

QMCPrintData& DataOf(const QMCListItem& item) { return *static_cast<QMCPrintData*>(item.GetSource()); }

QMCFlag DrawPicture(const QMCListItem& item, QMCCanvas* canvas, const QMCRect& rect, QMCFlag selected) {
    return DataOf(item).DrawItem(item.GetIndex(), canvas, rect, selected);
}

QMCFlag PrintPicture(const QMCListItem& item, std::int32_t) { return DataOf(item).PrintItem(item.GetIndex()); }

QMCFlag HitPicture(const QMCListItem&, const QMCPoint&) { return 1; }

void HoverPicture(const QMCListItem&) { ObjectEnvironment().SetCursorByName("Hand"); }

std::int32_t PictureEvent(const QMCListItem& item, std::int32_t kind, std::int32_t) {
    return DataOf(item).ItemEvent(item.GetIndex(), kind);
}

std::vector<QMCString> ReadNames(QMCArchive& archive) {
    QMCStringArray names;
    names.SetOwnsElements(1);
    archive >> names;
    std::vector<QMCString> out;
    for (std::int32_t i = 0; i < names.GetCount(); ++i) out.emplace_back(names[i] != nullptr ? *names[i] : QMCString());
    return out;
}

}  // namespace

QMCPrintData::QMCPrintData() { SetItemCallbacks(DrawPicture, PrintPicture, HitPicture, HoverPicture, PictureEvent); }

QMCPrintData::~QMCPrintData() { m_Highlight.Delete(); }

QMCFlag QMCPrintData::ReadDefinition(QMCArchive& archive, QMCDisplayObject*) {
    m_Thumbnails = ReadNames(archive);
    m_PrintNames = ReadNames(archive);
    QMCOwnedString directory;
    QMCOwnedString highlight;
    QMCOwnedString sound;
    archive.ReadInt16(m_ItemSize[0]).ReadInt16(m_ItemSize[1]).ReadString(directory).ReadString(highlight).ReadString(
        sound);
    m_Directory = directory.GetData();
    m_HighlightName = highlight.GetData();
    m_ChoiceSound = sound.GetData();
    // An item needs both of its names.
    const std::size_t count = std::min(m_Thumbnails.size(), m_PrintNames.size());
    if (m_Thumbnails.size() != m_PrintNames.size())
        PW_DEBUG(UserData, "picture list: %zu thumbnails but %zu print names", m_Thumbnails.size(), m_PrintNames.size());
    m_Thumbnails.resize(count);
    m_PrintNames.resize(count);
    m_Loaded.Reset(count);
    SetCount(static_cast<std::int32_t>(count));
    return archive.Fail() ? 0 : 1;
}

QMCString QMCPrintData::PicturePath(const QMCString& name) const { return m_Directory + "\\" + name + ".dib"; }

QMCFlag QMCPrintData::Load(QMCDisplayObject* owner) {
    QMCListData::Load(owner);
    if (QMCListView* view = AsListView(owner)) {
        if (QMCListStyle* style = view->GetListStyle()) style->SetItemSize(m_ItemSize[1] + 1);
    }
    if (!m_HighlightName.IsEmpty() && m_Highlight.IsNull()) {
        const QMCString path = PicturePath(m_HighlightName);
        m_Highlight = LoadImageFile(path.GetData());
        if (m_Highlight.IsNull()) PW_DEBUG(UserData, "picture list: highlight %s does not load", path.GetData());
    }
    return 1;
}

const QMCDibSection* QMCPrintData::Thumbnail(std::int32_t index) {
    if (index < 0 || index >= GetItemCount()) return nullptr;
    const QMCString path = PicturePath(m_Thumbnails[static_cast<std::size_t>(index)]);
    return m_Loaded.Get(static_cast<std::size_t>(index), path.GetData());
}

std::int32_t QMCPrintData::GetLoadedThumbnailCount() const { return m_Loaded.GetLoadedCount(); }

QMCFlag QMCPrintData::DrawItem(std::int32_t index, QMCCanvas* canvas, const QMCRect& rect, QMCFlag selected) {
    const QMCDibSection* picture = Thumbnail(index);
    if (picture == nullptr) return 1;
    // Fault mended: blitted whole at the item's top-left, a thumbnail or
    // highlight larger than the item drew over its neighbours. Both are cut
    // to the item's rectangle, as the display objects' own pictures are.
    BlitDibInRect(canvas, *picture, rect, gfx::AppPalette(), 0);
    if (selected && !m_Highlight.IsNull()) BlitDibInRect(canvas, m_Highlight, rect, gfx::AppPalette(), 0);
    return 1;
}

QMCFlag QMCPrintData::PrintItem(std::int32_t index) {
    if (index < 0 || index >= GetItemCount()) return 0;
    const QMCString path = PicturePath(m_PrintNames[static_cast<std::size_t>(index)]);
    QMCDibSection picture = LoadImageFile(path.GetData());
    if (picture.IsNull()) {
        PW_DEBUG(UserData, "picture list: %s does not load for printing", path.GetData());
        return 0;
    }
    const QMCFlag printed = PrintBitmap(picture, 0);
    picture.Delete();
    return printed;
}

std::unique_ptr<QMCPlayWaveAction> QMCPrintData::MakeChoiceSound() const {
    if (m_ChoiceSound.IsEmpty()) return nullptr;
    // A navigation sound: found in the title's data folder, not the folder
    // of the page that shows the list, and silent while those are off.
    // Made by the type's own class where one is registered: the queued copy
    // is made by that class's copy routine, which takes a source of its class.
    std::unique_ptr<QMCPlayWaveAction> sound;
    if (QMCAction* made = CreateActionById(g_Act_PlayNavSound)) {
        sound.reset(dynamic_cast<QMCPlayWaveAction*>(made));
        if (!sound) delete made;
    }
    if (!sound) {
        sound = std::make_unique<QMCPlayWaveAction>();
        sound->SetTypeId(g_Act_PlayNavSound);
    }
    sound->SetUseOwnerPath(0);
    if (sound->SetupWave(m_ChoiceSound, -1, -1, 1, 1, 1, nullptr) == 0) {
        PW_DEBUG(UserData, "picture list: choice sound %s has no player", m_ChoiceSound.CStr());
        return nullptr;
    }
    return sound;
}

std::int32_t QMCPrintData::ItemEvent(std::int32_t index, std::int32_t kind) {
    if (kind != 3) return index;
    // Queued: the copy on the queue plays once the choice's own work is done
    // (and not at all while navigation sounds are off).
    if (std::unique_ptr<QMCPlayWaveAction> sound = MakeChoiceSound()) sound->Trigger();
    return index;
}
