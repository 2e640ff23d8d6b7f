/*
 * Builds a popup menu whose items can be drawn by the menu itself, with an icon and colours of its
 * own, and which reports the choice as a command id. An appended item that is owner-drawn or has
 * an image gets a record, and the QAction carries that record's address. When Qt measures or draws
 * an item, initStyleOption first notes the action; the private style then finds its record and
 * calls back into the menu, or leaves plain items and separators to the normal style. The records
 * belong to the menu and live until DestroyMenu.
 */
#include "skin/SkinMenu.h"

#include "platform/DialogUnits.h"
#include "platform/WindowRegistry.h"

#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

namespace {

// The property on a QAction that holds the address of its record as an integer.
constexpr const char* kRecordProperty = "lumiqoSkinMenuItem";

// Measures and draws the owner-drawn items through the menu; the rest is the style's.
class SkinMenuStyle : public QProxyStyle {
public:
    explicit SkinMenuStyle(CSkinMenu* menu) : m_menu(menu) {}

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        // With no panel or margin space, the item backgrounds reach the edges of the menu.
        if (metric == PM_MenuPanelWidth || metric == PM_MenuHMargin || metric == PM_MenuVMargin) return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        // The style option carries no QAction, so the item is looked up through the menu. This
        // relies on initStyleOption having run for the same item just before.
        if (type == CT_MenuItem && widget == m_menu && m_menu->ItemRecord(m_menu->CurrentStyledAction()))
            return m_menu->MeasureItem(m_menu->CurrentStyledAction());
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        if (element == CE_MenuItem && widget == m_menu && m_menu->ItemRecord(m_menu->CurrentStyledAction())) {
            const bool selected = (option->state & State_Selected) != 0;
            const bool grayed = (option->state & State_Enabled) == 0;
            m_menu->DrawItem(*painter, option->rect, m_menu->CurrentStyledAction(), selected, grayed);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

private:
    CSkinMenu* m_menu;
};

} // namespace

CSkinMenu::CSkinMenu(const std::vector<QImage>* images, QWidget* parent)
    : QMenu(parent), m_crBack(GetSysColor(COLOR_MENU)), m_crText(GetSysColor(COLOR_MENUTEXT)),
      m_crHighlight(GetSysColor(COLOR_HIGHLIGHT)), m_crHighlightText(GetSysColor(COLOR_HIGHLIGHTTEXT)),
      m_font(MakeFont(QStringLiteral("Arial"), 9))
{
    auto* style = new SkinMenuStyle(this);
    // setStyle does not take ownership; making the menu the parent gets the style deleted with it.
    style->setParent(this);
    setStyle(style);
    SetImageList(images);
}

CSkinMenu::~CSkinMenu()
{
    DestroyMenu();
}

void CSkinMenu::SetImageList(const std::vector<QImage>* images)
{
    // The vector is not copied, so it must outlive its use by this menu. The first image sets the
    // icon size, and images of another size are scaled to it when drawn.
    m_pImageList = images;
    if (images && !images->empty()) {
        m_cxIcon = images->front().width();
        m_cyIcon = images->front().height();
    } else {
        m_cxIcon = m_cyIcon = 0;
    }
}

BOOL CSkinMenu::AppendItem(UINT flags, UINT id, const QString& text, int imageNormal, int imageHot,
                           int imageDisabled)
{
    // The id, text and images given with a separator are ignored.
    if (flags & MF_SEPARATOR) {
        addSeparator();
        return TRUE;
    }
    QAction* action = addAction(text);
    action->setData(id);
    action->setEnabled((flags & (MF_GRAYED | MF_DISABLED)) == 0);
    // An item without this flag and without an image gets no record and keeps the normal look.
    if ((flags & MF_OWNERDRAW) || imageNormal != -1) {
        auto record = std::make_unique<SkinMenuItem>();
        // At most 31 UTF-16 units are kept for drawing, and DrawItem reads them up to a zero unit,
        // so the unit after the last one must stay zero. The QAction keeps the full text.
        const QString cut = text.left(31);
        for (qsizetype i = 0; i < cut.size(); ++i) record->text[i] = cut[i].unicode();
        record->imageNormal = imageNormal;
        record->imageHot = imageHot;
        record->imageDisabled = imageDisabled;
        // The address stays good while m_items grows, because the vector moves the unique_ptrs and
        // not the records.
        action->setProperty(kRecordProperty, QVariant::fromValue(reinterpret_cast<quintptr>(record.get())));
        m_items.push_back(std::move(record));
    }
    return TRUE;
}

void CSkinMenu::DestroyMenu()
{
    // Actions go before records, so that no action in the menu is left pointing to a freed record.
    clear();
    m_items.clear();
}

UINT CSkinMenu::CommandId(const QAction* action)
{
    // An id of 0 stands for no choice, so a real item needs another id to be told apart.
    return action ? action->data().toUInt() : 0;
}

const SkinMenuItem* CSkinMenu::ItemRecord(const QAction* action) const
{
    if (!action) return nullptr;
    // The stored address is compared with the owned records before it is handed out; a missing
    // property reads as 0 and finds nothing.
    const auto ptr = reinterpret_cast<const SkinMenuItem*>(action->property(kRecordProperty).value<quintptr>());
    for (const auto& item : m_items)
        if (item.get() == ptr) return ptr;
    return nullptr;
}

int CSkinMenu::TrackPopupMenu(UINT flags, int x, int y, QWidget* owner)
{
    // Blocks until the menu closes and yields null if it was dismissed. The position is in screen
    // coordinates.
    QAction* chosen = exec(QPoint(x, y));
    const UINT id = CommandId(chosen);
    // In this mode the caller gets the id and no message is sent; otherwise the result just says
    // whether something was chosen.
    if (flags & TPM_RETURNCMD) return static_cast<int>(id);
    if (!chosen) return 0;
    // Walks up from the owner to the nearest object that can receive messages, so a plain child
    // widget can be passed. The command goes to that one object.
    for (QObject* o = owner; o; o = o->parent()) {
        if (auto* r = dynamic_cast<MessageReceiver*>(o)) {
            SendMessage(r->GetSafeHwnd(), WM_COMMAND, id, 0);
            break;
        }
    }
    return 1;
}

void CSkinMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const
{
    QMenu::initStyleOption(option, action);
    // SkinMenuStyle depends on this note, so an override must still call this method.
    m_styledAction = const_cast<QAction*>(action);
}

QSize CSkinMenu::MeasureItem(const QAction*) const
{
    return QSize(kItemWidth, kItemHeight);
}

void CSkinMenu::DrawItem(QPainter& p, const QRect& rect, const QAction* action, bool selected, bool grayed) const
{
    const SkinMenuItem* record = ItemRecord(action);
    // The painter belongs to the style's caller and is used for further items, so its pen and font
    // are put back at the end.
    p.save();
    QColor textColour;
    if (selected) {
        p.fillRect(rect, ColorrefToQColor(m_crHighlight));
        textColour = ColorrefToQColor(m_crHighlightText);
    } else {
        p.fillRect(rect, ColorrefToQColor(m_crBack));
        p.setPen(ColorrefToQColor(m_crBack));
        p.drawRect(rect.adjusted(0, 0, -1, -1));
        textColour = ColorrefToQColor(m_crText);
    }
    p.setFont(m_font);

    if (record && m_pImageList && record->imageNormal != -1) {
        auto valid = [this](int index) { return index >= 0 && index < static_cast<int>(m_pImageList->size()) && !(*m_pImageList)[index].isNull(); };
        int index = record->imageNormal;
        // A state image is used only if it exists, else the normal one stays. In a list of 3
        // images, an item with normal 0 and hot 5 keeps image 0 when selected. A grayed item does
        // not take the hot image.
        if (grayed && valid(record->imageDisabled))
            index = record->imageDisabled;
        else if (selected && !grayed && valid(record->imageHot))
            index = record->imageHot;
        if (valid(index)) {
            // Centres the icon vertically: 16 pixels in a row of 20 leaves 2 above.
            const QRect icon(rect.left(), rect.top() + (rect.height() - m_cyIcon) / 2, m_cxIcon, m_cyIcon);
            p.drawImage(icon, (*m_pImageList)[index]);
        }
    }

    const QString text = record ? QString::fromUtf16(record->text) : QString();
    if (!text.isEmpty()) {
        // Text starts 2 pixels after the icon column, also for items without an icon, so labels
        // line up. Without an image list the column is 0 wide.
        const QRect textRect = rect.adjusted(m_cxIcon + 2, 0, 0, 0);
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextExpandTabs;
        // Gives the engraved look of disabled text: a light copy one pixel down and right, then
        // the grey text over it. The selection's text colour is not used here.
        if (grayed) {
            p.setPen(SysQColor(COLOR_BTNHIGHLIGHT));
            p.drawText(textRect.translated(1, 1), flags, text);
            p.setPen(SysQColor(COLOR_GRAYTEXT));
            p.drawText(textRect, flags, text);
        } else {
            p.setPen(textColour);
            p.drawText(textRect, flags, text);
        }
    }
    p.restore();
}
