// Points, rectangles (inclusive edges), colours and the point and integer
// lists.
#include <gtest/gtest.h>

#include "core/QMCGeometry.h"

namespace {

// Edges are inclusive: with right and bottom at 20, (20, 20) is inside while (21, 20) and (20, 21)
// are not, and the answer is 1 or 0 rather than a bool.
TEST(Geometry, PointInRectIncludesTheEdges) {
    QMCRect r(10, 10, 20, 20);
    struct Case {
        int x, y, inside;
    } cases[] = {{10, 10, 1}, {20, 20, 1}, {21, 20, 0}, {20, 21, 0}, {9, 15, 0}, {15, 9, 0}, {15, 15, 1}};
    for (const Case& c : cases) EXPECT_EQ(r.PtInRect(QMCPoint(c.x, c.y)), c.inside) << c.x << "," << c.y;
}

TEST(Geometry, Intersection) {
    QMCRect r(10, 10, 20, 20);
    struct Case {
        QMCRect other;
        int overlaps;
    } cases[] = {
        {QMCRect(20, 10, 30, 20), 1},  // shares the right edge
        {QMCRect(0, 20, 10, 30), 1},   // shares a corner
        {QMCRect(21, 10, 30, 20), 0},  {QMCRect(10, 21, 20, 30), 0},
        {QMCRect(0, 0, 9, 9), 0},      {QMCRect(12, 12, 14, 14), 1},
    };
    for (const Case& c : cases) {
        // Each case is checked from both sides, so Intersects must be symmetric; a shared edge or
        // a single shared corner counts as overlap.
        EXPECT_EQ(r.Intersects(c.other), c.overlaps);
        EXPECT_EQ(c.other.Intersects(r), c.overlaps);
    }
    QMCRect a(0, 0, 10, 10);
    a.IntersectWith(QMCRect(5, 5, 15, 15));
    EXPECT_EQ(a, QMCRect(5, 5, 10, 10));
    a.IntersectWith(QMCRect(50, 50, 60, 60));
    EXPECT_EQ(a, QMCRect());
    a.Union(QMCRect(1, 2, 3, 4));
    EXPECT_EQ(a, QMCRect(1, 2, 3, 4));
    // Union takes the smaller left and top and the larger right and bottom: min(1, -5) = -5,
    // min(2, 3) = 2, max(3, 2) = 3 and max(4, 9) = 9.
    a.Union(QMCRect(-5, 3, 2, 9));
    EXPECT_EQ(a, QMCRect(-5, 2, 3, 9));
    // An empty rectangle is ignored rather than stretching the result out to (0, 0).
    a.Union(QMCRect());
    EXPECT_EQ(a, QMCRect(-5, 2, 3, 9));
}

TEST(Geometry, RectangleArithmetic) {
    QMCRect r(10, 10, 20, 20);
    r.Inflate(-2, -2);
    EXPECT_EQ(r, QMCRect(12, 12, 18, 18));
    r.Offset(QMCPoint(1, -2));
    EXPECT_EQ(r, QMCRect(13, 10, 19, 16));
    // Width is right minus left, unclamped and without adding 1 for the inclusive edge: 5 - 10 =
    // -5, and the Size below is 19 - 13 by 16 - 10.
    EXPECT_EQ(QMCRect(10, 0, 5, 0).Width(), -5);
    EXPECT_EQ(QMCRect(0, -32768, 0, 32767).Height(), 65535);  // computed in 32 bits
    EXPECT_EQ(r.TopLeft(), QMCPoint(13, 10));
    EXPECT_EQ(r.BottomRight(), QMCPoint(19, 16));
    EXPECT_EQ(r.Size(), QMCSize(6, 6));
    EXPECT_EQ(QMCRect().IsEmpty(), 1);
    EXPECT_EQ(QMCRect(0, 0, 1, 1).IsEmpty(), 0);
    // Assigning a platform RECT narrows each coordinate to 16 bits, so left 70000 wraps to 70000 -
    // 65536 = 4464 while bottom 4 comes back unchanged through ToRECT.
    plat::RECT big{70000, -1, 3, 4};
    QMCRect cut;
    cut = big;
    EXPECT_EQ(cut.left, static_cast<std::int16_t>(70000 - 65536));
    EXPECT_EQ(cut.ToRECT().bottom, 4);
    plat::POINT p;
    QMCPoint(-3, 7).ToPOINT(p);
    EXPECT_EQ(p.x, -3);
    EXPECT_EQ(p.y, 7);
    EXPECT_TRUE(QMCPoint(1, 2) != QMCPoint(1, 3));
}

TEST(Geometry, Colours) {
    struct Case {
        int index;
        int r, g, b;
    } cases[] = {{0, 0, 0, 0},     {1, 252, 243, 5}, {2, 242, 8, 133},  {3, 221, 9, 7},   {4, 2, 171, 235},
                 {5, 0, 101, 18},  {6, 0, 0, 212},   {7, 255, 255, 255}, {8, 0, 0, 0},    {-1, 0, 0, 0},
                 {1000, 0, 0, 0}};
    // Indices 0 to 7 read a fixed table; 8, -1 and 1000 fall outside it and give black, the same
    // as index 0.
    for (const Case& c : cases) {
        QMCColour colour(c.index);
        EXPECT_EQ(colour, QMCColour(static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                                    static_cast<std::uint8_t>(c.b)))
            << "index " << c.index;
    }
    QMCColour v(static_cast<plat::COLORREF>(0x00332211u));
    EXPECT_EQ(v.red, 0x11);
    EXPECT_EQ(v.green, 0x22);
    EXPECT_EQ(v.blue, 0x33);
    // GetPaletteRGB sets the top byte to 0x02 whatever it held, so 0x00 and 0xFF there give the
    // same result.
    EXPECT_EQ(v.GetPaletteRGB(), 0x02332211u);
    EXPECT_EQ(QMCColour(static_cast<plat::COLORREF>(0xFF332211u)).GetPaletteRGB(), 0x02332211u);
    EXPECT_EQ(QMCColour(), QMCColour(0));
    EXPECT_TRUE(QMCColour(1) != QMCColour(2));
}

TEST(Geometry, PointLists) {
    QMCPointList a, b;
    EXPECT_TRUE(a == b);  // two empty lists
    a.AddPoint(QMCPoint(1, 2));
    a.AddPoint(QMCPoint(3, 4));
    b.AddPoint(QMCPoint(3, 4));
    b.AddPoint(QMCPoint(1, 2));
    // Equality compares the points in order, not as a set.
    EXPECT_TRUE(a != b);  // same points, another order
    QMCPointList c(a);
    EXPECT_TRUE(c == a);
    EXPECT_NE(c.GetHead(), a.GetHead());  // copies, not shared
    // Copying a list onto itself neither clears nor duplicates its points.
    c.Copy(c);
    EXPECT_EQ(c.GetCount(), 2);
    b = a;
    EXPECT_TRUE(b == a);
    EXPECT_EQ(*b.GetAt(1), QMCPoint(3, 4));
    EXPECT_EQ(b.GetNext(b.GetHead()), b.GetTail());
    EXPECT_EQ(b.GetPrev(b.GetTail()), b.GetAt(0));
    EXPECT_EQ(b.Remove(b.GetHead()), 1);
    EXPECT_TRUE(b != a);
}

TEST(Geometry, IntLists) {
    QMCIntList list;
    for (int v : {5, 6, 7}) EXPECT_EQ(list.AddValue(v), 1);
    std::int32_t* cell = new std::int32_t(8);
    list.AddTail(cell);
    EXPECT_EQ(*list.GetAt(3), 8);
    EXPECT_EQ(list.Remove(cell), 1);  // freed by the list
    std::int32_t outside = 1;
    // A pointer that is not in the list is refused with 0 and left alone.
    EXPECT_EQ(list.Remove(&outside), 0);
    int sum = 0;
    for (std::int32_t* c = list.GetHead(); c; c = list.GetNext(c)) sum += *c;
    EXPECT_EQ(sum, 18);
    EXPECT_EQ(*list.GetPrev(list.GetTail()), 6);
    // Only indices 0 to 2 remain after the removal, so index 3 gives null.
    EXPECT_EQ(list.GetAt(3), nullptr);

    std::int32_t kept[2] = {1, 2};
    QMCIntList borrowed;
    // With ownership off the list may hold stack addresses; RemoveAll then drops only the links,
    // so kept stays valid to read.
    borrowed.SetOwnsObjects(0);
    borrowed.AddTail(&kept[0]);
    borrowed.AddTail(&kept[1]);
    borrowed.RemoveAll();  // nothing freed
    EXPECT_EQ(kept[1], 2);
}

}  // namespace
