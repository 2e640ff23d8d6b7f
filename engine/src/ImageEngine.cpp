/*
 * Holds one picture in three states: the one shown, the unadjusted base that re-rendering starts
 * from, and the one a revert returns to. Opening takes a known blank canvas, a picture decoded
 * ahead or a fresh decode, then swaps all three states under m_lock. The adjustment setters only
 * store a wanted value and mark the picture edited; ApplyAdjustments later renders from the base.
 * The stamp is drawn at the current zoom, or burned into the shown picture at 1:1. Ruler colours
 * are read at construction and written back at destruction.
 */
#include "engine/ImageEngine.h"

#include "platform/IniFile.h"
#include "platform/Paths.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <new>

namespace {
MeasureFactory& FactorySlot()
{
    // Built on the first call, so a factory can be set during static initialisation, whatever the
    // order of the source files.
    static MeasureFactory factory;
    return factory;
}
} // namespace

MeasureFactory SetMeasureFactory(MeasureFactory factory)
{
    MeasureFactory previous = std::move(FactorySlot());
    FactorySlot() = std::move(factory);
    // The caller gets the former factory and can put it back later.
    return previous;
}

const MeasureFactory& GetMeasureFactory()
{
    return FactorySlot();
}

CImageEngine::CImageEngine()
{
    LoadRulerSettings();
    BuildDyeCatalogue();
}

CImageEngine::~CImageEngine()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        SetCurrent(nullptr);
        m_base.reset();
    }
    // The measuring object is released outside the picture lock, and ReleaseSingleton must run
    // while m_measure still points to it.
    if (m_measure) {
        m_measure->ReleaseSingleton();
        m_measure.reset();
    }
    ClearPrintImages();
    SaveRulerSettings();
}

CImageEngine* CImageEngine::GetInstance()
{
    // Lives until the process ends; its destructor then writes the ruler settings.
    static CImageEngine instance;
    return &instance;
}

CImageEngine* CImageEngine::Create()
{
    return new (std::nothrow) CImageEngine();
}

// Only for engines from Create: the one GetInstance returns is a static object and must not be
// deleted.
void CImageEngine::Destroy(CImageEngine* engine)
{
    delete engine;
}

// --- Images ---------------------------------------------------------------------

BOOL CImageEngine::OpenImage(const QString& path, BOOL readFileInfo)
{
    const QString ext = FindExtension(path).toLower();
    // Decode first, outside the lock: only the swap of the pictures needs it.
    LqImage loaded;
    // Says whether a picture was obtained, not which branch ran. A decode ahead that failed still
    // takes the second branch, with ok false and its error text, so the file is not decoded again
    // only to fail.
    bool ok = false;
    QString aheadError;
    // Tried first because it needs no decoding. It also works for a path without an extension,
    // which the other two sources require.
    if (BlankCanvasAt(path, loaded)) {
        ok = true;
    } else if (!ext.isEmpty() && TakeDecodedAhead(path, loaded, aheadError, ok)) {
        // decoded beforehand, off the GUI thread
    } else if (!ext.isEmpty()) {
        const int formatId = FindType(ext);
        ok = loaded.Load(path, formatId);
        aheadError = loaded.GetLastError();
    }
    m_lastOpenError = ok ? QString() : ext.isEmpty() ? QStringLiteral("Unknown file format.") : aheadError;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        // The old picture goes even when the open failed, so HasImage turns false and Request
        // ignores new values.
        SetCurrent(nullptr);
        if (!ok) return FALSE;
        SetCurrent(std::make_unique<LqImage>(std::move(loaded)));
        m_revert = *m_current;
        m_base = std::make_unique<LqImage>(*m_current);
    }
    m_zoom = 1.0f;
    UpdateRulerTicks();
    m_stamp.showDate = FALSE;
    m_stamp.showTime = FALSE;
    m_stamp.text.clear();
    // The revert picture is now the file's own content, so RevertAdjustments may mark the picture
    // saved. CommitAdjustments decides this anew.
    m_revertIsFile = true;
    m_changedSinceRevert = false;
    // Without readFileInfo the wanted adjustments survive the open: a brightness of 20 set earlier
    // applies to the new picture at its next render.
    if (readFileInfo) {
        ReadImageFileInfo(path);
        ResetAdjustments();
    }
    return TRUE;
}

namespace {

// Identifies a file's state by absolute path, size and modification time. Returns false for a
// missing file or a folder and leaves the outputs untouched.
bool FileStamp(const QString& path, QString& absolute, qint64& bytes, qint64& modifiedMs)
{
    const QFileInfo info(path);
    if (!info.isFile()) return false;
    absolute = info.absoluteFilePath();
    bytes = info.size();
    modifiedMs = info.lastModified().toMSecsSinceEpoch();
    return true;
}

} // namespace

BOOL CImageEngine::DecodeAhead(const QString& path)
{
    const QString ext = FindExtension(path).toLower();
    DecodedAhead ahead;
    // The stamp is taken before decoding. If the file changes during the decode, the later
    // comparison differs and the outdated picture is dropped.
    if (ext.isEmpty() || !FileStamp(path, ahead.path, ahead.bytes, ahead.modifiedMs)) {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        m_decodedAhead = DecodedAhead(); // nothing kept for a later open
        return FALSE;
    }
    ahead.ok = ahead.picture.Load(path, FindType(ext));
    ahead.error = ahead.picture.GetLastError();
    const BOOL ok = ahead.ok ? TRUE : FALSE;
    // Only the hand-over is locked, not the slow decode. There is one slot, so a newer result
    // replaces an unused one, and a failure is kept too, with its error.
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_decodedAhead = std::move(ahead);
    return ok;
}

// Hands the kept result out at most once. True means the result belongs to this file as it is now;
// whether decoding worked is in ok.
bool CImageEngine::TakeDecodedAhead(const QString& path, LqImage& out, QString& error, bool& ok)
{
    DecodedAhead ahead;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (m_decodedAhead.path.isEmpty()) return false;
        ahead = std::move(m_decodedAhead);
        m_decodedAhead = DecodedAhead();
    }
    QString absolute;
    qint64 bytes = -1, modifiedMs = -1;
    // The slot is already empty here, so a result for another path or a changed file is discarded
    // and OpenImage decodes for itself.
    if (!FileStamp(path, absolute, bytes, modifiedMs) || absolute != ahead.path || bytes != ahead.bytes ||
        modifiedMs != ahead.modifiedMs)
        return false;
    out = std::move(ahead.picture);
    error = ahead.error;
    ok = ahead.ok;
    return true;
}

// Call with m_lock held. Replacing the pointer here keeps the atomic flag in step, which HasImage
// reads without the lock.
void CImageEngine::SetCurrent(std::unique_ptr<LqImage> image)
{
    m_current = std::move(image);
    m_hasImage = m_current != nullptr;
}

void CImageEngine::ReleaseImages()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    SetCurrent(nullptr);
    m_base.reset();
}

BOOL CImageEngine::HasImage() const
{
    // Without the lock: the setters call it while a re-render may hold the lock.
    return m_hasImage.load() ? TRUE : FALSE;
}

// Without a picture both arguments keep their values, so the caller must set them beforehand.
void CImageEngine::GetImageSize(int& width, int& height) const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_current) return;
    width = m_current->GetWidth();
    height = m_current->GetHeight();
}

void CImageEngine::GetImageSize(int* width, int* height) const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_current) return;
    if (width) *width = m_current->GetWidth();
    if (height) *height = m_current->GetHeight();
}

LqImage CImageEngine::GetCurrentImage() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_current ? *m_current : LqImage();
}

LqImage CImageEngine::GetBaseImage() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_base ? *m_base : LqImage();
}

LqImage CImageEngine::GetRevertImage() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_revert;
}

// --- Ruler settings ------------------------------------------------------------------

QString CImageEngine::RulerSettingsPath()
{
    return ::GetDataFolder() + QLatin1String(kRulerFileName);
}

void CImageEngine::LoadRulerSettings()
{
    const QString path = RulerSettingsPath();
    const QString section = QLatin1String(kRulerSection);
    // The defaults for missing keys are a transparent ruler with black lines; the near-white
    // background matters only once transparency is off.
    m_rulerStyle.transparent = GetPrivateProfileInt(section, QLatin1String(kRulerTransparentKey), 1, path);
    m_rulerStyle.pen.lopnColor =
        static_cast<COLORREF>(GetPrivateProfileInt(section, QLatin1String(kRulerColorKey), 0, path));
    m_rulerStyle.brush.lbColor =
        static_cast<COLORREF>(GetPrivateProfileInt(section, QLatin1String(kRulerBackgroundKey), 0xFEFFFF, path));
}

bool CImageEngine::SaveRulerSettings() const
{
    const QString path = RulerSettingsPath();
    const QString section = QLatin1String(kRulerSection);
    bool ok = WritePrivateProfileString(section, QLatin1String(kRulerTransparentKey),
                                        QString::number(static_cast<int>(m_rulerStyle.transparent)), path);
    // The write stands before "&& ok", so it runs even after an earlier one failed, and one
    // failure still makes the result false.
    ok = WritePrivateProfileString(section, QLatin1String(kRulerColorKey),
                                   QString::number(static_cast<long>(m_rulerStyle.pen.lopnColor)), path) && ok;
    ok = WritePrivateProfileString(section, QLatin1String(kRulerBackgroundKey),
                                   QString::number(static_cast<long>(m_rulerStyle.brush.lbColor)), path) && ok;
    return ok;
}

// --- Stamp and burning ------------------------------------------------------------------

void CImageEngine::DrawStamp(QPainter* painter, const QRect& r) const
{
    // Reads m_current without locking: DrawCurrentImage and BurnOverlays hold m_lock around the
    // call.
    if (!painter || !m_current) return;
    const double w = m_current->GetWidth();
    const double h = m_current->GetHeight();
    const double z = m_zoom;
    const bool anything = m_stamp.showDate || m_stamp.showTime || !m_stamp.text.isEmpty();
    if (!anything) return;

    const int left = r.x();
    const int top = r.y();
    const int right = r.x() + r.width();
    const int bottom = r.y() + r.height();

    painter->save();
    painter->setPen(ColorrefToQColor(m_stamp.color));
    painter->setBackgroundMode(Qt::TransparentMode);

    // Text is 3% of the zoomed picture height, so it scales with the picture: 1000 rows at zoom
    // 0.5 give 15 pixels. The minimum of 1 is there because Qt refuses a pixel size of 0.
    const int fontHeight = static_cast<int>(std::max(h * z * 0.03, 1.0));
    const int fontWidth = static_cast<int>(w * z * 0.02);
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(fontHeight);
    font.setWeight(QFont::Normal);
    if (fontWidth > 0) {
        // The requested average character width, as a stretch of the natural one.
        const double natural = QFontMetricsF(font).averageCharWidth();
        // A wanted width of 10 against a natural 8 gives a stretch of 125 percent.
        if (natural > 0) font.setStretch(std::clamp(static_cast<int>(std::lround(fontWidth * 100.0 / natural)), 1, 4000));
    }
    painter->setFont(font);

    const QDateTime when = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(m_modifiedTime));
    const QString date = when.toString(QStringLiteral("yyyy-MM-dd"));
    const QString time = when.toString(QStringLiteral("HH:mm:ss"));
    const double cw = std::max(w * z * 0.02, 1.0);
    const int y = static_cast<int>(h * z * 0.03 + top);
    // Larger than the picture area, so that only the top-left corner places the text.
    const int big = std::max(1, std::max(r.width(), r.height())) * 4 + 1000;
    auto drawAt = [&](int x, int ty, const QString& text) {
        painter->drawText(QRect(x, ty, big, big), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
    };

    if (m_stamp.showDate) {
        // Room for the time is kept even when it is hidden. With 20-pixel cells and a right edge
        // at 1000, the date starts 24 cells in, at 520, and the time 11 cells in, at 780.
        const double x = std::max<double>(left, right - (date.size() + time.size() + 6) * cw);
        drawAt(static_cast<int>(x), y, date);
    }
    if (m_stamp.showTime) drawAt(static_cast<int>(right - (time.size() + 3) * cw), y, time);
    if (!m_stamp.text.isEmpty()) {
        const double cw2 = std::max(w * z * 0.03, 1.0);
        const double x = std::max<double>(left, right - (m_stamp.text.size() + 2) * cw2);
        drawAt(static_cast<int>(x), static_cast<int>(bottom - h * z * 0.09), m_stamp.text);
    }
    painter->restore();
}

bool CImageEngine::WillBurnOverlays() const
{
    // Only items that show: an empty measurement object must not turn grey or
    // high-depth pictures into 24-bit ones.
    return m_stamp.showDate || m_stamp.showTime || !m_stamp.text.isEmpty() || (m_measure && m_measure->HasVisibleItems());
}

// Changes only the shown picture, so the next render from the base has no overlays. The returned
// pointer stays the engine's own.
LqImage* CImageEngine::BurnOverlays()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_current) return nullptr;
    // DrawStamp sizes its text by m_zoom, which must be 1 to match the picture's own pixels.
    m_zoom = 1.0f;
    // Nothing to burn: the picture stays as it is (grey stays grey, high-depth
    // samples and alpha stay).
    if (!WillBurnOverlays()) return m_current.get();

    const int w = m_current->GetWidth();
    const int h = m_current->GetHeight();
    QImage canvas(w, h, QImage::Format_RGB888);
    if (canvas.isNull()) return m_current.get();
    {
        // The inner block ends the painter before the canvas is read. The white fill is needed
        // because a new QImage has undefined pixels.
        QPainter painter(&canvas);
        painter.fillRect(canvas.rect(), Qt::white);
        m_current->Draw(&painter, QRect(0, 0, w, h));
        DrawStamp(&painter, QRect(0, 0, w, h));
        // At 1:1 without touching the view's scale, which a capture thread or the
        // view may be using at the same time.
        if (m_measure) m_measure->DrawAllUnit(&painter, POINT{0, 0}, 1.0f);
    }
    LqImage burned = LqImage::FromQImage(canvas, m_current->GetType());
    // The canvas is always 24-bit, so the source's bit depth is carried over by hand.
    burned.SetSourceBpp(m_current->GetSourceBpp());
    *m_current = std::move(burned);
    return m_current.get();
}

// --- Adjustments and measurement ---------------------------------------------------------

void CImageEngine::MarkEdited()
{
    m_saved = FALSE;
    m_changedSinceRevert = true;
}

bool CImageEngine::StampShows() const
{
    return m_stamp.showDate || m_stamp.showTime || !m_stamp.text.isEmpty();
}

// Stores without rendering or locking, so a slider need not wait for a running render. The last
// value wins: 10, 20, 30 before a render gives only 30.
void CImageEngine::Request(std::atomic<int>& slot, int value)
{
    if (!HasImage()) return;
    MarkEdited();
    slot = value;
}

void CImageEngine::SetBrightness(int value)
{
    Request(m_adjust.brightness, value);
}

void CImageEngine::SetGamma(int gammaTimes100)
{
    // 100 is neutral; 150 means a gamma of 1.5.
    Request(m_adjust.gamma, gammaTimes100);
}

void CImageEngine::SetContrast(int value)
{
    Request(m_adjust.contrast, value);
}

void CImageEngine::SetSaturation(int value)
{
    Request(m_adjust.saturation, value);
}

void CImageEngine::SetSharpness(int value)
{
    // In tenths: 15 becomes a sigma of 1.5 when rendered, and 0 skips sharpening.
    Request(m_adjust.sharpness, value);
}

void CImageEngine::SetLevels(int low, int high)
{
    m_adjust.levelLow = low;
    m_adjust.levelHigh = high;
    MarkEdited();
}

void CImageEngine::GetLevels(short& low, short& high) const
{
    low = static_cast<short>(m_adjust.levelLow.load());
    high = static_cast<short>(m_adjust.levelHigh.load());
}

void CImageEngine::GetLevels(short* low, short* high) const
{
    if (low) *low = static_cast<short>(m_adjust.levelLow.load());
    if (high) *high = static_cast<short>(m_adjust.levelHigh.load());
}

// Resets wanted and applied values together, so none counts as still in effect. It renders
// nothing: commit and revert first make the base equal to the shown picture, which the neutral
// values then describe.
void CImageEngine::ResetAdjustments()
{
    m_adjust.brightness = 0;
    m_adjust.appliedBrightness = 0;
    m_adjust.gamma = 100;
    m_adjust.appliedGamma = 100;
    m_adjust.contrast = 0;
    m_adjust.appliedContrast = 0;
    m_adjust.saturation = 0;
    m_adjust.appliedSaturation = 0;
    m_adjust.sharpness = 0;
    m_adjust.appliedSharpness = 0;
    m_adjust.levelLow = 0;
    m_adjust.appliedLevelLow = 0;
    m_adjust.levelHigh = 255;
    m_adjust.appliedLevelHigh = 255;
}

void CImageEngine::CreateMeasure(HWND view)
{
    // One measuring object for the process; a view made after the first one (a new
    // frame) is the view measured on from its next binding on.
    if (m_measure) {
        m_mainView = view;
        return;
    }
    const MeasureFactory& factory = GetMeasureFactory();
    // Without a factory m_measure stays null, and the drawing code then skips measurements and the
    // ruler label.
    if (!factory) return;
    m_measure = factory(view);
    if (!m_measure) return;
    m_measure->CreateCursor();
    m_mainView = view;
    m_measure->m_targetKind = MEASURE_TARGET_VIEW;
}
