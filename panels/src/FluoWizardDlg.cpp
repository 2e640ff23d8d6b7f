// The fluorescence wizard: drawing takeover, dye slider, guide steps and hand-back.
#include "FluoWizardDlg.h"

#include "app/CapturePageHost.h"
#include "app/LiveDrawSurface.h"
#include "app/ShellEngine.h"

#include "skin/SkinButton.h"
#include "skin/SkinComboBox.h"
#include "skin/SkinCommon.h"
#include "skin/SkinMessages.h"
#include "skin/SkinSlider.h"
#include "skin/SkinWidgets.h"

#include "platform/SkinResources.h"
#include "platform/StringTable.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStyle>

#include <algorithm>

// Turns the library's microseconds into seconds and its gain steps into decibels. 250000 us and a
// gain of 100 give 0.25 and 100 * 0.0351 + 6 = 9.51, printed as "0.25S" and "9.510dB". The
// toUtf8() temporaries live until the end of the return statement, so the pointers handed to
// asprintf stay valid.
QString FluoGuideReport(const QString& caption, std::int64_t exposureUs, int analogGain)
{
    const float seconds = static_cast<float>(exposureUs) * 0.000001f;
    const float decibels = static_cast<float>(analogGain) * 0.0351f + 6.0f;
    return QStringLiteral("\r\n\r\n") + caption +
           QString::asprintf("\r\n%s%.2fS\r\n%s%.3fdB", LumiqoString(61608).toUtf8().constData(),
                             static_cast<double>(seconds), LumiqoString(61609).toUtf8().constData(),
                             static_cast<double>(decibels));
}

// The controls are built and the drawing is taken over here, not when the wizard is shown, so
// merely constructing the object redirects the live video. m_pageWindow is a QPointer to the
// page's widget and is what tells later whether m_page may still be used.
CFluoWizardDlg::CFluoWizardDlg(IShellFrame* frame, ICapturePageHost* page, QWidget* parent)
    : CSkinDialog(parent, QStringLiteral("Arial"), 9), m_frame(frame), m_page(page),
      m_pageWindow(page ? page->PageWindow() : nullptr)
{
    setObjectName(QStringLiteral("fluoWizard"));
    setWindowTitle(QStringLiteral("Fluorescence Wizard"));
    SetCaptionedToolWindow();
    SetTemplateSize(590, 342);
    OnInitDialog();
}

// Covers a wizard destroyed without passing through done(). The drawing goes back before the
// window handle is destroyed, so the library does not keep a target inside a window that is gone.
CFluoWizardDlg::~CFluoWizardDlg()
{
    RestoreDrawing();
    DestroyWindowHandle();
}

// The plain m_page pointer cannot tell that the page was deleted, but the QPointer becomes null
// with the page's widget. Reach the page through this method and test the result for null.
ICapturePageHost* CFluoWizardDlg::Page() const
{
    return m_pageWindow ? m_page : nullptr;
}

// Gives null when the id belongs to a control of another type, such as a label.
CSkinButton* CFluoWizardDlg::Button(int id) const
{
    return qobject_cast<CSkinButton*>(GetDlgItem(id));
}

QString CFluoWizardDlg::CurrentColorText() const
{
    const auto* label = qobject_cast<const QLabel*>(GetDlgItem(IDC_CURRENT_TEXT));
    return label ? label->text() : QString();
}

void CFluoWizardDlg::OnInitDialog()
{
    SetBackgroundFile(QStringLiteral("panel_small_bg.bmp"));
    auto label = [this](int id, const QString& text, int x, int y, int w, int h) {
        return MakeSkinLabel(this, id, text, MapDialogRect(x, y, w, h));
    };
    auto button = [this](int id, const char* text, int y) {
        auto* b = new CSkinButton(this);
        b->Create(QString::fromLatin1(text), BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP,
                  RECT::fromQRect(MapDialogRect(37, y, 48, 10)), this, id);
        b->SetBitmaps(677, 676, 679, 678, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);
        return b;
    };
    auto check = [this](int id, int x, int y, int w, int h) {
        auto* b = new CSkinButton(this);
        b->Create(QString(), BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP, RECT::fromQRect(MapDialogRect(x, y, w, h)),
                  this, id);
        b->SetBitmaps(180, 179, 0, 181, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);
        return b;
    };

    QLabel* info = label(IDC_INFO, QString(), 3, 12, 112, 61);
    info->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    info->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    SetInfo(QStringLiteral("\r\n\r\nFluorescence wizard"));
    label(IDC_CURRENT_LABEL, QStringLiteral("Current:"), 6, 93, 26, 8);
    m_swatch = new CColorSwatch(this, IDC_CURRENT_COLOR, MapDialogRect(34, 91, 20, 11), m_crDyeColor);
    // FitInto measures the left column with this text, because the dye's own values arrive only
    // later in LoadDyeSettings. Three digits per channel reserve the room a long colour text
    // needs.
    label(IDC_CURRENT_TEXT, QStringLiteral("RGB(255,255,255)"), 58, 93, 60, 8);
    auto* scale = new QLabel(this);
    scale->setPixmap(QPixmap::fromImage(LoadSkinBitmap(644)));
    scale->setScaledContents(true);
    scale->setGeometry(MapDialogRect(7, 106, 109, 6));
    m_slider = new CSkinSlider(this);
    m_slider->Create(WS_VISIBLE | WS_TABSTOP, RECT::fromQRect(MapDialogRect(7, 113, 112, 8)), this, IDC_DYE_SLIDER);
    m_slider->SetChannelBitmaps(645, 645, FALSE, SKIN_KEY_FROM_PIXEL, 0, 0);
    m_slider->SetThumbBitmaps(165, 165, FALSE, SKIN_KEY_FROM_PIXEL, 0, 0);
    CSkinButton* defaults = new CSkinButton(this);
    defaults->Create(QStringLiteral("Default"), BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP,
                     RECT::fromQRect(MapDialogRect(20, 125, 48, 10)), this, IDC_DEFAULT);
    defaults->SetBitmaps(677, 676, 679, 678, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);
    m_checkApply = check(IDC_APPLY, 76, 127, 10, 10);
    label(IDC_APPLY_LABEL, QStringLiteral("Apply"), 88, 127, 18, 8);
    m_checkSpeedUp = check(IDC_SPEED_UP, 39, 152, 9, 9);
    label(IDC_SPEED_UP_LABEL, QStringLiteral("Speed up"), 51, 152, 31, 8);
    CSkinButton* imaging = button(IDC_IMAGING, "Imaging", 172);
    CSkinButton* optimize = button(IDC_OPTIMIZE, "Optimize", 196);
    CSkinButton* finish = button(IDC_FINISH, "Finish", 221);
    m_video = CreateLiveDrawSurface(this, IDC_VIDEO);
    m_video->setGeometry(MapDialogRect(120, 11, 458, 320));
    // The list is never shown. It serves as an index of dye names: LoadDyeSettings selects in it
    // and OnDyeSliderMove asks it for the position of a name.
    m_list = new CSkinComboBox(this);
    m_list->Create(CBS_DROPDOWNLIST, RECT::fromQRect(MapDialogRect(7, 140, 110, 12)), this, IDC_DYE_LIST);
    m_list->hide();
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    // This must come after all controls exist and before the show rectangle is sent below, which
    // uses the video size chosen here. m_drawingTaken is still false, so this call leaves the
    // library alone.
    if (screen) FitInto(screen->availableGeometry());

    connect(defaults, &QAbstractButton::clicked, this, [this] { OnDefault(); });
    connect(m_checkApply, &QAbstractButton::clicked, this, [this] { OnApply(); });
    connect(m_checkSpeedUp, &QAbstractButton::clicked, this,
            [this] { m_bSpeedUp = m_checkSpeedUp->GetCheck() ? TRUE : FALSE; });
    connect(imaging, &QAbstractButton::clicked, this, [this] { OnImaging(); });
    connect(optimize, &QAbstractButton::clicked, this, [this] { OnOptimize(); });
    connect(finish, &QAbstractButton::clicked, this, [this] { OnFinish(); });

    // The library draws into the video area until the wizard closes.
    OscuraGetDrawHDC(&m_savedDc);
    OscuraSetDrawHWnd(LiveDrawSurfaceHwnd(m_video));
    OscuraGetShowRect(&m_savedShowRect);
    const RECT area{0, 0, m_video->width(), m_video->height()};
    OscuraSetShowRect(&area);
    // Set only after the old target and rectangle are saved, since from here on RestoreDrawing
    // will write those two values back.
    m_drawingTaken = true;

    imaging->setEnabled(true);
    // Optimize builds on the first step, so it stays disabled until OnGuideStepDone sees step 1
    // end.
    optimize->setEnabled(false);
    CameraInfo camera;
    OscuraGetParameterInfo(&camera, 1);
    const bool speedUp = camera.modelId == CAMERA_MODEL_25;
    m_checkSpeedUp->setEnabled(speedUp);
    GetDlgItem(IDC_SPEED_UP_LABEL)->setEnabled(speedUp);
    m_checkSpeedUp->SetCheck(m_bSpeedUp ? 1 : 0);

    const DyeCatalogue catalogue = ShellDyeCatalogue();
    // Names, wavelengths and colours are kept for the slider handler. The hidden list is filled
    // from the same entries and has to be complete before LoadDyeSettings selects the stored dye
    // in it.
    m_dyeMap = catalogue.entries;
    m_list->ResetContent();
    for (const DyeEntry& e : m_dyeMap) m_list->AddString(e.name);
    LoadDyeSettings();
}

void CFluoWizardDlg::FitInto(const QRect& available)
{
    // The template's video area, margins and size (885 x 641 pixels) leave no room
    // for a caption on a 720-line screen, and its colour text runs into the video.
    const QRect templateVideo = MapDialogRect(120, 11, 458, 320);
    const QSize templateSize(Units().ToPixelsX(590), Units().ToPixelsY(342));
    // QRect::right() is the last column inside the rectangle, one less than left plus width, hence
    // the extra 1 here and in the bottom margin.
    const int rightMargin = templateSize.width() - templateVideo.right() - 1;
    const int bottomMargin = templateSize.height() - templateVideo.bottom() - 1;

    // The left column: every shown control with its whole text.
    int columnRight = 0, columnBottom = 0;
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // isHidden() is true only for controls hidden on purpose, such as the dye list.
        // isVisible() would be no use here, because at construction no child is visible yet.
        if (w == m_video || w->isHidden()) continue;
        if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty() && !label->wordWrap()) {
            // A label too narrow for its text is widened, which may push the video to the right.
            // Multi-line and wrapping labels keep their template width.
            const int needs = TextLineWidth(label->font(), label->text()) + 2 * label->margin() + 2;
            if (needs > label->width() && !label->text().contains(QLatin1Char('\n'))) label->resize(needs, label->height());
        }
        columnRight = std::max(columnRight, w->geometry().right() + 1);
        columnBottom = std::max(columnBottom, w->geometry().bottom() + 1);
    }
    // The video keeps its template position unless the column now reaches further, in which case
    // it starts 6 pixels to the right of the column.
    const int videoLeft = std::max(templateVideo.left(), columnRight + 6);

    // Room for the window frame and its caption.
    const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this) + 8;
    const int frame = 8;
    const int maxWidth = available.width() - 2 * frame;
    const int maxHeight = available.height() - caption - frame;
    // One factor for both directions keeps the video's proportions, and the 1.0 stops it from
    // growing past the template. If the template video is 600 rows high and 450 are free, the
    // height allows 0.75, and the width is cut by the same 0.75 unless it needs a smaller factor
    // itself.
    const double scale =
        std::min({1.0, double(maxWidth - videoLeft - rightMargin) / templateVideo.width(),
                  double(maxHeight - templateVideo.top() - bottomMargin) / templateVideo.height()});
    // On a very small area the factor can reach zero or below; the lower bound of 1 keeps the size
    // valid.
    const QSize video(std::max(1, int(templateVideo.width() * scale)), std::max(1, int(templateVideo.height() * scale)));
    m_video->setGeometry(videoLeft, templateVideo.top(), video.width(), video.height());
    const QSize client(videoLeft + video.width() + rightMargin,
                       std::max(columnBottom, templateVideo.top() + video.height()) + bottomMargin);
    // The whole window, caption included, inside the available area, centred; the
    // client area is placed, so the caption's room does not depend on how the
    // window system reports its frame before the window is shown.
    const int outerWidth = client.width() + 2 * frame;
    const int outerHeight = client.height() + caption + frame;
    // When the window is larger than the area, the centring offset is held at 0, so the caption
    // stays on the screen and the excess runs off at the right or bottom.
    setGeometry(available.left() + frame + std::max(0, (available.width() - outerWidth) / 2),
                available.top() + caption + std::max(0, (available.height() - outerHeight) / 2), client.width(),
                client.height());
    // Once the library draws here, a new layout has to be passed on, or it would keep drawing at
    // the old video size.
    if (m_drawingTaken) {
        const RECT area{0, 0, m_video->width(), m_video->height()};
        OscuraSetShowRect(&area);
    }
}

void CFluoWizardDlg::SetInfo(const QString& text)
{
    // The member keeps the CR LF pairs for InfoText(), while the label gets the text without CR,
    // as Qt breaks lines at LF alone.
    m_strInfo = text;
    if (auto* label = qobject_cast<QLabel*>(GetDlgItem(IDC_INFO))) label->setText(QString(text).remove(QLatin1Char('\r')));
}

void CFluoWizardDlg::ShowDyeColor()
{
    // Colour value, swatch and text are all derived from m_dyeSetting, so call this after each
    // change to its channels.
    m_crDyeColor = RGB(m_dyeSetting.dyeRChannel, m_dyeSetting.dyeGChannel, m_dyeSetting.dyeBChannel);
    m_swatch->SetColor(m_crDyeColor);
    if (auto* label = qobject_cast<QLabel*>(GetDlgItem(IDC_CURRENT_TEXT)))
        label->setText(
            CDyeChooser::FormatRgb(m_dyeSetting.dyeRChannel, m_dyeSetting.dyeGChannel, m_dyeSetting.dyeBChannel));
}

void CFluoWizardDlg::LoadDyeSettings()
{
    m_dyeNames = ShellDyeCatalogue().names;
    // The slider position is an index into m_dyeNames: 12 names give the range 0 to 11. With no
    // names the range is 0 to 0, and the bounds check in OnDyeSliderMove rejects that position.
    m_slider->SetRange(0, std::max(0, static_cast<int>(m_dyeNames.size()) - 1));
    CameraMgrParameter mgr;
    OscuraGetMgrParameter(&mgr);
    // The library's copy replaces the wizard's whole setting, which is why OnDefault can reuse
    // this method to show the values after a reset.
    m_dyeSetting = mgr.dye;
    m_bApply = m_dyeSetting.applyDye ? TRUE : FALSE;
    m_slider->SetPos(m_dyeSetting.dyeColorIndex);
    m_list->SetCurSel(m_dyeSetting.dyeNameIndex);
    ShowDyeColor();
    m_checkApply->SetCheck(m_bApply ? 1 : 0);
    update();
}

void CFluoWizardDlg::OnDyeSliderMove()
{
    const int k = m_slider->GetPos();
    if (k < 0 || k >= static_cast<int>(m_dyeNames.size())) return;
    const QString& name = m_dyeNames[k];
    // The slider counts in the name list while the details sit in the catalogue entries, so the
    // two are matched by name and not by position.
    const auto entry = std::find_if(m_dyeMap.begin(), m_dyeMap.end(), [&](const DyeEntry& e) { return e.name == name; });
    // A name the catalogue does not hold has no wavelengths or colour to send.
    if (entry == m_dyeMap.end()) return;
    // Two indices are stored for one dye: its place on the slider and its place in the hidden
    // list. LoadDyeSettings uses them to set both controls again.
    m_dyeSetting.dyeColorIndex = k;
    m_dyeSetting.dyeNameIndex = m_list->FindString(0, name);
    m_dyeSetting.dyeExWaveLen = entry->excitationNm;
    m_dyeSetting.dyeEmWaveLen = entry->emissionNm;
    m_dyeSetting.dyeRChannel = entry->red;
    m_dyeSetting.dyeGChannel = entry->green;
    m_dyeSetting.dyeBChannel = entry->blue;
    OscuraSetFluorescenceDye(&m_dyeSetting);
    ShowDyeColor();
}

void CFluoWizardDlg::OnApply()
{
    m_bApply = m_checkApply->GetCheck() ? TRUE : FALSE;
    m_dyeSetting.applyDye = m_bApply;
    // The library takes the complete setting, so the chosen dye travels along with the changed
    // apply flag.
    OscuraSetFluorescenceDye(&m_dyeSetting);
}

void CFluoWizardDlg::OnDefault()
{
    OscuraParameterDefault(3);
    LoadDyeSettings();
}

void CFluoWizardDlg::OnImaging()
{
    // The step number is recorded before the library starts, because the message that ends a step
    // is handled by this number alone; OnWindowMessage passes on neither of its parameters.
    m_nGuideStep = 1;
    for (int id : {IDC_IMAGING, IDC_OPTIMIZE, IDC_SPEED_UP, IDC_SPEED_UP_LABEL}) GetDlgItem(id)->setEnabled(false);
    m_bSpeedUp = m_checkSpeedUp->GetCheck() ? TRUE : FALSE;
    if (m_bSpeedUp) OscuraFluoSpeedupRes(0);
    // A refused step never reports its end: the user may start again.
    if (OscuraFluorescenceGuide(GetSafeHwnd(), 1) != OSCU_OK) GetDlgItem(IDC_IMAGING)->setEnabled(true);
}

void CFluoWizardDlg::OnOptimize()
{
    GetDlgItem(IDC_IMAGING)->setEnabled(false);
    GetDlgItem(IDC_OPTIMIZE)->setEnabled(false);
    m_nGuideStep = 2;
    // A refused start puts both buttons back, as no end message will come to do it. Optimize can
    // only be clicked after a finished first step, so enabling both restores the earlier state.
    if (OscuraFluorescenceGuide(GetSafeHwnd(), 2) != OSCU_OK) {
        GetDlgItem(IDC_IMAGING)->setEnabled(true);
        GetDlgItem(IDC_OPTIMIZE)->setEnabled(true);
    }
}

// Runs for each WM_CAMERA_STATUS message and picks its work by m_nGuideStep. Before any step has
// started the number is 0, and the call merely repaints two labels.
LRESULT CFluoWizardDlg::OnGuideStepDone()
{
    auto report = [this] {
        CameraParameter param;
        OscuraGetCurParameter(&param);
        SetInfo(FluoGuideReport(windowTitle(), param.exposureTime, param.analogGain));
    };
    if (m_nGuideStep == 1) {
        // The values are read before report() fetches the current parameters, so the text is built
        // after that read. Step 1 then opens Optimize and has the Exposure panel load the camera's
        // values too.
        OscuraReadValue();
        report();
        GetDlgItem(IDC_IMAGING)->setEnabled(true);
        GetDlgItem(IDC_OPTIMIZE)->setEnabled(true);
        if (ICapturePageHost* page = Page())
            if (auto& exposure = page->Panels().exposure) exposure.role->LoadFromCamera();
    } else if (m_nGuideStep == 2) {
        // The second step ends the speed-up before it reads and reports. Optimize is then closed
        // again, so another optimizing run needs a new Imaging step first.
        OscuraFluoSpeedupRes(1);
        OscuraReadValue();
        report();
        GetDlgItem(IDC_IMAGING)->setEnabled(true);
        GetDlgItem(IDC_OPTIMIZE)->setEnabled(false);
    }
    GetDlgItem(IDC_INFO)->update();
    GetDlgItem(IDC_SPEED_UP_LABEL)->update();
    return 0;
}

void CFluoWizardDlg::OnFinish()
{
    OscuraFluoSpeedupRes(1);
    OscuraReadValue();
    if (ICapturePageHost* page = Page()) {
        page->RefreshAllPanels();
        page->PageWindow()->update();
    }
    // Calls the base class directly: this class's own OnOK leads back to OnFinish and would
    // recurse without end.
    CSkinDialog::OnOK();
}

void CFluoWizardDlg::OnOK()
{
    // Enter runs the default button, Finish.
    OnFinish();
}

void CFluoWizardDlg::done(int result)
{
    // A wizard left without Finish ends a speed-up a guide step started (the
    // library does nothing when none is in effect); the panel that opened the
    // wizard puts back what it found.
    if (result != QDialog::Accepted) OscuraFluoSpeedupRes(1);
    // Hands the drawing back before the base class closes the dialog, so the preview is the target
    // again by the time the caller continues.
    RestoreDrawing();
    CSkinDialog::done(result);
}

void CFluoWizardDlg::RestoreDrawing()
{
    // done() and the destructor both come here. The flag makes the second call do nothing;
    // otherwise it would put the saved target over one set since the wizard closed.
    if (!m_drawingTaken) return;
    m_drawingTaken = false;
    OscuraSetShowRect(&m_savedShowRect);
    OscuraSetDrawHDC(m_savedDc);
}

LRESULT CFluoWizardDlg::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CAMERA_STATUS:
        return OnGuideStepDone();
    // Both messages carry the slider's id in wParam. Handling the moving one as well sends the dye
    // to the library during the drag, not just on release.
    case WM_SKINSLIDER_MOVING:
    case WM_SKINSLIDER_MOVED:
        if (static_cast<int>(wParam) == IDC_DYE_SLIDER) OnDyeSliderMove();
        return 0;
    default:
        return CSkinDialog::OnWindowMessage(message, wParam, lParam);
    }
}
