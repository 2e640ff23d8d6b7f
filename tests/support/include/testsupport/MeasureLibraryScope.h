// The measurement library behind the engine, installed as the program does, for a
// test's duration; the factory it replaced comes back at the end. For test programs
// that link the library.
#pragma once

#include "engine/MeasureInterface.h"
#include "mensoria/VexoMeasure.h"

#include <memory>
#include <utility>

namespace testsupport {

class MeasureLibraryScope {
public:
    MeasureLibraryScope()
    {
        m_previous = SetMeasureFactory(
            [](HWND view) -> std::unique_ptr<IVexoMeasure> { return std::make_unique<CVexoMeasure>(view); });
    }
    ~MeasureLibraryScope() { SetMeasureFactory(std::move(m_previous)); }
    MeasureLibraryScope(const MeasureLibraryScope&) = delete;
    MeasureLibraryScope& operator=(const MeasureLibraryScope&) = delete;

private:
    MeasureFactory m_previous;
};

} // namespace testsupport
