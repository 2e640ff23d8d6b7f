// The library's exported interface: exactly the functions of the export list, by
// name with C linkage, and nothing else visible.
#include "Oscura.h"

#include <QFile>
#include <QSet>
#include <QString>
#include <QStringList>
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {

// The export list the library is built from, by name.
const char* const kExportTable[] = {
#define OSCURA_EXPORT(name, method, params, args) #name,
#include "OscuraExports.def"
#undef OSCURA_EXPORT
};

// The type is the ELF symbol type (STT_ value), which lets the test tell functions from data.
struct DynamicSymbol {
    QString name;
    int type;
};

// Defined global symbols of a 64-bit ELF shared object's dynamic symbol table.
bool ReadDynamicSymbols(const QString& path, std::vector<DynamicSymbol>* out, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open ") + path;
        return false;
    }
    // The pointer taken next refers into this buffer, so the buffer has to live until the end of
    // the function. Names are copied into QStrings before it goes.
    const QByteArray image = file.readAll();
    const auto* base = reinterpret_cast<const unsigned char*>(image.constData());
    const std::size_t size = static_cast<std::size_t>(image.size());
    // The size is tested first, so the magic and class bytes are read only if a whole header is
    // present.
    if (size < sizeof(Elf64_Ehdr) || std::memcmp(base, ELFMAG, SELFMAG) != 0 || base[EI_CLASS] != ELFCLASS64) {
        *error = QStringLiteral("not a 64-bit ELF file");
        return false;
    }
    Elf64_Ehdr eh;
    // Headers and symbols are copied out instead of being read through a cast pointer, because
    // file offsets need not suit the alignment of the structs.
    std::memcpy(&eh, base, sizeof eh);
    if (eh.e_shoff + std::size_t(eh.e_shnum) * sizeof(Elf64_Shdr) > size) {
        *error = QStringLiteral("truncated section table");
        return false;
    }
    // Relies on the section table check above and expects an index below e_shnum.
    auto section = [&](int i) {
        Elf64_Shdr sh;
        std::memcpy(&sh, base + eh.e_shoff + std::size_t(i) * sizeof(Elf64_Shdr), sizeof sh);
        return sh;
    };
    for (int i = 0; i < eh.e_shnum; ++i) {
        const Elf64_Shdr sym = section(i);
        if (sym.sh_type != SHT_DYNSYM)
            continue;
        // In a symbol table section, sh_link holds the index of the string table with its names.
        const Elf64_Shdr str = section(static_cast<int>(sym.sh_link));
        if (sym.sh_offset + sym.sh_size > size || str.sh_offset + str.sh_size > size) {
            *error = QStringLiteral("truncated symbol table");
            return false;
        }
        for (std::size_t k = 0; k < sym.sh_size / sizeof(Elf64_Sym); ++k) {
            Elf64_Sym s;
            std::memcpy(&s, base + sym.sh_offset + k * sizeof(Elf64_Sym), sizeof s);
            const int bind = ELF64_ST_BIND(s.st_info);
            // Undefined entries are imports and local ones cannot be linked against, so neither
            // counts as exported. Weak symbols do count.
            if (s.st_shndx == SHN_UNDEF || (bind != STB_GLOBAL && bind != STB_WEAK) || s.st_name >= str.sh_size)
                continue;
            // Only default visibility is reported; hidden, internal and protected symbols are
            // passed over.
            if (ELF64_ST_VISIBILITY(s.st_other) != STV_DEFAULT)
                continue;
            const char* name = reinterpret_cast<const char*>(base + str.sh_offset + s.st_name);
            out->push_back({QString::fromLatin1(name), ELF64_ST_TYPE(s.st_info)});
        }
        // The first dynamic symbol table decides the result, even if it yields no symbol.
        return true;
    }
    *error = QStringLiteral("no dynamic symbol table");
    return false;
}

TEST(OscuraExports, ExactlyTheTableIsExported)
{
    std::vector<DynamicSymbol> symbols;
    QString error;
    ASSERT_TRUE(ReadDynamicSymbols(QStringLiteral(OSCURA_LIBRARY_FILE), &symbols, &error)) << error.toStdString();

    QSet<QString> expected;
    for (const char* name : kExportTable)
        expected.insert(QString::fromLatin1(name));
    // Has to be changed together with the export list. As the names form a set, a name listed
    // twice would also make the count too small.
    ASSERT_EQ(expected.size(), 123);

    QSet<QString> exported;
    QStringList unexpected;
    for (const DynamicSymbol& s : symbols) {
        // These two come from the toolchain's startup code, not from the library's sources.
        if (s.name == QLatin1String("_init") || s.name == QLatin1String("_fini"))
            continue;
        if (expected.contains(s.name)) {
            // A variable exported under a listed name must not pass for the function.
            EXPECT_EQ(s.type, STT_FUNC) << s.name.toStdString();
            exported.insert(s.name);
        } else {
            unexpected << s.name; // internal code leaking out, or a C++ (mangled) name
        }
    }
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join(u' ').toStdString();
    // The opposite direction: a listed function that lost its C linkage turns up here and, under
    // its mangled name, among the unexpected ones.
    QStringList missing;
    for (const QString& name : expected)
        if (!exported.contains(name))
            missing << name;
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u' ').toStdString();
}

TEST(OscuraExports, FirstCallBuildsTheManager)
{
    CameraMgrParameter p;
    // Preset to a value other than the expected one, so the check proves that the call filled the
    // record.
    p.cameraType = 5;
    p.runState = 0;
    ASSERT_EQ(OscuraGetMgrParameter(&p), OSCU_OK);
    EXPECT_EQ(p.cameraType, CAMERA_TYPE_NONE);
    EXPECT_EQ(p.runState, RUN_STATE_STOPPED);
    EXPECT_EQ(p.capture.captureType, CAPTURE_FILE_TIFF);
    EXPECT_EQ(p.teamNames.size(), 21u);

    // The marker values here and in the string below show that a failing call leaves its output
    // alone.
    int out = 4;
    EXPECT_EQ(OscuChangeCamera(&out, "x", 0), OSCU_ERROR);
    EXPECT_EQ(out, 4);
    QString name = QStringLiteral("unchanged");
    EXPECT_EQ(OscuraGetSaveImageFileName(&name, 0), OSCU_ERROR);
    EXPECT_EQ(name, QStringLiteral("unchanged"));
    GUID guid;
    guid.Data1 = 77;
    EXPECT_EQ(OscuGetCameraGUID(&guid), OSCU_OK);
    EXPECT_EQ(guid.Data1, 77u) << "the record is the caller's";
}

TEST(OscuraExports, DefaultSimulatedCameraIsListed)
{
    // The harness runs with LUMIQO_SIM_CAMERAS empty: one Sensilo camera.
    ASSERT_EQ(OscuReflashCamera(), OSCU_OK);
    int count = 0;
    ASSERT_EQ(OscuGetCameraCount(&count), OSCU_OK);
    EXPECT_EQ(count, 1);
    CameraMgrParameter p;
    OscuraGetMgrParameter(&p);
    EXPECT_EQ(p.cameraType, CAMERA_TYPE_SENSILO);
}

TEST(OscuraExports, ShutdownIsClean)
{
    // Has to stay behind the tests that use the manager: after this call even the camera count is
    // refused.
    EXPECT_EQ(OscuraMgrUninitialize(), OSCU_OK);
    int count = 0;
    EXPECT_EQ(OscuGetCameraCount(&count), OSCU_ERROR);
}

} // namespace
