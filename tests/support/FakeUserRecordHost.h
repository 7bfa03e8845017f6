// A user record host for tests: its script variables are plain maps, so a
// number or an array element reads back what was last written (0 when never
// written). An array has the element count a test gives it (none by default,
// so a host left as it is has no arrays), the noticeboard has `slotCount`
// slots whose picture line `slotLine` answers (line 0 when unset), the
// title has `placeCount` places, and the last current place the record
// passed on is kept.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "title/data/QMCUserRecord.h"

namespace pwtest {

class FakeUserRecordHost : public QMCUserRecordHost {
public:
    // The current place before the record passes one on.
    static constexpr std::int32_t kNoPlaceSet = -5;

    void SetNumber(Variable v, std::int32_t value) override { numbers[v] = value; }
    std::int32_t GetNumber(Variable v) override { return numbers[v]; }
    std::int32_t GetElementCount(Variable v) override {
        const auto it = elementCounts.find(v);
        return it != elementCounts.end() ? it->second : 0;
    }
    std::int32_t GetElement(Variable v, std::int32_t i) override { return arrays[v][i]; }
    void SetElement(Variable v, std::int32_t i, std::int32_t value) override { arrays[v][i] = value; }
    std::int32_t GetSlotCount() override { return slotCount; }
    std::int32_t GetSlotLine(std::int32_t slot) override { return slotLine ? slotLine(slot) : 0; }
    std::int32_t GetKeptCount() override { return keptCount; }
    void SetCurrentPlace(std::int32_t place) override { currentPlace = place; }
    std::int32_t GetPlaceCount() override { return placeCount; }

    std::map<int, std::int32_t> numbers;
    std::map<int, std::map<std::int32_t, std::int32_t>> arrays;
    std::map<int, std::int32_t> elementCounts;
    std::int32_t slotCount = 0;
    std::function<std::int32_t(std::int32_t)> slotLine;
    std::int32_t keptCount = 10;
    std::int32_t currentPlace = kNoPlaceSet;
    // No places by default: no treks are made for a user.
    std::int32_t placeCount = 0;
};

}  // namespace pwtest
