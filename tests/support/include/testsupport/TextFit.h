// Checks that every text control under a window shows its whole text in its own
// font: labels, skin buttons, standard check boxes, radio buttons and push
// buttons, the number fields of the duration entries, every item of the skin combo
// boxes, and that those controls lie inside their parents. Header-only: the
// programs that use it link the skin.
#pragma once

#include "skin/DurationEdit.h"
#include "skin/SkinButton.h"
#include "skin/SkinComboBox.h"
#include "skin/SkinEdit.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include <algorithm>
#include <functional>

namespace testsupport {

// Width of the widest line of text in font.
inline int WidestLine(const QFont& font, const QString& text)
{
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString& line : QString(text).remove(QLatin1Char('\r')).split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

inline QString Describe(const QWidget* w, const QString& text, int has, int needs)
{
    QString where;
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (!p->objectName().isEmpty()) {
            where = p->objectName();
            break;
        }
    return QStringLiteral("%1 \"%2\" in %3: %4 px for %5 px").arg(QString::fromLatin1(w->metaObject()->className()), text,
                                                                 where, QString::number(has), QString::number(needs));
}

// Skin combo boxes whose items may end in an ellipsis on their face: lists of names
// longer than any width their window can give (their open list shows them whole).
using MayElideFace = std::function<bool(const CSkinComboBox*)>;

// Every text control under root (root included) whose text does not fit, or that
// reaches outside its parent; empty when all fit.
inline QStringList ClippedTextControls(const QWidget* root, const MayElideFace& mayElide = {})
{
    QStringList faults;
    QList<const QWidget*> all{root};
    for (const QWidget* w : root->findChildren<const QWidget*>()) all.append(w);
    for (const QWidget* w : all) {
        int has = 0, needs = 0;
        QString text;
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            if (!label->pixmap().isNull() || label->wordWrap() || label->text().isEmpty()) continue;
            text = label->text();
            has = label->contentsRect().width() - 2 * label->margin();
            needs = WidestLine(label->font(), text);
        } else if (const auto* skin = qobject_cast<const CSkinButton*>(w)) {
            if (skin->text().isEmpty()) continue;
            text = skin->text();
            has = skin->TextRect().width() - 1; // the pressed look moves the text 1 pixel right
            needs = WidestLine(skin->font(), text);
        } else if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
            const auto* box = static_cast<const QAbstractButton*>(w);
            if (box->text().isEmpty()) continue;
            text = box->text();
            const bool radio = qobject_cast<const QRadioButton*>(w) != nullptr;
            const QStyle* style = w->style();
            has = w->width();
            needs = style->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth, nullptr, w) +
                    style->pixelMetric(radio ? QStyle::PM_RadioButtonLabelSpacing : QStyle::PM_CheckBoxLabelSpacing,
                                       nullptr, w) +
                    WidestLine(w->font(), text);
        } else if (const auto* push = qobject_cast<const QPushButton*>(w)) {
            if (push->text().isEmpty()) continue;
            text = push->text();
            has = w->width();
            needs = WidestLine(w->font(), text) + 2 * w->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, w);
        } else if (const auto* number = qobject_cast<const CNumberEdit*>(w);
                   number && qobject_cast<const CDurationEntryBase*>(w->parentWidget())) {
            // A duration field shows its largest number between the line edit's margins.
            text = QString::number(std::max(number->GetRangeMax(), 10));
            has = number->contentsRect().width() - 4;
            needs = WidestLine(number->font(), text);
        } else {
            continue;
        }
        if (has < needs) faults << Describe(w, text, has, needs);
        // The text itself lies across its parent (pages scroll their content up and
        // down, so only the width counts).
        const QWidget* parent = w->parentWidget();
        if (w != root && parent && !w->isWindow()) {
            const QRect r = w->geometry();
            const auto* label = qobject_cast<const QLabel*>(w);
            const Qt::Alignment align = label ? label->alignment() : Qt::AlignHCenter;
            int left = r.left();
            if (align & Qt::AlignRight) left = r.left() + r.width() - needs;
            else if (align & Qt::AlignHCenter) left = r.left() + (r.width() - needs) / 2;
            if (left < 0 || left + needs > parent->width())
                faults << Describe(w, text, left, needs) + QStringLiteral(" reaches outside its parent");
        }
    }
    // Every item of a skin combo box, as its face draws the current one: whole,
    // left of the drop button in the parent's font. The face shortens an item in
    // two ways, both clipping: to the combo's first characters, and with an
    // ellipsis when wider than the room.
    for (const CSkinComboBox* combo : root->findChildren<const CSkinComboBox*>()) {
        if (combo->isHidden() || !combo->GetShowText()) continue;
        const QFont font = combo->parentWidget() ? combo->parentWidget()->font() : combo->font();
        const int has = combo->width() - 4 - CSkinComboBox::kDropButtonWidth;
        for (int i = 0; i < combo->count(); ++i) {
            const QString item = combo->itemText(i);
            const int needs = WidestLine(font, item);
            if (item.size() > combo->GetMaxTextChars())
                faults << Describe(combo, item, combo->GetMaxTextChars(), static_cast<int>(item.size())) +
                              QStringLiteral(" characters: the face cuts the item");
            else if (needs > has && !(mayElide && mayElide(combo)))
                faults << Describe(combo, item, has, needs) + QStringLiteral(": the face ends the item in an ellipsis");
        }
    }
    // The spin and tick buttons of the duration entries too.
    for (const CDurationEntryBase* entry : root->findChildren<const CDurationEntryBase*>()) {
        for (const QWidget* part : entry->findChildren<const QWidget*>(Qt::FindDirectChildrenOnly))
            if (!entry->rect().contains(part->geometry()))
                faults << Describe(part, QStringLiteral("duration part"), 0, 0) + QStringLiteral(" reaches outside its entry");
        const QWidget* parent = entry->parentWidget();
        if (parent && !parent->rect().contains(entry->geometry()))
            faults << Describe(entry, QStringLiteral("duration entry"), 0, 0) + QStringLiteral(" reaches outside its parent");
    }
    return faults;
}

} // namespace testsupport
