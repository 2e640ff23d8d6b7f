// The dye choice shared by the Fluorescence Mode panel and the fluorescence combine
// panel: a hue slider indexing the catalogue's slider names, a list of every dye of
// the catalogue in key order, and seven preset colour swatches. The panels create and
// place the controls; the chooser keeps them in step. It is fed the catalogue as
// plain data, so the skin toolkit stays free of the image engine.
#pragma once

#include "platform/WinCompat.h"

#include <QString>
#include <QWidget>
#include <array>
#include <vector>

class CSkinComboBox;
class CSkinSlider;

// One dye: its name and what the catalogue holds for it.
struct DyeEntry {
    QString name;
    int excitationNm = 0;
    int emissionNm = 0;
    int red = 0;
    int green = 0;
    int blue = 0;
};

struct DyeCatalogue {
    std::vector<QString> names;    // the hue slider's order
    std::vector<DyeEntry> entries; // the catalogue in key order
};

// How a choice colours the picture: the dye's own colour, or a preset red or magenta
// with the dye's wavelengths.
enum DyeColorMode { DYE_COLOR_CATALOGUE = 0, DYE_COLOR_RED = 1, DYE_COLOR_MAGENTA = 2 };

struct DyeSwatch {
    COLORREF colour;
    const char* dyeName;
    int huePosition;
    int mode;
};

constexpr int kDyeSwatchCount = 7;
// Red, green, blue, yellow, cyan, magenta, white, left to right.
extern const std::array<DyeSwatch, kDyeSwatchCount> kDyeSwatches;

// A static frame filled with one colour.
class CColorSwatch : public QWidget {
    Q_OBJECT
public:
    CColorSwatch(QWidget* parent, int id, const QRect& rect, COLORREF colour);
    void SetColor(COLORREF colour);
    COLORREF GetColor() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    COLORREF m_colour;
};

class CDyeChooser {
public:
    CDyeChooser(CSkinSlider* hue, CSkinComboBox* list);

    // Swatches in the order of kDyeSwatches (the panel creates them).
    void SetSwatches(const std::array<CColorSwatch*, kDyeSwatchCount>& swatches) { m_swatches = swatches; }
    // Hue range 0 .. names - 1; the list emptied and filled in key order.
    void SetCatalogue(DyeCatalogue catalogue);
    const DyeCatalogue& Catalogue() const { return m_catalogue; }

    // The swatch under a point of `panel`'s client area, -1 when none.
    int SwatchAt(const QWidget* panel, const QPoint& point) const;
    // Selects the swatch's dye and moves the hue to that dye's slider name (its fixed
    // position when the names lack it); returns its colour mode.
    int ChooseSwatch(int index);
    // After the user picked a dye in the list: the hue slider moves to the dye's own
    // name, else to the first catalogue dye of the same emission that has one; with
    // neither it stays.
    void FollowListChoice();
    // After the hue slider moved: selects the dye named at its position unless it is
    // already the selection. True when the selection changed.
    bool FollowHue();

    // The selected dye's catalogue entry; null without a selection.
    const DyeEntry* SelectedEntry() const;
    // The selected dye coloured by mode; false, with out untouched, without one.
    bool ComposeColour(int mode, DyeEntry& out) const;
    // Hue index of a slider name, -1 when it is not one.
    int NameIndex(const QString& name) const;

    static QString FormatRgb(int red, int green, int blue);

private:
    CSkinSlider* m_hue;
    CSkinComboBox* m_list;
    std::array<CColorSwatch*, kDyeSwatchCount> m_swatches{};
    DyeCatalogue m_catalogue;
};
