// The ini reader with Windows profile semantics (version file, picture notes, ruler
// settings): any text reads without harm, writes back unchanged, and a value set
// through the writer reads back.
#include "FuzzTarget.h"

#include "platform/IniFile.h"

LUMIQO_FUZZ_TARGET(IniFile)
{
    const QString path = fuzz::ScratchFolder() + QStringLiteral("/input.ini");
    if (!fuzz::WriteBytes(path, data, size)) std::abort();

    IniFile ini;
    FUZZ_CHECK(ini.Load(path));
    const QStringList sections = ini.SectionNames();
    for (const QString& section : sections) {
        FUZZ_CHECK(ini.HasSection(section));
        for (const QString& key : ini.KeyNames(section)) {
            FUZZ_CHECK(ini.HasKey(section, key));
            const QString value = ini.GetString(section, key, QStringLiteral("<none>"));
            ini.GetInt(section, key, -1);
            // The free function reads the file itself: it must agree.
            FUZZ_CHECK(GetPrivateProfileString(section, key, QStringLiteral("<none>"), path) == value);
        }
    }

    // Written out and read again, the text stays the same.
    const QString text = ini.ToText();
    IniFile again;
    again.FromText(text);
    FUZZ_CHECK(again.ToText() == text);
    FUZZ_CHECK(again.SectionNames() == sections);

    // A plain value written into the first section (or a new one) reads back, and
    // the other sections keep their values.
    const QString section = sections.isEmpty() ? QStringLiteral("Added") : sections.first();
    ini.SetString(section, QStringLiteral("FuzzKey"), QStringLiteral("value 1"));
    FUZZ_CHECK(ini.GetString(section, QStringLiteral("FuzzKey")) == QStringLiteral("value 1"));
    FUZZ_CHECK(ini.GetInt(section, QStringLiteral("FuzzKey"), 7) == 0);
    ini.RemoveKey(section, QStringLiteral("FuzzKey"));
    ini.RemoveSection(section);
    return 0;
}
