// QMCBitmap: the display object of the keyword Bitmap, a picture from an
// image file (.dib, .png, .gif) or a bitmap resource drawn at the object's
// position, optionally with the transparent colour left see-through. It is
// also the picture source of other objects (the hotspot's highlight, the
// transparent panel, sprites), which borrow it through GetImage.
//
// Pictures are shared through the one program-wide QMCImageCache: objects
// naming the same file under the same data path (ignoring case) hold one
// bitmap, deleted when its last user lets it go.
#pragma once

#include <cstdint>

#include "core/QMCObList.h"
#include "core/QMCString.h"
#include "graphics/QMCDibSection.h"
#include "stage/QMCDisplayObject.h"

// One shared picture: its key (data path and file name), the bitmap and
// the objects that show it (not owned).
class QMCImageCacheEntry : public QMCObject {
public:
    QMCImageCacheEntry();
    ~QMCImageCacheEntry() override;

    QMCString m_Path;
    QMCDibSection m_Bitmap;
    QMCDisplayObjectList m_Users;
};

// The cache: an owning list of entries in order of creation. An entry
// lives exactly as long as it has users.
class QMCImageCache : public QMCObList {
public:
    QMCImageCacheEntry* GetHead() { return static_cast<QMCImageCacheEntry*>(QMCObList::GetHead()); }
    QMCImageCacheEntry* GetNext(QMCImageCacheEntry* e) {
        return static_cast<QMCImageCacheEntry*>(QMCObList::GetNext(e));
    }
    // The entry of the key (ignoring case), null when none.
    QMCImageCacheEntry* Find(const QMCString& path);
    // Adds the user to the entry of the key; null when there is none.
    QMCImageCacheEntry* Share(const QMCString& path, QMCDisplayObject* user);
    // A new entry for the picture with its first user; null when it cannot
    // be made (the picture is then the caller's).
    QMCImageCacheEntry* Add(const QMCString& path, const QMCDibSection& bitmap, QMCDisplayObject* user);
    // Takes the user off the entry; the entry and its bitmap go with their
    // last user. Nothing when the entry is not in the cache.
    void Release(QMCImageCacheEntry* entry, QMCDisplayObject* user);
};
QMCImageCache& GetImageCache();

class QMCBitmap : public QMCDisplayObject {
public:
    QMCBitmap();
    ~QMCBitmap() override;

    std::int32_t GetLogicalProperty(std::int32_t id, QMCFlag& value) override;
    std::int32_t SetLogicalProperty(std::int32_t id, QMCFlag value) override;
    std::int32_t GetStringProperty(std::int32_t id, QMCString& value) override;
    std::int32_t SetStringProperty(std::int32_t id, const QMCString& value) override;
    std::int32_t GetPropertyInfo(std::int32_t id, std::int32_t& nameStringId) override;
    // Loads or shares the picture and sizes the object to it; 0 when no
    // picture could be had.
    QMCFlag Create() override;
    // Lets the picture go; 1.
    QMCFlag Destroy() override;
    QMCFlag ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) override;
    QMCFlag Draw(QMCCanvas* canvas, const QMCRect* clip) override;
    // Destroy, the new name, Create; with the flag the panel redraws the
    // bounds. 0 when there is no picture afterwards.
    QMCFlag SetSource(const QMCString& name, std::int32_t redraw) override;

    // The picture (Create first when there is none yet); null when none.
    QMCDibSection GetImage();
    const QMCString& GetFileName() const { return m_FileName; }
    void SetFileName(const QMCString& name) { m_FileName = name; }
    QMCImageCacheEntry* GetEntry() const { return m_Entry; }

private:
    QMCFlag LoadPicture(QMCDibSection& dib);

    QMCImageCacheEntry* m_Entry = nullptr;  // not owned
    QMCString m_FileName;
};
