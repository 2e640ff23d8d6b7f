/*
 * Runs the engine's fluorescence operations on small synthetic pictures: the dye catalogue,
 * tinting, shifting, summing, single channel loading, levels on palette pictures and the merge of
 * three exposures. Pictures reach an engine through PNG files in the temporary folder, so pixel
 * values arrive exactly and the opening code takes part. Tinting, shifting and combining are
 * called on the shared instance and work on the engines passed in; the other picture operations
 * are called on the engine that receives the result. Pixels are in OpenCV's blue, green, red
 * order, while dye colours are given as red, green, blue.
 */
#include "EngineTestImages.h"
#include "EngineFakes.h"
#include "engine/ImageEngine.h"
#include "testsupport/CraftedPictures.h"
#include "testsupport/TestSupport.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <memory>
#include <set>

using namespace enginetest;

namespace {

QString TempPath(const QString& name)
{
    return testsupport::TempRoot() + QLatin1Char('/') + name;
}

// Goes through a lossless PNG so that the opened picture equals the given pixels and a test can
// compare without tolerance. The counter gives each engine a file of its own, which keeps several
// engines in one test apart. The checks are EXPECT rather than ASSERT because a fatal assertion
// needs a function that returns void; if one fails, the caller still gets an engine, perhaps
// without a picture.
EnginePtr EngineWith(const cv::Mat& pixels)
{
    static int serial = 0;
    EnginePtr engine(CImageEngine::Create());
    const QString path = TempPath(QStringLiteral("fluo%1.png").arg(++serial));
    EXPECT_TRUE(LqImage(pixels).Save(path, IMAGE_FORMAT_PNG));
    EXPECT_TRUE(engine->OpenImage(path, TRUE));
    return engine;
}

// Takes width before height, the reverse of the cv::Mat constructor it calls.
cv::Mat Bgr(int w, int h, cv::Vec3b value)
{
    return cv::Mat(h, w, CV_8UC3, cv::Scalar(value[0], value[1], value[2]));
}

// One dye with a colour of the test's choosing; the wavelengths are the same for each tint, and
// only the colour and the level switch vary. Levels stay off by default, so that expected values
// follow from the dye colour alone.
PseudoColorParams Tint(int red, int green, int blue, bool autoLevels = false)
{
    PseudoColorParams params;
    params.autoLevels = autoLevels ? TRUE : FALSE;
    params.dyes.push_back(DyeInfo{550, 550, red, green, blue});
    return params;
}

// The spectral colour of an emission peak, written out independently of the engine.
cv::Vec3i RuleColour(int L)
{
    // The cast drops the fraction instead of rounding: 461 nm gives a green of 21 * 255 / 50 =
    // 107.1, stored as 107.
    auto t = [](double v) { return static_cast<int>(v); };
    // Nothing is clamped here, so the rule yields bytes only from 380 to 800 nm: 380 gives a red
    // of exactly 255, and 375 would give 276. Each limit belongs to the band above it, so 440 is
    // already pure blue.
    if (L < 440) return {t((440 - L) * 255.0 / 60), 0, 255};
    if (L < 490) return {0, t((L - 440) * 255.0 / 50), 255};
    if (L < 510) return {0, 255, t((510 - L) * 255.0 / 20)};
    if (L < 580) return {t((L - 510) * 255.0 / 70), 255, 0};
    if (L < 645) return {255, t((645 - L) * 255.0 / 65), 0};
    return {255, 0, t((L - 645) * 255.0 / 155)};
}

// The catalogue is a map keyed by name, so this is the order of its iteration: by character code,
// with digits before capitals and capitals before small letters. "7-amino-4-methylcoumarin"
// therefore follows "7-Hydroxy-4-methylcoumarin". Names are compared character for character. A
// dye added to the catalogue has to be entered here at its sorted place, and the count of 329 in
// the first test raised with it.
const char* const kNamesInOrder[] = {
    "1 5 IAEDANS",
    "2',4',5',7'-Tetrabromosulfonefluorescein",
    "4-Dimethylaminophenylazophenyl",
    "4-Methylumbelliferone",
    "5-Carboxyfluorescein[5-FAM]",
    "5-Carboxynapthofluorescein",
    "5-Carboxytetramethylrhodamine[5-TAMRA]",
    "5-ROX[carboxy-X-rhodamine]",
    "5-TAMRA[5-Carboxytetramethylrhodamine]",
    "6-Aminoquinoline",
    "6-Carboxyrhodamine 6G",
    "6-JOE",
    "6-RC 6G",
    "7-ADD(7-amino-actinomycin D)",
    "7-Aminoactinomycin D(7-ADD)",
    "7-Hydroxy-4-methylcoumarin",
    "7-amino-4-methylcoumarin",
    "ACMA",
    "AMCA-X",
    "ANS",
    "ATTO-TAG CBQCA",
    "ATTO-TAG FQ",
    "Acridine Orange",
    "Acridine Orange DNA",
    "Acridine Orange RNA",
    "Acridine homodimer",
    "Actinomycin D",
    "Alexa 350",
    "Alexa 405",
    "Alexa 430",
    "Alexa 488",
    "Alexa 500",
    "Alexa 514",
    "Alexa 532",
    "Alexa 546",
    "Alexa 555",
    "Alexa 560",
    "Alexa 568",
    "Alexa 594",
    "Alexa Fluor 610",
    "Alexa Fluor 633",
    "Alexa Fluor 635",
    "Alexa Fluor 647",
    "Alexa Fluor 660",
    "Alexa Fluor 680",
    "Alexa Fluor 700",
    "Alexa Fluor 750",
    "Allophycocyanin",
    "Aniline blue",
    "Anilinonaphthalene",
    "Auramine O-Feulgen",
    "BCECF(high pH)",
    "BCECF(low pH)",
    "BFP",
    "BFP-GFP-FRET",
    "BFP[Blue Fluorescent Protein]",
    "BO-PRO-1",
    "BOBO-1",
    "BODIPY 493^503",
    "BODIPY 499^508",
    "BODIPY 507^545",
    "BODIPY 530^550",
    "BODIPY 564^570",
    "BODIPY 576^589",
    "BODIPY 577^618",
    "BODIPY 581^591",
    "BODIPY 630^650-X",
    "BODIPY 650^655-X",
    "BODIPY FL",
    "BODIPY FL dye",
    "BODIPY R6G",
    "BODIPY TMR",
    "BODIPY TMR-X",
    "BODIPY TR",
    "BODIPY TR-X",
    "BTC",
    "Bimane",
    "Bimane(COOH)",
    "Brightfield",
    "C-phycocyanin",
    "CCF2[GeneBLAzer]",
    "CFP-YFP FRET",
    "CFP[Cyan Fluorescent Protein]",
    "CI-NERF[low pH]",
    "CPM",
    "CTC Formazan",
    "Calcein",
    "Calcein Blue",
    "Calcium Crimson",
    "Calcium Green",
    "Calcium Orange",
    "Calcofluor White",
    "Carboxy SNARF (high pH)",
    "Carboxy SNARF (low pH)",
    "Carboxy-X-rhodamine[5-ROX]",
    "Cascade Blue",
    "Cascade Yellow",
    "Cascade Yellow dye",
    "Chromomycin A3",
    "Cy2",
    "Cy3",
    "Cy3.5",
    "Cy5",
    "Cy5.5",
    "Cy7",
    "DAPI",
    "DIC",
    "DIDS",
    "DM-NERF[4.5-6.5 pH]",
    "Dansyl",
    "Dansyl cadaverine",
    "Dansylamine",
    "Dansylchloride",
    "Dapoxyl",
    "Di-4-ANEPPS",
    "Di-8-ANEPPS",
    "DiA",
    "DiA[4-Di-16-ASP]",
    "DiD(DiIC 18(5))",
    "DiI(DiIC 18(3))",
    "DiL(DiLC 18(3))",
    "DiO(DiOC 18(3))",
    "DiR(DiIC 18(7))",
    "Dibromobimane",
    "Diehtylaminocoumarin",
    "Dihydroethidium",
    "Dimethylaminocoumarin",
    "DsRed[Red Fluorescent Protein]",
    "ELF 97 alcohol",
    "ER Tracker Blue-White DPX",
    "Eosin",
    "Erythrosin",
    "Ethidium Bromide",
    "Ethidium homodimer-1(EthD-1)",
    "Ethidium homodimer-2(EthD-2)",
    "Ethidium monoazide",
    "Europium[III]Chloride",
    "FITC",
    "FM 1-43",
    "FM 4-64",
    "Fast Blue",
    "Fluo-3",
    "Fluo-4",
    "FluoZin-1",
    "FluoZin-2",
    "FluoZin-3",
    "FluorX",
    "Fluorescein",
    "Fluoro-Gold[high pH]",
    "Fluoro-Gold[low pH]",
    "Fluoro-Jade",
    "Fura Red(high [Ca2+])",
    "Fura Red(low [Ca2+])",
    "Fura-2(high Ca++])",
    "Fura-2(low Ca++])",
    "FuraZin-1 Em375",
    "FuraZin-1 Em510",
    "GFP",
    "GFP Red Shifted[rsGFP]",
    "GFP Wild Type,UV excitation",
    "GFP Wild Type,non-UV excitation",
    "GFP-BFP FRET",
    "GFP-DsRed FRET",
    "GFP[Green Fluorescent Protein]",
    "GeneBLAzer[CCF2]",
    "HEX",
    "Hexidium iodide",
    "Hoescht 33258(bis-benzimide)",
    "Hoescht 33342",
    "Hoescht 34580",
    "Hydroxycoumarin(COOH)",
    "Hydroxycoumarin(SE)",
    "Hydroxystilbamidine",
    "Indo-1(high [Ca2+])",
    "Indo-1(low [Ca2+])",
    "IndoZin-1",
    "Indodicarbocyanine",
    "Indotricarbocyanine",
    "JC-1(aggregate)",
    "JC-1(monomer)",
    "JC-9(aggregate)",
    "JC-9(monomer)",
    "JO-PRO-1",
    "JOE",
    "JOJO-1",
    "LDS 751 DNA",
    "LDS 751 RNA",
    "LO-PRO-1",
    "LOLO-1",
    "Lissamine rhodamine B",
    "Lucifer Yellow",
    "Lucifer Yellow CH",
    "LysoSensor Blue DND-167",
    "LysoSensor Green DND-153",
    "LysoSensor Green DND-189",
    "LysoSensor Yellow_Blue(high pH)",
    "LysoSensor Yellow_Blue(low pH)",
    "LysoTracker Green",
    "LysoTracker Red",
    "LysoTracker Yellow",
    "Mag-Fura-2",
    "Mag-Indo-1",
    "Magnesium Green",
    "Marina Blue",
    "Methoxycoumarin",
    "Mithramycin",
    "MitoTracker Deep Red 633",
    "MitoTracker Green FM",
    "MitoTracker Orange CM-H2TMRos",
    "MitoTracker Orange CMTMRos",
    "MitoTracker Red 580",
    "MitoTracker Red CM-H2XRos",
    "MitoTracker Red CMXRos",
    "Monobromobimane",
    "NBD",
    "NBD amines",
    "Naphthalene",
    "Naphthofluorescein",
    "Neuro Trace 500_525 Nissl",
    "Newport Green DCF",
    "Newport Green PDX",
    "Nile red",
    "Nudear Yellow",
    "Oregon Green 488",
    "Oregon Green 488 BAPTA",
    "Oregon Green 500",
    "Oregon Green 514",
    "PBF1",
    "PKH26",
    "PO-PRO-1",
    "PO-PRO-3",
    "POPO-1",
    "POPO-3",
    "Pacific Blue",
    "Phase",
    "Propidium iodide(PI)",
    "PyMPO",
    "Pyrene",
    "Pyronine Y",
    "QSY 35",
    "QSY 7",
    "Qdots 525",
    "Qdots 565",
    "Qdots 585",
    "Qdots 605",
    "Qdots 655",
    "Qdots 705",
    "Quinacrine Mustard",
    "R-phycocyanin",
    "R-phycocythrin",
    "R-phycocythrin[PE]",
    "RH 414",
    "ROX dye",
    "Red Fluorescent Protein[DsRED]",
    "Resorufin",
    "Rhod-2",
    "RhodZin-1",
    "Rhodamine 110",
    "Rhodamine 123",
    "Rhodamine 6G",
    "Rhodamine B",
    "Rhodamine Green",
    "Rhodamine Phalloidin",
    "Rhodamine Red",
    "Rhodamine Rex-X",
    "SBFI",
    "SITS",
    "SNAFL-1[high pH]",
    "SNAFL-2",
    "SNARF-1[high pH]",
    "SYTO 11(green)",
    "SYTO 12(green)",
    "SYTO 13(green)",
    "SYTO 14(green)",
    "SYTO 15(green)",
    "SYTO 16(green)",
    "SYTO 17(red)",
    "SYTO 21(green)",
    "SYTO 23(green)",
    "SYTO 24(green)",
    "SYTO 25(green)",
    "SYTO 40(blue)",
    "SYTO 41(blue)",
    "SYTO 42(blue)",
    "SYTO 43(blue)",
    "SYTO 44(blue)",
    "SYTO 45(blue)",
    "SYTO 59(red)",
    "SYTO 60(red)",
    "SYTO 61(red)",
    "SYTO 62(red)",
    "SYTO 63(red)",
    "SYTO 64(red)",
    "SYTO 80(orange)",
    "SYTO 81(orange)",
    "SYTO 82(orange)",
    "SYTO 83(orange)",
    "SYTO 84(orange)",
    "SYTO 85(orange)",
    "SYTOX Blue",
    "SYTOX Green",
    "SYTOX Orange",
    "Sodium Green",
    "SpectrumAqua",
    "SpectrumGreen #1",
    "SpectrumGreen #2",
    "SpectrumOrange",
    "SpectrumRed",
    "Stilbene",
    "TET",
    "TO-PRO-1",
    "TO-PRO-3",
    "TO-PRO-5",
    "TOTO-1",
    "TOTO-3",
    "TRITC",
    "Tetramethylrhodamine",
    "Texas Red",
    "Texas Red-X",
    "Thiadicarbocyanine",
    "WW 781",
    "X-rhod-1",
    "X-rhodamine",
    "XRITC(X-rhodamine)",
    "YFP[Yellow Fluorescent Protein]",
    "YO-PRO-1",
    "YO-PRO-3",
    "YOYO-1",
    "YOYO-3"
};

} // namespace

// --- Dye catalogue -------------------------------------------------------------------

TEST(DyeCatalogue, NamesAndSliderList)
{
    EnginePtr first(CImageEngine::Create());
    EnginePtr second(CImageEngine::Create()); // a second build appends nothing
    // Both containers start with an entry that is no dye, to show that the getters replace the
    // contents and do not append to them.
    std::map<QString, DyeInfo> map{{QStringLiteral("stale"), DyeInfo{}}};
    std::vector<QString> slider{QStringLiteral("stale")};
    second->GetDyeMap(map);
    second->GetDyeNames(slider);
    // These are ASSERTs because fixed positions up to 147 are read below.
    ASSERT_EQ(map.size(), 329u);
    ASSERT_EQ(slider.size(), 148u);
    EXPECT_EQ(map.count(QStringLiteral("stale")), 0u);

    // Byte order of the names, as listed.
    std::vector<QString> order;
    for (const auto& entry : map) order.push_back(entry.first);
    ASSERT_EQ(order.size(), std::size(kNamesInOrder));
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], QLatin1String(kNamesInOrder[i])) << i;
    EXPECT_EQ(order.front(), QStringLiteral("1 5 IAEDANS"));
    EXPECT_EQ(order.back(), QStringLiteral("YOYO-3"));

    for (const QString& name : slider) EXPECT_EQ(map.count(name), 1u) << name.toStdString();
    EXPECT_EQ(slider[0], QStringLiteral("7-ADD(7-amino-actinomycin D)"));
    EXPECT_EQ(slider[39], QStringLiteral("Brightfield"));
    EXPECT_EQ(slider[130], QStringLiteral("FM 4-64"));
    EXPECT_EQ(slider[147], QStringLiteral("FM 4-64"));
    // "FM 4-64" stands in the slider list twice, at 130 and 147, so 148 entries hold 147 different
    // names. Code that looks up a slider position by name has to expect this.
    EXPECT_EQ(std::set<QString>(slider.begin(), slider.end()).size(), 147u);

    // Lookup is case-sensitive.
    EXPECT_EQ(map.count(QStringLiteral("dapi")), 0u);
    EXPECT_EQ(map.at(QStringLiteral("DAPI")), (DyeInfo{358, 461, 0, 107, 255}));
}

TEST(DyeCatalogue, ColoursFollowTheEmissionExceptListedDyes)
{
    std::map<QString, DyeInfo> map;
    CImageEngine::GetInstance()->GetDyeMap(map);
    // Fields are excitation, emission, red, green, blue. The colours of these dyes are checked as
    // they stand and are left out of the rule check further down, so a dye given a colour of its
    // own must be added here.
    const std::map<QString, DyeInfo> own = {
        {QStringLiteral("4-Dimethylaminophenylazophenyl"), {419, 550, 192, 192, 192}},
        {QStringLiteral("Actinomycin D"), {442, 550, 0, 0, 0}},
        {QStringLiteral("Brightfield"), {550, 550, 255, 255, 255}},
        {QStringLiteral("DIC"), {550, 550, 255, 255, 255}},
        {QStringLiteral("Hydroxystilbamidine"), {385, 550, 192, 192, 192}},
        {QStringLiteral("MitoTracker Red CMXRos"), {578, 599, 55, 180, 0}},
        {QStringLiteral("Phase"), {550, 550, 255, 255, 255}},
        {QStringLiteral("POPO-3"), {534, 572, 255, 255, 0}},
        {QStringLiteral("PO-PRO-3"), {534, 572, 255, 255, 0}},
        {QStringLiteral("QSY 35"), {475, 550, 192, 192, 192}},
        {QStringLiteral("QSY 7"), {560, 550, 192, 192, 192}},
        {QStringLiteral("SpectrumGreen #1"), {497, 424, 51, 255, 0}},
        {QStringLiteral("TRITC"), {555, 590, 255, 39, 0}},
        {QStringLiteral("FuraZin-1 Em375"), {325, 375, 255, 0, 239}},
    };
    for (const auto& [name, info] : own) EXPECT_EQ(map.at(name), info) << name.toStdString();
    // Records fixed by the swatch presets and reference dyes.
    const std::map<QString, DyeInfo> reference = {
        {QStringLiteral("7-ADD(7-amino-actinomycin D)"), {546, 647, 255, 0, 3}},
        {QStringLiteral("Fluoro-Jade"), {425, 510, 0, 255, 0}},
        {QStringLiteral("Calcofluor White"), {350, 440, 0, 0, 255}},
        {QStringLiteral("Dibromobimane"), {394, 490, 0, 255, 255}},
        {QStringLiteral("1 5 IAEDANS"), {336, 482, 0, 214, 255}},
        {QStringLiteral("Alexa 488"), {495, 519, 32, 255, 0}},
        {QStringLiteral("Pyrene"), {339, 384, 238, 0, 255}},
        {QStringLiteral("DiR(DiIC 18(7))"), {750, 779, 255, 0, 220}},
    };
    for (const auto& [name, info] : reference) EXPECT_EQ(map.at(name), info) << name.toStdString();

    // The bounds keep the names and wavelengths in their known range. Apart from "FuraZin-1
    // Em375", which has its own colour, no emission lies below 380, and the longest is 779, so
    // RuleColour never leaves the byte range for the dyes it is asked about.
    for (const auto& [name, info] : map) {
        if (name != QStringLiteral("FuraZin-1 Em375")) {
            EXPECT_GE(info.emissionNm, 380) << name.toStdString();
            if (name != QStringLiteral("Pyrene")) {
                EXPECT_GT(info.emissionNm, 384) << name.toStdString();
            }
        }
        // This dye holds both maxima, 750 for excitation and 779 for emission; the others must
        // stay below them.
        if (name != QStringLiteral("DiR(DiIC 18(7))")) {
            EXPECT_LT(info.excitationNm, 750) << name.toStdString();
            EXPECT_LT(info.emissionNm, 779) << name.toStdString();
        }
        EXPECT_LE(name.size(), 40);
        if (own.count(name)) continue;
        const cv::Vec3i c = RuleColour(info.emissionNm);
        EXPECT_EQ(cv::Vec3i(info.red, info.green, info.blue), c) << name.toStdString();
    }
    // Covers band limits, dropped fractions and both ends. At 300 and 900 nm the plain formulas
    // would give 595 and 419, so the engine has to hold the value at 255; 489 gives 249.9, stored
    // as 249.
    for (const auto& [L, rgb] : std::vector<std::pair<int, cv::Vec3i>>{
             {510, {0, 255, 0}}, {645, {255, 0, 0}}, {647, {255, 0, 3}}, {380, {255, 0, 255}}, {489, {0, 249, 255}},
             {300, {255, 0, 255}}, {900, {255, 0, 255}}}) {
        // Starting from -1, a channel that the function failed to write would show up.
        int r = -1, g = -1, b = -1;
        DyeColorForEmission(L, r, g, b);
        EXPECT_EQ(cv::Vec3i(r, g, b), rgb) << L;
    }
}

// --- Pseudo-colour ---------------------------------------------------------------------

TEST(PseudoColor, WhiteDyeLeavesColourUnchanged)
{
    const cv::Mat pixels = ColourRamp(13, 5);
    auto target = EngineWith(pixels);
    // With 255 in each channel the tint is v * 255 / 255, which returns v. With FALSE as the last
    // argument the three channels of a colour picture are tinted separately, so the whole picture
    // must come back as it was.
    PseudoColorParams params = Tint(255, 255, 255);
    EXPECT_EQ(CImageEngine::GetInstance()->ApplyPseudoColor(&params, target.get(), FALSE), 1);
    EXPECT_EQ(MaxDifference(target->GetCurrentImage().Pixels(), pixels), 0);
    EXPECT_EQ(MaxDifference(target->GetBaseImage().Pixels(), pixels), 0); // only the current picture changes
}

TEST(PseudoColor, GreyTintedAtOddWidths)
{
    // At these widths neither the grey rows (7 and 11 bytes) nor the 24-bit rows (21 and 33 bytes)
    // are a multiple of four long, so a mix-up of row length and padded length would shift the
    // lines after the first.
    for (const int w : {7, 11}) {
        const cv::Mat grey = GreyRamp(w, 3);
        auto target = EngineWith(grey);
        PseudoColorParams params = Tint(0, 214, 255);
        ASSERT_EQ(CImageEngine::GetInstance()->ApplyPseudoColor(&params, target.get(), TRUE), 1);
        const LqImage out = target->GetCurrentImage();
        // The tint turns an 8-bit picture into a 24-bit one.
        ASSERT_EQ(out.GetBpp(), 24);
        ASSERT_EQ(out.GetWidth(), w);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < w; ++x) {
                const int v = grey.at<uchar>(y, x);
                // In blue, green, red order, the dye's blue of 255 keeps v and its red of 0 clears
                // that channel. Green is an integer division: v = 13 gives 2782 / 255, stored as
                // 10.
                EXPECT_EQ(out.Pixels().at<cv::Vec3b>(y, x), cv::Vec3b(v, v * 214 / 255, 0)) << x << "," << y;
            }
    }
}

TEST(PseudoColor, DominantChannel)
{
    struct Case {
        cv::Vec3b a, b; // two pixels, blue green red
        int expectedByte;
    };
    // With TRUE as the last argument, the channel with the largest sum over the whole picture
    // supplies the grey value that is tinted. In the first case the sums are 300 blue, 60 green
    // and 80 red. In the second, green and red both reach 130 and red wins; in the third, green's
    // 130 beats red's 70.
    const Case cases[] = {
        {{200, 10, 20}, {100, 50, 60}, 0}, // blue sum largest
        {{10, 90, 90}, {20, 40, 40}, 2},   // green and red equal: red
        {{10, 90, 30}, {20, 40, 40}, 1},
    };
    for (const Case& c : cases) {
        cv::Mat pixels(1, 2, CV_8UC3);
        pixels.at<cv::Vec3b>(0, 0) = c.a;
        pixels.at<cv::Vec3b>(0, 1) = c.b;
        auto target = EngineWith(pixels);
        PseudoColorParams params = Tint(255, 255, 255);
        ASSERT_EQ(CImageEngine::GetInstance()->ApplyPseudoColor(&params, target.get(), TRUE), 1);
        const cv::Mat out = target->GetCurrentImage().Pixels();
        const uchar va = c.a[c.expectedByte], vb = c.b[c.expectedByte];
        // The white dye passes the chosen channel on unchanged, so its value appears in all three
        // bytes and tells which channel was taken. The second pixel shows that the choice holds
        // for the picture, not for each pixel: in the first case it also uses blue.
        EXPECT_EQ(out.at<cv::Vec3b>(0, 0), cv::Vec3b(va, va, va));
        EXPECT_EQ(out.at<cv::Vec3b>(0, 1), cv::Vec3b(vb, vb, vb));
    }
}

TEST(PseudoColor, AutoLevelsRaiseBlackPointsByDye)
{
    // Each channel spans 10..20. A red dye raises blue by 2 and green and red by 3:
    // red is then stretched from 13 to 20.
    cv::Mat pixels(1, 4, CV_8UC3);
    const int red[] = {10, 13, 16, 20};
    // Integer division makes blue rise 10, 13, 16, 20 and green fall 20, 17, 14, 10, so all three
    // channels have the same span but differ in their order.
    for (int x = 0; x < 4; ++x) pixels.at<cv::Vec3b>(0, x) = cv::Vec3b(10 + x * 10 / 3, 20 - x * 10 / 3, red[x]);
    auto target = EngineWith(pixels);
    PseudoColorParams params = Tint(255, 0, 0, true);
    ASSERT_EQ(CImageEngine::GetInstance()->ApplyPseudoColor(&params, target.get(), FALSE), 1);
    const cv::Mat out = target->GetCurrentImage().Pixels();
    // Red 10 lies below the raised black point and is held at 0, 13 is the black point itself, 16
    // becomes 3 * 255 / 7 = 109.3, and 20 reaches 255. Blue and green end at 0 because the dye has
    // none of either.
    const int expected[] = {0, 0, 109, 255};
    for (int x = 0; x < 4; ++x) EXPECT_EQ(out.at<cv::Vec3b>(0, x), cv::Vec3b(0, 0, expected[x])) << x;

    // Grey: stretched between its darkest and brightest value.
    cv::Mat grey(1, 3, CV_8UC1);
    grey.at<uchar>(0, 0) = 50;
    grey.at<uchar>(0, 1) = 75;
    grey.at<uchar>(0, 2) = 100;
    auto greyTarget = EngineWith(grey);
    ASSERT_EQ(CImageEngine::GetInstance()->ApplyPseudoColor(&params, greyTarget.get(), FALSE), 1);
    const cv::Mat g = greyTarget->GetCurrentImage().Pixels();
    EXPECT_EQ(g.at<cv::Vec3b>(0, 0), cv::Vec3b(0, 0, 0));
    // 75 is halfway, 25 * 255 / 50 = 127.5, and comes out as 128: the stretch rounds, where the
    // tint cuts the fraction off. The black point is 50 itself, not raised by the dye as in the
    // colour case.
    EXPECT_EQ(g.at<cv::Vec3b>(0, 1), cv::Vec3b(0, 0, 128));
    EXPECT_EQ(g.at<cv::Vec3b>(0, 2), cv::Vec3b(0, 0, 255));
}

TEST(PseudoColor, RefusesWithoutPictureOrDye)
{
    EnginePtr empty(CImageEngine::Create());
    PseudoColorParams params = Tint(255, 0, 0);
    EXPECT_EQ(CImageEngine::GetInstance()->ApplyPseudoColor(&params, empty.get(), FALSE), 0);
    EXPECT_EQ(CImageEngine::GetInstance()->ApplyPseudoColor(&params, nullptr, FALSE), 0);
    auto target = EngineWith(GreyRamp(4, 4));
    PseudoColorParams none;
    EXPECT_EQ(CImageEngine::GetInstance()->ApplyPseudoColor(&none, target.get(), FALSE), 0);
    // A tint would have made this picture 24-bit, so 8 shows that the refused call left it alone.
    EXPECT_EQ(target->GetCurrentImage().GetBpp(), 8);
}

// --- Shift -------------------------------------------------------------------------------

TEST(ShiftImage, MovesAndBlackens)
{
    struct Case {
        bool colour;
        int dx, dy;
        int result;
    };
    // A shift may exceed the width of 10 and still succeed. The limits agree with rows padded to a
    // multiple of four bytes: a grey row takes 12, so 12 is accepted and 13 refused, and a colour
    // row takes 32, less than the 33 bytes of 11 pixels. Vertically the limit is the height, where
    // 6 still succeeds and leaves a black picture.
    const Case cases[] = {
        {true, 5, 0, 1},   {true, 11, 0, 0}, {true, -11, 0, 0}, {true, -3, 0, 1}, {true, 0, 3, 1},
        {true, 0, -3, 1},  {true, 2, -1, 1}, {true, 0, 7, 0},   {true, 0, 6, 1},  {false, 12, 0, 1},
        {false, 13, 0, 0}, {false, -4, 2, 1},
    };
    for (const Case& c : cases) {
        const cv::Mat pixels = c.colour ? ColourRamp(10, 6) : GreyRamp(10, 6);
        // A new engine for each case, since the shift changes the current picture and would add
        // up.
        auto target = EngineWith(pixels);
        const std::string label = std::to_string(c.dx) + "," + std::to_string(c.dy) + (c.colour ? " colour" : " grey");
        ASSERT_EQ(CImageEngine::GetInstance()->ShiftImage(target.get(), c.dx, c.dy), c.result) << label;
        const cv::Mat out = target->GetCurrentImage().Pixels();
        if (c.result == 0) {
            // A refused shift must not have moved or blackened anything.
            EXPECT_EQ(MaxDifference(out, pixels), 0) << label;
            continue;
        }
        // Right by dx, up by dy: output (x, y) shows input (x - dx, y + dy) or black.
        cv::Mat expected = cv::Mat::zeros(pixels.size(), pixels.type());
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 10; ++x) {
                // For a shift of 2, -1 the output pixel (2, 1) takes input (0, 0): a negative dy
                // moves the picture down. Sources outside the input are skipped and stay black
                // from the zeroed matrix.
                const int sx = x - c.dx, sy = y + c.dy;
                if (sx < 0 || sx >= 10 || sy < 0 || sy >= 6) continue;
                if (c.colour)
                    expected.at<cv::Vec3b>(y, x) = pixels.at<cv::Vec3b>(sy, sx);
                else
                    expected.at<uchar>(y, x) = pixels.at<uchar>(sy, sx);
            }
        EXPECT_EQ(MaxDifference(out, expected), 0) << label;
    }
    EnginePtr empty(CImageEngine::Create());
    EXPECT_EQ(CImageEngine::GetInstance()->ShiftImage(empty.get(), 1, 1), 0);
}

// --- Combine -------------------------------------------------------------------------------

TEST(CombineAll, SaturatingSumAndCrop)
{
    cv::Mat a = Bgr(640, 480, {200, 100, 0});
    cv::Mat b = Bgr(640, 480, {100, 100, 7});
    a.at<cv::Vec3b>(1, 3) = cv::Vec3b(1, 2, 3); // the crop's top-left pixel
    auto ea = EngineWith(a);
    auto eb = EngineWith(b);
    EnginePtr empty(CImageEngine::Create());
    // Slots may be null or hold an engine without a picture; both are passed over, and the sum is
    // that of the two real pictures.
    std::vector<CImageEngine*> slotEngines{ea.get(), nullptr, empty.get(), eb.get()};

    QString whole = TempPath(QStringLiteral("combine.png"));
    ASSERT_EQ(CImageEngine::GetInstance()->CombineAll(&slotEngines, &whole, 0, 0, 0, 0), 1);
    const cv::Mat sum = cv::imread(QFile::encodeName(whole).toStdString(), cv::IMREAD_COLOR);
    ASSERT_EQ(sum.size(), cv::Size(640, 480));
    // Blue would be 300 and stops at 255 instead of wrapping to 44; green adds to 200 and red to
    // 7.
    EXPECT_EQ(sum.at<cv::Vec3b>(0, 0), cv::Vec3b(255, 200, 7));

    // Right 3, up 2, left -4, down -1: columns 3..635 and rows 1..477.
    QString cropped = TempPath(QStringLiteral("combine_margins.png"));
    // A margin trims the side that a shift in its direction would uncover: right 3 takes columns
    // from the left edge, up 2 rows from the bottom, left -4 columns from the right and down -1 a
    // row from the top. That leaves 640 - 3 - 4 = 633 by 480 - 2 - 1 = 477.
    ASSERT_EQ(CImageEngine::GetInstance()->CombineAll(&slotEngines, &cropped, 3, 2, -4, -1), 1);
    const cv::Mat crop = cv::imread(QFile::encodeName(cropped).toStdString(), cv::IMREAD_COLOR);
    EXPECT_EQ(crop.size(), cv::Size(633, 477));
    // The marked pixel (1, 2, 3) plus (100, 100, 7). A crop off by one row or column would show
    // (255, 200, 7) here.
    EXPECT_EQ(crop.at<cv::Vec3b>(0, 0), cv::Vec3b(101, 102, 10));
}

TEST(CombineAll, SingleSlotMismatchAndDepth)
{
    const cv::Mat pixels = ColourRamp(100, 80);
    auto one = EngineWith(pixels);
    std::vector<CImageEngine*> single{one.get()};
    QString path = TempPath(QStringLiteral("single.png"));
    // A single picture is saved whole; the margins have no effect on it.
    ASSERT_EQ(CImageEngine::GetInstance()->CombineAll(&single, &path, 3, 2, -4, -1), 1);
    EXPECT_EQ(MaxDifference(cv::imread(QFile::encodeName(path).toStdString(), cv::IMREAD_COLOR), pixels), 0);

    auto taller = EngineWith(ColourRamp(100, 81));
    std::vector<CImageEngine*> mismatch{one.get(), taller.get()};
    QString none = TempPath(QStringLiteral("mismatch.png"));
    // Different sizes have a result of their own, -1, while a mix of depths and a list without
    // pictures give 0. None of these calls may create the file, which is why they can share one
    // path.
    EXPECT_EQ(CImageEngine::GetInstance()->CombineAll(&mismatch, &none, 0, 0, 0, 0), -1);
    EXPECT_FALSE(QFile::exists(none));

    auto grey = EngineWith(GreyRamp(100, 80));
    std::vector<CImageEngine*> mixed{one.get(), grey.get()};
    EXPECT_EQ(CImageEngine::GetInstance()->CombineAll(&mixed, &none, 0, 0, 0, 0), 0);
    EXPECT_FALSE(QFile::exists(none));
    std::vector<CImageEngine*> nothing{nullptr};
    EXPECT_EQ(CImageEngine::GetInstance()->CombineAll(&nothing, &none, 0, 0, 0, 0), 0);
}

// --- Channel load --------------------------------------------------------------------------

TEST(LoadChannelFrom, ChannelsAndFullCopy)
{
    const cv::Mat pixels = ColourRamp(9, 4);
    auto source = EngineWith(pixels);
    EnginePtr pane(CImageEngine::Create());
    // Zoom and stamp are set first so that the checks after the loads can show them reset.
    pane->SetZoom(2.0f);
    pane->SetStampText(QStringLiteral("x"));
    pane->SetStampDate(TRUE);
    cv::Mat planes[3];
    cv::split(pixels, planes);
    // cv::split yields blue, green, red, so channel 0 (red) is compared with plane 2. Channel 256
    // also selects red.
    for (const auto& [channel, plane] : std::vector<std::pair<int, int>>{{0, 2}, {1, 1}, {2, 0}, {256, 2}}) {
        ASSERT_EQ(pane->LoadChannelFrom(source.get(), channel), 1);
        const LqImage out = pane->GetCurrentImage();
        EXPECT_EQ(out.GetBpp(), 8);
        EXPECT_EQ(MaxDifference(out.Pixels(), planes[plane]), 0) << channel;
    }
    EXPECT_FLOAT_EQ(pane->GetZoom(), 1.0f);
    EXPECT_TRUE(pane->GetStampSettings().text.isEmpty());
    EXPECT_FALSE(pane->GetStampSettings().showDate);
    // A number outside those four copies the picture with all its channels.
    ASSERT_EQ(pane->LoadChannelFrom(source.get(), 7), 1);
    EXPECT_EQ(MaxDifference(pane->GetCurrentImage().Pixels(), pixels), 0);
    EXPECT_FALSE(pane->GetBaseImage().IsValid()); // base and revert are not touched

    EnginePtr empty(CImageEngine::Create());
    // A source without a picture is refused, and the pane keeps what it showed before.
    EXPECT_EQ(pane->LoadChannelFrom(empty.get(), 1), 0);
    EXPECT_EQ(MaxDifference(pane->GetCurrentImage().Pixels(), pixels), 0);
}

// --- Palette pictures ----------------------------------------------------------------------

TEST(Levels, PalettePicturesStretchByColourNotIndex)
{
    // Index 0 is white and index 1 dark grey: a stretch by index would swap them.
    QImage indexed(4, 2, QImage::Format_Indexed8);
    // The three greys are deliberately out of order: the index rises 0, 1, 2 while the brightness
    // goes 255, 60, 100. Saved from an indexed image, the PNG keeps this palette.
    indexed.setColorTable({qRgb(255, 255, 255), qRgb(60, 60, 60), qRgb(100, 100, 100)});
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) indexed.setPixel(x, y, static_cast<uint>((x + y) % 3));
    const QString path = TempPath(QStringLiteral("palette.png"));
    ASSERT_TRUE(indexed.save(path));
    EnginePtr engine(CImageEngine::Create());
    ASSERT_TRUE(engine->OpenImage(path, TRUE));
    ASSERT_TRUE(engine->ApplyLevelsNow(60, 100));
    const cv::Mat out = engine->GetCurrentImage().Pixels();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            const int index = (x + y) % 3;
            // With limits of 60 and 100, the colour 60 becomes black and 100 white, and 255 lies
            // above the upper limit and stays white.
            const uchar expected = index == 0 ? 255 : (index == 1 ? 0 : 255);
            const cv::Mat px = out.row(y).col(x);
            // Loops over however many channels the result has, so the test does not depend on
            // whether the engine keeps one channel or expands to colour.
            for (int c = 0; c < out.channels(); ++c) EXPECT_EQ(px.ptr<uchar>()[c], expected) << x << "," << y;
        }
}

// --- HDR merge -----------------------------------------------------------------------------

namespace {

// Writes with OpenCV and not through the engine, so the merge gets files that do not depend on the
// engine's own saving.
QString WritePixel(const QString& name, const cv::Mat& pixels)
{
    const QString path = TempPath(name);
    EXPECT_TRUE(cv::imwrite(QFile::encodeName(path).toStdString(), pixels));
    return path;
}

} // namespace

TEST(MergeHdr, PixelCases)
{
    struct Case {
        cv::Vec3b e1, e2, e3, expected;
    };
    // Equal exposures merge to themselves, apart from fractions dropped on the way back from YUV.
    // Red 255 has Y = 29.07 and U = 111.18, and 29.07 + 2.03 * 111.18 = 254.77 is stored as 254.
    // In the last case the blues 30, 60 and 90 balance at 60; that gives Y = 88.04 and V = -24.6,
    // and 88.04 - 1.14 * 24.6 = 59.996 is stored as 59.
    const Case cases[] = {
        {{255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {254, 255, 255}},
        {{0, 0, 255}, {0, 0, 255}, {0, 0, 255}, {0, 0, 254}},
        {{0, 255, 0}, {0, 255, 0}, {0, 255, 0}, {0, 254, 0}},
        {{255, 0, 0}, {255, 0, 0}, {255, 0, 0}, {255, 0, 0}},
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {{128, 128, 128}, {128, 128, 128}, {128, 128, 128}, {127, 127, 127}},
        {{30, 100, 100}, {60, 100, 100}, {90, 100, 100}, {59, 100, 99}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Numbers the files, so that one case cannot read or pass with pictures left by another.
        ++n;
        HdrMergeParams params;
        params.inputPaths = {WritePixel(QStringLiteral("e1_%1.png").arg(n), Bgr(3, 2, c.e1)),
                             WritePixel(QStringLiteral("e2_%1.png").arg(n), Bgr(3, 2, c.e2)),
                             WritePixel(QStringLiteral("e3_%1.png").arg(n), Bgr(3, 2, c.e3))};
        params.outputPath = TempPath(QStringLiteral("hdr_%1.png").arg(n));
        EnginePtr engine(CImageEngine::Create());
        ASSERT_EQ(engine->MergeHdr(&params), 1) << n;
        const cv::Mat out = cv::imread(QFile::encodeName(params.outputPath).toStdString(), cv::IMREAD_COLOR);
        ASSERT_EQ(out.size(), cv::Size(3, 2));
        // The exposures are uniform, so one pixel stands for all; this is the last one, which a
        // loop that stopped early would miss.
        EXPECT_EQ(out.at<cv::Vec3b>(1, 2), c.expected) << n;
    }

    // The conversions one way and back, worked out by hand for bytes 10, 20, 30:
    // Y = 11.74 + 2.99 + 3.42, U = 13.08 - 7.25, V = 6.15 - 10.3 - 3; back
    // 18.15 - 8.151 = 9.999, 18.15 - 2.2737 + 4.147 = 20.0233, 18.15 + 11.8349 = 29.9849,
    // each with its fraction dropped.
    cv::Mat yuv, back;
    ASSERT_TRUE(CImageEngine::RgbToYuv(Bgr(1, 1, {10, 20, 30}), yuv));
    // The intermediate picture holds doubles and keeps negative values such as V = -7.15; bytes
    // would lose both the sign and the fraction.
    const cv::Vec3d v = yuv.at<cv::Vec3d>(0, 0);
    EXPECT_NEAR(v[0], 18.15, 1e-9);
    EXPECT_NEAR(v[1], 5.83, 1e-9);
    EXPECT_NEAR(v[2], -7.15, 1e-9);
    ASSERT_TRUE(CImageEngine::YuvToRgb(yuv, back));
    EXPECT_EQ(back.at<cv::Vec3b>(0, 0), cv::Vec3b(9, 20, 29));
    // A one-channel picture is refused, not converted.
    EXPECT_FALSE(CImageEngine::RgbToYuv(cv::Mat(1, 1, CV_8UC1), yuv));
}

TEST(MergeHdr, RefusesMismatchAndMissingExposures)
{
    EnginePtr engine(CImageEngine::Create());
    HdrMergeParams params;
    params.inputPaths = {WritePixel(QStringLiteral("m1.png"), Bgr(640, 480, {1, 2, 3})),
                         WritePixel(QStringLiteral("m2.png"), Bgr(640, 480, {1, 2, 3})),
                         WritePixel(QStringLiteral("m3.png"), Bgr(640, 481, {1, 2, 3}))};
    params.outputPath = TempPath(QStringLiteral("hdr_mismatch.png"));
    // One row more in the third exposure is enough to refuse the merge.
    EXPECT_EQ(engine->MergeHdr(&params), 0);
    EXPECT_FALSE(QFile::exists(params.outputPath));
    // The list now has two entries, and the merge needs three; the next step fills the third place
    // with a file that does not exist. Each refusal must leave the output path without a file.
    params.inputPaths.pop_back();
    EXPECT_EQ(engine->MergeHdr(&params), 0);
    params.inputPaths.push_back(TempPath(QStringLiteral("absent.png")));
    EXPECT_EQ(engine->MergeHdr(&params), 0);
    EXPECT_FALSE(QFile::exists(params.outputPath));
    EXPECT_EQ(engine->MergeHdr(nullptr), 0);
}

// An exposure whose content claims a picture past the open budget (a Radiance
// picture of 16384 x 16384 under a .bmp name, 12 GB decoded) is refused from its
// header, without decoding.
TEST(MergeHdr, AnExposureTooLargeToOpenIsNotDecoded)
{
    EnginePtr engine(CImageEngine::Create());
    const QString huge = TempPath(QStringLiteral("m3.bmp"));
    ASSERT_TRUE(crafted::WriteFile(huge, crafted::HdrOfZeros(16384, 16384)));
    HdrMergeParams params;
    params.inputPaths = {WritePixel(QStringLiteral("m1.png"), Bgr(640, 480, {1, 2, 3})),
                         WritePixel(QStringLiteral("m2.png"), Bgr(640, 480, {1, 2, 3})), huge};
    params.outputPath = TempPath(QStringLiteral("hdr_huge.png"));
    // Comes after the pictures are written, so the growth measured is that of the merge. The peak
    // is a high-water mark of the whole process: where it cannot be reset, a higher peak from an
    // earlier test could hide the growth, and the failure message says so.
    const bool peakResets = crafted::ResetPeakResident();
    const qint64 peakBefore = crafted::PeakResidentKiB();
    EXPECT_EQ(engine->MergeHdr(&params), 0);
    EXPECT_FALSE(QFile::exists(params.outputPath));
    // 64 MiB leaves ample room for the two 640 x 480 exposures, under 1 MB each, but not for the
    // large one, which would need 256 MiB even at one byte per pixel.
    EXPECT_LT(crafted::PeakResidentKiB() - peakBefore, 64 * 1024) << (peakResets ? "" : "(peak not reset)");
    // The refusal is reported back through the caller's params: the path tells which of the three
    // exposures was the cause, and the text gives its width and height.
    EXPECT_EQ(params.refusedPath, huge);
    EXPECT_EQ(params.refusedWhy, QStringLiteral("The picture is too large to open (16384 x 16384 pixels)."));
}
