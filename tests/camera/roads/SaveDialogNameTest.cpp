// A picture named in the save dialog is listed under the name of the file written:
// a name typed without an extension takes the chosen type's, on SDK and driver
// cameras alike.
#include "RoadRig.h"

#include <QDir>
#include <QFileInfo>

namespace {

TEST_F(LibraryRoad, ASaveDialogNameListsTheFileWritten)
{
    struct Case {
        const char* camera;
        int type;
        const char* typed;
        const char* listed;
    };
    const Case cases[] = {
        {"sensilo:5", CAPTURE_FILE_JPEG, "picture", "picture.jpg"},
        {"sensilo:5", CAPTURE_FILE_TIFF, "picture.TIF", "picture.tif"},
        {"sensilo:5", CAPTURE_FILE_BMP, "slide 1.5x", "slide 1.5x.bmp"},
        {"usb:5", CAPTURE_FILE_JPEG, "picture", "picture.jpg"},
        {"usb:5", CAPTURE_FILE_BMP, "picture.bmp", "picture.bmp"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.camera) + " " + c.typed);
        ASSERT_TRUE(FindCamera(c.camera));
        ASSERT_TRUE(Stream());
        const QString folder = testsupport::TempRoot() + QStringLiteral("/dialog%1/").arg(n++);
        ASSERT_TRUE(QDir().mkpath(folder));
        CaptureConfig request = Request(folder, QStringLiteral("IMG"), c.type);
        request.useSaveDialog = 1; // the dialog preselects the request's type
        testsupport::Ui().QueueFileName(folder + QString::fromUtf8(c.typed));

        const QStringList names = CaptureOne(request);
        const QString listed = folder + QString::fromUtf8(c.listed);
        EXPECT_EQ(names.join(QLatin1Char('|')).toStdString(), listed.toStdString());
        EXPECT_TRUE(QFileInfo(listed).isFile()) << "listed and written: " << QDir(folder).entryList(QDir::Files).join(' ').toStdString();
        EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);
        EXPECT_TRUE(testsupport::Ui().MessageTexts().isEmpty()) << testsupport::Ui().MessageTexts().join(' ').toStdString();
        OscuraUnInit();
    }
}

} // namespace
