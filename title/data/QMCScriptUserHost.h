// The user record's view of the running title: the progress variables are
// the page scripts' global variables of the ids the title data names, and
// the noticeboard's slots come from the postcard catalogue's numbers.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "title/data/QMCUserRecord.h"

class QMCScriptVariable;

class QMCScriptUserHost : public QMCUserRecordHost {
public:
    // The script variable id of a role (0 or unset: no variable; its writes
    // are dropped and its reads answer 0).
    void SetVariableId(Variable variable, std::int32_t id) { m_Ids[variable] = id; }
    // The noticeboard: the picture line of each slot, and the cards kept.
    void SetSlots(std::vector<std::int32_t> slotLines, std::int32_t keptCount) {
        m_SlotLines = std::move(slotLines);
        m_Kept = keptCount;
    }
    // The number of places of the title.
    void SetPlaceCount(std::int32_t count) { m_PlaceCount = count; }
    // Told where the current user's trek stands.
    void SetPlaceListener(std::function<void(std::int32_t)> listener) { m_PlaceListener = std::move(listener); }

    void SetNumber(Variable variable, std::int32_t value) override;
    std::int32_t GetNumber(Variable variable) override;
    std::int32_t GetElementCount(Variable variable) override;
    std::int32_t GetElement(Variable variable, std::int32_t index) override;
    void SetElement(Variable variable, std::int32_t index, std::int32_t value) override;
    std::int32_t GetSlotCount() override { return static_cast<std::int32_t>(m_SlotLines.size()); }
    std::int32_t GetSlotLine(std::int32_t slot) override;
    std::int32_t GetKeptCount() override { return m_Kept; }
    void SetCurrentPlace(std::int32_t place) override {
        if (m_PlaceListener) m_PlaceListener(place);
    }
    std::int32_t GetPlaceCount() override { return m_PlaceCount; }

private:
    QMCScriptVariable* Find(Variable variable) const;

    std::map<int, std::int32_t> m_Ids;
    std::vector<std::int32_t> m_SlotLines;
    std::int32_t m_Kept = 0;
    std::int32_t m_PlaceCount = 0;
    std::function<void(std::int32_t)> m_PlaceListener;
};
