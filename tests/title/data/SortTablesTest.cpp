// The title state sets the national sort tables when it is built: an index
// list's type-ahead follows the order of the country setting.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/QMCArchive.h"
#include "core/QMCLanguage.h"
#include "stage/QMCIndexData.h"
#include "tests/support/FakeServices.h"
#include "title/data/QMCTitleState.h"
#include "tools/lib/IndexFileWriter.h"

namespace pwtest {
namespace {

using Bytes = std::vector<std::uint8_t>;

void LoadList(QMCIndexData& data, const std::vector<std::string>& texts) {
    std::vector<pwtools::IndexFileEntry> entries;
    for (std::size_t i = 0; i < texts.size(); ++i)
        entries.push_back({texts[i], 1, pwtools::OpenPageTarget(static_cast<std::uint32_t>(i + 1))});
    const Bytes file = pwtools::BuildIndexFile(entries);
    Bytes fields = {0, 0, 0, 7, 0, 4, 'l', 'i', 's', 't', 0, 0, 0, 0, 0, 100};
    QMCArchive definition(fields.data(), static_cast<std::uint32_t>(fields.size()));
    ASSERT_EQ(data.ReadDefinition(definition, nullptr), 1);
    QMCArchive archive(file.data(), static_cast<std::uint32_t>(file.size()));
    ASSERT_EQ(data.LoadTable(archive), 1);
}

class SortTables : public ::testing::Test {
protected:
    void TearDown() override {
        const QMCLanguageSetup english("US");
        SetupSortTables();
    }
};

// "\xE8" is c with a caron in code page 1250 and e with a grave accent in
// code page 1252.
TEST_F(SortTables, AnIndexListFollowsTheCountrySettingOnceTheTitleStateIsBuilt) {
    struct Case {
        const char* country;
        std::vector<std::string> sorted;  // the list in that language's order
        const char* typed;
        std::int32_t found;
    };
    const Case cases[] = {
        // Czech: c with a caron sorts between c and d.
        {"csy", {"cesta", "\xE8" "as", "dub"}, "\xE8", 1},
        {"csy", {"cesta", "\xE8" "as", "dub"}, "d", 2},
        // German: the same byte is an e, after d; a with an umlaut is an a.
        {"deu", {"cesta", "dub", "\xE8" "cole"}, "\xE8", 2},
        {"deu", {"\xE4" "gypten", "bern", "dub"}, "b", 1},
        {"deu", {"\xE4" "gypten", "bern", "dub"}, "a", 0},
    };
    for (const Case& c : cases) {
        const QMCLanguageSetup language(c.country);
        const QMCTitleState state;
        QMCIndexData data;
        LoadList(data, c.sorted);
        EXPECT_EQ(data.FindItemByText(c.typed), c.found) << c.country << " " << c.typed;
        for (std::size_t i = 1; i < c.sorted.size(); ++i) {
            EXPECT_LT(data.CompareTexts(c.sorted[i - 1].c_str(), c.sorted[i].c_str()), 0) << c.country << " " << i;
        }
    }
}

}  // namespace
}  // namespace pwtest
