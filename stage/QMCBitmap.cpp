/*
 * Loads, shares and draws the pictures of Bitmap objects. A process-wide image cache keeps one
 * entry per key (the data path followed by the file name), holding the picture and the list of
 * objects that use it. A Bitmap being created first shares an existing entry and loads the picture
 * only when there is none; the entry and its picture are deleted when the last user releases it.
 * Create sizes the object's rectangle to the picture, Destroy releases the entry, and changing the
 * file name through the property or SetSource swaps entries and redraws the panel.
 */
#include "stage/QMCBitmap.h"

#include <new>

#include "core/QMCArchive.h"
#include "app/QMCPageData.h"
#include "core/QMCProfileSettings.h"
#include "graphics/QMCDibImages.h"
#include "platform/gdi.h"
#include "stage/QMCPanel.h"

// ---------------------------------------------------------------------------
// QMCImageCache

QMCImageCacheEntry::QMCImageCacheEntry() { m_Users.SetOwnsObjects(0); }

// Users are only unlinked, never deleted; the picture belongs to the entry and is deleted with it.
QMCImageCacheEntry::~QMCImageCacheEntry() {
    m_Users.SetOwnsObjects(0);
    m_Users.RemoveAll();
    m_Bitmap.Delete();
}

QMCImageCache& GetImageCache() {
    // One cache for the whole process, built on first use.
    static QMCImageCache cache;
    return cache;
}

QMCImageCacheEntry* QMCImageCache::Find(const QMCString& path) {
    for (std::int32_t i = 0; i < GetCount(); ++i) {
        auto* entry = static_cast<QMCImageCacheEntry*>(GetAt(i));
        // A linear search that compares the whole key; the first match wins.
        if (entry->m_Path.IsEqual(path)) return entry;
    }
    return nullptr;
}

QMCImageCacheEntry* QMCImageCache::Share(const QMCString& path, QMCDisplayObject* user) {
    QMCImageCacheEntry* entry = Find(path);
    if (entry == nullptr) return nullptr;
    // A user already listed is not added twice, so one Release removes it fully; a failed add
    // returns null, as if nothing were cached.
    if (entry->m_Users.FindNode(user) == nullptr && entry->m_Users.AddTail(user) == 0) return nullptr;
    return entry;
}

QMCImageCacheEntry* QMCImageCache::Add(const QMCString& path, const QMCDibSection& bitmap, QMCDisplayObject* user) {
    auto* entry = new (std::nothrow) QMCImageCacheEntry();
    if (entry == nullptr) return nullptr;
    entry->m_Path = path;
    if (entry->m_Users.AddTail(user) == 0 || AddTail(entry) == 0) {
        delete entry;  // the picture stays the caller's
        return nullptr;
    }
    // The picture is given to the entry only after both adds succeed, so an entry deleted on
    // failure does not take the picture with it.
    entry->m_Bitmap = bitmap;
    return entry;
}

void QMCImageCache::Release(QMCImageCacheEntry* entry, QMCDisplayObject* user) {
    // An entry that is no longer in the cache is ignored, so releasing an entry already removed
    // does nothing.
    if (entry == nullptr || FindNode(entry) == nullptr) return;
    entry->m_Users.Remove(user);
    if (entry->m_Users.IsEmpty() != 0) Remove(entry);  // deletes the entry and its bitmap
}

// ---------------------------------------------------------------------------
// QMCBitmap

QMCBitmap::QMCBitmap() = default;

QMCBitmap::~QMCBitmap() { QMCBitmap::Destroy(); }

QMCFlag QMCBitmap::ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) {
    const QMCFlag result = QMCDisplayObject::ReadDefinition(archive, panel, typeId);
    if (result == 0) return 0;
    QMCBaseString name;
    if (ReadTableString(archive, name).Fail() != 0) return 0;
    m_FileName = name;
    return result;
}

QMCFlag QMCBitmap::LoadPicture(QMCDibSection& dib) {
    dib = QMCDibSection();
    QMCString name = m_FileName;
    // A leading '@' names a program resource; the name is passed on without the '@'.
    if (name.GetLength() > 0 && name.GetAt(0) == '@') {
        dib = LoadBitmapResourceByName(name.From(1).GetData(), 1);
        return dib.IsNull() ? 0 : 1;
    }
    if (name.GetLength() > 0 && name.GetAt(0) == '~') {
        name = name.From(1);
        // With the munged-sprites setting, "~name" tries name.png and then name.dib under the file
        // path; when neither loads, or the setting is off, the name without its '~' goes on to the
        // checks below.
        if (GetMungedSpritesSetting() != 0) {
            QMCString base;
            MakeFilePath(base, name, 0);
            for (const char* extension : {".png", ".dib"}) {
                QMCString candidate = base;
                candidate.Append(extension);
                dib = LoadBitmapByName(candidate.GetData());
                if (!dib.IsNull()) return 1;
            }
        }
    }
    // A leading backslash makes the name relative to the stage data directory: the whole name,
    // backslash included, is appended to that directory.
    if (name.GetLength() > 0 && name.GetAt(0) == '\\') {
        QMCString path;
        GetStageDataDirectory(path);
        path.Append(name);
        return LoadImage(dib, path, 1, 0);
    }
    return LoadImage(dib, name, 0, 0);
}

QMCFlag QMCBitmap::Create() {
    // Releasing any earlier entry first keeps the object listed in one entry at most.
    Destroy();
    QMCString key;
    GetDataPath(key);
    key.Append(m_FileName);
    QMCImageCache& cache = GetImageCache();
    QMCImageCacheEntry* entry = cache.Share(key, this);
    if (entry == nullptr) {
        QMCDibSection dib;
        // A picture that loads as null also counts as failure.
        if (LoadPicture(dib) == 0 || dib.IsNull()) return 0;
        entry = cache.Add(key, dib, this);
        if (entry == nullptr) {
            // The picture is deleted here when the cache could not take it, since no entry owns it
            // then.
            dib.Delete();
            return 0;
        }
    }
    m_Entry = entry;
    // The rectangle keeps its top-left corner and takes the picture's size: a 200 by 100 picture
    // at (10, 20) gives right 210 and bottom 120.
    m_Rect.right = static_cast<std::int16_t>(m_Rect.left + BitmapWidth(entry->m_Bitmap));
    m_Rect.bottom = static_cast<std::int16_t>(m_Rect.top + BitmapHeight(entry->m_Bitmap));
    return 1;
}

QMCFlag QMCBitmap::Destroy() {
    if (m_Entry != nullptr) GetImageCache().Release(m_Entry, this);
    m_Entry = nullptr;
    return 1;
}

QMCFlag QMCBitmap::Draw(QMCCanvas* canvas, const QMCRect* clip) {
    // A hidden Bitmap reports success without drawing; a visible one with no picture reports
    // failure.
    if (m_Visible == 0) return 1;
    if (m_Entry == nullptr) return 0;
    return DrawDibSection(canvas, clip, m_Entry->m_Bitmap, IsTransparent());
}

QMCFlag QMCBitmap::SetSource(const QMCString& name, std::int32_t redraw) {
    Destroy();
    m_FileName = name;
    // Create's result is not used; a set m_Entry is what shows success. After a failed load the
    // object keeps the new name and has no picture.
    Create();
    if (m_Entry == nullptr) return 0;
    if (redraw != 0 && m_Panel != nullptr) {
        // Only the new rectangle is redrawn, while the file property also covers the old one.
        const QMCRect bounds = GetRect();
        if (m_Panel->Draw(nullptr, &bounds, 0) == 0) return 0;
    }
    return 1;
}

QMCDibSection QMCBitmap::GetImage() {
    // The picture is loaded on demand, so a reader can get it before the Bitmap was created; when
    // loading fails a null picture is returned.
    if (m_Entry == nullptr) Create();
    return m_Entry != nullptr ? m_Entry->m_Bitmap : QMCDibSection();
}

std::int32_t QMCBitmap::GetPropertyInfo(std::int32_t id, std::int32_t& nameStringId) {
    switch (id) {
        case kPropDisabled:
        case kPropOverButton:
        case kPropSelected:
        case kPropAlwaysActive:
        case kPropAlwaysActive + 1:  // OwnCapture
        case kPropAlwaysActive + 5:  // AutoPlay
        case kPropAlwaysActive + 6:  // AutoRewind
        case kPropAlwaysActive + 7:  // PlayInChild
            // On a Bitmap, the button-style properties are reported with no type and no name.
            nameStringId = 0;
            return kPropTypeNone;
        case kPropFile:
            nameStringId = kPropNameBase + id;
            return kPropTypeString;
        case kPropTransparent:
            nameStringId = kPropNameBase + id;
            return kPropTypeLogical;
        default:
            return QMCDisplayObject::GetPropertyInfo(id, nameStringId);
    }
}

std::int32_t QMCBitmap::GetLogicalProperty(std::int32_t id, QMCFlag& value) {
    const std::int32_t check = CheckPropertyType(id, kPropTypeLogical);
    if (check != kPropOk) return check;
    // Only the type check is added; any id that passes goes to the base class.
    return QMCDisplayObject::GetLogicalProperty(id, value);
}

std::int32_t QMCBitmap::SetLogicalProperty(std::int32_t id, QMCFlag value) {
    const std::int32_t check = CheckPropertyType(id, kPropTypeLogical);
    if (check != kPropOk) return check;
    return QMCDisplayObject::SetLogicalProperty(id, value);
}

std::int32_t QMCBitmap::GetStringProperty(std::int32_t id, QMCString& value) {
    const std::int32_t check = CheckPropertyType(id, kPropTypeString);
    if (check != kPropOk) return check;
    if (id == kPropFile) {
        value = m_FileName;
        return kPropOk;
    }
    return QMCDisplayObject::GetStringProperty(id, value);
}

std::int32_t QMCBitmap::SetStringProperty(std::int32_t id, const QMCString& value) {
    const std::int32_t check = CheckPropertyType(id, kPropTypeString);
    if (check != kPropOk) return check;
    if (id != kPropFile) return QMCDisplayObject::SetStringProperty(id, value);
    QMCRect area = GetRect();
    const QMCString oldName = m_FileName;
    QMCImageCacheEntry* oldEntry = m_Entry;
    // The old picture is kept until the new one is had.
    m_FileName = value;
    // Clearing m_Entry keeps Create's Destroy from releasing the old picture, so a failed load can
    // restore both the name and the entry.
    m_Entry = nullptr;
    if (Create() == 0 || m_Entry == nullptr) {
        m_FileName = oldName;
        m_Entry = oldEntry;
        return kPropBitmapError;
    }
    // The same picture again shares the old entry, which then stays.
    if (oldEntry != nullptr && oldEntry != m_Entry) GetImageCache().Release(oldEntry, this);
    // The redraw area is the old rectangle stretched to the new right and bottom edges; the
    // top-left corner does not move, so a smaller new picture still has its old area repainted.
    if (m_Rect.right > area.right) area.right = m_Rect.right;
    if (m_Rect.bottom > area.bottom) area.bottom = m_Rect.bottom;
    if (m_Panel != nullptr) m_Panel->Draw(nullptr, &area, 1);
    return kPropOk;
}
