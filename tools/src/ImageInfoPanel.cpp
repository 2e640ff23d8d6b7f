/*
 * Shows the open picture's details, taken from the shared engine, in five edit fields and a note
 * box, and writes back a changed note or file name. RefreshInfo fills m_info and the controls from
 * the engine. OnSave reads m_info again and either writes just the note or renames the file,
 * points the engine at the new path, moves the note and tells the shell through AfterRename.
 * RefreshInfo overwrites the fields, so StoreNote has to run before it or the typed note is lost.
 */
#include "ImageInfoPanel.h"

#include "app/PageHosts.h"
#include "app/ShellFrame.h"
#include "app/ShellMessages.h"

#include "skin/SkinButton.h"
#include "skin/SkinEdit.h"
#include "skin/SkinWidgets.h"

#include "platform/StringTable.h"
#include "platform/UiServices.h"
#include "platform/WindowRegistry.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTextCursor>

namespace {

constexpr UINT IDS_RENAME_QUESTION = 61530;
constexpr UINT IDS_ATTENTION = 61477;
constexpr UINT IDS_RENAME_TAKEN = 61531;
constexpr UINT IDS_RENAME_FAILED = 61532;
constexpr UINT IDS_BAD_FILE_NAME = 61785;
constexpr UINT IDS_NOTE_NOT_SAVED = 61787;

// One edit field of the panel: its control id, its top in dialog units and whether the user may
// type in it.
struct FieldRow {
    int id;
    int y;
    bool editable;
};
// A row's index here is also its index in m_fields, which is how Field finds the control. A new
// row needs the array size and the loops that count to 5 changed with it.
const FieldRow kFields[5] = {
    {CImageInfoPanel::IDC_FILE_NAME, 17, true}, {CImageInfoPanel::IDC_TIME, 42, false},
    {CImageInfoPanel::IDC_BITS, 67, false},     {CImageInfoPanel::IDC_PICTURE_SIZE, 92, false},
    {CImageInfoPanel::IDC_FILE_SIZE, 119, false},
};

struct LabelRow {
    int id;
    const char* text;
    int x, y, cx;
};
const LabelRow kLabels[] = {
    {1141, "FileName:", 12, 6, 32},     {1160, "Time:", 12, 31, 32},      {1171, "Bit:", 12, 57, 43},
    {1172, "Picture Size:", 12, 82, 52}, {1173, "File Size:", 12, 109, 56}, {1174, "Note:", 13, 137, 29},
};

// "name.bmp" -> ("name", ".bmp"); no dot: no extension.
void SplitExtension(const QString& fileName, QString& base, QString& extension)
{
    // The last dot counts: "trip.day1.jpg" gives "trip.day1" and ".jpg". The dot stays with the
    // extension, so base + extension always gives the full name back.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    base = dot < 0 ? fileName : fileName.left(dot);
    extension = dot < 0 ? QString() : fileName.mid(dot);
}

} // namespace

bool IsPlainFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    // Both slashes are refused whatever the platform, so a name is judged the same way where the
    // backslash is an ordinary character.
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control) return false;
    return true;
}

CImageInfoPanel::CImageInfoPanel(IShellFrame* frame, QWidget* parent)
    : CPanelDialog(parent, QStringLiteral("Arial"), 8), m_frame(frame)
{
    setObjectName(QStringLiteral("imageInfoPanel"));
    // The size is in the same dialog units as the rectangles below: the Save button ends at 245 +
    // 12 = 257, inside the height of 261.
    SetTemplateSize(132, 261);
    OnInitDialog();
}

CImageInfoPanel::~CImageInfoPanel()
{
    DestroyWindowHandle();
}

void CImageInfoPanel::OnInitDialog()
{
    SetBackgroundFile(QStringLiteral("panel_small_bg.bmp"));
    for (const LabelRow& r : kLabels) {
        MakeSkinLabel(this, r.id, QString::fromLatin1(r.text), MapDialogRect(r.x, r.y, r.cx, 8));
    }
    for (int i = 0; i < 5; ++i) {
        auto* field = new CSkinEdit(this);
        field->Create(WS_VISIBLE | WS_TABSTOP, RECT::fromQRect(MapDialogRect(12, kFields[i].y, 109, 12)), this,
                      kFields[i].id);
        field->SetBitmaps(297, 296);
        // Display only: a click hands the focus on.
        if (!kFields[i].editable) field->SetPassFocusOnClick(TRUE, nullptr);
        m_fields[i] = field;
    }
    m_note = new CSkinMultiEdit(this);
    m_note->Create(WS_VISIBLE | WS_TABSTOP, RECT::fromQRect(MapDialogRect(12, 147, 109, 94)), this, IDC_NOTE);
    m_note->SetBitmaps(299, 298);
    // The signal also comes when RefreshInfo fills the box, so a note that was loaded is held to
    // the limit as well as a typed one.
    connect(m_note, &QPlainTextEdit::textChanged, this, [this] { LimitNote(); });
    m_btnSave = new CSkinButton(this);
    m_btnSave->Create(QStringLiteral("Save"), BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP,
                      RECT::fromQRect(MapDialogRect(42, 245, 46, 12)), this, IDC_SAVE);
    m_btnSave->SetBitmaps(194, 196, 195, 197, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);
    connect(m_btnSave, &QAbstractButton::clicked, this, [this] { OnSave(); });
}

// Null for an id that is not in kFields. The callers in this class use the result unchecked, so
// they must pass one of the five field ids.
CSkinEdit* CImageInfoPanel::Field(int id) const
{
    for (int i = 0; i < 5; ++i)
        if (kFields[i].id == id) return m_fields[i];
    return nullptr;
}

// Runs after the change has been made and cuts out the surplus. Removing text raises textChanged
// again; that nested call finds no excess left and returns at once.
void CImageInfoPanel::LimitNote()
{
    const int excess = static_cast<int>(m_note->toPlainText().size()) - kNoteMaxLength;
    if (excess <= 0) return;
    // What was just typed or pasted in front of the caret goes; failing that, the end.
    QTextCursor cursor = m_note->textCursor();
    const int end = cursor.position();
    // With an excess of 3 and the caret at 10, characters 7 to 9 go. With the caret at 2 there are
    // too few in front of it: start becomes 0, 2 - 0 is less than 3, and the last three characters
    // of the note go instead.
    const int start = end >= excess ? end - excess : 0;
    if (end - start < excess) {
        cursor.movePosition(QTextCursor::End);
        cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, excess);
    } else {
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
    }
    cursor.removeSelectedText();
    m_note->setTextCursor(cursor);
}

// Only hands the text to the engine. OnSave follows it with WriteNote, which reports whether the
// note was saved.
void CImageInfoPanel::StoreNote()
{
    CImageEngine::GetInstance()->SetNote(m_note->toPlainText());
}

void CImageInfoPanel::RefreshInfo()
{
    CImageEngine* engine = CImageEngine::GetInstance();
    engine->GetImageFileInfo(m_info);
    if (engine->HasImage()) {
        Field(IDC_FILE_NAME)->setText(m_info.fileName);
        Field(IDC_TIME)->setText(m_info.modifiedText);
        Field(IDC_BITS)->setText(QString::asprintf("%d", m_info.bitsPerPixel));
        Field(IDC_PICTURE_SIZE)->setText(QString::asprintf("%dx%d", m_info.width, m_info.height));
        Field(IDC_FILE_SIZE)->setText(m_info.sizeText);
        m_note->setPlainText(m_info.note);
    } else {
        // No picture (a file that did not open): no other picture's details stay.
        m_info = ImageFileInfo{};
        for (int id : {IDC_FILE_NAME, IDC_TIME, IDC_BITS, IDC_PICTURE_SIZE, IDC_FILE_SIZE}) Field(id)->clear();
        m_note->clear();
    }
    update();
}

void CImageInfoPanel::OnSave()
{
    CImageEngine* engine = CImageEngine::GetInstance();
    if (!engine->HasImage()) return;
    // Read again so that the name and path compared below are the engine's present ones, not those
    // of the last refresh.
    engine->GetImageFileInfo(m_info);
    QString oldBase, oldExtension;
    SplitExtension(m_info.fileName, oldBase, oldExtension);

    // A typed extension of up to three letters is dropped: the picture keeps its own.
    const QString typed = Field(IDC_FILE_NAME)->text();
    QString newBase = typed;
    const qsizetype dot = newBase.lastIndexOf(QLatin1Char('.'));
    // The difference counts the dot too: "photo.jpg" has size 9 and its dot at 5, so 4 is below 5
    // and "photo" remains.
    if (dot >= 0 && newBase.size() - dot < 5) newBase.truncate(dot);

    // The name is unchanged, so the file is not touched and no question is asked; just the note is
    // written.
    if (newBase == oldBase) {
        StoreNote();
        if (!engine->WriteNote(QString()))
            ShowMessageBox(LumiqoString(IDS_NOTE_NOT_SAVED).arg(m_info.fileName), AppTitle(), MB_OK);
        return;
    }

    // Only a file of the picture's own folder: a separator, "..", an empty name or a
    // control character would put the picture somewhere else or nowhere. The typed
    // text counts as a whole ("../x" would otherwise lose "./x" as an extension).
    const QString newName = newBase + oldExtension;
    // The empty base needs its own test. Typing just ".jpg" leaves an empty base, yet with the old
    // extension added back the full name ".jpg" would pass as a plain file name.
    if (newBase.isEmpty() || !IsPlainFileName(newName) || !IsPlainFileName(typed)) {
        ShowMessageBox(LumiqoString(IDS_BAD_FILE_NAME).arg(typed), AppTitle(), MB_OK);
        RefreshInfo();
        return;
    }
    if (ShowMessageBox(LumiqoString(IDS_RENAME_QUESTION), LumiqoString(IDS_ATTENTION), MB_YESNO | MB_ICONQUESTION) !=
        IDYES) {
        // Puts the current name back in the field. The note box also returns to the engine's text,
        // because StoreNote has not run yet.
        RefreshInfo();
        return;
    }
    const QString oldPath = m_info.path;
    const QString newPath = QFileInfo(oldPath).path() + QLatin1Char('/') + newName;
    if (QFileInfo::exists(newPath)) {
        AfxMessageBox(IDS_RENAME_TAKEN);
        RefreshInfo();
        return;
    }
    // QFile::rename never replaces a file, also one that appeared since the check.
    if (!QFile::rename(oldPath, newPath)) {
        AfxMessageBox(IDS_RENAME_FAILED);
        RefreshInfo();
        return;
    }

    // The note goes to the new name first; the old one is deleted only once it is there.
    StoreNote();
    // The engine must have the new path before WriteNote. m_info is deliberately still the old one
    // here: DeleteNote needs the old file name from it, so it may not be refreshed before that
    // call.
    engine->SetImagePath(newPath);
    if (engine->WriteNote(QString()))
        engine->DeleteNote(m_info.fileName);
    else
        ShowMessageBox(LumiqoString(IDS_NOTE_NOT_SAVED).arg(newName), AppTitle(), MB_OK);
    // The file has its new name by now, so the shell is told even when the note could not be
    // written.
    AfterRename(oldPath, newPath);
    RefreshInfo();
}

// Spreads the new path to the frame, the Image page, the thumbnail list and the thumbnail bar. The
// list and the bar are optional, and without a frame nothing is told.
void CImageInfoPanel::AfterRename(const QString& oldPath, const QString& newPath)
{
    if (!m_frame) return;
    m_frame->PictureRenamed(oldPath, newPath);
    const ShellLinks& links = m_frame->Links();
    HWND page = links.imagePageWnd;
    // When the links hold no page handle, it is taken from the page host's window, provided that
    // window is a MessageReceiver.
    if (!page && m_frame->ImagePageHost()) {
        if (auto* receiver = dynamic_cast<MessageReceiver*>(m_frame->ImagePageHost()->PageWindow()))
            page = receiver->GetSafeHwnd();
    }
    PostMessage(page, WM_IMAGE_EDIT_RESET, 0, 0);
    if (links.thumbnailList) {
        links.thumbnailList->RenameFile(oldPath, newPath);
        links.thumbnailList->Refresh();
    }
    if (links.thumbnailBar) links.thumbnailBar->UpdateCurrentPicture(FALSE);
}
