// Screen sizes the start-up places its windows with (the system metrics of
// the display: the screen, the full-screen client area and the caption).
#pragma once

#include <cstdint>

enum QMCScreenMetric : std::int32_t {
    kMetricScreenWidth,
    kMetricScreenHeight,
    kMetricFullScreenWidth,
    kMetricFullScreenHeight,
    kMetricCaptionHeight,
};

std::int32_t GetScreenMetric(QMCScreenMetric metric);
