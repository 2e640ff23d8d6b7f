/*
 * Builds the dye controls as children of a panel and returns pointers to those that are used
 * later. Positions are in dialog units, which the panel turns into pixels, and the caller's rows
 * set the vertical layout. The labels and the scale picture are not returned; they live on as the
 * panel's children.
 */
#include "skin/DyeControls.h"

#include "skin/PanelDialog.h"
#include "skin/SkinComboBox.h"
#include "skin/SkinCommon.h"
#include "skin/SkinSlider.h"
#include "skin/SkinWidgets.h"

#include "platform/SkinResources.h"

#include <QLabel>
#include <QPixmap>

DyeControls CreateDyeControls(CPanelDialog* panel, const DyeControlRows& rows, COLORREF colour)
{
    // Labels are reached later by their id, since the pointer is not handed back.
    const auto label = [panel](int id, const char* text, int x, int y, int w) {
        QLabel* l = MakeSkinLabel(panel, id, QString::fromLatin1(text), panel->MapDialogRect(x, y, w, 8));
        // Statics take no clicks: they reach the panel, which tests the swatches.
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    };
    DyeControls c;
    auto* scale = new QLabel(panel);
    scale->setPixmap(QPixmap::fromImage(LoadSkinBitmap(644)));
    scale->setScaledContents(true);
    scale->setGeometry(panel->MapDialogRect(2, rows.scaleY, 127, 7));
    scale->setAttribute(Qt::WA_TransparentForMouseEvents);

    c.hue = new CSkinSlider(panel);
    c.hue->Create(WS_VISIBLE | WS_TABSTOP, RECT::fromQRect(panel->MapDialogRect(1, rows.hueY, 130, 9)), panel,
                  IDC_DYE_HUE);
    c.hue->SetChannelBitmaps(645, 645, FALSE, SKIN_KEY_FROM_PIXEL, 0, 0);
    c.hue->SetThumbBitmaps(165, 165, FALSE, SKIN_KEY_FROM_PIXEL, 0, 0);

    // Each swatch is 15 units wide on a pitch of 16, leaving a gap of one: swatch 0 starts at 8
    // and swatch 6 at 104. The ids run on from the first in table order.
    for (int i = 0; i < kDyeSwatchCount; ++i)
        c.swatches[std::size_t(i)] = new CColorSwatch(
            panel, IDC_DYE_SWATCH_FIRST + i, panel->MapDialogRect(8 + 16 * i, rows.swatchY, 15, 15), kDyeSwatches[i].colour);

    label(IDC_DYE_CURRENT_LABEL, "Current:", 10, rows.currentY, 27);
    // Starting two units higher lets the 11 unit swatch reach above and below the 8 unit text
    // line.
    c.current = new CColorSwatch(panel, IDC_DYE_CURRENT_COLOR, panel->MapDialogRect(42, rows.currentY - 2, 18, 11), colour);
    label(IDC_DYE_CURRENT_TEXT, "RGB(255,255,255)", rows.currentTextX, rows.currentY, 61);
    label(IDC_DYE_LABEL, "Dye Type:", 10, rows.dyeLabelY, 33);

    c.list = new CSkinComboBox(panel);
    c.list->Create(CBS_DROPDOWNLIST | WS_VISIBLE | WS_TABSTOP, RECT::fromQRect(panel->MapDialogRect(10, rows.listY, 110, 12)),
                   panel, IDC_DYE_LIST);
    c.list->SetBitmaps(624, 625, 627, 626);
    // A dye name is shown whole where the list has room for it; a longer one ends
    // in an ellipsis.
    c.list->SetMaxTextChars(64);
    return c;
}
