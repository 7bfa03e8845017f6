// Pen and brush selection records: made on the stack around one drawing
// call, they choose a stock or new GDI object from the port's style, select
// it with the background colour and mode, and put the DC back when they end.
#pragma once

#include "core/QMCGeometry.h"
#include "graphics/QMCGraphicsPort.h"
#include "platform/gdi.h"

class QMCPen {
public:
    // Outlines: the pen and the stock null brush.
    QMCPen(plat::HDC dc, const QMCPenStyle& style, const QMCColour& background, std::int32_t transparentBack);
    ~QMCPen();
    QMCPen(const QMCPen&) = delete;
    QMCPen& operator=(const QMCPen&) = delete;
    void Restore();
    plat::HPEN GetCreatedPen() const { return m_Created; }

private:
    plat::HDC m_DC;
    plat::HGDIOBJ m_OldPen = nullptr;
    plat::HGDIOBJ m_OldBrush = nullptr;
    plat::HPEN m_Created = nullptr;
    plat::COLORREF m_OldBk = 0;
    int m_OldMode = 0;
    bool m_Done = false;
};

class QMCBrush {
public:
    // Fills: the brush and the stock null pen. A patterned style draws the
    // pattern's 0 bits in the brush colour and its 1 bits in the background
    // colour (left alone with a transparent background).
    QMCBrush(plat::HDC dc, const QMCBrushStyle& style, const QMCColour& background, std::int32_t transparentBack);
    ~QMCBrush();
    QMCBrush(const QMCBrush&) = delete;
    QMCBrush& operator=(const QMCBrush&) = delete;
    void Restore();
    plat::HBRUSH GetCreatedBrush() const { return m_Created; }

private:
    plat::HDC m_DC;
    plat::HGDIOBJ m_OldBrush = nullptr;
    plat::HGDIOBJ m_OldPen = nullptr;
    plat::HBRUSH m_Created = nullptr;
    plat::COLORREF m_OldBk = 0;
    plat::COLORREF m_OldText = 0;
    int m_OldMode = 0;
    bool m_Done = false;
};
