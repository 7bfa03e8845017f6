// What the main frame needs of the page data's template store, which the
// script engine reads (the program registers it; core/QMCService.h).
#pragma once

#include <cstdint>
#include <memory>

#include "core/QMCObject.h"
#include "core/QMCService.h"
#include "core/QMCString.h"

class QMCArchive;
class QMCMainFrame;

class QMCPageDataService {
public:
    static constexpr const char* kServiceName = "page data";
    virtual ~QMCPageDataService() = default;

    // Loads the page data into the frame (string block, template store);
    // 1 on success, 0 after the loader's own messages.
    virtual QMCFlag LoadInto(QMCMainFrame& frame) = 0;
    // The template store's page size; false before the page data is loaded.
    virtual bool GetPageSize(std::int32_t* width, std::int32_t* height) = 0;
    // The template store's title name; empty without a store.
    virtual QMCString GetTitleName() = 0;
    // Builds the template store from the page data's template block; null
    // when the block cannot be read (the page data is then refused).
    virtual std::unique_ptr<QMCObject> ReadTemplateStore(QMCArchive& archive) = 0;
    // Whether block `block` of the page data holds a panel of one of the
    // store's templates (not a page): its panel and template ids into the
    // two values.
    virtual bool FindPanelBlock(QMCObject& store, std::uint32_t block, std::int32_t& panelId,
                                std::int32_t& templateId) = 0;
};

inline QMCPageDataService& PageDataService() { return QMCService<QMCPageDataService>::Get(); }
