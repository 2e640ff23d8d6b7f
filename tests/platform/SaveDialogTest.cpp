// The program's save dialogs as the user meets them: the real Qt file dialog of the
// widget services, driven offscreen (filter chosen in its list, name typed, Save
// pressed), and a desktop's own dialog as Qt hands its answer on (the bare name
// typed, or that name with the filter's extension, never a question asked), with
// the real callers behind them: the image Save As, the capture's save dialog and its
// AVI.
#include "CaptureNaming.h"

#include "engine/ImageEngine.h"
#include "engine/LqImage.h"
#include "platform/WidgetUiServices.h"
#include "testsupport/DialogUser.h"
#include "testsupport/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using testsupport::UserAtTheDialogs;

namespace {

// The real dialogs for the test's duration (the harness puts its double back).
void UseRealDialogs()
{
    InstallUiServices(std::make_unique<WidgetUiServices>());
}

QString MakeFolder(const QString& name)
{
    const QString folder = testsupport::TempRoot() + QLatin1Char('/') + name;
    EXPECT_TRUE(QDir().mkpath(folder));
    return folder;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList Listing(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

QString PutPicture(const QString& folder)
{
    const QString picture = folder + QStringLiteral("/opened.png");
    EXPECT_TRUE(LqImage(cv::Mat(12, 16, CV_8UC3, cv::Scalar(10, 90, 200))).Save(picture, IMAGE_FORMAT_PNG));
    return picture;
}

// The image Save As of the picture PutPicture left in folder.
bool SaveAs(const QString& folder)
{
    std::unique_ptr<CImageEngine, void (*)(CImageEngine*)> engine(CImageEngine::Create(), CImageEngine::Destroy);
    EXPECT_TRUE(engine->OpenImage(folder + QStringLiteral("/opened.png"), TRUE));
    QString chosen;
    return engine->SaveAsDialog(chosen, TRUE) != FALSE;
}

// A desktop's own save dialog (GTK's, KDE's, a portal's) as the program sees it: the
// user's filter and the name as the dialog returns it. It checked only that name for
// an existing file, so it asked nothing.
class DesktopDialog : public RecordingUiServices {
public:
    DesktopDialog(QString filterStart, QString returned) : m_filterStart(std::move(filterStart)), m_returned(std::move(returned)) {}

    QString GetSaveFileName(FileDialogRequest& request) override
    {
        RecordingUiServices::GetSaveFileName(request);
        const QStringList filters = request.filter.split(QStringLiteral(";;"));
        for (int i = 0; i < filters.size(); ++i)
            if (filters[i].startsWith(m_filterStart)) request.filterIndex = i;
        return m_returned;
    }

private:
    QString m_filterStart;
    QString m_returned;
};

// The still capture's File Save with "Use File Save Dialog", into folder.
bool CaptureSave(const QString& folder)
{
    CaptureConfig cfg;
    cfg.useSaveDialog = 1;
    cfg.path = folder;
    cfg.captureType = CAPTURE_FILE_BMP;
    QString name;
    return BuildCaptureFileName(name, cfg, 0);
}

} // namespace

// Whatever dialog the desktop supplies, the program asks once about the file it will
// write, with No as the button Enter presses, and No leaves the file as it was and
// the caller as cancelled. Qt's own dialog: a name typed without its extension, or
// with it in other letters. A desktop's own dialog: the bare name typed, or that
// name with the filter's extension as Qt completes it; it checked only that name.
TEST(SaveDialogs, ReplacingAnExistingFileAsksOnceWhateverTheDialogAndNoWritesNothing)
{
    enum Dialog { Qts, Desktops };
    struct Row {
        const char* what;
        Dialog dialog;
        std::function<bool(const QString& folder)> save;
        const char* filter; // start of the filter's text in the dialog's list
        const char* name;   // typed into Qt's dialog, or returned by the desktop's
        const char* existing;
    } rows[] = {
        {"Qt, Save As", Qts, SaveAs, "JPG files", "other", "other.jpg"},
        {"Qt, capture", Qts, CaptureSave, "TIFF Files", "picture", "picture.tif"},
        {"Qt, capture AVI", Qts, CaptureSave, "AVI Files", "clip", "clip.avi"},
        {"Qt, capture, extension in capitals", Qts, CaptureSave, "JPEG Files", "picture.JPG", "picture.jpg"},
        {"desktop, Save As, bare name", Desktops, SaveAs, "JPG files", "other", "other.jpg"},
        {"desktop, Save As, completed by Qt", Desktops, SaveAs, "JPG files", "other.jpg", "other.jpg"},
        {"desktop, Save As, dotted name", Desktops, SaveAs, "JPG files", "cells_12.05", "cells_12.05.jpg"},
        {"desktop, capture, bare name", Desktops, CaptureSave, "TIFF Files", "picture", "picture.tif"},
        {"desktop, capture, completed by Qt", Desktops, CaptureSave, "TIFF Files", "picture.tif", "picture.tif"},
        {"desktop, capture AVI, bare name", Desktops, CaptureSave, "AVI Files", "clip", "clip.avi"},
        {"desktop, capture AVI, completed by Qt", Desktops, CaptureSave, "AVI Files", "clip.avi", "clip.avi"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const QString folder = MakeFolder(QString::fromLatin1(r.what).replace(' ', '_').remove(','));
        const QString existing = folder + QLatin1Char('/') + QLatin1String(r.existing);
        const QByteArray before("the user's earlier file, not a picture");
        WriteFile(existing, before);
        PutPicture(folder);
        const QStringList listed = Listing(folder);
        const QString question = QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(QLatin1String(r.existing));

        if (r.dialog == Qts) {
            UseRealDialogs();
            UserAtTheDialogs user(QLatin1String(r.filter), QLatin1String(r.name));
            EXPECT_FALSE(r.save(folder)) << "No is a cancel";
            EXPECT_EQ(user.questions, QStringList{question});
        } else {
            auto owned = std::make_unique<DesktopDialog>(QLatin1String(r.filter), folder + QLatin1Char('/') + QLatin1String(r.name));
            DesktopDialog* desktop = owned.get();
            InstallUiServices(std::move(owned));
            desktop->QueueMessageBoxAnswer(IDNO);
            EXPECT_FALSE(r.save(folder)) << "No is a cancel";
            const auto asked = desktop->CallsOf(QStringLiteral("MessageBox"));
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0].text, question);
            EXPECT_EQ(asked[0].type & 0xF0Fu, MB_YESNO | MB_DEFBUTTON2) << "Yes/No with No pressed by Enter";
        }
        EXPECT_EQ(ReadFile(existing), before) << "the file is as it was";
        EXPECT_EQ(Listing(folder), listed) << "nothing else was written";
    }
}

// A dotted tail that names no picture type is part of the name: the filter's
// extension follows it, in either dialog.
TEST(SaveDialogs, ADottedNameGetsTheFiltersExtension)
{
    const QString qtFolder = MakeFolder("qt");
    PutPicture(qtFolder);
    {
        UseRealDialogs();
        UserAtTheDialogs user(QStringLiteral("JPG files"), QStringLiteral("cells_12.05"));
        EXPECT_TRUE(SaveAs(qtFolder));
        EXPECT_TRUE(user.questions.isEmpty()) << user.questions.join(u'|').toStdString();
    }
    const QString desktopFolder = MakeFolder("desktop");
    PutPicture(desktopFolder);
    InstallUiServices(std::make_unique<DesktopDialog>(QStringLiteral("JPG files"), desktopFolder + QStringLiteral("/cells_12.05")));
    EXPECT_TRUE(SaveAs(desktopFolder));
    for (const QString& folder : {qtFolder, desktopFolder}) {
        SCOPED_TRACE(folder.toStdString());
        EXPECT_EQ(Listing(folder), (QStringList{QStringLiteral("cells_12.05.jpg"), QStringLiteral("opened.png")}));
        LqImage written;
        EXPECT_TRUE(written.Load(folder + QStringLiteral("/cells_12.05.jpg"), IMAGE_FORMAT_JPG)) << "a JPEG under that name";
    }
}

// Save As starts in the folder of the picture, whatever folder another dialog (an
// export's) used last.
TEST(SaveDialogs, SaveAsStartsInThePicturesFolder)
{
    UseRealDialogs();
    const QString exports = MakeFolder("exports");
    const QString pictures = MakeFolder("pictures");
    {
        UserAtTheDialogs user(QStringLiteral("CSV Files"), QStringLiteral("counts.csv"));
        FileDialogRequest request;
        request.folder = exports;
        request.filter = QStringLiteral("CSV Files (*.csv)");
        EXPECT_EQ(Ui().GetSaveFileName(request), exports + QStringLiteral("/counts.csv"));
    }
    PutPicture(pictures);
    UserAtTheDialogs user(QStringLiteral("JPG files"), QString());
    EXPECT_FALSE(SaveAs(pictures)); // cancelled
    EXPECT_EQ(user.startFolder, pictures);
}
