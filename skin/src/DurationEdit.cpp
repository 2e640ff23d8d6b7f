/*
 * An entry for a duration, split into minutes, seconds, milliseconds and optionally microseconds,
 * each with a number field, up and down buttons and a tick button in the same place. The value
 * lives in the units' committed numbers, counted in the smallest unit; the field texts follow it
 * and may differ while the user types. Button presses go to Step and a field's loss of focus to
 * OnFieldCommit. Both keep the total within the limits, rewrite the fields and send
 * WM_DURATION_CHANGE. Limits are set before the value, because the value is fitted to them.
 */
#include "skin/DurationEdit.h"

#include "skin/ExposureSplit.h"
#include "skin/SkinMessages.h"

#include "platform/SkinResources.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <algorithm>
#include <climits>

namespace {

// atoi of a field's text; fields hold digits only, so never negative.
std::uint64_t FieldNumber(const CNumberEdit* field)
{
    return static_cast<std::uint64_t>(std::max(0, CNumberEdit::ParseInteger(field->text())));
}

// The limits are 64-bit but a number field's range is int, so larger bounds stop at INT_MAX.
int ClampToInt(std::uint64_t v)
{
    return v > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(v);
}

} // namespace

CDurationEntryBase::CDurationEntryBase(std::vector<Unit> units, bool microseconds, QWidget* parent)
    : QWidget(parent), MessageReceiver(this), m_units(std::move(units)), m_bMicroseconds(microseconds)
{
}

CDurationEntryBase::~CDurationEntryBase()
{
    DestroyWindowHandle();
}

// Returns FALSE before making any field when either bitmap fails to load. The unit pointers then
// stay null, which is why other methods test them.
BOOL CDurationEntryBase::Create(QWidget* parent, const RECT& rect, UINT id, UINT fieldBitmap, UINT tickBitmap)
{
    if (parent && parent != parentWidget()) setParent(parent);
    setGeometry(rect.toQRect());
    SetDlgCtrlID(this, static_cast<int>(id));
    if (parent) setFont(parent->font());
    show();
    m_background = LoadSkinFile(QStringLiteral("panel_small_bg.bmp"));
    const QImage fieldArt = LoadSkinBitmapOrNull(fieldBitmap);
    const QImage tickArt = LoadSkinBitmapOrNull(tickBitmap);
    if (fieldArt.isNull() || tickArt.isNull()) return FALSE;
    const int fw = fieldArt.width(), fh = fieldArt.height();
    const int tw = tickArt.width(), th = tickArt.height();

    // Only the sizes of the two bitmaps are kept; LayOutFields derives the places from them.
    m_fieldArt = QSize(fw, fh);
    m_tickArt = QSize(tw, th);
    for (Unit& u : m_units) {
        // The 1 by 1 rectangles are placeholders until LayOutFields runs.
        u.field = new CNumberEdit(this);
        u.field->Create(WS_VISIBLE | WS_TABSTOP, RECT{0, 0, 1, 1}, this, u.fieldId);
        u.field->setAlignment(Qt::AlignCenter);
        u.field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), u.field));
        u.field->SetFieldFit(TRUE);
        u.field->setFont(font());
        u.up = new CRepeatButton(this);
        u.up->Create(QString(), BS_PUSHBUTTON | WS_VISIBLE, RECT{0, 0, 1, 1}, this, u.upId);
        u.down = new CRepeatButton(this);
        u.down->Create(QString(), BS_PUSHBUTTON | WS_VISIBLE, RECT{0, 0, 1, 1}, this, u.downId);
        u.tick = new CRepeatButton(this);
        u.tick->Create(QString(), BS_PUSHBUTTON, RECT{0, 0, 1, 1}, this, u.tickId);
    }
    LayOutFields();
    SetLimitsBase(1, 100);
    SetValueBase(1);
    return TRUE;
}

// A maximum of 999 is measured as three zeros and one of 5 as two, each plus 6 pixels.
int CDurationEntryBase::FieldTextWidth(size_t i) const
{
    // The widest number the field can hold, at least two digits, plus the line
    // edit's own inner margins and the cursor.
    const Unit& u = m_units[i];
    const int digits = std::max<int>(2, static_cast<int>(QString::number(u.max).size()));
    return QFontMetrics(font()).horizontalAdvance(QString(digits, QLatin1Char('0'))) + 6;
}

void CDurationEntryBase::LayOutFields()
{
    // A resize can arrive before Create has made the fields.
    if (m_fieldArt.isEmpty() || m_tickArt.isEmpty() || m_units.empty() || !m_units[0].field) return;
    const int fw = m_fieldArt.width(), fh = m_fieldArt.height();
    const int tw = m_tickArt.width(), th = m_tickArt.height();
    const size_t n = m_units.size();

    // The drawn layout: the first field inset 5, each further one 6 pixels after the
    // previous buttons, every field fw - 10 wide.
    int inset = 5, gap = 6;
    std::vector<int> widths(n, fw - 10);
    const auto extent = [&] {
        int x = inset + static_cast<int>(n) * tw + static_cast<int>(n - 1) * gap;
        for (int w : widths) x += w;
        return x;
    };
    // An entry narrower than that layout keeps every field and button inside it: the
    // fields give up the room their widest number does not need, then the gaps narrow.
    int excess = extent() - width();
    for (size_t i = 0; excess > 0 && i < n; ++i) {
        const int spare = std::max(0, widths[i] - std::max(FieldTextWidth(i), 1));
        // An even share, rounded up, of what is still to be saved: 10 pixels over three fields are
        // taken as 4, 3 and 3.
        const int take = std::min(spare, (excess + static_cast<int>(n - i) - 1) / static_cast<int>(n - i));
        widths[i] -= take;
        excess -= take;
    }
    // A field with too little to spare left its share to later fields only, so a second pass takes
    // the rest from whichever field still has room.
    for (size_t i = 0; excess > 0 && i < n; ++i) {
        const int spare = std::max(0, widths[i] - std::max(FieldTextWidth(i), 1));
        const int take = std::min(spare, excess);
        widths[i] -= take;
        excess -= take;
    }
    // Gaps shrink to 2 before the left inset does, each step saving one pixel per gap. What is
    // still too wide after that stays so.
    while (excess > 0 && (gap > 2 || inset > 2)) {
        if (gap > 2 && n > 1) {
            --gap;
            excess -= static_cast<int>(n - 1);
        } else {
            --inset;
            --excess;
        }
    }

    RECT field{inset, 5, inset + widths[0], fh + 2};
    for (size_t i = 0; i < n; ++i) {
        Unit& u = m_units[i];
        // The up button takes the upper half of the tick's height and the down button follows one
        // pixel below. With a tick 21 high the first up spans 3 to 13, down 14 to 24 and the tick
        // 3 to 24, so the next field starts at 5 like the first.
        const RECT up{field.right, field.top - 2, field.right + tw, field.top - 2 + th / 2};
        const RECT down{up.left, up.bottom + 1, up.right, up.bottom + 1 + up.Height()};
        const RECT tick{up.left, down.bottom - th, up.right, down.bottom};
        u.field->setGeometry(field.toQRect());
        u.up->setGeometry(up.toQRect());
        u.down->setGeometry(down.toQRect());
        u.tick->setGeometry(tick.toQRect());
        if (i + 1 < n) {
            const int left = up.right + gap;
            field = RECT{left, tick.top + 2, left + widths[i + 1], down.bottom - 1};
        }
    }
    emit FieldsLaidOut();
}

void CDurationEntryBase::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayOutFields();
}

void CDurationEntryBase::SetEditBitmaps(UINT enabled, UINT disabled)
{
    for (Unit& u : m_units)
        if (u.field) u.field->SetBitmaps(enabled, disabled);
}

void CDurationEntryBase::SetUpButtonBitmaps(UINT normal, UINT pressed, UINT hover, UINT disabled)
{
    for (Unit& u : m_units)
        if (u.up) u.up->SetBitmaps(normal, pressed, hover, disabled, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);
}

void CDurationEntryBase::SetDownButtonBitmaps(UINT normal, UINT pressed, UINT hover, UINT disabled)
{
    for (Unit& u : m_units)
        if (u.down) u.down->SetBitmaps(normal, pressed, hover, disabled, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);
}

void CDurationEntryBase::SetTickButtonBitmaps(UINT normal, UINT pressed, UINT hover, UINT disabled)
{
    for (Unit& u : m_units)
        if (u.tick) u.tick->SetBitmaps(normal, pressed, hover, disabled, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);
}

void CDurationEntryBase::EnableControls(BOOL enable)
{
    for (Unit& u : m_units) {
        for (QWidget* w : {static_cast<QWidget*>(u.field), static_cast<QWidget*>(u.up), static_cast<QWidget*>(u.down),
                           static_cast<QWidget*>(u.tick)})
            if (w) w->setEnabled(enable != FALSE);
    }
}

// The texts as shown, such as 2:5:500, including typing that is not committed yet.
QString CDurationEntryBase::Shown() const
{
    QStringList parts;
    for (const Unit& u : m_units) parts << (u.field ? u.field->text() : QString());
    return parts.join(u':');
}

std::pair<int, int> CDurationEntryBase::FieldRange(int i) const
{
    const Unit& u = m_units[static_cast<size_t>(i)];
    return {ClampToInt(u.min), ClampToInt(u.max)};
}

// The maximum split the way the fields show it. 125500 ms gives 2, 5 and 500. The first part is
// not wrapped, so minutes may exceed 59.
std::uint64_t CDurationEntryBase::MaxPart(size_t i) const
{
    const std::uint64_t v = m_maxValue / m_units[i].multiplier;
    return i == 0 ? v : v % (i == 1 ? 60 : 1000);
}

std::uint64_t CDurationEntryBase::MinPart(size_t i) const
{
    // A minimum of 0 or 1 puts no lower bound on the fields. That the value is not all zeros is
    // ensured in Step and OnFieldCommit, which put 1 in the last field.
    const std::uint64_t minimum = m_minValue <= 1 ? 0 : m_minValue;
    const std::uint64_t v = minimum / m_units[i].multiplier;
    return i == 0 ? v : v % (i == 1 ? 60 : 1000);
}

// Needs at least three units, largest first. The committed numbers are not changed here, so a
// caller that lowers the maximum sets the value afterwards.
void CDurationEntryBase::SetLimitsBase(std::uint64_t minValue, std::uint64_t maxValue)
{
    m_minValue = minValue;
    m_maxValue = maxValue;
    Unit& minutes = m_units[0];
    Unit& seconds = m_units[1];
    Unit& millis = m_units[2];
    minutes.max = maxValue / minutes.multiplier;
    // A field has its full range as soon as a larger one can be above zero. A maximum of 45000 ms
    // gives 0, 45 and 999; one of 250 ms gives 0, 0 and 250.
    seconds.max = minutes.max > 0 ? 59 : (maxValue / seconds.multiplier) % 60;
    millis.max = std::max<std::uint64_t>(1, seconds.max > 0 ? 999 : (maxValue / millis.multiplier) % 1000);
    if (m_bMicroseconds) m_units[3].max = 999;
    UpdateFieldBounds();
    // A field's widest number may have changed.
    LayOutFields();
}

void CDurationEntryBase::UpdateFieldBounds()
{
    // A fixed lower bound per field would refuse values above the minimum (1 ms
    // is 0:1:0:0 at one second, with a milliseconds field held at 1..999).
    bool atMinimum = true;
    for (size_t i = 0; i < m_units.size(); ++i) {
        Unit& u = m_units[i];
        // A field is held at its part of the minimum only while all larger fields stand at theirs.
        // With a minimum of 61500 ms (1:1:500) the milliseconds start at 500 for 1:1 but at 0 for
        // 1:2.
        u.min = atMinimum ? std::min(MinPart(i), u.max) : 0;
        atMinimum = atMinimum && u.committed == MinPart(i);
        if (!u.field) continue;
        // Only a changed range is handed over: the field's last valid number
        // starts again from its bound.
        if (u.field->GetRangeMin() != ClampToInt(u.min) || u.field->GetRangeMax() != ClampToInt(u.max))
            u.field->SetRange(ClampToInt(u.min), ClampToInt(u.max));
    }
}

void CDurationEntryBase::WriteField(size_t i)
{
    if (m_units[i].field) m_units[i].field->setText(QString::number(m_units[i].committed));
}

void CDurationEntryBase::SetValueBase(std::uint64_t v)
{
    // The microsecond form caps the whole value; the millisecond form caps each part at its
    // field's maximum further down.
    if (m_bMicroseconds) v = std::min(v, m_maxValue);
    // Below the minimum the fields could not show it: the entry holds the minimum.
    v = std::max(v, m_minValue);
    m_value = v;
    std::uint64_t parts[4] = {};
    if (m_bMicroseconds) {
        std::uint32_t m, s, ms, us;
        SplitExposureTime(m, s, ms, us, v);
        parts[0] = m;
        parts[1] = s;
        parts[2] = ms;
        parts[3] = us;
    } else {
        // 125500 ms becomes 2, 125 % 60 = 5 and 500.
        parts[0] = v / 60000;
        parts[1] = (v / 1000) % 60;
        parts[2] = v % 1000;
    }
    for (size_t i = 0; i < m_units.size(); ++i) m_units[i].committed = std::min(parts[i], m_units[i].max);
    // The bounds first, so that each field takes the number written into it.
    UpdateFieldBounds();
    for (size_t i = 0; i < m_units.size(); ++i) WriteField(i);
}

std::uint64_t CDurationEntryBase::Total() const
{
    std::uint64_t total = 0;
    for (const Unit& u : m_units) total += u.committed * u.multiplier;
    return total;
}

// Adds up the committed numbers, so text still being typed does not count.
std::uint64_t CDurationEntryBase::GetValueBase()
{
    m_value = Total();
    return m_value;
}

// The message carries no value; the parent has to ask for it.
void CDurationEntryBase::Notify()
{
    SendToParent(this, WM_DURATION_CHANGE, static_cast<WPARAM>(GetDlgCtrlID(this)), 0);
}

// Takes the stepped field's number from its text, which may not be committed yet, and the others
// from their committed numbers. Nothing carries over to a larger unit: seconds at 59 stay there.
// Except for the refused step below zero, it writes the value back and notifies even when no
// number changed.
void CDurationEntryBase::Step(size_t i, bool up)
{
    const size_t last = m_units.size() - 1;
    const std::uint64_t n = FieldNumber(m_units[i].field);
    std::vector<std::uint64_t> c;
    for (const Unit& u : m_units) c.push_back(u.committed);
    const std::uint64_t M = MaxPart(0), S = MaxPart(1), MS = MaxPart(2);
    const std::uint64_t step = (m_bMicroseconds && i == 3) ? 100 : 1;

    if (!up) {
        if (n < step) return; // below zero: refused, nothing is sent
        c[i] = n - step;
        // A duration of zero is not allowed, so stepping the last field from 1 down leaves it at
        // 1.
        if (std::all_of(c.begin(), c.end(), [](std::uint64_t v) { return v == 0; })) c[last] = 1;
    } else if (i == 0) {
        // Below the maximum's minutes, any seconds and smaller parts fit, so nothing else needs
        // checking.
        if (n + 1 < M) {
            c[0] = n + 1;
        } else if (n + 1 == M) {
            c[0] = n + 1;
            // On reaching the maximum's minutes, smaller parts that would go beyond it are
            // cleared. With a maximum of 2:5:500, 1:30:200 steps up to 2:0:0.
            if (c[1] > S) {
                for (size_t j = 1; j <= last; ++j) c[j] = 0;
            } else if (c[1] == S && c[2] > MS) {
                for (size_t j = 2; j <= last; ++j) c[j] = 0;
            } else if (m_bMicroseconds && c[1] == S && c[2] == MS) {
                c[3] = 0;
            }
        }
    } else if (i == 1) {
        // The maximum's seconds apply only while the minutes are at their maximum; otherwise the
        // field's own range, up to 59, does.
        if (c[0] == M) {
            if (n + 1 < S) {
                c[1] = n + 1;
            } else if (n + 1 == S) {
                c[1] = n + 1;
                if (c[2] > MS)
                    for (size_t j = 2; j <= last; ++j) c[j] = 0;
            }
        } else if (n + 1 <= m_units[1].max) {
            c[1] = n + 1;
        }
    } else if (i == 2) {
        if (c[0] == M && c[1] == S) {
            if (!m_bMicroseconds) {
                if (n + 1 <= MS) c[2] = n + 1;
            } else if (n + 1 < MS) {
                c[2] = n + 1;
            } else if (n + 1 == MS) {
                c[2] = n + 1;
                if (c[3] > MaxPart(3)) c[3] = 0;
            }
        } else if (n + 1 <= m_units[2].max) {
            c[2] = n + 1;
        }
    } else { // microseconds up, steps of 100
        // 900 stays at 900, because 1000 is beyond the field. A step within the field is also
        // undone when the total would pass the maximum.
        if (n + 100 <= m_units[3].max) {
            const std::uint64_t previous = c[3];
            c[3] = n + 100;
            std::uint64_t total = 0;
            for (size_t j = 0; j <= last; ++j) total += c[j] * m_units[j].multiplier;
            if (total > m_maxValue) c[3] = previous;
        }
    }
    std::uint64_t total = 0;
    for (size_t j = 0; j <= last; ++j) total += c[j] * m_units[j].multiplier;
    SetValueBase(total);
    Notify();
}

// The tick takes the place of the up and down buttons while a field is being typed in, and they
// return on commit.
void CDurationEntryBase::ShowSpin(size_t i, bool spin)
{
    Unit& u = m_units[i];
    if (u.up) u.up->setVisible(spin);
    if (u.down) u.down->setVisible(spin);
    if (u.tick) u.tick->setVisible(!spin);
}

void CDurationEntryBase::OnFieldTyping(size_t i)
{
    // Writing a number into a field also sends the change message. Without the focus it is not the
    // user's typing and is ignored.
    if (!m_units[i].field || !m_units[i].field->hasFocus()) return;
    ShowSpin(i, false);
    Notify();
}

// Checks the typed number together with the other committed parts. With a maximum of 90000 ms and
// 1:20:0 shown, typing 45 seconds makes 105000, so the entry becomes 1:30:0.
void CDurationEntryBase::OnFieldCommit(size_t i)
{
    const std::uint64_t n = FieldNumber(m_units[i].field);
    std::uint64_t total = n * m_units[i].multiplier;
    for (size_t j = 0; j < m_units.size(); ++j)
        if (j != i) total += m_units[j].committed * m_units[j].multiplier;
    if (total > m_maxValue) {
        SetValueBase(m_maxValue);
    } else {
        m_units[i].committed = n;
        if (Total() == 0) m_units.back().committed = 1;
        if (Total() < m_minValue) {
            // A larger field taken below the minimum's part: the entry holds the minimum.
            SetValueBase(m_minValue);
        } else {
            // The bounds are renewed before the text is written, so the field accepts it. The last
            // field is written as well because it may just have been raised to 1.
            UpdateFieldBounds();
            WriteField(i);
            WriteField(m_units.size() - 1);
        }
    }
    ShowSpin(i, true);
    update();
    Notify();
}

LRESULT CDurationEntryBase::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    const int id = static_cast<int>(wParam);
    for (size_t i = 0; i < m_units.size(); ++i) {
        const Unit& u = m_units[i];
        // A held button repeats this message, so each repeat is one more step. Tick ids are not
        // matched here and go on to the base class.
        if (message == WM_LBUTTONDOWN && (id == u.upId || id == u.downId)) {
            Step(i, id == u.upId);
            return 0;
        }
        if (message == WM_SKINEDIT_CHANGE && id == u.fieldId) {
            OnFieldTyping(i);
            return 0;
        }
        if (message == WM_KILLFOCUS && id == u.fieldId) {
            OnFieldCommit(i);
            return 0;
        }
    }
    return MessageReceiver::OnWindowMessage(message, wParam, lParam);
}

void CDurationEntryBase::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    StretchImage(p, rect(), m_background);
}

// Units run from largest to smallest, as the splitting needs. The first number of each is its
// multiplier in milliseconds, the base unit of this form.
CDurationEdit::CDurationEdit(QWidget* parent)
    : CDurationEntryBase({{60000, 2000, 2003, 2004, 2005}, {1000, 2001, 2006, 2007, 2008}, {1, 2002, 2009, 2010, 2011}},
                         false, parent)
{
}

// The same layout with microseconds as the base unit, so a minute is 60000000. The control ids
// differ from those of the millisecond form.
CDurationEditUs::CDurationEditUs(QWidget* parent)
    : CDurationEntryBase({{60000000, 3000, 3004, 3005, 3006},
                          {1000000, 3001, 3007, 3008, 3009},
                          {1000, 3002, 3010, 3011, 3012},
                          {1, 3003, 3013, 3014, 3015}},
                         true, parent)
{
}
