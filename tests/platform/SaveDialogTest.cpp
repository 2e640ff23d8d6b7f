// The program's save dialogs as the user meets them: the real Qt file dialog of the
// widget services, driven offscreen (filter chosen in its list, name typed, Save
// pressed), with the real callers behind it: the image Save As, the capture's save
// dialog and its AVI.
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

// A name typed without its extension, or with it in other letters, names a file the
// save writes under the filter's extension: the question is about that file, and No
// leaves it as it was and the caller as cancelled.
TEST(SaveDialogs, ReplacingAnExistingFileAsksAndNoWritesNothing)
{
    struct Row {
        const char* what;
        std::function<bool(const QString& folder)> save;
        const char* filter; // start of the filter's text in the dialog's list
        const char* typed;
        const char* existing;
    } rows[] = {
        {"Save As", SaveAs, "JPG files", "other", "other.jpg"},
        {"capture", CaptureSave, "TIFF Files", "picture", "picture.tif"},
        {"capture AVI", CaptureSave, "AVI Files", "clip", "clip.avi"},
        {"capture, extension in capitals", CaptureSave, "JPEG Files", "picture.JPG", "picture.jpg"},
    };
    UseRealDialogs();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const QString folder = MakeFolder(QString::fromLatin1(r.what).replace(' ', '_').remove(','));
        const QString existing = folder + QLatin1Char('/') + QLatin1String(r.existing);
        const QByteArray before("the user's earlier file, not a picture");
        WriteFile(existing, before);
        PutPicture(folder);
        const QStringList listed = Listing(folder);

        UserAtTheDialogs user(QLatin1String(r.filter), QLatin1String(r.typed));
        EXPECT_FALSE(r.save(folder)) << "No is a cancel";
        EXPECT_EQ(user.questions,
                  QStringList{QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(QLatin1String(r.existing))});
        EXPECT_EQ(ReadFile(existing), before) << "the file is as it was";
        EXPECT_EQ(Listing(folder), listed) << "nothing else was written";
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
