// Faults injected into every writer of the user's data: a full disk (the file size
// limit, with its signal ignored), a write-protected target and a missing folder.
// Each must report the failure (a false result, and a message where the writer
// has a way to show one), and leave the previous file byte-identical with nothing
// new beside it.
#include "CameraManager.h"
#include "ImageWriters.h"
#include "RegistryKey.h"

#include "engine/ImageEngine.h"
#include "engine/LqImage.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "testsupport/FileSizeLimit.h"
#include "testsupport/SmallTmpfs.h"
#include "testsupport/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <functional>
#include <ostream>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// --- Faults ----------------------------------------------------------------------------

// A full disk: no file may grow past a few bytes while this lives.
class DiskFull : public testsupport::FileSizeLimit {
public:
    DiskFull() : FileSizeLimit(16) {}
};

// Runs fn as an ordinary user would: file permissions hold. Under root the
// capabilities that override them are dropped for a thread of its own, which ends
// with fn (capabilities belong to a thread on Linux).
void RunUnprivileged(const std::function<void()>& fn)
{
    if (geteuid() != 0) {
        fn();
        return;
    }
    bool dropped = false;
    bool done = false;
    std::thread worker([&] {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct caps[2]{};
        if (syscall(SYS_capget, &header, caps) == 0) {
            for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
                const unsigned bit = 1u << (cap % 32);
                caps[cap / 32].effective &= ~bit;
                caps[cap / 32].permitted &= ~bit;
                caps[cap / 32].inheritable &= ~bit;
            }
            dropped = syscall(SYS_capset, &header, caps) == 0;
        }
        if (dropped) fn();
        done = true;
    });
    // Messages the writer shows from the thread are queued to this one.
    while (!done) testsupport::PumpEvents(1);
    worker.join();
    ASSERT_TRUE(dropped) << "cannot drop the capabilities that override file permissions";
}

// --- Files -----------------------------------------------------------------------------

// Every file below a folder (hidden ones too) with its bytes.
QMap<QString, QByteArray> Snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        files.insert(path.mid(folder.size()), f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>"));
    }
    return files;
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

cv::Mat Ramp(int w, int h, int shift)
{
    cv::Mat m(h, w, CV_8UC3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            m.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(x * 5 + shift), uchar(y * 7 + shift), uchar((x + y) * 3));
    return m;
}

// --- The writers -----------------------------------------------------------------------

struct Attempt {
    bool reportedOk = true;
    QString message; // the writer's own error text, if it has one
};

enum class Place {
    UserFolder,   // the user picks the file: a missing folder is an error
    ProgramFolder // the program's own folder, which it creates
};

struct Writer {
    const char* name;
    Place place;
    // The target in the user's folder, or the program's fixed file.
    std::function<QString(const QString& userFolder)> target;
    // The previous version, written through the writer itself.
    std::function<bool(const QString& target)> writeOld;
    // A different new version, the attempt under test.
    std::function<Attempt(const QString& target)> writeNew;
    bool showsMessage; // the writer tells the user itself (a message box or its error text)
    bool protectFolder = false; // its target is a folder: protect that
};

void PrintTo(const Writer& w, std::ostream* os)
{
    *os << w.name;
}

// An engine holding a picture opened from a file of its own.
struct EngineWithPicture {
    explicit EngineWithPicture(const QString& source)
        : engine(CImageEngine::Create())
    {
        opened = engine && engine->OpenImage(source, TRUE);
    }
    ~EngineWithPicture() { CImageEngine::Destroy(engine); }
    CImageEngine* engine;
    bool opened = false;
};

QString ColourSource()
{
    const QString path = testsupport::TempRoot() + QStringLiteral("/source/colour.png");
    if (!QFileInfo::exists(path)) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        cv::imwrite(QFile::encodeName(path).toStdString(), Ramp(48, 32, 0));
    }
    return path;
}

// A 16-bit grey picture: the engine keeps its samples and saves it through the
// high-depth TIFF writer.
QString WideSource()
{
    const QString path = testsupport::TempRoot() + QStringLiteral("/source/wide.tif");
    if (!QFileInfo::exists(path)) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        cv::Mat m(32, 48, CV_16UC1);
        for (int y = 0; y < m.rows; ++y)
            for (int x = 0; x < m.cols; ++x) m.at<ushort>(y, x) = ushort(x * 1000 + y * 37);
        cv::imwrite(QFile::encodeName(path).toStdString(), m);
    }
    return path;
}

Attempt EngineSave(const QString& source, const QString& target)
{
    EngineWithPicture e(source);
    Attempt a;
    a.reportedOk = e.opened && e.engine->SaveImageAs(target);
    a.message = e.engine->GetLastSaveError();
    return a;
}

bool PlainSave(const QString& target, int shift)
{
    return LqImage(Ramp(20, 10, shift)).Save(target, GetImageFormatFromPath(target));
}

// A camera frame as the library's writers take it: bottom-up BGR rows.
std::vector<unsigned char> Frame(int w, int h, int shift)
{
    std::vector<unsigned char> f(std::size_t(w) * h * 3);
    for (std::size_t i = 0; i < f.size(); ++i) f[i] = static_cast<unsigned char>(i * 13 + shift);
    return f;
}

Writer LibraryWriter(const char* name, const char* file, unsigned type)
{
    return {name, Place::UserFolder,
            [file](const QString& folder) { return folder + QLatin1String(file); },
            [type](const QString& t) {
                const std::vector<unsigned char> f = Frame(40, 30, 0);
                return SaveImageFile(type, QFile::encodeName(t).constData(), f.data(), 40, 30, 0) == 1;
            },
            [type](const QString& t) {
                const std::vector<unsigned char> f = Frame(64, 48, 99);
                Attempt a;
                a.reportedOk = SaveImageFile(type, QFile::encodeName(t).constData(), f.data(), 64, 48, 0) == 1;
                return a;
            },
            type == CAPTURE_FILE_JPEG};
}

// The settings store through the settings key every setting is written with.
bool StoreValue(const QString& value, bool* closed = nullptr)
{
    CRegistryKey key;
    if (closed) *closed = false;
    if (!key.Create(regkey::ParamMgr)) return false;
    key.SetString(regkey::Path, value);
    const bool ok = key.Close();
    if (closed) *closed = ok;
    return ok;
}

QString NoteTarget()
{
    EngineWithPicture e(ColourSource());
    ImageFileInfo info;
    e.engine->GetImageFileInfo(info);
    return e.engine->NoteFilePath(info.path, info.modifiedTime);
}

bool WriteNoteOf(const QString& text)
{
    EngineWithPicture e(ColourSource());
    e.engine->SetNote(text);
    return e.opened && e.engine->WriteNote(QString());
}

bool SaveRuler(COLORREF colour)
{
    EngineWithPicture e(ColourSource());
    RulerStyle style;
    e.engine->GetRulerStyle(style);
    style.pen.lopnColor = colour;
    e.engine->SetRulerStyle(style);
    return e.engine->SaveRulerSettings();
}

bool Backup(const QString& folder, const QByteArray& dataContent, const QString& captureName)
{
    WriteFile(GetDataFolder() + QStringLiteral("MeasureAttribute.ini"), dataContent);
    CCameraManager manager(CCameraManager::Lists{}, nullptr);
    manager.State().mgr.capture.fileName = captureName;
    const QString target = folder;
    return manager.BackupParameter(&target) == OSCU_OK;
}

const std::vector<Writer>& Writers()
{
    static const std::vector<Writer> writers = {
        {"EnginePictureBmp", Place::UserFolder, [](const QString& f) { return f + "picture.bmp"; },
         [](const QString& t) { return PlainSave(t, 0); },
         [](const QString& t) { return EngineSave(ColourSource(), t); }, true},
        {"EnginePicturePng", Place::UserFolder, [](const QString& f) { return f + "picture.png"; },
         [](const QString& t) { return PlainSave(t, 0); },
         [](const QString& t) { return EngineSave(ColourSource(), t); }, true},
        {"EnginePictureTga", Place::UserFolder, [](const QString& f) { return f + "picture.tga"; },
         [](const QString& t) { return PlainSave(t, 0); },
         [](const QString& t) { return EngineSave(ColourSource(), t); }, true},
        // Colour pictures go through the engine's own TIFF writer.
        {"EnginePictureTiff", Place::UserFolder, [](const QString& f) { return f + "picture.tif"; },
         [](const QString& t) { return PlainSave(t, 0); },
         [](const QString& t) { return EngineSave(ColourSource(), t); }, true},
        // So do unedited 16-bit pictures, with their own samples.
        {"EnginePicture16BitTiff", Place::UserFolder, [](const QString& f) { return f + "picture.tif"; },
         [](const QString& t) { return PlainSave(t, 0); },
         [](const QString& t) { return EngineSave(WideSource(), t); }, true},
        {"EngineSaveAs", Place::UserFolder, [](const QString& f) { return f + "picture.jpg"; },
         [](const QString& t) { return PlainSave(t, 0); },
         [](const QString& t) {
             EngineWithPicture e(ColourSource());
             Attempt a;
             a.reportedOk = e.opened && e.engine->SaveWithOverlays(t);
             a.message = e.engine->GetLastSaveError();
             return a;
         },
         true},
        LibraryWriter("LibraryBmp", "capture.bmp", CAPTURE_FILE_BMP),
        LibraryWriter("LibraryJpeg", "capture.jpg", CAPTURE_FILE_JPEG),
        LibraryWriter("LibraryTiffPage", "capture.tif", CAPTURE_FILE_TIFF),
        LibraryWriter("LibraryRaw", "capture.raw", CAPTURE_FILE_RAW),
        {"IniFile", Place::UserFolder, [](const QString& f) { return f + "profile.ini"; },
         [](const QString& t) { return WritePrivateProfileString("Section", "Key", "old value", t); },
         [](const QString& t) {
             Attempt a;
             a.reportedOk = WritePrivateProfileString("Section", "Key", QString(200, QLatin1Char('n')), t);
             return a;
         },
         false},
        {"SettingsStore", Place::ProgramFolder, [](const QString&) { return SettingsFilePath(); },
         [](const QString&) { return StoreValue("/old/pictures/"); },
         [](const QString&) {
             Attempt a;
             StoreValue(QStringLiteral("/new/pictures/") + QString(200, QLatin1Char('x')), &a.reportedOk);
             return a;
         },
         false},
        {"PictureNote", Place::ProgramFolder, [](const QString&) { return NoteTarget(); },
         [](const QString&) { return WriteNoteOf("old note"); },
         [](const QString&) {
             Attempt a;
             a.reportedOk = WriteNoteOf(QString(200, QLatin1Char('n')));
             return a;
         },
         false},
        // The ruler dialog tells the user; the engine reports the failure to it.
        {"RulerSettings", Place::ProgramFolder, [](const QString&) { return CImageEngine::RulerSettingsPath(); },
         [](const QString&) { return SaveRuler(RGB(1, 2, 3)); },
         [](const QString&) {
             Attempt a;
             a.reportedOk = SaveRuler(RGB(200, 100, 50));
             return a;
         },
         false},
        {"SettingsBackup", Place::ProgramFolder, [](const QString& f) { return f + "backup/"; },
         [](const QString& t) { return Backup(t, QByteArray(100, 'o'), "Old"); },
         [](const QString& t) {
             Attempt a;
             a.reportedOk = Backup(t, QByteArray(300, 'n'), "New" + QString(200, QLatin1Char('x')));
             return a;
         },
         false, true},
    };
    return writers;
}

enum class Fault { DiskFull, WriteProtected, MissingFolder };

const char* FaultName(Fault f)
{
    switch (f) {
    case Fault::DiskFull: return "DiskFull";
    case Fault::WriteProtected: return "WriteProtected";
    case Fault::MissingFolder: return "MissingFolder";
    }
    return "";
}

class FaultTable : public ::testing::TestWithParam<std::tuple<Writer, Fault>> {};

TEST_P(FaultTable, ReportsTheFailureAndKeepsThePreviousFile)
{
    const Writer& w = std::get<0>(GetParam());
    const Fault fault = std::get<1>(GetParam());
    const QString userFolder = testsupport::TempRoot() + QStringLiteral("/pictures/");
    QDir().mkpath(userFolder);
    ColourSource();
    WideSource();

    if (fault == Fault::MissingFolder) {
        if (w.place == Place::ProgramFolder) GTEST_SKIP() << "the program creates this folder itself";
        const QString missing = testsupport::TempRoot() + QStringLiteral("/missing/");
        const Attempt a = w.writeNew(w.target(missing + QStringLiteral("sub/")));
        testsupport::PumpEvents();
        EXPECT_FALSE(a.reportedOk);
        if (w.showsMessage) {
            EXPECT_FALSE(a.message.isEmpty() && testsupport::Ui().MessageTexts().isEmpty()) << "no message";
        }
        EXPECT_FALSE(QFileInfo::exists(missing)) << "the missing folder was made";
        return;
    }

    const QString target = w.target(userFolder);
    ASSERT_TRUE(w.writeOld(target)) << "the previous version could not be written";
    const QString folder = w.protectFolder ? target : QFileInfo(target).absolutePath() + QLatin1Char('/');
    const QMap<QString, QByteArray> before = Snapshot(folder);
    ASSERT_FALSE(before.isEmpty());
    testsupport::Ui().Clear();

    Attempt a;
    if (fault == Fault::DiskFull) {
        DiskFull full;
        a = w.writeNew(target);
    } else {
        const QFile::Permissions old = QFile::permissions(target);
        const QFile::Permissions readOnly =
            w.protectFolder ? (QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup)
                            : (QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        ASSERT_TRUE(QFile::setPermissions(target, readOnly));
        RunUnprivileged([&] { a = w.writeNew(target); });
        QFile::setPermissions(target, old);
    }
    testsupport::PumpEvents();

    EXPECT_FALSE(a.reportedOk) << "a failed write reported success";
    if (w.showsMessage) {
        EXPECT_FALSE(a.message.isEmpty() && testsupport::Ui().MessageTexts().isEmpty()) << "no message";
    }
    const QMap<QString, QByteArray> after = Snapshot(folder);
    EXPECT_EQ(after.keys(), before.keys()) << "files appeared or went away";
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        EXPECT_TRUE(after.value(it.key()) == it.value()) << it.key().toStdString() << " changed";
}

std::vector<std::tuple<Writer, Fault>> Cases()
{
    std::vector<std::tuple<Writer, Fault>> cases;
    for (const Writer& w : Writers())
        for (Fault f : {Fault::DiskFull, Fault::WriteProtected, Fault::MissingFolder}) cases.emplace_back(w, f);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Writers, FaultTable, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<std::tuple<Writer, Fault>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    FaultName(std::get<1>(info.param));
                         });

// On a disk that is really full every picture writer that tells the user names the
// cause, never Qt's "Unknown error" of a write the disk cut short: pictures larger
// than the room left, so the first part of each is written.
TEST(FullDisk, PictureWritersNameTheCause)
{
    const QString mount = testsupport::TempRoot() + QStringLiteral("/full");
    testsupport::SmallTmpfs disk(mount, 256);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Reason();
    disk.Fill(24 * 1024);
    const QString source = testsupport::TempRoot() + QStringLiteral("/source/large.png");
    QDir().mkpath(QFileInfo(source).absolutePath());
    cv::Mat noise(300, 400, CV_8UC3);
    cv::randu(noise, 0, 255);
    ASSERT_TRUE(cv::imwrite(QFile::encodeName(source).toStdString(), noise));
    const QString wide = testsupport::TempRoot() + QStringLiteral("/source/large16.tif");
    cv::Mat samples(300, 400, CV_16UC1);
    cv::randu(samples, 0, 65535);
    ASSERT_TRUE(cv::imwrite(QFile::encodeName(wide).toStdString(), samples));
    const std::vector<unsigned char> frame = Frame(400, 300, 7);

    struct Case {
        const char* name;
        std::function<Attempt(const QString& target)> write;
    };
    const auto library = [&frame](unsigned type) {
        return [&frame, type](const QString& t) {
            Attempt a;
            a.reportedOk = SaveImageFile(type, QFile::encodeName(t).constData(), frame.data(), 400, 300, 0) == 1;
            return a;
        };
    };
    const Case cases[] = {
        {"SaveAs.bmp", [&](const QString& t) { return EngineSave(source, t + ".bmp"); }},
        {"SaveAs.png", [&](const QString& t) { return EngineSave(source, t + ".png"); }},
        {"SaveAs.jpg", [&](const QString& t) { return EngineSave(source, t + ".jpg"); }},
        {"SaveAs.tif", [&](const QString& t) { return EngineSave(source, t + ".tif"); }},
        {"SaveAs 16-bit.tif", [&](const QString& t) { return EngineSave(wide, t + ".tif"); }},
        {"LibraryJpeg", [&](const QString& t) { return library(CAPTURE_FILE_JPEG)(t + ".jpg"); }},
    };
    const QString full = qt_error_string(ENOSPC);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::Ui().Clear();
        const Attempt a = c.write(mount + QStringLiteral("/picture"));
        testsupport::PumpEvents();
        EXPECT_FALSE(a.reportedOk);
        const QString shown = a.message + testsupport::Ui().MessageTexts().join(QLatin1Char('\n'));
        EXPECT_TRUE(shown.contains(full)) << shown.toStdString();
        EXPECT_FALSE(shown.contains(QStringLiteral("Unknown error"))) << shown.toStdString();
    }
}

} // namespace
