// The shared dye choice: swatch rows, list and hue slider kept in step.
#include "skin/DyeChooser.h"

#include "skin/SkinComboBox.h"
#include "skin/SkinSlider.h"

#include "skin/SkinCommon.h"

#include <QPainter>
#include <algorithm>

// Row order is the swatch number that SwatchAt returns and ChooseSwatch takes. The third column is
// only a fallback slider position, used when the catalogue's slider list lacks the dye's name. The
// last column tells ComposeColour whether to keep the catalogue colour or force pure red or
// magenta.
const std::array<DyeSwatch, kDyeSwatchCount> kDyeSwatches = {{
    {RGB(255, 0, 0), "7-ADD(7-amino-actinomycin D)", 0, DYE_COLOR_RED},
    {RGB(0, 255, 0), "Fluoro-Jade", 81, DYE_COLOR_CATALOGUE},
    {RGB(0, 0, 255), "Calcofluor White", 111, DYE_COLOR_CATALOGUE},
    {RGB(255, 255, 0), "POPO-3", 35, DYE_COLOR_CATALOGUE},
    {RGB(0, 255, 255), "Dibromobimane", 93, DYE_COLOR_CATALOGUE},
    {RGB(255, 0, 255), "FuraZin-1 Em375", 133, DYE_COLOR_MAGENTA},
    {RGB(255, 255, 255), "Brightfield", 40, DYE_COLOR_CATALOGUE},
}};

// --- CColorSwatch ----------------------------------------------------------------------

CColorSwatch::CColorSwatch(QWidget* parent, int id, const QRect& rect, COLORREF colour)
    : QWidget(parent), m_colour(colour)
{
    SetDlgCtrlID(this, id);
    setGeometry(rect);
    // Clicks belong to the panel, which tests them against every swatch.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CColorSwatch::SetColor(COLORREF colour)
{
    m_colour = colour;
    update();
}

void CColorSwatch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // A COLORREF keeps red in its low byte, unlike Qt's QRgb, so the channels are taken out one by
    // one.
    p.fillRect(rect(), QColor(GetRValue(m_colour), GetGValue(m_colour), GetBValue(m_colour)));
}

// --- CDyeChooser -----------------------------------------------------------------------

CDyeChooser::CDyeChooser(CSkinSlider* hue, CSkinComboBox* list) : m_hue(hue), m_list(list) {}

// Slider positions are indexes into names, while the list is filled from entries; the two may
// differ in order and content, so the follow methods match them by name. Pointers from
// SelectedEntry point into the old entries and must not be kept across this call.
void CDyeChooser::SetCatalogue(DyeCatalogue catalogue)
{
    m_catalogue = std::move(catalogue);
    // The range is inclusive: 134 names give 0 to 133. An empty list would give -1, so the maximum
    // is held at 0.
    m_hue->SetRange(0, std::max(0, static_cast<int>(m_catalogue.names.size()) - 1));
    m_list->ResetContent();
    for (const DyeEntry& e : m_catalogue.entries) m_list->AddString(e.name);
}

// The point is in panel coordinates, and mapFrom needs the panel to be an ancestor of each swatch.
// Empty slots are skipped, and -1 means no swatch was hit.
int CDyeChooser::SwatchAt(const QWidget* panel, const QPoint& point) const
{
    for (int i = 0; i < kDyeSwatchCount; ++i) {
        const CColorSwatch* swatch = m_swatches[i];
        if (swatch && swatch->rect().contains(swatch->mapFrom(panel, point))) return i;
    }
    return -1;
}

// The index must be a real swatch: at() throws for SwatchAt's -1. The returned mode is the one
// ComposeColour expects.
int CDyeChooser::ChooseSwatch(int index)
{
    const DyeSwatch& row = kDyeSwatches.at(index);
    const QString name = QString::fromLatin1(row.dyeName);
    m_list->SetCurSel(m_list->FindString(-1, name));
    // The fixed positions name the swatch dyes only in the catalogue's own slider
    // order; a slider list that holds the dye elsewhere points at it there.
    const int named = NameIndex(name);
    m_hue->SetPos(named >= 0 ? named : row.huePosition);
    m_list->update();
    return row.mode;
}

int CDyeChooser::NameIndex(const QString& name) const
{
    const auto& names = m_catalogue.names;
    const auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

// A listed dye may have no slider position of its own. The slider then goes to the first entry
// with the same emission that does have one, and stays put if there is none.
void CDyeChooser::FollowListChoice()
{
    const DyeEntry* chosen = SelectedEntry();
    if (!chosen) return;
    int index = NameIndex(chosen->name);
    for (auto e = m_catalogue.entries.begin(); index < 0 && e != m_catalogue.entries.end(); ++e) {
        if (e->emissionNm == chosen->emissionNm) index = NameIndex(e->name);
    }
    if (index >= 0) m_hue->SetPos(index);
}

// Returns true only when the list had to be moved, so a caller can skip work when both controls
// already agree.
bool CDyeChooser::FollowHue()
{
    const int position = m_hue->GetPos();
    // With an empty catalogue the slider still reports a position, and this test keeps it from
    // indexing names.
    if (position < 0 || position >= static_cast<int>(m_catalogue.names.size())) return false;
    const QString& name = m_catalogue.names[position];
    if (m_list->currentText() == name && m_list->GetCurSel() >= 0) return false;
    m_list->SetCurSel(m_list->FindString(-1, name));
    return true;
}

// The entry is found by its text, not its row, so the list need not keep the order of entries. The
// first of two equal names wins.
const DyeEntry* CDyeChooser::SelectedEntry() const
{
    const int selected = m_list->GetCurSel();
    if (selected < 0) return nullptr;
    const QString text = m_list->itemText(selected);
    for (const DyeEntry& e : m_catalogue.entries)
        if (e.name == text) return &e;
    return nullptr;
}

// Works on a copy, so a forced colour never reaches the catalogue. Without a selection, out is
// left untouched.
bool CDyeChooser::ComposeColour(int mode, DyeEntry& out) const
{
    const DyeEntry* entry = SelectedEntry();
    if (!entry) return false;
    out = *entry;
    if (mode == DYE_COLOR_RED) {
        out.red = 255;
        out.green = 0;
        out.blue = 0;
    } else if (mode == DYE_COLOR_MAGENTA) {
        out.red = 255;
        out.green = 0;
        out.blue = 255;
    }
    return true;
}

// Zero padding keeps the text the same length for channels 0 to 255: 5, 0, 255 gives
// RGB(005,000,255).
QString CDyeChooser::FormatRgb(int red, int green, int blue)
{
    return QString::asprintf("RGB(%03d,%03d,%03d)", red, green, blue);
}
