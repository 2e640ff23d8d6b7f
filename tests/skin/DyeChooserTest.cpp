// The shared dye choice over a small catalogue, and the list's prefix search.
#include "skin/DyeChooser.h"
#include "skin/SkinComboBox.h"
#include "skin/SkinSlider.h"

#include "SkinTestUtil.h"

using namespace skintest;

namespace {

TEST(SkinComboBoxFind, PrefixSearchIsCaseInsensitiveStartsAfterAndWraps)
{
    auto panel = MakePanel();
    // The combo box is declared after its parent panel and so is destroyed first, which keeps the
    // panel from deleting an object on the stack.
    CSkinComboBox combo(panel.get());
    EXPECT_EQ(combo.FindString(-1, QStringLiteral("a")), CB_ERR) << "empty list";
    for (const char* t : {"Alexa 488", "DAPI", "alexa 546", "Cy3", "DAPI-2"}) combo.AddString(QString::fromLatin1(t));
    struct Case {
        int start;
        const char* prefix;
        int found;
    };
    // Indexes follow the order of adding, so DAPI is 1 and DAPI-2 is 4. The search begins one past
    // the start entry: from 1, "DAPI" gives 4, while from 4 it wraps round to 1. A prefix longer
    // than the entry, such as "DAPI-2x", does not match it.
    const Case cases[] = {
        {-1, "alexa", 0}, // from the top, case-insensitive
        {0, "ALEXA", 2},  // starts after the start entry
        {2, "alexa", 0},  // wraps round
        {4, "dapi", 1},   {1, "DAPI", 4},
        {3, "Cy3", 3},    // reaches the start entry itself last
        {-1, "FITC", CB_ERR}, {99, "Cy", 3}, // a start outside the list searches everything
        {-1, "DAPI-2x", CB_ERR},
    };
    for (const Case& c : cases)
        EXPECT_EQ(combo.FindString(c.start, QString::fromLatin1(c.prefix)), c.found) << c.start << " " << c.prefix;
}

class DyeChooserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        panel = MakePanel();
        panel->resize(300, 200);
        hue = new CSkinSlider(panel.get());
        list = new CSkinComboBox(panel.get());
        chooser = std::make_unique<CDyeChooser>(hue, list);
        DyeCatalogue catalogue;
        // The slider positions follow this order, so 0 is Red dye, 1 is Green dye and 2 is
        // Brightfield. The list takes its rows from the entries instead, which is why it has five
        // rows for three positions.
        catalogue.names = {QStringLiteral("Red dye"), QStringLiteral("Green dye"), QStringLiteral("Brightfield")};
        catalogue.entries = {
            {QStringLiteral("Blue only"), 350, 440, 0, 0, 255},      // no slider name emits at 440
            {QStringLiteral("Brightfield"), 550, 550, 255, 255, 255},
            {QStringLiteral("Green dye"), 490, 520, 0, 255, 0},
            {QStringLiteral("Green twin"), 495, 520, 10, 250, 10},  // same emission as Green dye
            {QStringLiteral("Red dye"), 600, 650, 255, 0, 0},
        };
        chooser->SetCatalogue(catalogue);
    }
    // findText gives -1 for a name that isn't listed, so a misspelt name would clear the
    // selection. The tests call FollowListChoice themselves after this.
    void Pick(const char* name) { list->SetCurSel(list->findText(QString::fromLatin1(name))); }

    std::unique_ptr<CPanelDialog> panel;
    CSkinSlider* hue = nullptr;
    CSkinComboBox* list = nullptr;
    // The chooser is built on the raw slider and list pointers. Declared last, it is destroyed
    // before the panel and its widgets.
    std::unique_ptr<CDyeChooser> chooser;
};

TEST_F(DyeChooserTest, ListChoiceMovesTheHueToItsNameElseTheFirstOfItsEmission)
{
    EXPECT_EQ(hue->GetRangeMax(), 2);
    EXPECT_EQ(list->GetCount(), 5);
    EXPECT_EQ(list->itemText(3), QStringLiteral("Green twin"));

    Pick("Brightfield");
    chooser->FollowListChoice();
    EXPECT_EQ(hue->GetPos(), 2);
    // Green twin isn't a slider name, but its emission of 520 matches Green dye, so the slider
    // goes to position 1. Blue only has neither a name nor a matching emission, so the slider
    // remains there.
    Pick("Green twin");
    chooser->FollowListChoice();
    EXPECT_EQ(hue->GetPos(), 1);
    Pick("Blue only");
    chooser->FollowListChoice();
    EXPECT_EQ(hue->GetPos(), 1) << "no name of that emission: the hue stays";
}

TEST_F(DyeChooserTest, HueSelectsItsDyeOnlyWhenItChanges)
{
    hue->SetPos(0);
    EXPECT_TRUE(chooser->FollowHue());
    EXPECT_EQ(list->currentText(), QStringLiteral("Red dye"));
    // The slider hasn't moved since the previous call, so there is nothing to follow and the list
    // is left as it is.
    EXPECT_FALSE(chooser->FollowHue());
}

TEST_F(DyeChooserTest, ColourModesKeepTheWavelengthsAndNoSelectionComposesNothing)
{
    // The entry starts with values no dye here has, so a failed compose that wrote its name would
    // show up.
    DyeEntry out{QStringLiteral("untouched"), 1, 2, 3, 4, 5};
    list->SetCurSel(-1);
    EXPECT_EQ(chooser->SelectedEntry(), nullptr);
    EXPECT_FALSE(chooser->ComposeColour(DYE_COLOR_CATALOGUE, out));
    EXPECT_EQ(out.name, QStringLiteral("untouched"));

    Pick("Green dye");
    // The catalogue mode takes the dye's own colour, and the other modes replace it with a fixed
    // one. Green dye in red mode becomes 255, 0, 0 but keeps its wavelengths of 490 and 520.
    const std::tuple<int, int, int, int> expected[] = {{DYE_COLOR_CATALOGUE, 0, 255, 0},
                                                       {DYE_COLOR_RED, 255, 0, 0},
                                                       {DYE_COLOR_MAGENTA, 255, 0, 255}};
    for (auto [mode, r, g, b] : expected) {
        ASSERT_TRUE(chooser->ComposeColour(mode, out));
        EXPECT_EQ(std::tuple(out.excitationNm, out.emissionNm), std::tuple(490, 520));
        EXPECT_EQ(std::tuple(out.red, out.green, out.blue), std::tuple(r, g, b)) << mode;
    }
    // Each part is padded to three digits, so the text keeps one length whatever the colour.
    EXPECT_EQ(CDyeChooser::FormatRgb(7, 0, 255), QStringLiteral("RGB(007,000,255)"));
}

TEST_F(DyeChooserTest, SwatchClickSelectsItsDyeAndPointsTheHueAtIt)
{
    // Swatches are 15 pixels wide and start every 20, so the first covers 10 to 24 and the gap
    // runs from 25 to 29. The second point below is the last pixel of swatch 6, at 130 + 14 and 30
    // + 14.
    std::array<CColorSwatch*, kDyeSwatchCount> swatches{};
    for (int i = 0; i < kDyeSwatchCount; ++i)
        swatches[i] = new CColorSwatch(panel.get(), 1399 + i, QRect(10 + 20 * i, 30, 15, 15), kDyeSwatches[i].colour);
    chooser->SetSwatches(swatches);
    EXPECT_EQ(chooser->SwatchAt(panel.get(), QPoint(12, 32)), 0);
    EXPECT_EQ(chooser->SwatchAt(panel.get(), QPoint(10 + 20 * 6 + 14, 44)), 6);
    EXPECT_EQ(chooser->SwatchAt(panel.get(), QPoint(26, 32)), -1) << "the gap between two swatches";

    // ChooseSwatch returns the colour mode to use and also moves both the list and the slider.
    // Swatch 6 finds its dye in the catalogue. Swatch 0 doesn't, so the list loses its selection
    // and the slider takes the swatch's own position.
    EXPECT_EQ(chooser->ChooseSwatch(6), DYE_COLOR_CATALOGUE);
    EXPECT_EQ(list->currentText(), QStringLiteral("Brightfield"));
    EXPECT_EQ(hue->GetPos(), 2) << "the dye's own slider name";
    EXPECT_EQ(chooser->ChooseSwatch(0), DYE_COLOR_RED);
    EXPECT_EQ(list->GetCurSel(), -1) << "a dye the list lacks leaves it without a selection";
    EXPECT_EQ(hue->GetPos(), 0) << "the fixed position";
}

} // namespace
