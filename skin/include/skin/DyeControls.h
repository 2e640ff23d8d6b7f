// The dye controls both fluorescence panels' templates hold, with the same ids and
// skins and only their rows apart: the hue scale and slider, the seven swatches, the
// current colour with its RGB text, and the dye list. Created here once; the panel
// hands them to its CDyeChooser.
#pragma once

#include "skin/DyeChooser.h"

#include <array>

class CPanelDialog;
class CSkinComboBox;
class CSkinSlider;

enum DyeControlId {
    IDC_DYE_HUE = 1093,
    IDC_DYE_LIST = 1397,
    IDC_DYE_LABEL = 1398,
    IDC_DYE_SWATCH_FIRST = 1399, // 1399 .. 1405
    IDC_DYE_CURRENT_LABEL = 1406,
    IDC_DYE_CURRENT_COLOR = 1407,
    IDC_DYE_CURRENT_TEXT = 1408,
};

// Where a template puts each row, in dialog units.
struct DyeControlRows {
    int scaleY;        // the hue scale bitmap
    int hueY;          // the hue slider
    int swatchY;       // the seven swatches
    int currentY;      // "Current:" and the RGB text (the swatch sits 2 units higher)
    int currentTextX;  // the RGB text
    int dyeLabelY;     // "Dye Type:"
    int listY;         // the dye list
};

struct DyeControls {
    CSkinSlider* hue = nullptr;
    CSkinComboBox* list = nullptr;
    CColorSwatch* current = nullptr;
    std::array<CColorSwatch*, kDyeSwatchCount> swatches{};
};

// Creates the controls on panel; the current swatch starts with colour.
DyeControls CreateDyeControls(CPanelDialog* panel, const DyeControlRows& rows, COLORREF colour);
