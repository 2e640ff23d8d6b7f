// File names by their bytes: every name round-trips, UTF-8 names come out as Qt
// reads them.
#include "platform/NativeNames.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Each row goes bytes to name and back. The rows Qt can decode must also give exactly Qt's own
// name, so both ways of naming a file agree.
TEST(NativeNames, EveryNameComesBackToItsBytes)
{
    // The bytes F0 90 82 80 are U+10080, which QString holds as the pair D800 DC80. The low half
    // must go back as part of its pair, not as a lone unit.
    const struct {
        const char* what;
        QByteArray bytes;
        bool utf8;
    } names[] = {
        {"ASCII", "/pics/shot 01.jpg", true},
        {"accents", "/pics/\xC3\xA9t\xC3\xA9.png", true},
        {"outside the basic plane", "/pics/\xF0\x9F\x94\xAC.tif", true},
        {"a pair ending in U+DC80", "/\xF0\x90\x82\x80.jpg", true},
        {"\\xff\\xfe", "/pics/\xFF\xFE.jpg", false},
        {"Latin-1", "/pics/\xE9t\xE9.jpg", false},
        {"overlong slash", "/pics/\xC0\xAF.jpg", false},
        {"an encoded surrogate", "/pics/\xED\xA0\x80.jpg", false},
        {"a cut sequence", "/pics/\xE2\x82.jpg", false},
        {"a stray continuation byte", "/pics/\x80x.jpg", false},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.what);
        const QString name = FileNameFromNative(n.bytes);
        EXPECT_EQ(NativeFileName(name), n.bytes);
        if (n.utf8) {
            EXPECT_EQ(name, QString::fromUtf8(n.bytes));
            EXPECT_EQ(QFile::encodeName(name), n.bytes);
        } else {
            // Checks the row itself: if Qt's own round trip kept these bytes, the row would prove
            // nothing.
            EXPECT_NE(QFile::encodeName(QFile::decodeName(n.bytes)), n.bytes) << "Qt's own names lose these bytes";
            EXPECT_TRUE(name.endsWith(QLatin1String(".jpg")));
        }
    }
}

} // namespace
