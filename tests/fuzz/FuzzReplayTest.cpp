// Replays, in the ordinary test run, every seed input and every kept crash input
// through its fuzz target: a parser that crashes or breaks a checked property on
// one of them fails here (with the sanitizers of the CI build).
#include "FuzzTarget.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> TargetNames()
{
    int count = 0;
    const fuzz::Target* targets = fuzz::Targets(&count);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.emplace_back(targets[i].name);
    return names;
}

fuzz::TargetFn FindTarget(const std::string& name)
{
    int count = 0;
    const fuzz::Target* targets = fuzz::Targets(&count);
    for (int i = 0; i < count; ++i)
        if (name == targets[i].name) return targets[i].fn;
    return nullptr;
}

QStringList InputsIn(const QString& folder)
{
    QStringList paths;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name)) paths << dir.filePath(name);
    return paths;
}

class FuzzReplay : public ::testing::TestWithParam<std::string> {};

TEST_P(FuzzReplay, SeedsAndKeptCrashInputsRunClean)
{
    const QString name = QString::fromStdString(GetParam());
    const fuzz::TargetFn run = FindTarget(GetParam());
    ASSERT_NE(run, nullptr);
    const QString root = QStringLiteral(LUMIQO_FUZZ_DATA_DIR);
    const QStringList seeds = InputsIn(root + QStringLiteral("/corpus/") + name);
    // A target without seeds would start blind and replay nothing here.
    ASSERT_FALSE(seeds.isEmpty()) << "no seed corpus for " << GetParam();
    const QStringList inputs = seeds + InputsIn(root + QStringLiteral("/regressions/") + name);
    for (const QString& path : inputs) {
        SCOPED_TRACE(path.toStdString());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_EQ(run(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(TargetNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace
