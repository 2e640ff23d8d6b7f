// The notes file of a picture (an ini in the data folder, named after the picture
// and its time), read when the picture is opened. Whatever it holds, the note taken
// keeps to its length, and a note written back reads back unchanged.
#include "FuzzTarget.h"

#include "engine/ImageEngine.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <memory>

LUMIQO_FUZZ_TARGET(PictureNotes)
{
    static CImageEngine* engine = [] {
        fuzz::EnsureApplication();
        CImageEngine* e = CImageEngine::Create();
        e->SetDataFolder(fuzz::ScratchFolder() + QStringLiteral("/data"));
        return e;
    }();
    static const QString picture = [] {
        const QString path = fuzz::ScratchFolder() + QStringLiteral("/noted [1]=;.bmp");
        QImage image(8, 6, QImage::Format_RGB888);
        image.fill(Qt::darkCyan);
        if (!image.save(path, "BMP")) std::abort();
        return path;
    }();
    const std::time_t modified = static_cast<std::time_t>(QFileInfo(picture).lastModified().toSecsSinceEpoch());
    const QString notePath = engine->NoteFilePath(picture, modified);
    QDir().mkpath(QFileInfo(notePath).absolutePath());
    if (!fuzz::WriteBytes(notePath, data, size)) std::abort();

    FUZZ_CHECK(engine->OpenImage(picture, TRUE));
    const QString note = engine->GetNote();
    FUZZ_CHECK(note.size() <= kNoteMaxLength);

    // Written back and read again: the same note.
    FUZZ_CHECK(engine->WriteNote(QString()));
    engine->ReleaseImages();
    FUZZ_CHECK(engine->OpenImage(picture, TRUE));
    FUZZ_CHECK(engine->GetNote() == note);
    engine->ReleaseImages();
    return 0;
}
