// Scroll codes and positions shared by the live preview and the Capture page.
#include "ScrollSteps.h"

#include "platform/WinCompat.h"

#include <QAbstractSlider>
#include <algorithm>

// Turns the action into a code that ScrollTarget understands; a drag becomes SB_THUMBTRACK, the
// one code for which ScrollTarget reads trackPos.
int ScrollCodeOfSliderAction(int sliderAction)
{
    switch (sliderAction) {
    case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
    case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
    case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
    case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
    case QAbstractSlider::SliderMove: return SB_THUMBTRACK;
    case QAbstractSlider::SliderToMinimum: return SB_TOP;
    case QAbstractSlider::SliderToMaximum: return SB_BOTTOM;
    // No action, or an unknown one, ends here, and ScrollTarget then leaves the position as it is.
    default: return SB_ENDSCROLL;
    }
}

int ScrollTarget(int code, int trackPos, int min, int maxPos, int pos)
{
    constexpr int kPageStep = 5;
    switch (code) {
    case SB_LINEUP: return pos > min ? pos - 1 : pos;
    case SB_LINEDOWN: return pos < maxPos ? pos + 1 : pos;
    // The step shrinks near the end: from position 3 with min 0 it is 3 instead of 5 and stops at
    // 0.
    case SB_PAGEUP: return pos - std::min(kPageStep, pos - min);
    case SB_PAGEDOWN: return pos + std::min(kPageStep, maxPos - pos);
    // Returned as passed in, without clamping to min and maxPos.
    case SB_THUMBTRACK: return trackPos;
    case SB_TOP: return min;
    case SB_BOTTOM: return maxPos;
    default: return pos;
    }
}
