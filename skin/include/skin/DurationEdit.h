// Duration entries: one number field per unit, each with its own up and down repeat
// buttons and a hidden tick button that replaces them while the user types into the
// field. CDurationEdit holds minutes : seconds : milliseconds (value in ms),
// CDurationEditUs minutes : seconds : milliseconds : microseconds (value in us).
// Spinning moves one field at a time and never carries; WM_DURATION_CHANGE is sent
// to the parent after every step, keystroke and commit.
#pragma once

#include "skin/SkinButton.h"
#include "skin/SkinEdit.h"

#include "platform/WindowRegistry.h"

#include <QImage>
#include <QWidget>
#include <array>
#include <cstdint>
#include <vector>

class CDurationEntryBase : public QWidget, public MessageReceiver {
    Q_OBJECT
public:
    ~CDurationEntryBase() override;

    BOOL Create(QWidget* parent, const RECT& rect, UINT id, UINT fieldBitmap, UINT tickBitmap);
    BOOL Create(QWidget* parent, int left, int top, int right, int bottom, UINT id, UINT fieldBitmap, UINT tickBitmap)
    {
        return Create(parent, RECT{left, top, right, bottom}, id, fieldBitmap, tickBitmap);
    }
    void SetEditBitmaps(UINT enabled, UINT disabled);
    void SetUpButtonBitmaps(UINT normal, UINT pressed, UINT hover, UINT disabled);
    void SetDownButtonBitmaps(UINT normal, UINT pressed, UINT hover, UINT disabled);
    void SetTickButtonBitmaps(UINT normal, UINT pressed, UINT hover, UINT disabled);
    void EnableControls(BOOL enable);

    int FieldCount() const { return static_cast<int>(m_units.size()); }
    CNumberEdit* Field(int i) { return m_units[static_cast<size_t>(i)].field; }
    CRepeatButton* UpButton(int i) { return m_units[static_cast<size_t>(i)].up; }
    CRepeatButton* DownButton(int i) { return m_units[static_cast<size_t>(i)].down; }
    CRepeatButton* TickButton(int i) { return m_units[static_cast<size_t>(i)].tick; }
    // The texts of the fields joined by ':' ("60:0:0").
    QString Shown() const;
    // A field's range as handed to it.
    std::pair<int, int> FieldRange(int i) const;

    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

signals:
    // The fields have been placed anew (a resize or a new widest number); what
    // stands beside them in the parent follows from Field(i)'s geometry.
    void FieldsLaidOut();

protected:
    struct Unit {
        std::uint64_t multiplier;
        int fieldId, upId, downId, tickId;
        CNumberEdit* field = nullptr;
        CRepeatButton* up = nullptr;
        CRepeatButton* down = nullptr;
        CRepeatButton* tick = nullptr;
        std::uint64_t committed = 0;
        std::uint64_t min = 0;
        std::uint64_t max = 0;
    };

    CDurationEntryBase(std::vector<Unit> units, bool microseconds, QWidget* parent);

    void SetLimitsBase(std::uint64_t minValue, std::uint64_t maxValue);
    void SetValueBase(std::uint64_t value);
    std::uint64_t GetValueBase();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Places the fields and their buttons as the artwork lays them out, narrowed to
    // the entry's width where that layout would not fit.
    void LayOutFields();
    // The width field i needs for its widest number.
    int FieldTextWidth(size_t i) const;
    std::uint64_t Total() const;
    std::uint64_t MaxPart(size_t i) const;
    // Part i of the minimum that bounds field i (none for a minimum of one unit of
    // the smallest field: a zero total already becomes that unit).
    std::uint64_t MinPart(size_t i) const;
    // A field's lower bound is the minimum's part only while every larger field
    // holds the minimum's part; otherwise 0. Follows the committed values.
    void UpdateFieldBounds();
    void WriteField(size_t i);
    void Step(size_t i, bool up);
    void OnFieldTyping(size_t i);
    void OnFieldCommit(size_t i);
    void ShowSpin(size_t i, bool spin);
    void Notify();

    std::vector<Unit> m_units;
    bool m_bMicroseconds;
    std::uint64_t m_value = 0;
    std::uint64_t m_minValue = 0;
    std::uint64_t m_maxValue = 0;
    QImage m_background;
    QSize m_fieldArt;
    QSize m_tickArt;
};

// Interval entry, milliseconds; the callers limit it to 1 ms .. 1 hour.
class CDurationEdit : public CDurationEntryBase {
    Q_OBJECT
public:
    explicit CDurationEdit(QWidget* parent = nullptr);
    void SetLimits(UINT minValue, UINT maxValue) { SetLimitsBase(minValue, maxValue); }
    // The parts are cut to their fields' upper bounds one by one, not the total.
    void SetValue(UINT value) { SetValueBase(value); }
    UINT GetValue() { return static_cast<UINT>(GetValueBase()); }
};

// Exposure entry, microseconds (64-bit: long exposures pass 2^32 us).
class CDurationEditUs : public CDurationEntryBase {
    Q_OBJECT
public:
    explicit CDurationEditUs(QWidget* parent = nullptr);
    void SetLimits(std::uint64_t minValue, std::uint64_t maxValue) { SetLimitsBase(minValue, maxValue); }
    // Cut to the maximum first.
    void SetValue(std::uint64_t value) { SetValueBase(value); }
    std::uint64_t GetValue() { return GetValueBase(); }
};
