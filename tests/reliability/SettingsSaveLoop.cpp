// Saves settings over and over until it is killed, so that a test can kill a
// program in the middle of a save. Two versions, A and B, alternate.
//   SettingsSaveLoop store|ini <ini file> once a|b   one save of that version
//   SettingsSaveLoop store|ini <ini file> loop       a, b, a, ... ("saving" after the first)
// "store" is the program's settings store, "ini" our own ini writer on the file.
#include "platform/IniFile.h"
#include "platform/Settings.h"

#include <QCoreApplication>
#include <QSettings>

#include <cstdio>
#include <memory>

namespace {

// Big enough that a save takes a while: a kill lands inside one.
bool Save(bool store, const QString& path, bool b)
{
    const QChar fill = QLatin1Char(b ? 'b' : 'a');
    if (store) {
        std::unique_ptr<QSettings> settings = CreateSettings();
        for (int i = 0; i < 16; ++i)
            settings->setValue(QStringLiteral("ParamMgr/Value%1").arg(i), QString(4096, fill));
        settings->sync();
        return settings->status() == QSettings::NoError;
    }
    IniFile ini(path);
    for (int i = 0; i < 16; ++i) ini.SetString(QStringLiteral("Section"), QStringLiteral("Value%1").arg(i), QString(4096, fill));
    return ini.Save(path);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) return 2;
    const bool store = args[1] == QLatin1String("store");
    const QString path = args[2];
    if (args[3] == QLatin1String("once")) return Save(store, path, args.value(4) == QLatin1String("b")) ? 0 : 1;
    for (bool b = false;; b = !b) {
        if (!Save(store, path, b)) return 1;
        static bool told = false;
        if (!told) {
            std::puts("saving");
            std::fflush(stdout);
            told = true;
        }
    }
}
