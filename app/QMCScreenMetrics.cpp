/*
 * Maps each QMCScreenMetric value to the matching system metric of the display through
 * GetSystemMetrics. A value outside the enum falls through the switch and answers 0.
 */
#include "app/QMCScreenMetrics.h"

#include "platform/wm.h"

std::int32_t GetScreenMetric(QMCScreenMetric metric) {
    switch (metric) {
        case kMetricScreenWidth:
            return plat::GetSystemMetrics(plat::SM_CXSCREEN);
        case kMetricScreenHeight:
            return plat::GetSystemMetrics(plat::SM_CYSCREEN);
        case kMetricFullScreenWidth:
            return plat::GetSystemMetrics(plat::SM_CXFULLSCREEN);
        case kMetricFullScreenHeight:
            return plat::GetSystemMetrics(plat::SM_CYFULLSCREEN);
        case kMetricCaptionHeight:
            return plat::GetSystemMetrics(plat::SM_CYCAPTION);
    }
    return 0;
}
