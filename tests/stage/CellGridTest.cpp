// The cell grid: point tests on rows and columns, truncation toward zero,
// run chains, hostile line counts and offsets, the edge search, and the
// stored form with its little-endian cells.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/QMCArchive.h"
#include "stage/QMCCellGrid.h"
#include "tests/stage/StageSupport.h"

namespace {

void SetCells(QMCCellGrid& g, std::uint16_t lines, const std::vector<std::uint32_t>& cells) {
    g.m_LineCount = lines;
    g.m_CellCount = static_cast<std::uint16_t>(cells.size());
    ASSERT_EQ(g.AllocateCells(), cells.empty() ? 0 : 1);
    for (std::size_t i = 0; i < cells.size(); ++i) g.m_Cells[i] = cells[i];
}

TEST(CellGrid, PointTestsOnRowsColumnsAndRunChains) {
    QMCCellGrid g;
    g.m_CellSize = 4;
    g.m_Origin = QMCPoint(10, 20);
    SetCells(g, 1, {QMCCellGrid::MakeCell(2, 3, 0)});
    struct Case {
        int x, y;
        int inside;
    } cases[] = {{18, 21, 1}, {22, 21, 1}, {14, 21, 0}, {30, 21, 0}, {18, 23, 1}, {18, 24, 0}, {18, 19, 1}, {18, 16, 0}};
    for (const Case& c : cases) EXPECT_EQ(g.Contains(QMCPoint(c.x, c.y)), c.inside) << c.x << "," << c.y;

    // Truncation toward zero: one pixel left of the origin is position 0.
    QMCCellGrid t;
    SetCells(t, 1, {QMCCellGrid::MakeCell(0, 1, 0)});
    EXPECT_EQ(t.Contains(QMCPoint(-1, 0)), 1);
    EXPECT_EQ(t.Contains(QMCPoint(-2, 0)), 0);

    // Two lines; line 0 has a second run reached through its offset, and
    // line 1's first run has length 0 and no successor.
    QMCCellGrid r;
    r.m_CellSize = 1;
    SetCells(r, 2, {QMCCellGrid::MakeCell(0, 2, 2), QMCCellGrid::MakeCell(0, 0, 0), QMCCellGrid::MakeCell(5, 2, 0)});
    EXPECT_EQ(r.Contains(QMCPoint(1, 0)), 1);
    EXPECT_EQ(r.Contains(QMCPoint(3, 0)), 0);
    EXPECT_EQ(r.Contains(QMCPoint(6, 0)), 1);
    EXPECT_EQ(r.Contains(QMCPoint(7, 0)), 0);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(r.Contains(QMCPoint(x, 1)), 0);
    EXPECT_EQ(r.IsConsistent(), 1);

    // Columns: x picks the line.
    QMCCellGrid c;
    c.m_CellSize = 1;
    c.m_Order = 0;
    SetCells(c, 2, {QMCCellGrid::MakeCell(3, 1, 0), QMCCellGrid::MakeCell(0, 1, 0)});
    EXPECT_EQ(c.Contains(QMCPoint(0, 3)), 1);
    EXPECT_EQ(c.Contains(QMCPoint(1, 0)), 1);
    EXPECT_EQ(c.Contains(QMCPoint(1, 3)), 0);
}

TEST(CellGrid, HostileGridsAnswerOutsideWithoutReadingPastTheCells) {
    // A line count far beyond the cells: lines without a first cell are outside.
    QMCCellGrid g;
    g.m_CellSize = 1;
    SetCells(g, 60000, {QMCCellGrid::MakeCell(0, 4, 0)});
    EXPECT_EQ(g.Contains(QMCPoint(1, 0)), 1);
    for (int y : {1, 2, 100, 30000}) EXPECT_EQ(g.Contains(QMCPoint(1, y)), 0) << y;
    EXPECT_EQ(g.IsConsistent(), 0);

    // An offset that leaves the array ends the line.
    QMCCellGrid o;
    o.m_CellSize = 1;
    SetCells(o, 1, {QMCCellGrid::MakeCell(0, 1, 4095)});
    EXPECT_EQ(o.Contains(QMCPoint(2000, 0)), 0);
    EXPECT_EQ(o.IsConsistent(), 0);

    // No cells, a cell size of 0 or below.
    QMCCellGrid empty;
    empty.m_LineCount = 5;
    EXPECT_EQ(empty.Contains(QMCPoint(0, 0)), 0);
    QMCCellGrid zero;
    SetCells(zero, 1, {QMCCellGrid::MakeCell(0, 4, 0)});
    zero.m_CellSize = 0;
    EXPECT_EQ(zero.Contains(QMCPoint(0, 0)), 0);
    zero.m_CellSize = -2;
    EXPECT_EQ(zero.Contains(QMCPoint(0, 0)), 0);
}

TEST(CellGrid, FindEdgeWalksTheLineIntoTheRegion) {
    // A 10 x 10 square from (10, 10), cells of one pixel.
    QMCCellGrid g;
    g.m_CellSize = 1;
    g.m_Origin = QMCPoint(10, 10);
    std::vector<std::uint32_t> cells(10, QMCCellGrid::MakeCell(0, 10, 0));
    SetCells(g, 10, cells);
    EXPECT_EQ(g.FindEdge(QMCPoint(0, 15), QMCPoint(15, 15)), QMCPoint(10, 15));
    EXPECT_EQ(g.FindEdge(QMCPoint(15, 0), QMCPoint(15, 15)), QMCPoint(15, 10));
    EXPECT_EQ(g.FindEdge(QMCPoint(30, 30), QMCPoint(15, 15)), QMCPoint(19, 19));
    // Steeper than 45 degrees: steps along y, x follows.
    EXPECT_EQ(g.FindEdge(QMCPoint(13, 0), QMCPoint(15, 15)), QMCPoint(14, 10));
    // From inside, to outside, or to itself: the start.
    EXPECT_EQ(g.FindEdge(QMCPoint(12, 12), QMCPoint(15, 15)), QMCPoint(12, 12));
    EXPECT_EQ(g.FindEdge(QMCPoint(0, 0), QMCPoint(40, 40)), QMCPoint(0, 0));
    EXPECT_EQ(g.FindEdge(QMCPoint(0, 0), QMCPoint(0, 0)), QMCPoint(0, 0));
}

TEST(CellGrid, StoredFormHasBigEndianHeaderAndLittleEndianCells) {
    // Origin (1, -2), size 8 x 6, two lines, cells of 4, two cells, rows.
    const pwtest::Bytes bytes = {0, 1, 0xFF, 0xFE, 0, 8, 0, 6, 0, 2, 0, 4, 0, 2, 0, 1,
                                    // (2 << 22) | (3 << 12) | 1 = 0x00803001, low byte first
                                    0x01, 0x30, 0x80, 0x00, 0x44, 0x33, 0x22, 0x11};
    QMCCellGrid stored;
    stored.m_Origin = QMCPoint(1, -2);
    stored.m_Size = QMCSize(8, 6);
    stored.m_CellSize = 4;
    SetCells(stored, 2, {QMCCellGrid::MakeCell(2, 3, 1), 0x11223344u});
    const std::string file = ::testing::TempDir() + "/grid.bin";
    {
        QMCOutArchive out(file.c_str());
        out.WriteGrid(stored);
        ASSERT_EQ(out.Close(), 1);
    }
    std::FILE* f = std::fopen(file.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    pwtest::Bytes written(64);
    written.resize(std::fread(written.data(), 1, written.size(), f));
    std::fclose(f);
    std::remove(file.c_str());
    const pwtest::Bytes& expected = bytes;
    EXPECT_EQ(written, expected);

    QMCArchive archive(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    QMCCellGrid g;
    archive.ReadGrid(g);
    ASSERT_FALSE(archive.Fail());
    EXPECT_EQ(g.m_Origin, QMCPoint(1, -2));
    EXPECT_EQ(g.m_Size, QMCSize(8, 6));
    EXPECT_EQ(g.m_LineCount, 2);
    EXPECT_EQ(g.m_CellSize, 4);
    ASSERT_EQ(g.m_CellCount, 2);
    EXPECT_EQ(g.m_Cells[0], 0x00803001u);
    EXPECT_EQ(g.m_Cells[1], 0x11223344u);

    // Copies carry the cells, the extra flag and the points.
    g.m_Extra = 0;
    g.m_Points.AddPoint(QMCPoint(3, 4));
    QMCCellGrid copy(g);
    EXPECT_EQ(copy.m_Cells[1], 0x11223344u);
    EXPECT_NE(copy.m_Cells, g.m_Cells);
    EXPECT_EQ(copy.m_Extra, 0);
    ASSERT_EQ(copy.m_Points.GetCount(), 1);
    EXPECT_EQ(*copy.m_Points.GetAt(0), QMCPoint(3, 4));

    // Cells cut short by the end of the data: no cells, the archive fails.
    QMCArchive cut(bytes.data(), static_cast<std::uint32_t>(bytes.size() - 1));
    QMCCellGrid h;
    cut.ReadGrid(h);
    EXPECT_TRUE(cut.Fail());
    EXPECT_EQ(h.m_CellCount, 0);
    EXPECT_EQ(h.Contains(QMCPoint(9, 0)), 0);
}

}  // namespace
